#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/ValueRef.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform
namespace DataManagement::Handlers {
class CrewDataHandler;
}

// The player's raft on the battle map, with the number of hands on board and the sail of its
// level, as the raft at the battle trigger has it.
class PlayerRaftInfoHandler : public platform::Component {
public:
    platform::Text* crewCountInfo = nullptr;
    platform::GameObject* borderObject = nullptr;
    const DataManagement::Handlers::CrewDataHandler* crewDataHandler = nullptr;
    platform::GameObject* level1Sail = nullptr;  // raft level 0
    platform::GameObject* level2Sail = nullptr;  // raft level 1 and up
    platform::ValueRef<int> shipLevel;

    void Awake() override;
    void OnDestroy() override;
    // The hired crew and the player character.
    void UpdateCrewCountInfo();
    void SetSailState(int level);

private:
    platform::Subscription levelSubscription_;
};
