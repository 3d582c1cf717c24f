#pragma once

#include "platform/Component.h"
#include "platform/Handle.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

// Turns its object every frame so that its forward points at the main camera (labels and icons
// over the world).
class LookAtCameraConstraint : public platform::Component {
public:
    platform::Transform* camera() const;

    // Takes the object that stands for the main camera.
    void Start() override;
    void LateUpdate() override;

private:
    platform::Handle<platform::GameObject> camera_;
};
