#include "core/UnlockPointDataHandler.h"

#include <algorithm>
#include <string>

namespace DataManagement::Handlers {

void UnlockPointDataHandler::Init() {
    const auto records = container.list;
    for (const auto& data : records) {
        // The stations are built by then: a saved point on a slot that holds one (or a second
        // point for one slot) is left over from a damaged save and would stay open for ever.
        if (data != nullptr && SlotTaken(data->slotID)) {
            std::erase(container.list, data);
            if (note) {
                note("dropped the open unlock point \"" + data->name + "\" of the saved island: slot " +
                     std::to_string(data->slotID) + " holds a station or another point already");
            }
            continue;
        }
        InstantiateUnlockPoint(data);
    }
}

bool UnlockPointDataHandler::SlotTaken(int slotID) const {
    const platform::Transform* const slot = island != nullptr ? island->Slot(slotID) : nullptr;
    return slot != nullptr && slot->childCount() > 0;
}

void UnlockPointDataHandler::SetInitialValues() {
    container.list.clear();
    if (holder != nullptr) holder->SetPointsToDefault();
}

platform::GameObject* UnlockPointDataHandler::CreateUnlockPoint(const UnlockPointObject& dataObject) {
    const std::shared_ptr<UnlockPointData>& data = dataObject.data;
    if (data == nullptr) return nullptr;
    auto& list = container.list;
    const bool slotTaken =
        std::any_of(list.begin(), list.end(), [&](const auto& open) { return open->slotID == data->slotID; });
    if (slotTaken || SlotTaken(data->slotID)) return nullptr;
    list.push_back(data);
    return InstantiateUnlockPoint(data);
}

platform::GameObject* UnlockPointDataHandler::InstantiateUnlockPoint(
    const std::shared_ptr<UnlockPointData>& data) {
    if (data == nullptr) return nullptr;
    platform::Transform* const slot = island != nullptr ? island->Slot(data->slotID) : nullptr;
    // A slot with a child already holds a station or a pad.
    if (slot == nullptr || slot->childCount() > 0) return nullptr;
    return InstantiateWith(TemplatePath, slot, data);
}

}  // namespace DataManagement::Handlers
