#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Variable.h"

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
    // The clouds have met after kCloseSeconds: from then on the screen is covered, and that is
    // when the player and the army are carried over, both ways. They stay shut kCoveredSeconds
    // longer, so the view has settled on the other side before they part, and are gone
    // kOpenSeconds after that.
    static constexpr double kCloseSeconds = 1.0;
    static constexpr double kCoveredSeconds = 0.25;
    static constexpr double kOpenSeconds = 1.0;

    platform::Animator* animator = nullptr;
    // Holds the view where the battle was fought while everybody is moved home under the clouds.
    platform::VirtualCamera* enemyIslandCamera = nullptr;
    platform::Canvas* cloudCanvas = nullptr;
    platform::Channel<>* battleEndEvent = nullptr;
    platform::Channel<>* battleStartEvent = nullptr;
    // True from a sequence's start until its clouds are gone: what waits for a clear view of the
    // island (the raft upgrade, the chapter's message) waits for it to fall.
    platform::Variable<bool>* cloudsShown = nullptr;

    void Start() override;
    void OnDestroy() override;

    void StartSequence();
    void EndSequence();

private:
    platform::Routine BattleStartClouds();
    platform::Routine BattleEndClouds();
    void Show(bool shown);
    void SetShown(bool shown);
    void SetIslandCamera(bool on);

    platform::RoutineHandle running_;
    platform::Subscription startSubscription_;
    platform::Subscription endSubscription_;
};
