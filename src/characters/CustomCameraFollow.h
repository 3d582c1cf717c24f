#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Handle.h"

class CrewController;

// Eases its object toward the followed character (where it is drawn) plus an offset after the
// frame's other work; the follow camera's view hangs below it.
class CustomCameraFollow : public platform::Component {
public:
    // The fraction of the remaining way covered per second (clamped to the whole way per frame).
    float Speed = 5.0f;
    glm::vec3 offset{0.0f};
    // Keeps the aim point at height 0 whatever the target's height and offset.y.
    bool isSetYReset = false;
    // A target this far from where the view aims has been carried off (to an enemy island and
    // back, under clouds): the view cuts to it instead of sweeping over the sea.
    static constexpr float kCutDistance = 20.0f;

    // Designer-bound: the character to follow; null stops following.
    void SetTarget(CrewController* player);
    CrewController* target() const { return _target.get(); }

    void LateUpdate() override;

private:
    platform::Handle<CrewController> _target;
};
