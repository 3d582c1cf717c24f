/*
 * Holds the battle triggers as saved records, each naming an island slot, and creates their
 * objects from one shared template.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/IslandSlots.h"
#include "core/StationRecords.h"

namespace DataManagement::Handlers {

// The battle triggers, from which the player sails out.
class BattleTriggerDataHandler final : public DataHandler {
public:
    static constexpr std::string_view TemplatePath = "BattleTrigger";

    explicit BattleTriggerDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override;
    void SetInitialValues() override;
    std::string GetSaveData() override;
    bool Load(std::string_view jsonData, std::string* error) override;

    platform::GameObject* CreateBattleTriggerData(int slotID);
    // Null when the record, the island or the slot is missing.
    platform::GameObject* InstantiateBattleTrigger(const std::shared_ptr<BattleTriggerData>& data);

    BattleTriggerContainer container;
    // Not owned. Set it before Init or CreateBattleTriggerData: while it is null, no trigger
    // object is spawned.
    const IslandSlots* island = nullptr;
};

}  // namespace DataManagement::Handlers
