#pragma once

#include "battle/CloudController.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Variable.h"

namespace platform {
class Animator;
class Canvas;
class VirtualCamera;
}  // namespace platform

// Shows the raft growing to its next level: once the player is home and the battle's clouds have
// gone, the view goes over to the raft, clouds of its own close over it, the sails change under
// them, and the raft stays in view with its new sails for a moment before the view goes back.
class ShipUpgradeSequence : public platform::Component {
public:
    static constexpr const char* kCloseTrigger = CloudController::kCloseTrigger;
    static constexpr const char* kOpenTrigger = CloudController::kOpenTrigger;
    // The raft in view with its old sails, the clouds closing over it and staying shut, parting
    // again (the same clouds as a battle's), and the new sails in view after them.
    static constexpr double kBeforeSeconds = 0.8;
    static constexpr double kCloseSeconds = CloudController::kCloseSeconds;
    static constexpr double kCoveredSeconds = CloudController::kCoveredSeconds;
    static constexpr double kOpenSeconds = CloudController::kOpenSeconds;
    static constexpr double kAfterSeconds = 1.5;

    platform::Channel<>* startUpgradeSequenceEvent = nullptr;
    platform::VirtualCamera* vCamera = nullptr;  // the view of the raft
    platform::Canvas* cloudCanvas = nullptr;
    platform::Animator* animator = nullptr;
    // The raft's level, raised to upgradedLevel while the clouds cover it; the sails follow it.
    platform::Variable<int>* shipLevel = nullptr;
    int upgradedLevel = 1;
    // The upgrade waits for the battle to be over and its clouds to be gone.
    platform::Variable<bool>* isBattleMode = nullptr;
    platform::Variable<bool>* battleCloudsShown = nullptr;
    // ...and for the battle's message ("Chapter 1 complete!") to have gone: the words first,
    // then the raft, never one over the other.
    platform::Variable<bool>* battleMessageShown = nullptr;

    void Start() override;
    void OnStartSequence();

    // From the request until the view is back with the player.
    bool IsPlaying() const { return running_.IsRunning(); }

private:
    platform::Routine Sequence();
    bool ViewIsClear() const;
    void Finish();

    platform::RoutineHandle running_;
    platform::Subscription subscription_;
};
