/*
 * Sells the steps of one upgrade and draws its row. SetInfo shows one of three states, max, priced
 * or free, from the index and the price list, and runs again on each event that Init subscribes
 * to. ButtonClick takes the gold, raises the index and then the event that redraws the row.
 */
#include "production/UpgradeItem.h"

#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"
#include "platform/UiElements.h"

namespace Production {

namespace {

const glm::vec4 kEnoughColor{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kNotEnoughColor{1.0f, 0.0f, 0.0f, 1.0f};

void Show(platform::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

void Show(platform::Text* text, bool shown) {
    if (text != nullptr) text->gameObject().SetActive(shown);
}

}  // namespace

// Meant to run once: onClick.Add puts in a further callback, so after a second call one click
// would buy two steps.
void UpgradeItem::Init() {
    if (openUpgradePanelEvent != nullptr)
        openSubscription_ = openUpgradePanelEvent->Subscribe([this] { OnOpen(); });
    if (upgradeItemEvent != nullptr)
        upgradeSubscription_ = upgradeItemEvent->Subscribe([this] { OnUpgradeAItem(); });
    if (upgradeButton != nullptr) upgradeButton->onClick.Add([this] { ButtonClick(); });
    if (canUpgrade != nullptr) {
        stateSubscription_ = canUpgrade->Changed.Subscribe([this](bool state) { OnStateChange(state); });
        Show(lockObject, !canUpgrade->value());
    }
}

int UpgradeItem::Index() const {
    return upgradeIndex != nullptr ? upgradeIndex->value() : 0;
}

bool UpgradeItem::IsMax() const {
    // A row without a price list has no step to sell, whatever its index says.
    if (prizeConfig == nullptr) return true;
    // With three prices the indices 0 to 2 each sell a step, and index 3 is max.
    return Index() >= static_cast<int>(prizeConfig->size());
}

// Returns 0 both for a free step and for no step at all, so callers ask IsMax first to tell them
// apart.
int UpgradeItem::Price() const {
    if (prizeConfig == nullptr || prizeConfig->empty()) return 0;
    // A negative index (only a broken caller could set one) reads as the first step.
    const int index = Index() < 0 ? 0 : Index();
    if (index >= static_cast<int>(prizeConfig->size())) return 0;
    return (*prizeConfig)[static_cast<std::size_t>(index)];
}

// Every branch sets all three labels, so nothing of the previous state stays visible. The button
// stays interactable when gold is short; ButtonClick does the refusing.
void UpgradeItem::SetInfo() {
    if (IsMax()) {
        Show(freeInfo, false);
        Show(priceText, false);
        Show(maxInfo, true);
        if (upgradeButton != nullptr) upgradeButton->interactable = false;
    } else if (const int price = Price(); price != 0) {
        // A list that grew (or an index set back) leaves max behind: the button works again.
        if (upgradeButton != nullptr) upgradeButton->interactable = true;
        Show(freeInfo, false);
        Show(maxInfo, false);
        Show(priceText, true);
        if (priceText != nullptr) {
            priceText->text = std::to_string(price);
            priceText->color = IsEnoughGold() ? kEnoughColor : kNotEnoughColor;
        }
    } else {
        if (upgradeButton != nullptr) upgradeButton->interactable = true;
        Show(freeInfo, true);
        Show(priceText, false);
        Show(maxInfo, false);
    }
    if (levelText != nullptr) levelText->text = "LEVEL " + std::to_string(Index() + 1);
}

// A locked row answers false as well, so its price is drawn red however much gold there is.
// Without a gold variable the count is 0, which still buys a free step.
bool UpgradeItem::IsEnoughGold() const {
    if (IsMax() || canUpgrade == nullptr || !canUpgrade->value()) return false;
    const int gold = goldVariable != nullptr ? goldVariable->value() : 0;
    return gold >= Price();
}

void UpgradeItem::ButtonClick() {
    if (upgradeIndex == nullptr || !IsEnoughGold()) return;
    // The price has to be taken before the index moves, or the next step's price would be charged.
    // With prices 10 and 25, index 0 and 30 gold, this leaves 20 gold and index 1.
    if (goldVariable != nullptr) goldVariable->Add(-Price());
    upgradeIndex->Add(1);
    if (upgradeItemEvent != nullptr) upgradeItemEvent->Raise();
    if (levelText != nullptr) {
        platform::Transform& text = levelText->transform();
        platform::Tweens& tweens = engine().tweens();
        // A pulse still running from an earlier purchase is ended first, so it does not go on
        // scaling the text against the new one.
        tweens.Kill(&text);
        text.SetLocalScale(glm::vec3(kLevelPulseScale));
        tweens.Scale(text, 1.0f, kLevelPulseSeconds);
    }
}

void UpgradeItem::OnStateChange(bool state) {
    // An open panel must not keep offering a white price for a step that cannot be bought.
    Show(lockObject, !state);
    SetInfo();
}

}  // namespace Production
