/*
 * Declares the handler for the hiring stations: records in a container, one shared template, and
 * the slots where their objects go.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/IslandSlots.h"
#include "core/StationRecords.h"

namespace DataManagement::Handlers {

// The crew hiring stations with their waiting candidates.
class HRDataHandler final : public DataHandler {
public:
    static constexpr std::string_view TemplatePath = "CrewHR";

    explicit HRDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override;
    void SetInitialValues() override;
    std::string GetSaveData() override;
    bool Load(std::string_view jsonData, std::string* error) override;

    // Adds a record on every call, without checking whether the slot already has one; null means
    // no object was built.
    platform::GameObject* CreateHirePlatformData(int slotID);
    platform::GameObject* InstantiateCrewHR(const std::shared_ptr<CrewHRData>& data);

    HRContainer container;
    // Not owned; while null, records can still be loaded and saved but no station is built.
    const IslandSlots* island = nullptr;
};

}  // namespace DataManagement::Handlers
