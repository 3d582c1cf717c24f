#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/DataHandler.h"
#include "core/UpgradeRecords.h"
#include "platform/Variable.h"

namespace DataManagement::Handlers {

// The upgrade panel's steps. Each upgrade lives in a shared int variable while the game runs
// (the panel's rows and whatever follows them read it); the record holds their saved copies by
// name, so adding an upgrade later keeps the others' steps. A save made before this record
// existed has no entry for it and starts every upgrade at step 0.
class UpgradeDataHandler final : public DataHandler {
public:
    struct Upgrade {
        std::string name;
        platform::Variable<int>* upgradeIndex = nullptr;
    };

    explicit UpgradeDataHandler(std::string name) : DataHandler(std::move(name)) {}

    // The variables are set on load; nothing to build.
    void Init() override {}
    void SetInitialValues() override;
    std::string GetSaveData() override;
    bool Load(std::string_view jsonData, std::string* error) override;

    UpgradeContainer data;
    // Every upgrade of the game, in panel order; filled by the content loader.
    std::vector<Upgrade> upgrades;

private:
    UpgradeLevelData* Entry(std::string_view name);
    void MirrorIntoVariables();
};

}  // namespace DataManagement::Handlers
