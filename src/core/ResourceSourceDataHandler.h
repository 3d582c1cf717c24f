/*
 * Declares the handler that holds the resource field records and places their objects on the
 * island's slots.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/IslandSlots.h"
#include "core/StationRecords.h"

namespace DataManagement::Handlers {

// The resource fields; each field's key picks its template under TemplatePrefix.
class ResourceSourceDataHandler final : public DataHandler {
public:
    // Joined with the key as it stands, so "Forest" gives "ResourceSources/Forest"; the slash at
    // the end is needed.
    static constexpr std::string_view TemplatePrefix = "ResourceSources/";

    explicit ResourceSourceDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override;
    void SetInitialValues() override;
    std::string GetSaveData() override;
    bool Load(std::string_view jsonData, std::string* error) override;

    platform::GameObject* CreateResourceSourceData(int slotID, const std::string& key);
    platform::GameObject* InstantiateResourceSource(const std::shared_ptr<ResourceSourceData>& data);

    ResourceSourceContainer container;
    // Must be set before Init: while it is null, InstantiateResourceSource returns null and the
    // records stay without objects.
    const IslandSlots* island = nullptr;
};

}  // namespace DataManagement::Handlers
