#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Variable.h"

class CustomCameraFollow;
class OwnerController;
namespace platform {
class Transform;
}

// Frames a fight in the clear middle of the screen, between the gold counter at the top and the
// bottom edge: the follow view, which keeps the player character in the middle, aims at the
// middle of the whole fight instead (the player character, its army and the enemies still
// standing) and, when the fight is deeper or wider than the view takes at its usual distance,
// draws back along its line of sight. Eases there as the battle starts and back once it is over.
class BattleFraming : public platform::Component {
public:
    static constexpr float kMostAhead = 12.0f;
    // Enemies farther than this from the player character are on an island it has not reached.
    static constexpr float kFarthestFight = 40.0f;
    // The fraction of the remaining way the aim moves per second.
    static constexpr float kEase = 2.5f;
    // What the usual view shows of the ground in the clear middle of a 16:9 window, in metres
    // from where it aims: up the screen (the enemies' health bars stay under the gold counter
    // this far up), down the screen (the player's feet above the bottom edge) and to each side.
    static constexpr float kClearAhead = 3.5f;
    static constexpr float kClearBehind = 5.0f;
    static constexpr float kClearSide = 9.0f;
    // Drawn back at most this many times the usual distance: beyond it the units are too small.
    static constexpr float kMostZoom = 1.8f;

    CustomCameraFollow* follow = nullptr;
    OwnerController* player = nullptr;
    platform::Variable<bool>* isBattleMode = nullptr;
    // The follow view's camera, hanging below the follow at `viewOffset`; none: no drawing back.
    platform::Transform* view = nullptr;
    glm::vec3 viewOffset{0.0f};

    struct Framing {
        glm::vec3 ahead{0.0f};  // from the player character to where the view aims
        float zoom = 1.0f;      // times the usual distance
    };

    void LateUpdate() override;
    // Where the view would aim now, from the player character, and how far back it would stand.
    Framing Wanted() const;
    float zoom() const { return zoom_; }

    // Update before the follow's, so it aims with this frame's offset.
    int ExecutionOrder() const override { return -10; }

private:
    float zoom_ = 1.0f;
};
