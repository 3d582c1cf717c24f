#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/DataHandlers.h"
#include "core/ArmyDataHandler.h"
#include "core/BattleDataHandler.h"
#include "core/BattleTriggerDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/CrewDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/DataManager.h"
#include "core/GeneratorDataHandler.h"
#include "core/HRDataHandler.h"
#include "core/IslandSlots.h"
#include "core/OnBoardingDataHandler.h"
#include "core/PlayerDataHandler.h"
#include "core/RecordOwner.h"
#include "core/ResourceSourceDataHandler.h"
#include "core/StoreDataHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "platform/Engine.h"
#include "platform/MemoryKeyValueStore.h"

namespace core_testing {

// Stands in for a station (or a bot, a soldier, a pad) until the real ones exist: it keeps the
// record it is given, as they will.
template <class Record>
class FakeOwner final : public platform::Component, public RecordOwner<Record> {
public:
    void Init(const std::shared_ptr<Record>& r) override {
        record = r;
        if (onInit) onInit(r);
    }
    std::shared_ptr<Record> record;
    // Runs inside Init, as a station's own start-up would.
    inline static std::function<void(const std::shared_ptr<Record>&)> onInit;
};

// A headless app with the real handler list, an island of slots and crew spawn points, and fake
// templates at every path the handlers build from. Restart() ends the app and starts a new one on
// the same store, as a player closing and reopening the game.
class IslandWorld : public ::testing::Test {
protected:
    static constexpr int kSlotCount = 16;
    static constexpr int kSpawnPointCount = 8;
    // Unlock key variables, as the designer's unlock points link them.
    static constexpr const char* kKeyVariables[][2] = {{"StoreKey", "Store"}, {"ForestKey", "Forest"}};

    std::unique_ptr<platform::Engine> engine;
    platform::MemoryKeyValueStore* store = nullptr;
    DataManagement::DataManager* dataManager = nullptr;
    platform::GameObject* slots = nullptr;
    platform::GameObject* spawnPoints = nullptr;

    void SetUp() override { Boot(std::make_unique<platform::MemoryKeyValueStore>(), true); }
    void TearDown() override;

    void Restart(bool withTemplates = true);
    // Starts an app on the given store.
    void Boot(std::unique_ptr<platform::MemoryKeyValueStore> saved, bool withTemplates);

    template <class Handler>
    Handler& Get() {
        for (DataManagement::DataHandler* handler : dataManager->dataHandlers()) {
            if (auto* typed = dynamic_cast<Handler*>(handler)) return *typed;
        }
        throw std::logic_error("handler not in the list");
    }
    DataManagement::Handlers::DataCreationHandler& creation() {
        return *engine->assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
    }
    platform::Variable<int>& Int(const char* name) { return engine->assets().Var<int>(name); }
    platform::Variable<std::string>& Key(const char* name) { return engine->assets().Var<std::string>(name); }
    platform::Transform& Slot(int id) { return *slots->transform().GetChild(id); }
    platform::Transform& SpawnPoint(int id) { return *spawnPoints->transform().GetChild(id); }

    std::string StoredSnapshot() const { return store->GetString(DataManagement::DataManager::SnapshotKey); }
    // The record the first owner found under `parent` was given, or null.
    template <class Record>
    std::shared_ptr<Record> OwnedRecord(platform::Transform& parent) {
        auto* owner = parent.gameObject().GetComponentInChildren<FakeOwner<Record>>(true);
        return owner != nullptr ? owner->record : nullptr;
    }
    std::vector<std::string> ChildNames(platform::Transform& parent) const;
};

}  // namespace core_testing
