#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/ValueList.h"
#include "platform/Variable.h"

namespace platform {
class Button;
class GameObject;
class Text;
}  // namespace platform

namespace Production {

// One row of the upgrade panel: spends gold straight from the gold count (no coins fly) to raise
// a shared upgrade index that other components follow (a bag's capacity, a walking speed).
class UpgradeItem : public platform::Component {
public:
    // The scale the level text jumps to after a purchase, and how long it takes to settle.
    static constexpr float kLevelPulseScale = 1.5f;
    static constexpr double kLevelPulseSeconds = 0.5;

    // Price of each step, by upgradeIndex; 0 is free. Its count is the number of steps.
    const platform::ValueList<int>* prizeConfig = nullptr;
    // The upgrade's current step (0 = not upgraded).
    platform::Variable<int>* upgradeIndex = nullptr;
    platform::Variable<int>* goldVariable = nullptr;
    platform::Button* upgradeButton = nullptr;
    platform::Text* levelText = nullptr;
    platform::Text* priceText = nullptr;
    platform::GameObject* freeInfo = nullptr;
    platform::GameObject* maxInfo = nullptr;
    platform::Channel<>* openUpgradePanelEvent = nullptr;
    platform::Channel<>* upgradeItemEvent = nullptr;
    platform::Variable<bool>* canUpgrade = nullptr;
    platform::GameObject* lockObject = nullptr;

    // The panel calls it once, after wiring the fields.
    void Init();
    bool IsMax() const;
    void SetInfo();
    bool IsEnoughGold() const;
    void ButtonClick();
    void OnOpen() { SetInfo(); }
    void OnUpgradeAItem() { SetInfo(); }
    void OnStateChange(bool state);

private:
    int Index() const;
    int Price() const;

    platform::Subscription openSubscription_;
    platform::Subscription upgradeSubscription_;
    platform::Subscription stateSubscription_;
};

}  // namespace Production
