/*
 * Ties the saved generator records to the objects standing for them: the container holds the
 * records, the island resolves a record's slot number to a place.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/IslandSlots.h"
#include "core/StationRecords.h"

namespace DataManagement::Handlers {

// The soldier generators; each one's key picks its template under TemplatePrefix.
class GeneratorDataHandler final : public DataHandler {
public:
    static constexpr std::string_view TemplatePrefix = "Generators/";

    explicit GeneratorDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override;
    void SetInitialValues() override;
    std::string GetSaveData() override;
    bool Load(std::string_view jsonData, std::string* error) override;

    platform::GameObject* CreateGeneratorData(int slotID, const std::string& key);
    // Takes the shared record, not a copy, so the built object can work on the one the container
    // saves.
    platform::GameObject* InstantiateGenerator(const std::shared_ptr<GeneratorData>& data);

    GeneratorContainer container;
    // Not owned; null until set from outside.
    const IslandSlots* island = nullptr;
};

}  // namespace DataManagement::Handlers
