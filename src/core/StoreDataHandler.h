#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/IslandSlots.h"
#include "core/StationRecords.h"
#include "platform/ValueRef.h"

namespace DataManagement::Handlers {

// The stores, and the client level that picks the order table of every store's clients.
class StoreDataHandler final : public DataHandler {
public:
    static constexpr std::string_view TemplatePath = "Store";

    explicit StoreDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override;
    void SetInitialValues() override;
    std::string GetSaveData() override;
    bool Load(std::string_view jsonData, std::string* error) override;

    // A store with an empty payment pile and no client on the slot; the station, or null.
    platform::GameObject* CreateStoreData(int slotID);
    platform::GameObject* InstantiateStore(const std::shared_ptr<StoreData>& data);

    StoreContainer container;
    platform::ValueRef<int> clientLevel;
    const IslandSlots* island = nullptr;
};

}  // namespace DataManagement::Handlers
