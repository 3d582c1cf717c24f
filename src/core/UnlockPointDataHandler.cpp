#include "core/UnlockPointDataHandler.h"

#include <algorithm>

namespace DataManagement::Handlers {

void UnlockPointDataHandler::Init() {
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateUnlockPoint(data);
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
    if (slotTaken) return nullptr;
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
