/*
 * Carries upgrade steps between the shared variables and the saved records, matched by name.
 * During play the variables lead and the records may lag until GetSaveData. After a load or a new
 * game the records are pushed into the variables, so upgrades must be filled beforehand.
 */
#include "core/UpgradeDataHandler.h"

#include <memory>

namespace DataManagement::Handlers {

// The first entry with the name wins, and null entries are skipped. The list keeps ownership of
// the result.
UpgradeLevelData* UpgradeDataHandler::Entry(std::string_view name) {
    for (const std::shared_ptr<UpgradeLevelData>& entry : data.list) {
        if (entry && entry->name == name) return entry.get();
    }
    return nullptr;
}

void UpgradeDataHandler::SetInitialValues() {
    data.list.clear();
    for (const Upgrade& upgrade : upgrades)
        data.list.push_back(std::make_shared<UpgradeLevelData>(UpgradeLevelData{upgrade.name, 0}));
    MirrorIntoVariables();
}

std::string UpgradeDataHandler::GetSaveData() {
    // Entries for names not in upgrades are left alone and written out again.
    for (const Upgrade& upgrade : upgrades) {
        if (upgrade.upgradeIndex == nullptr) continue;
        const int index = upgrade.upgradeIndex->value();
        if (UpgradeLevelData* entry = Entry(upgrade.name)) {
            entry->upgradeIndex = index;
        } else {
            // With the variable at 3 and no entry yet, this adds one with step 3.
            data.list.push_back(std::make_shared<UpgradeLevelData>(UpgradeLevelData{upgrade.name, index}));
        }
    }
    return WriteRecord(data);
}

bool UpgradeDataHandler::Load(std::string_view jsonData, std::string* error) {
    if (!ReadRecord(jsonData, data, error)) return false;
    MirrorIntoVariables();
    return true;
}

void UpgradeDataHandler::MirrorIntoVariables() {
    // An upgrade the save does not name yet (added since) starts at its first step.
    for (const Upgrade& upgrade : upgrades) {
        if (upgrade.upgradeIndex == nullptr) continue;
        const UpgradeLevelData* entry = Entry(upgrade.name);
        upgrade.upgradeIndex->SetValue(entry != nullptr ? entry->upgradeIndex : 0);
    }
}

}  // namespace DataManagement::Handlers
