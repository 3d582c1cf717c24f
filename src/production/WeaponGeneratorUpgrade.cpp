#include "production/WeaponGeneratorUpgrade.h"

#include <string>

#include "characters/OwnerController.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace Production {

namespace {

// The waits of a whole price add up to this, but one routine takes one coin a frame at most.
constexpr double kWholePriceSeconds = 0.5;

OwnerController* OwnerOf(platform::Collider& collider) {
    platform::GameObject& object = collider.gameObject();
    if (!object.CompareTag("Player")) return nullptr;
    return object.GetComponentInParent<OwnerController>();
}

}  // namespace

void WeaponGeneratorUpgrade::Init(const std::shared_ptr<WeaponGeneratorData>& data) {
    if (!data) return;
    _data = data;
    if (goldStack != nullptr) {
        // The pad's coins are never saved: the pile starts empty every time.
        goldStack->Clear();
        goldStackData_ = StackData{};
        if (goldStack->data != &goldStackData_) goldStack->Init(goldStackData_);
    }
    upgradeCost = _data->unlockGoldAmount;
    ShowAmount();
    StartRoutine(ReceiveGoldProgress());
}

void WeaponGeneratorUpgrade::ShowAmount() {
    if (amountText != nullptr && _data) amountText->text = std::to_string(_data->unlockGoldAmount);
}

platform::Routine WeaponGeneratorUpgrade::ReceiveGoldProgress() {
    while (true) {
        co_await platform::WaitSeconds(upgradeCost > 0 ? kWholePriceSeconds / upgradeCost : 0.0);
        OwnerController* owner = _owner.get();
        if (owner == nullptr || !_data || _data->unlockGoldAmount <= 0) continue;
        StackItem* coin = owner->TakeGold();
        if (coin == nullptr) continue;
        --_data->unlockGoldAmount;
        // A pile that refuses the coin still leaves it paid: it has left the player.
        if (goldStack == nullptr || !goldStack->AddItem(coin)) engine().Destroy(&coin->gameObject());
        ShowAmount();
        if (_data->unlockGoldAmount == 0) {
            if (goldStack != nullptr) goldStack->Clear();
            OnLevelUp.Invoke();
        }
    }
}

void WeaponGeneratorUpgrade::OnTriggerEnter(platform::Collider& other) {
    OwnerController* owner = OwnerOf(other);
    if (owner == nullptr) return;
    if (_owner.get() == owner) {
        ++ownerContacts_;
        return;
    }
    _owner = owner;
    ownerContacts_ = 1;
}

void WeaponGeneratorUpgrade::OnTriggerExit(platform::Collider& other) {
    OwnerController* owner = OwnerOf(other);
    if (owner == nullptr || _owner.get() != owner) return;
    if (--ownerContacts_ > 0) return;
    _owner.reset();
    ownerContacts_ = 0;
}

}  // namespace Production
