#pragma once

#include <vector>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

namespace platform {
class GameObject;
}

namespace Production {

class UpgradeItem;

// The screen's upgrade button and the panel it opens: opening shows the panel and raises the
// open channel, so every row shows its current step. While the panel is open the rows also follow
// the gold count, so a price turns white the moment the player can pay it.
class UpgradePanelController : public platform::Component {
public:
    platform::GameObject* panel = nullptr;
    platform::Channel<>* openUpgradePanelEvent = nullptr;
    platform::Variable<int>* goldVariable = nullptr;
    std::vector<UpgradeItem*> rows;

    void Awake() override;
    void OnDestroy() override { goldSubscription_.Reset(); }
    void Open();
    void Close();
    // The screen button: opens a closed panel, closes an open one.
    void Toggle();
    bool IsOpen() const;

private:
    platform::Subscription goldSubscription_;
};

}  // namespace Production
