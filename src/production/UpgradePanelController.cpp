/*
 * Shows and hides the upgrade panel and keeps its rows current: opening raises an event for them,
 * and a gold change refreshes them while the panel is open.
 */
#include "production/UpgradePanelController.h"

#include "platform/GameObject.h"
#include "production/UpgradeItem.h"

namespace Production {

void UpgradePanelController::Awake() {
    if (goldVariable == nullptr) return;
    goldSubscription_ = goldVariable->Changed.Subscribe([this](int) {
        if (!IsOpen()) return;
        for (UpgradeItem* row : rows) {
            if (row != nullptr) row->SetInfo();
        }
    });
}

bool UpgradePanelController::IsOpen() const {
    return panel != nullptr && panel->activeSelf();
}

void UpgradePanelController::Open() {
    if (panel == nullptr) return;
    // The panel is activated before the event is raised, so IsOpen is already true for listeners
    // that ask.
    panel->SetActive(true);
    if (openUpgradePanelEvent != nullptr) openUpgradePanelEvent->Raise();
}

void UpgradePanelController::Close() {
    if (panel != nullptr) panel->SetActive(false);
}

void UpgradePanelController::Toggle() {
    if (IsOpen()) {
        Close();
    } else {
        Open();
    }
}

}  // namespace Production
