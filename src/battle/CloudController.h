#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Routine.h"

namespace platform {
class Animator;
class Canvas;
class VirtualCamera;
}  // namespace platform

// The clouds that close over the screen while the player and the army are carried to the enemy
// island and back, and open again once they are there.
class CloudController : public platform::Component {
public:
    static constexpr const char* kCloseTrigger = "close";
    static constexpr const char* kOpenTrigger = "open";
    // Closed after this long, gone after as long again.
    static constexpr double kCloseSeconds = 1.0;
    static constexpr double kOpenSeconds = 1.0;

    platform::Animator* animator = nullptr;
    // Holds the view where the battle was fought while everybody is moved home under the clouds.
    platform::VirtualCamera* enemyIslandCamera = nullptr;
    platform::Canvas* cloudCanvas = nullptr;
    platform::Channel<>* battleEndEvent = nullptr;
    platform::Channel<>* battleStartEvent = nullptr;

    void Start() override;

    void StartSequence();
    void EndSequence();

private:
    platform::Routine BattleStartClouds();
    platform::Routine BattleEndClouds();
    void Show(bool shown);
    void SetIslandCamera(bool on);

    platform::RoutineHandle running_;
    platform::Subscription startSubscription_;
    platform::Subscription endSubscription_;
};
