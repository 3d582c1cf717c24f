#include "battle/ShipUpgradeSequence.h"

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"

void ShipUpgradeSequence::Start() {
    if (startUpgradeSequenceEvent != nullptr)
        subscription_ = startUpgradeSequenceEvent->Subscribe([this] { OnStartSequence(); });
}

void ShipUpgradeSequence::OnStartSequence() {
    StopRoutine(running_);
    running_ = StartRoutine(Sequence());
}

bool ShipUpgradeSequence::ViewIsClear() const {
    return (isBattleMode == nullptr || !isBattleMode->value()) &&
           (battleCloudsShown == nullptr || !battleCloudsShown->value());
}

void ShipUpgradeSequence::Finish() {
    if (shipLevel != nullptr && shipLevel->value() < upgradedLevel) shipLevel->SetValue(upgradedLevel);
    if (cloudCanvas != nullptr) cloudCanvas->SetEnabled(false);
    if (vCamera != nullptr) vCamera->SetEnabled(false);
}

platform::Routine ShipUpgradeSequence::Sequence() {
    // Asked for at a battle's end, in the frame whose other listeners raise the clouds over the
    // way home: the show waits for the player to be home and those clouds to be gone, or it would
    // play unseen under them.
    co_await platform::NextFrame();
    co_await platform::WaitUntil(
        [this] { return ViewIsClear() && (battleMessageShown == nullptr || !battleMessageShown->value()); });

    // A battle started meanwhile has the view: the raft just takes its new sails.
    const auto shown = [this](double seconds) {
        const double end = engine().time().time + seconds;
        return platform::WaitUntil([this, end] { return engine().time().time >= end || !ViewIsClear(); });
    };
    if (vCamera != nullptr) vCamera->SetEnabled(true);
    co_await shown(kBeforeSeconds);
    if (ViewIsClear()) {
        if (cloudCanvas != nullptr) cloudCanvas->SetEnabled(true);
        if (animator != nullptr) animator->SetTrigger(kCloseTrigger);
        co_await shown(kCloseSeconds);
    }
    if (shipLevel != nullptr && shipLevel->value() < upgradedLevel) shipLevel->SetValue(upgradedLevel);
    if (ViewIsClear()) co_await shown(kCoveredSeconds);
    if (ViewIsClear()) {
        if (animator != nullptr) animator->SetTrigger(kOpenTrigger);
        co_await shown(kOpenSeconds);
    }
    if (cloudCanvas != nullptr) cloudCanvas->SetEnabled(false);
    if (ViewIsClear()) co_await shown(kAfterSeconds);
    Finish();
}
