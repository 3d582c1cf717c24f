/*
 * Keeps the weapon generator records, builds their stations on the island slots, and prices new
 * ones. Records are shared with the stations built from them, so the container follows play
 * without a copying step. Saving is the exception: boxes still owed are added to temporary copies,
 * never to the live records.
 */
#include "core/WeaponGeneratorDataHandler.h"

#include <algorithm>

namespace DataManagement::Handlers {

void WeaponGeneratorDataHandler::Init() {
    const auto records = container.list;
    for (const auto& data : records)
        InstantiateWeaponGenerator(data);
}

void WeaponGeneratorDataHandler::SetInitialValues() {
    container.list.clear();
}

std::string WeaponGeneratorDataHandler::GetSaveData() {
    // With no box owed, the container can be written as it stands.
    const bool owing = std::any_of(container.list.begin(), container.list.end(),
                                   [](const auto& data) { return data != nullptr && data->boxesOwed > 0; });
    if (!owing) return WriteRecord(container);
    // The box of a cycle under way is saved as if it had landed already; the piles themselves
    // stay as they are.
    WeaponGeneratorContainer saved;
    saved.list.reserve(container.list.size());
    for (const auto& data : container.list) {
        if (data == nullptr || data->boxesOwed <= 0) {
            // Nothing to add, so the live record itself is shared with the temporary list.
            saved.list.push_back(data);
            continue;
        }
        // The copy has its own list of generated items, so the boxes pushed below don't reach the
        // live pile. With 3 boxes in the pile and 2 owed, the save holds 5 while the live pile
        // keeps 3.
        auto copy = std::make_shared<WeaponGeneratorData>(*data);
        for (int i = 0; i < data->boxesOwed; ++i) {
            auto box = std::make_shared<StackItemData>();
            box->type = std::string(ProductType);
            copy->generatedItemStack.itemData.push_back(std::move(box));
        }
        saved.list.push_back(std::move(copy));
    }
    return WriteRecord(saved);
}

bool WeaponGeneratorDataHandler::Load(std::string_view jsonData, std::string* error) {
    return ReadRecord(jsonData, container, error);
}

platform::GameObject* WeaponGeneratorDataHandler::CreateWeaponGeneratorData(int slotID) {
    auto data = std::make_shared<WeaponGeneratorData>();
    data->slotID = slotID;
    data->level = 0;
    const bool priced = weaponGeneratorUpgradeCost != nullptr && !weaponGeneratorUpgradeCost->empty();
    // With prices 50 and 80, a new generator starts at 50.
    data->unlockGoldAmount = priced ? (*weaponGeneratorUpgradeCost)[0] : 0;
    data->receivedItemStacks.reserve(InputCount);
    // Each input gets a pile object of its own; one shared pile would mix the inputs.
    for (int i = 0; i < InputCount; ++i)
        data->receivedItemStacks.push_back(std::make_shared<StackData>());
    container.list.push_back(data);
    return InstantiateWeaponGenerator(data);
}

platform::GameObject* WeaponGeneratorDataHandler::InstantiateWeaponGenerator(
    const std::shared_ptr<WeaponGeneratorData>& data) {
    if (data == nullptr) return nullptr;
    platform::Transform* const slot = island != nullptr ? island->Slot(data->slotID) : nullptr;
    return slot != nullptr ? InstantiateWith(TemplatePath, slot, data) : nullptr;
}

}  // namespace DataManagement::Handlers
