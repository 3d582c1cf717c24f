/*
 * Fills an island's panel from its IslandInfo: a beaten island keeps its canvas but hides the
 * details, while another shows its gold and its enemy count, coloured by comparison with
 * CrewCount.
 */
#include "battle/InfoPanel.h"

#include <string>

#include "core/ArmyDataHandler.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

void InfoPanel::Awake() {
    _canvas = gameObject().GetComponent<platform::Canvas>();
}

int InfoPanel::CrewCount() const {
    const int soldiers =
        armyDataHandler != nullptr ? static_cast<int>(armyDataHandler->container.list.size()) : 0;
    return soldiers + 1;
}

void InfoPanel::FillInfo(const IslandInfo& info, bool isAlreadyDefeated, int) {
    if (_canvas != nullptr) _canvas->SetEnabled(true);
    if (isAlreadyDefeated) {
        if (infoObject != nullptr) infoObject->SetActive(false);
        return;
    }
    if (infoObject != nullptr) infoObject->SetActive(true);
    if (goldAmount != nullptr) goldAmount->text = std::to_string(info.goldCount);
    if (dangerLevel == nullptr) return;
    dangerLevel->text = std::to_string(info.enemyCount);
    // With 4 saved soldiers the crew is 5, so 6 enemies give dangerColor, 4 give safeColor and
    // exactly 5 give EvenColor.
    const int crew = CrewCount();
    dangerLevel->color = info.enemyCount > crew   ? dangerColor
                         : info.enemyCount < crew ? safeColor
                                                  : EvenColor;
}
