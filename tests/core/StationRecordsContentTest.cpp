#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/DataHandlers.h"
#include "content/Progression.h"
#include "core/BattleTriggerDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/GeneratorDataHandler.h"
#include "core/HRDataHandler.h"
#include "core/IslandSlots.h"
#include "core/RecordOwner.h"
#include "core/ResourceSourceDataHandler.h"
#include "core/StoreDataHandler.h"
#include "core/UnlockPointHolder.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "platform/Transform.h"
#include "support/GameWorld.h"

namespace {

using namespace DataManagement::Handlers;

// The station keys whose template the game has not got yet. A key leaves this list when its
// template is registered; from then on the checks below hold it to its record like the others,
// whether or not the list was brought up to date.
constexpr std::array<std::string_view, 0> kStationsStillToCome{};

// What stands on a slot against the handler's record for that slot: whether the station has
// anything that takes the record, and whether something on it kept the record (the handler's own
// list holds the other reference).
struct Built {
    bool takesRecord = false;
    bool keepsRecord = false;
};

template <class Handler, class Record>
Built Check(platform::Engine& engine, std::string_view handlerName, platform::Transform& slot) {
    const Handler* handler = engine.assets().Find<Handler>(handlerName);
    if (handler == nullptr || slot.childCount() != 1) return {};
    const auto& list = handler->container.list;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const auto& r) { return r->slotID == slot.GetSiblingIndex(); });
    if (found == list.end()) return {};
    const std::shared_ptr<Record>& record = *found;
    const auto* owner =
        slot.GetChild(0)->gameObject().template GetComponentInChildren<RecordOwner<Record>>(true);
    return {owner != nullptr, record.use_count() > 1};
}

struct StationKind {
    std::string_view key;
    std::string templatePath;
    std::function<Built(platform::Engine&, platform::Transform&)> check;
};

std::vector<StationKind> StationKinds() {
    auto resource = [](std::string_view key) {
        return StationKind{key, std::string(ResourceSourceDataHandler::TemplatePrefix) + std::string(key),
                           [](platform::Engine& e, platform::Transform& s) {
                               return Check<ResourceSourceDataHandler, ResourceSourceData>(
                                   e, "ResourceSourceDataHandler", s);
                           }};
    };
    auto soldiers = [](std::string_view key) {
        return StationKind{key, std::string(GeneratorDataHandler::TemplatePrefix) + std::string(key),
                           [](platform::Engine& e, platform::Transform& s) {
                               return Check<GeneratorDataHandler, GeneratorData>(e, "GeneratorDataHandler",
                                                                                 s);
                           }};
    };
    return {
        {"Store", std::string(StoreDataHandler::TemplatePath),
         [](platform::Engine& e, platform::Transform& s) {
             return Check<StoreDataHandler, StoreData>(e, "StoreDataHandler", s);
         }},
        resource("Forest"),
        resource("StoneMine"),
        resource("CornFarm"),
        {"CrewHR", std::string(HRDataHandler::TemplatePath),
         [](platform::Engine& e, platform::Transform& s) {
             return Check<HRDataHandler, CrewHRData>(e, "HRDataHandler", s);
         }},
        {"WeaponGenerator", std::string(WeaponGeneratorDataHandler::TemplatePath),
         [](platform::Engine& e, platform::Transform& s) {
             return Check<WeaponGeneratorDataHandler, WeaponGeneratorData>(e, "WeaponGeneratorDataHandler",
                                                                           s);
         }},
        {"BattleTrigger", std::string(BattleTriggerDataHandler::TemplatePath),
         [](platform::Engine& e, platform::Transform& s) {
             return Check<BattleTriggerDataHandler, BattleTriggerData>(e, "BattleTriggerDataHandler", s);
         }},
        soldiers("ArcherGenerator"),
        soldiers("WarriorGenerator"),
    };
}

class StationRecordsContentTest : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(engine.LoadScene("Game"));
        RunFrames(1);
    }

    DataCreationHandler& creation() {
        return *engine.assets().Find<DataCreationHandler>(content::kDataCreationHandlerAsset);
    }
    const DataManagement::IslandSlots& island() {
        return *engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
    }
    // An empty slot whose unlock point builds this key: a station anywhere else is damage that
    // the next start-up drops.
    platform::Transform* FreeSlotFor(std::string_view key) {
        for (const UnlockPointObject* point :
             engine.assets().Object<UnlockPointHolder>(content::kUnlockPointHolderAsset).unlockPoints) {
            if (point == nullptr || point->data == nullptr || point->data->unlockItemKey.value() != key)
                continue;
            platform::Transform* slot = island().Slot(point->data->slotID);
            if (slot != nullptr && slot->childCount() == 0) return slot;
        }
        return nullptr;
    }
};

// A station that forgets to take its record plays on from nothing and saves nothing of its own:
// the fault shows only after a restart. Each key is built through its handler, as a paid pad
// does, and again as a restart rebuilds the island from the records.
TEST_F(StationRecordsContentTest, EveryStationTemplateTakesAndKeepsItsRecord) {
    const std::vector<StationKind> kinds = StationKinds();
    std::vector<std::pair<const StationKind*, int>> built;
    for (const std::string_view key : content::kUnlockKeys) {
        SCOPED_TRACE(std::string(key));
        const auto kind =
            std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.key == key; });
        ASSERT_NE(kind, kinds.end()) << "no case for this key";
        const bool stillToCome = std::find(kStationsStillToCome.begin(), kStationsStillToCome.end(), key) !=
                                 kStationsStillToCome.end();
        if (!engine.templates().Has(kind->templatePath)) {
            EXPECT_TRUE(stillToCome) << "no template " << kind->templatePath;
            continue;
        }
        platform::Transform* slot = FreeSlotFor(key);
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(creation().CreateData(key, slot->GetSiblingIndex()));
        const Built station = kind->check(engine, *slot);
        EXPECT_TRUE(station.takesRecord) << kind->templatePath << " has nothing that takes the record";
        EXPECT_TRUE(station.keepsRecord) << kind->templatePath << " drops the record it was given";
        built.emplace_back(&*kind, slot->GetSiblingIndex());
    }
    ASSERT_FALSE(built.empty());

    // The scene again: the handlers keep their records in memory and build from them. The start-up
    // says that the levels lag behind an island bought out of order, and mends them.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(engine.LoadSceneAsync("Game"));
    RunFrames(2);
    testing::internal::GetCapturedStderr();
    for (const auto& [kind, slotID] : built) {
        SCOPED_TRACE(std::string(kind->key) + " after the restart");
        platform::Transform* slot = island().Slot(slotID);
        ASSERT_NE(slot, nullptr);
        const Built station = kind->check(engine, *slot);
        EXPECT_TRUE(station.takesRecord);
        EXPECT_TRUE(station.keepsRecord);
    }
}

}  // namespace
