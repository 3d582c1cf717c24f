#pragma once

#include "platform/Component.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform
namespace DataManagement::Handlers {
class CrewDataHandler;
}

// The player's raft on the battle map, with the number of hands on board.
class PlayerRaftInfoHandler : public platform::Component {
public:
    platform::Text* crewCountInfo = nullptr;
    platform::GameObject* borderObject = nullptr;
    const DataManagement::Handlers::CrewDataHandler* crewDataHandler = nullptr;

    // The hired crew and the player character.
    void UpdateCrewCountInfo();
};
