#pragma once

#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/PlayerRecords.h"
#include "platform/ValueRef.h"

namespace DataManagement::Handlers {

// The current battle id, mirrored by a shared variable.
class BattleDataHandler final : public DataHandler {
public:
    explicit BattleDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override {}
    // Leaves the variable alone: the save that ends a new game copies its value in.
    void SetInitialValues() override { data.battleID = 0; }
    std::string GetSaveData() override {
        data.battleID = battleID.value();
        return WriteRecord(data);
    }
    bool Load(std::string_view jsonData, std::string* error) override {
        if (!ReadRecord(jsonData, data, error)) return false;
        battleID.SetValue(data.battleID);
        return true;
    }

    BattleData data;
    platform::ValueRef<int> battleID;
};

}  // namespace DataManagement::Handlers
