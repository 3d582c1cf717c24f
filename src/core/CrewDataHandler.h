#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/IslandSlots.h"
#include "core/PlayerRecords.h"
#include "platform/ValueRef.h"

namespace DataManagement::Handlers {

// The hired crew bots. The n-th bot (from 0) stands at crew spawn point n; farmerCount follows
// the number of bots.
class CrewDataHandler final : public DataHandler {
public:
    static constexpr std::string_view TemplatePath = "BotCrew";

    explicit CrewDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override;
    void SetInitialValues() override { container.list.clear(); }
    std::string GetSaveData() override { return WriteRecord(container); }
    bool Load(std::string_view jsonData, std::string* error) override {
        return ReadRecord(jsonData, container, error);
    }

    // A bot with an empty bag at the next spawn point; its record is kept at once. Null, and
    // nothing kept, when every spawn point already has its bot.
    platform::GameObject* CreateCrewData();
    // The bot under its spawn point, or null when there is no such point or no template.
    platform::GameObject* InstantiateCrew(const std::shared_ptr<BotCrewData>& crewData);

    CrewContainer container;
    platform::ValueRef<int> farmerCount;
    const IslandSlots* island = nullptr;
};

}  // namespace DataManagement::Handlers
