#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/IslandSlots.h"
#include "core/UnlockPointData.h"
#include "core/UnlockPointHolder.h"
#include "core/UnlockPointObject.h"

namespace DataManagement::Handlers {

// The open unlock points. A point pays into the record it was created with, so the designer's
// record is kept, not a copy.
class UnlockPointDataHandler final : public DataHandler {
public:
    static constexpr std::string_view TemplatePath = "UnlockPoint";

    explicit UnlockPointDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override;
    void SetInitialValues() override;
    std::string GetSaveData() override { return WriteRecord(container); }
    bool Load(std::string_view jsonData, std::string* error) override {
        return ReadRecord(jsonData, container, error);
    }

    // Keeps the designer's record and builds its pad. Null, keeping nothing, when an open point
    // already has that slot or a station stands on it: a point there could never be paid off.
    platform::GameObject* CreateUnlockPoint(const UnlockPointObject& dataObject);
    // The pad under its slot; null when the slot is taken or missing, or there is no template.
    platform::GameObject* InstantiateUnlockPoint(const std::shared_ptr<UnlockPointData>& data);

    UnlockPointContainer container;
    UnlockPointHolder* holder = nullptr;
    const IslandSlots* island = nullptr;
    // Says why a saved point was dropped (the store's reporting); may be empty.
    std::function<void(std::string)> note;

private:
    // A station or a pad stands on the slot.
    bool SlotTaken(int slotID) const;
};

}  // namespace DataManagement::Handlers
