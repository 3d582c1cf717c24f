#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Routine.h"

namespace platform {
class Animator;
class Canvas;
class VirtualCamera;
}  // namespace platform

// Shows the raft while clouds cover the change of its sails to the next level, then gives the
// view back.
class ShipUpgradeSequence : public platform::Component {
public:
    static constexpr const char* kCloseTrigger = "close";
    static constexpr const char* kOpenTrigger = "open";
    static constexpr double kCloseSeconds = 1.0;  // the raft in view until the clouds have closed
    static constexpr double kOpenSeconds = 2.0;   // then the clouds open over the player's view

    platform::Channel<>* startUpgradeSequenceEvent = nullptr;
    platform::VirtualCamera* vCamera = nullptr;  // the view of the raft
    platform::Canvas* cloudCanvas = nullptr;
    platform::Animator* animator = nullptr;

    void Start() override;
    void OnStartSequence();

private:
    platform::Routine Sequence();

    platform::RoutineHandle running_;
    platform::Subscription subscription_;
};
