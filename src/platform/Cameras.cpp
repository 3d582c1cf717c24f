/*
 * Picks one live view among those switched on and works out the main camera's pose once a frame.
 * Add and Remove keep the list, and Remove notes when the live view leaves. Settle, run by the
 * camera-phase hook, starts a blend when the live view has changed, computes the steady pose, then
 * adds the noise and places the main camera object.
 */
#include "platform/Cameras.h"

#include <algorithm>

#include "platform/CameraNoise.h"
#include "platform/Engine.h"
#include "platform/Time.h"
#include "platform/VirtualCamera.h"

namespace platform {

namespace {

float EaseInOut(float t) {
    // The slope is 0 at both ends: 0.25 gives 0.15625 and 0.5 gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

CameraPose BlendPoses(const CameraPose& from, const CameraPose& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    CameraPose pose;
    pose.position = glm::mix(from.position, to.position, t);
    // slerp takes the short way unless the two sit on opposite hemispheres; keep them on one.
    const glm::quat target = glm::dot(from.rotation, to.rotation) < 0.0f ? -to.rotation : to.rotation;
    pose.rotation = glm::normalize(glm::slerp(from.rotation, target, t));
    pose.fieldOfView = from.fieldOfView + (to.fieldOfView - from.fieldOfView) * t;
    return pose;
}

Cameras::Cameras(Engine& engine) : engine_(engine) {
    views_.reserve(16);
    engine.AddFrameHook(FramePhase::Camera, [this] { Settle(); });
}

VirtualCamera* Cameras::liveCamera() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* view : views_) {
        if (!best || view->priority > best->priority ||
            (view->priority == best->priority && view->switchedOn_ > best->switchedOn_)) {
            best = view;
        }
    }
    return best;
}

void Cameras::SetMainCameraObject(GameObject* object) { mainObject_ = Handle<GameObject>(object); }

GameObject* Cameras::mainCameraObject() const { return mainObject_.get(); }

void Cameras::Add(VirtualCamera& view) {
    // Renewed even for a view already listed, which makes it the latest among equal priorities.
    view.switchedOn_ = nextSwitchOn_++;
    if (std::find(views_.begin(), views_.end(), &view) == views_.end()) views_.push_back(&view);
}

void Cameras::Remove(VirtualCamera& view) {
    std::erase(views_, &view);
    if (current_ == &view) {
        // The view may be gone by the next Settle, so only its blend time is kept.
        current_ = nullptr;
        departedBlendTime_ = view.blendTime;
        blending_ = false;
    }
}

void Cameras::Settle() {
    const FrameTime& time = engine_.time();
    VirtualCamera* const live = liveCamera();
    if (live != current_) {
        if (live != nullptr) {
            // A negative value means no live view departed; a departed time of 0 still counts and
            // cuts at once.
            const double seconds = departedBlendTime_ >= 0.0 ? departedBlendTime_ : live->blendTime;
            if (hadView_ && seconds > kTimeEpsilon) {
                blending_ = true;
                blendStart_ = time.time;
                blendSeconds_ = seconds;
                // Still the previous frame's pose, so a change in mid-blend carries on from the
                // half-way pose without a jump.
                blendFrom_ = steady_;
            } else {
                blending_ = false;
            }
        }
        current_ = live;
    }
    // Cleared even when no view is left, so one switched on in a later frame uses its own blend
    // time.
    departedBlendTime_ = -1.0;

    if (current_ != nullptr) {
        const CameraPose target = current_->pose();
        if (blending_ && Elapsed(blendStart_, blendSeconds_, time.time)) blending_ = false;
        steady_ = blending_
                      ? BlendPoses(blendFrom_, target,
                                   EaseInOut(static_cast<float>((time.time - blendStart_) / blendSeconds_)))
                      : target;
        hadView_ = true;
    }

    // The noise goes on a copy, so no shake gets into the start of a later blend.
    main_ = steady_;
    if (current_ != nullptr) {
        if (CameraNoise* noise = current_->GetComponent<CameraNoise>();
            noise && noise->isActiveAndEnabled()) {
            noise->Advance(time.deltaTime);
            noise->Apply(main_);
        }
    }
    if (GameObject* object = mainObject_.get()) {
        object->transform().SetPositionAndRotation(main_.position, main_.rotation);
    }
}

}  // namespace platform
