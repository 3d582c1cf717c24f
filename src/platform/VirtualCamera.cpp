/*
 * Works out the view a camera offers and keeps it entered in the engine's Cameras system while
 * enabled. Follow only stores target and offset; pose() computes the view afresh on each call.
 */
#include "platform/VirtualCamera.h"

#include "platform/Engine.h"

namespace platform {

void VirtualCamera::Follow(Transform& target, const glm::vec3& worldOffset) {
    target_ = Handle<GameObject>(target.gameObject());
    offset_ = worldOffset;
}

void VirtualCamera::StopFollowing() {
    target_.reset();
}

Transform* VirtualCamera::followTarget() const {
    // The handle gives null once the target is destroyed, which sends pose() to its own transform.
    GameObject* target = target_.get();
    return target ? &target->transform() : nullptr;
}

CameraPose VirtualCamera::pose() const {
    CameraPose pose;
    pose.fieldOfView = fieldOfView;
    if (const Transform* target = followTarget()) {
        const glm::vec3 aim = target->position();
        // An offset of (0, 10, -5) makes the view look along (0, -10, 5).
        pose.position = aim + offset_;
        // Right on top of the target there is nothing to look along: keep the own rotation.
        pose.rotation = offset_ == glm::vec3(0.0f) ? transform().rotation() : LookRotation(-offset_);
    } else {
        pose.position = transform().position();
        pose.rotation = transform().rotation();
    }
    return pose;
}

bool VirtualCamera::isLive() const {
    // Without a Cameras system no view is live.
    const Cameras* cameras = engine().FindSystem<Cameras>();
    return cameras && cameras->liveCamera() == this;
}

void VirtualCamera::OnEnable() {
    engine().System<Cameras>().Add(*this);
}

void VirtualCamera::OnDisable() {
    engine().System<Cameras>().Remove(*this);
}

}  // namespace platform
