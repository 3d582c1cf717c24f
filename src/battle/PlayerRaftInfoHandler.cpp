/*
 * Shows the raft's sail and the number on board. Awake sets the sail and then follows changes of
 * shipLevel, while the number is refreshed when UpdateCrewCountInfo is called.
 */
#include "battle/PlayerRaftInfoHandler.h"

#include <string>

#include "core/CrewDataHandler.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

void PlayerRaftInfoHandler::Awake() {
    SetSailState(shipLevel.value());
    if (platform::Variable<int>* level = shipLevel.variable())
        levelSubscription_ = level->Changed.Subscribe([this](const int& now) { SetSailState(now); });
}

void PlayerRaftInfoHandler::OnDestroy() {
    // The callback captures this, so it must not outlive the component.
    levelSubscription_.Reset();
}

void PlayerRaftInfoHandler::SetSailState(int level) {
    if (level1Sail != nullptr) level1Sail->SetActive(level <= 0);
    if (level2Sail != nullptr) level2Sail->SetActive(level > 0);
}

void PlayerRaftInfoHandler::UpdateCrewCountInfo() {
    // A missing handler counts as nobody hired, and the text then reads 1.
    const int hired =
        crewDataHandler != nullptr ? static_cast<int>(crewDataHandler->container.list.size()) : 0;
    if (crewCountInfo != nullptr) crewCountInfo->text = std::to_string(hired + 1);
    if (borderObject != nullptr) borderObject->SetActive(true);
}
