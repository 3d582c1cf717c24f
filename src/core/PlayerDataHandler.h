#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/PlayerRecords.h"
#include "platform/ValueRef.h"

namespace DataManagement::Handlers {

// The player's gold, level and bag. The gold and the level live in shared variables while the game
// runs; the record holds their saved copies.
class PlayerDataHandler final : public DataHandler {
public:
    explicit PlayerDataHandler(std::string name) : DataHandler(std::move(name)) {}

    // The player character binds its own record.
    void Init() override {}
    void SetInitialValues() override;
    std::string GetSaveData() override;
    bool Load(std::string_view jsonData, std::string* error) override;

    PlayerData data;
    platform::ValueRef<int> goldAmount;
    platform::ValueRef<int> level;
    // The coins flying to the player: the gold count takes them when they land, so a save while
    // they fly (the scene ending, a pause) counts them itself instead of losing them. Set by the
    // player character, which owns the record; null when there is none.
    const StackData* goldOnTheWay = nullptr;
    // The treasure of an island just beaten, while it waits to be picked up: the island stays
    // beaten, so a save counts the coins still lying there as the player's. Weak: the island may
    // be taken down before or after the save at the scene's end.
    std::weak_ptr<const StackData> treasureToCollect;

private:
    void MirrorIntoVariables();
};

}  // namespace DataManagement::Handlers
