/*
 * Two channel subscriptions made in Awake switch the bag object: battleStart deactivates it,
 * battleEnd activates it.
 */
#include "stack/BagStackVisibility.h"

#include "platform/GameObject.h"

void BagStackVisibility::Awake() {
    if (battleStart != nullptr) startSubscription_ = battleStart->Subscribe([this] { DisableBag(); });
    if (battleEnd != nullptr) endSubscription_ = battleEnd->Subscribe([this] { EnableBag(); });
}

// Both handlers capture this, so dropping them ends calls into a disabled component.
void BagStackVisibility::OnDisable() {
    startSubscription_.Reset();
    endSubscription_.Reset();
}

void BagStackVisibility::EnableBag() {
    if (bag != nullptr) bag->SetActive(true);
}

void BagStackVisibility::DisableBag() {
    if (bag != nullptr) bag->SetActive(false);
}
