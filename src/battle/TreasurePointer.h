#pragma once

#include <glm/glm.hpp>

#include "platform/Channel.h"
#include "platform/Component.h"

namespace platform {
class GameObject;
}

// After a victory the battle waits for the player to pick up the treasure: a marker over the
// pile, an arrow bobbing down at it under the words "Collect the treasure!", shows where it is
// until the last coin is gone.
class TreasurePointer : public platform::Component {
public:
    static constexpr const char* kText = "Collect the treasure!";
    // Above the pile's middle, bobbing this far this many times a second.
    static inline const glm::vec3 kHeight{0.0f, 2.4f, 0.0f};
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
