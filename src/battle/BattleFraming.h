#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Variable.h"

class CustomCameraFollow;
class OwnerController;

// Frames a fight in the middle of the screen: the follow view, which keeps the player character
// in the middle, aims ahead of it towards the enemies still standing (half the way to their
// middle, at most kMostAhead), so the fight is not pushed up under the gold counter at the top.
// Eases there as the battle starts and back once it is over.
class BattleFraming : public platform::Component {
public:
    static constexpr float kShare = 0.5f;
    static constexpr float kMostAhead = 6.0f;
    // Enemies farther than this from the player character are on an island it has not reached.
    static constexpr float kFarthestFight = 40.0f;
    // The fraction of the remaining way the aim moves per second.
    static constexpr float kEase = 2.5f;

    CustomCameraFollow* follow = nullptr;
    OwnerController* player = nullptr;
    platform::Variable<bool>* isBattleMode = nullptr;

    void LateUpdate() override;
    // Where the view would aim now, from the player character.
    glm::vec3 Wanted() const;

    // Update before the follow's, so it aims with this frame's offset.
    int ExecutionOrder() const override { return -10; }
};
