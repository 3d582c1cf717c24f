#include "battle/ShipUpgradeSequence.h"

#include "platform/Animator.h"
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

platform::Routine ShipUpgradeSequence::Sequence() {
    if (vCamera != nullptr) vCamera->SetEnabled(true);
    if (cloudCanvas != nullptr) cloudCanvas->SetEnabled(true);
    if (animator != nullptr) animator->SetTrigger(kCloseTrigger);
    co_await platform::WaitSeconds(kCloseSeconds);
    if (vCamera != nullptr) vCamera->SetEnabled(false);
    if (animator != nullptr) animator->SetTrigger(kOpenTrigger);
    co_await platform::WaitSeconds(kOpenSeconds);
    if (cloudCanvas != nullptr) cloudCanvas->SetEnabled(false);
}
