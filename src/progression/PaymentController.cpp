#include "progression/PaymentController.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "characters/OwnerController.h"
#include "core/GameManager.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace Game::Script::UnlockPoints {

namespace {

// A price of 0 (or a save that holds more than the price) is paid already: waiting for an exact
// match would take the player's coins for ever.
bool IsPaid(const UnlockPointData& data) {
    return data.unlockGoldAmount <= 0 || data.paidAmount >= data.unlockGoldAmount;
}

// What is left to pay. Both numbers come from a save: their difference need not fit an int.
int NeedGold(const UnlockPointData& data) {
    const std::int64_t need = std::int64_t{data.unlockGoldAmount} - data.paidAmount;
    return static_cast<int>(
        std::clamp<std::int64_t>(need, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void PaymentController::Init(const std::shared_ptr<UnlockPointData>& itemData) {
    data = itemData;
    if (data == nullptr) return;
    stackData_ = StackData{};
    if (stack != nullptr) stack->Init(stackData_);
    needGoldAmount = NeedGold(*data);
    if (textParent != nullptr) textParent->SetActive(true);
    UpdateView();
    StartAllRoutines();
    // Real time: the view must come back to the player after one second, whatever the game
    // clock is doing.
    _cameraTween = engine().After(
        kFocusSeconds,
        [this] {
            if (focusCamera != nullptr) focusCamera->gameObject().SetActive(false);
        },
        platform::Clock::Real, this);
}

void PaymentController::StartAllRoutines() {
    StopAllPaymentRoutines();
    if (data == nullptr) return;
    paymentRoutine_ = StartRoutine(UnlockProgress());
    fillRoutine_ = StartRoutine(DoFill());
}

void PaymentController::StopAllPaymentRoutines() {
    StopRoutine(paymentRoutine_);
    StopRoutine(fillRoutine_);
    paymentRoutine_.reset();
    fillRoutine_.reset();
}

platform::Routine PaymentController::UnlockProgress() {
    while (true) {
        if (IsPaid(*data)) {
            co_await platform::WaitSeconds(kUnlockDelay);
            Unlocked();
            co_return;
        }
        // The interval depends only on the price: any price takes itemDeliveryDelay to pay.
        co_await platform::WaitSeconds(static_cast<double>(itemDeliveryDelay.value()) /
                                       data->unlockGoldAmount);
        TakeCoin();
    }
}

void PaymentController::TakeCoin() {
    OwnerController* const owner = _owner.get();
    if (owner == nullptr) return;
    StackItem* const coin = owner->TakeGold();
    if (coin == nullptr) return;
    ++data->paidAmount;
    if (stack != nullptr && stack->AddItem(coin)) return;
    // The pile refused it (full): the coin has left the player all the same, so it is counted
    // at once instead of on landing, and nothing is lost.
    coin->gameObject().SetActive(false);
    engine().Destroy(&coin->gameObject());
    DecreaseViewText();
}

platform::Routine PaymentController::DoFill() {
    while (true) {
        if (fillImage != nullptr) {
            const float next = fillImage->fillAmount + fillAmount;
            fillImage->SetFillAmount(next >= _targetFillAmount ? _targetFillAmount : next);
        }
        co_await platform::WaitSeconds(fillInterval);
    }
}

void PaymentController::Unlocked() {
    _cameraTween.Cancel();
    onUnlocked.Invoke();
    if (GameManager::Instance != nullptr) GameManager::Instance->Save();
}

void PaymentController::UpdateView() {
    if (resourcesText != nullptr) resourcesText->text = std::to_string(needGoldAmount);
    if (data == nullptr) return;
    _targetFillAmount =
        data->unlockGoldAmount > 0
            ? static_cast<float>(static_cast<double>(data->paidAmount) / data->unlockGoldAmount)
            : 1.0f;
}

void PaymentController::DecreaseViewText() {
    if (needGoldAmount > std::numeric_limits<int>::min()) --needGoldAmount;
    UpdateView();
}

OwnerController* PaymentController::OwnerOf(platform::Collider& other) {
    platform::GameObject& body = other.gameObject();
    if (!body.CompareTag("Player")) return nullptr;
    return body.GetComponentInParent<OwnerController>();
}

void PaymentController::OnTriggerEnter(platform::Collider& other) {
    OwnerController* const owner = OwnerOf(other);
    if (owner == nullptr) return;
    if (_owner.get() == owner && ownerContacts_ > 0) {
        ++ownerContacts_;
        return;
    }
    ownerContacts_ = 1;
    _owner = owner;
    if (ownerTriggerEvent != nullptr) ownerTriggerEvent->Raise();
    if (owner->gold == nullptr || owner->gold->value() <= 0) return;
    ScaleBackgrounds(targetScale);
}

void PaymentController::OnTriggerExit(platform::Collider& other) {
    OwnerController* const owner = OwnerOf(other);
    if (owner == nullptr || _owner.get() != owner) return;
    if (--ownerContacts_ > 0) return;
    ownerContacts_ = 0;
    _owner.reset();
    ScaleBackgrounds(glm::vec3(kRestScale));
}

void PaymentController::ScaleBackgrounds(const glm::vec3& scale) {
    platform::Tweens& tweens = engine().tweens();
    for (platform::Transform* background : backgroundImages) {
        if (background == nullptr) continue;
        // A step on and off within the tween's time must not leave two tweens fighting.
        tweens.Kill(background);
        tweens.Scale(*background, scale, animationDuration).SetLink(gameObject());
    }
}

void PaymentController::OnDestroy() {
    _cameraTween.Cancel();
}

}  // namespace Game::Script::UnlockPoints
