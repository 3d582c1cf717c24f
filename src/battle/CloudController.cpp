#include "battle/CloudController.h"

#include "platform/Animator.h"
#include "platform/Cameras.h"
#include "platform/Engine.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"

void CloudController::Start() {
    if (battleStartEvent != nullptr)
        startSubscription_ = battleStartEvent->Subscribe([this] { StartSequence(); });
    if (battleEndEvent != nullptr) endSubscription_ = battleEndEvent->Subscribe([this] { EndSequence(); });
}

void CloudController::OnDestroy() {
    // The flag outlives the scene: the next one starts with its view clear.
    SetShown(false);
}

void CloudController::SetShown(bool shown) {
    if (cloudsShown != nullptr) cloudsShown->SetValue(shown);
}

void CloudController::Show(bool shown) {
    if (cloudCanvas != nullptr) cloudCanvas->SetEnabled(shown);
    if (animator != nullptr) animator->SetEnabled(shown);
    SetShown(shown);
}

void CloudController::SetIslandCamera(bool on) {
    if (enemyIslandCamera == nullptr) return;
    if (on) {
        // Where the battle is seen from right now: the view stays there while the player, whom
        // the main view follows, is put back home.
        const platform::CameraPose& seen = engine().System<platform::Cameras>().steadyPose();
        platform::Transform& view = enemyIslandCamera->transform();
        view.SetPosition(seen.position);
        view.SetRotation(seen.rotation);
        enemyIslandCamera->fieldOfView = seen.fieldOfView;
    }
    enemyIslandCamera->SetEnabled(on);
}

void CloudController::StartSequence() {
    StopRoutine(running_);
    running_ = StartRoutine(BattleStartClouds());
}

void CloudController::EndSequence() {
    StopRoutine(running_);
    running_ = StartRoutine(BattleEndClouds());
}

platform::Routine CloudController::BattleStartClouds() {
    SetIslandCamera(false);
    Show(true);
    if (animator != nullptr) animator->SetTrigger(kCloseTrigger);
    co_await platform::WaitSeconds(kCloseSeconds + kCoveredSeconds);
    if (animator != nullptr) animator->SetTrigger(kOpenTrigger);
    co_await platform::WaitSeconds(kOpenSeconds);
    Show(false);
}

platform::Routine CloudController::BattleEndClouds() {
    if (cloudCanvas != nullptr) cloudCanvas->SetEnabled(true);
    SetShown(true);
    SetIslandCamera(true);
    if (animator != nullptr) {
        animator->SetEnabled(true);
        animator->SetTrigger(kCloseTrigger);
    }
    // Everybody is put back home once the clouds have met; the held view lets go only after.
    co_await platform::WaitSeconds(kCloseSeconds + kCoveredSeconds);
    if (animator != nullptr) animator->SetTrigger(kOpenTrigger);
    SetIslandCamera(false);
    co_await platform::WaitSeconds(kOpenSeconds);
    Show(false);
}
