#include "battle/PlayerRaftInfoHandler.h"

#include <string>

#include "core/CrewDataHandler.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

void PlayerRaftInfoHandler::UpdateCrewCountInfo() {
    const int hired =
        crewDataHandler != nullptr ? static_cast<int>(crewDataHandler->container.list.size()) : 0;
    if (crewCountInfo != nullptr) crewCountInfo->text = std::to_string(hired + 1);
    if (borderObject != nullptr) borderObject->SetActive(true);
}
