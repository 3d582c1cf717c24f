#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/Handle.h"

namespace platform {

class Engine;
class GameObject;
class VirtualCamera;

// Where the scene is seen from: world position, rotation (forward is +z) and vertical field of
// view in degrees.
struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
};

// Position and field of view in a straight line, rotation the shortest way; t in 0..1.
CameraPose BlendPoses(const CameraPose& from, const CameraPose& to, float t);

// The main camera. Every frame, in the camera phase (after LateUpdate, so the views have followed
// their targets), it takes the pose of the live view: the switched-on view of highest priority,
// the one switched on latest among equals. When the live view changes it blends from where the
// main camera is to the new live view, which may keep moving meanwhile, with an ease in and out:
// over the new view's blend time when that view took over, over the departing view's blend time
// when the live view switched off and an older one takes over again. With no view switched on the
// main camera stays where it was; the very first view is taken at once. The live view's
// CameraNoise, if any, shakes the result. Blends and noise run on the game clock.
class Cameras {
public:
    explicit Cameras(Engine& engine);
    Cameras(const Cameras&) = delete;
    Cameras& operator=(const Cameras&) = delete;

    // As of the last camera phase, shake included.
    const CameraPose& main() const { return main_; }
    // The same without the shake.
    const CameraPose& steadyPose() const { return steady_; }
    // Decided now from the views switched on, so it is right before the camera phase too.
    VirtualCamera* liveCamera() const;
    bool isBlending() const { return blending_; }
    const std::vector<VirtualCamera*>& views() const { return views_; }

    // An object that stands for the main camera (for things that face it or measure from it): it
    // is placed at the main pose in every camera phase. Null detaches.
    void SetMainCameraObject(GameObject* object);
    GameObject* mainCameraObject() const;

private:
    friend class VirtualCamera;
    void Add(VirtualCamera& view);
    void Remove(VirtualCamera& view);
    void Settle();

    Engine& engine_;
    std::vector<VirtualCamera*> views_;  // switched on
    std::uint64_t nextSwitchOn_ = 1;
    VirtualCamera* current_ = nullptr;  // live as of the last camera phase
    bool hadView_ = false;
    double departedBlendTime_ = -1.0;  // the live view switched off since the last camera phase
    bool blending_ = false;
    double blendStart_ = 0.0;
    double blendSeconds_ = 0.0;
    CameraPose blendFrom_;
    CameraPose steady_;
    CameraPose main_;
    Handle<GameObject> mainObject_;
};

}  // namespace platform
