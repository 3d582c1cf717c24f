#pragma once

#include <glm/glm.hpp>

#include "platform/Channel.h"
#include "platform/Component.h"

namespace platform {
class GameObject;
}

// After a victory the battle waits for the player to pick up the treasure: a marker over the
// pile, an arrow bobbing down at it under the words "Collect the treasure!", shows where it is
// until the last coin is gone. Low over the pile, so that the words stay clear of the gold counter
// at the top of the screen, and hidden while the player character stands at the pile: it is
// picking the coins up, and the arrow would only cover it and its health bar.
class TreasurePointer : public platform::Component {
public:
    static constexpr const char* kText = "Collect the treasure!";
    // Above the pile's middle, bobbing this far this many times a second.
    static inline const glm::vec3 kHeight{0.0f, 1.4f, 0.0f};
    // The player character this near the pile's middle (across the ground) is at the pile.
    static constexpr float kAtPile = 2.5f;
    static constexpr float kBob = 0.25f;
    static constexpr float kBobsPerSecond = 1.5f;

    platform::GameObject* marker = nullptr;  // shown over the pile; a child of this object
    platform::Channel<>* victoryEvent = nullptr;

    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

    bool IsShown() const;

private:
    platform::Subscription victorySubscription_;
    bool watching_ = false;
};
