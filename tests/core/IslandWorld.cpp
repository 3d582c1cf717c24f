/*
 * Builds and restarts the headless app that the island tests run on. Boot drops the old engine,
 * hands a key-value store to a new one, registers the fake templates if asked, builds the data
 * handlers, then lays out slots and crew spawn points. Restart copies the saved entries into a
 * fresh store and goes through Boot again, so what a test sees afterwards comes from saved data
 * and not from objects left in memory.
 */
#include "IslandWorld.h"

#include "core/PlayerRecords.h"
#include "core/StationRecords.h"
#include "core/UnlockPointData.h"

namespace core_testing {

namespace {

template <class Record>
void RegisterOwner(platform::Templates& templates, const std::string& path) {
    // The owner sits on a child: handlers must look for it below the root.
    templates.Register(path, [](platform::GameObject& root) {
        platform::GameObject& body = root.engine().CreateObject("Body", &root.transform());
        body.AddComponent<FakeOwner<Record>>();
    });
}

void RegisterTemplates(platform::Templates& templates) {
    RegisterOwner<StoreData>(templates, "Store");
    for (const char* key : {"Forest", "StoneMine", "CornFarm"})
        RegisterOwner<ResourceSourceData>(templates, std::string("ResourceSources/") + key);
    RegisterOwner<CrewHRData>(templates, "CrewHR");
    RegisterOwner<WeaponGeneratorData>(templates, "WeaponGenerator");
    RegisterOwner<BattleTriggerData>(templates, "BattleTrigger");
    for (const char* key : {"ArcherGenerator", "WarriorGenerator"})
        RegisterOwner<GeneratorData>(templates, std::string("Generators/") + key);
    for (const char* type : {"Archer", "Warrior", "Knight"})
        RegisterOwner<SoldierData>(templates, std::string("Soldiers/") + type);
    RegisterOwner<BotCrewData>(templates, "BotCrew");
    RegisterOwner<UnlockPointData>(templates, "UnlockPoint");
}

// Children are created in index order, so the child named Slot_3 is also the one that GetChild(3)
// is expected to return for slot id 3.
platform::GameObject& MakeParent(platform::Engine& engine, const char* name, int children) {
    platform::GameObject& parent = engine.CreateObject(name);
    for (int i = 0; i < children; ++i) {
        engine.CreateObject(std::string(name) + "_" + std::to_string(i), &parent.transform());
    }
    return parent;
}

}  // namespace

// The hooks are static, one per record type, so they would outlive the fixture and run in the next
// test with captures that are gone. A test that sets a hook for another record type needs it
// cleared too.
void IslandWorld::TearDown() {
    FakeOwner<StoreData>::onInit = nullptr;
    FakeOwner<BotCrewData>::onInit = nullptr;
}

// The entries are copied while the old engine is still alive, because the store was moved into its
// services and Boot resets that engine.
void IslandWorld::Restart(bool withTemplates) {
    auto saved = std::make_unique<platform::MemoryKeyValueStore>();
    for (const platform::StoredEntry& entry : store->Entries()) {
        const platform::StoredValue value = *store->Get(entry.key);
        if (value.kind == platform::StoredKind::Int) {
            saved->SetInt(entry.key, value.intValue);
        } else {
            saved->SetString(entry.key, value.stringValue);
        }
    }
    Boot(std::move(saved), withTemplates);
}

void IslandWorld::Boot(std::unique_ptr<platform::MemoryKeyValueStore> saved, bool withTemplates) {
    dataManager = nullptr;
    engine.reset();
    // The raw pointer is taken before the move below, which leaves saved null.
    store = saved.get();
    platform::Services services = platform::Services::Headless(1);
    services.store = std::move(saved);
    engine = std::make_unique<platform::Engine>(std::move(services));
    if (withTemplates) RegisterTemplates(engine->templates());
    for (const auto& [name, key] : kKeyVariables)
        engine->assets().Var<std::string>(name, key);

    content::ContentError error;
    dataManager = content::BuildDataHandlers(*engine, error);
    // A failed build returns from Boot here, before any slots or spawn points are made.
    ASSERT_NE(dataManager, nullptr) << error.Describe();

    slots = &MakeParent(*engine, "Slot", kSlotCount);
    spawnPoints = &MakeParent(*engine, "CrewSpawnPoint", kSpawnPointCount);
    auto& island = engine->assets().Object<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
    island.SetSlots(slots->transform().children());
    island.SetCrewSpawnPoints(spawnPoints->transform().children());
}

std::vector<std::string> IslandWorld::ChildNames(platform::Transform& parent) const {
    std::vector<std::string> names;
    for (platform::Transform* child : parent.children())
        names.push_back(child->gameObject().name());
    return names;
}

}  // namespace core_testing
