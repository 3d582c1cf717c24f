#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/Cameras.h"
#include "platform/Component.h"
#include "platform/Handle.h"

namespace platform {

class GameObject;
class Transform;

// A view the main camera can take (see Cameras). It is switched on while it is enabled and its
// object active; switching it on makes it the latest among its priority.
class VirtualCamera : public Component {
public:
    int priority = 10;
    float fieldOfView = 60.0f;  // vertical, degrees
    // Seconds to blend in when this view takes over, and back out when it switches off.
    double blendTime = 0.5;

    // Stands at the target's position plus a world-space offset and looks at the target ("above
    // and behind the player"). Without a follow target, or once it is destroyed, the view is its
    // own transform.
    void Follow(Transform& target, const glm::vec3& worldOffset);
    void StopFollowing();
    Transform* followTarget() const;
    const glm::vec3& followOffset() const { return offset_; }

    CameraPose pose() const;
    bool isLive() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Cameras;
    Handle<GameObject> target_;
    glm::vec3 offset_{0.0f};
    std::uint64_t switchedOn_ = 0;
};

}  // namespace platform
