#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/PlayerRecords.h"
#include "platform/ValueRef.h"

namespace DataManagement::Handlers {

// The army's roster. It keeps the archer and warrior counts in step with the soldiers it creates
// and removes; resetting them for a new scene is the bootstrap's job.
class ArmyDataHandler final : public DataHandler {
public:
    static constexpr std::string_view TemplatePrefix = "Soldiers/";

    explicit ArmyDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override;
    void SetInitialValues() override { container.list.clear(); }
    std::string GetSaveData() override { return WriteRecord(container); }
    bool Load(std::string_view jsonData, std::string* error) override {
        return ReadRecord(jsonData, container, error);
    }

    // A recruit of that type with the next formation index. Its record joins the roster only when
    // the army gives it a stand position, so two recruits in a row share an index.
    platform::GameObject* CreateSoldier(const std::string& key);
    // The soldier at the scene's top level; the army moves it into place. Null without a template.
    platform::GameObject* InstantiateSoldier(const std::shared_ptr<SoldierData>& soldierData);
    void Remove(const std::shared_ptr<SoldierData>& data);

    ArmyContainer container;
    platform::ValueRef<int> archerCount;
    platform::ValueRef<int> warriorCount;

private:
    platform::ValueRef<int>* CountOf(const std::string& type);
};

}  // namespace DataManagement::Handlers
