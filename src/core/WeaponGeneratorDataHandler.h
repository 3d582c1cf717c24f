#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/IslandSlots.h"
#include "core/StationRecords.h"
#include "platform/ValueList.h"

namespace DataManagement::Handlers {

// The weapon generators. A new one is priced for its first upgrade from the designer's list.
class WeaponGeneratorDataHandler final : public DataHandler {
public:
    static constexpr std::string_view TemplatePath = "WeaponGenerator";
    // The generator's template has exactly this many input piles.
    static constexpr int InputCount = 2;
    // What a generator makes.
    static constexpr std::string_view ProductType = "WeaponBox";

    explicit WeaponGeneratorDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override;
    void SetInitialValues() override;
    std::string GetSaveData() override;
    bool Load(std::string_view jsonData, std::string* error) override;

    platform::GameObject* CreateWeaponGeneratorData(int slotID);
    platform::GameObject* InstantiateWeaponGenerator(const std::shared_ptr<WeaponGeneratorData>& data);

    WeaponGeneratorContainer container;
    // Upgrade prices; entry 0 is the first upgrade's. Without any, a new generator's price is 0.
    const platform::ValueList<int>* weaponGeneratorUpgradeCost = nullptr;
    const IslandSlots* island = nullptr;
};

}  // namespace DataManagement::Handlers
