/*
 * Times the three stages of saving a large game: turning the handlers' data into text, reading
 * that text back, and committing it to SQLite. Each benchmark constructs its own LateGame, which
 * builds the data handlers, fills their containers directly and saves once. That first save leaves
 * the text under the "SnapShot" key of the engine's store, where the parse and SQLite benchmarks
 * find their input. Construction happens before the timed loops.
 */
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "content/DataHandlers.h"
#include "core/ArmyDataHandler.h"
#include "core/BattleTriggerDataHandler.h"
#include "core/CrewDataHandler.h"
#include "core/DataManager.h"
#include "core/GeneratorDataHandler.h"
#include "core/HRDataHandler.h"
#include "core/OnBoardingDataHandler.h"
#include "core/PlayerDataHandler.h"
#include "core/ResourceSourceDataHandler.h"
#include "core/StoreDataHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "platform/Engine.h"
#include "platform/SqliteKeyValueStore.h"

namespace {

using namespace DataManagement::Handlers;

// Appends to whatever the stack already holds, so a caller that needs an exact count must start
// from an empty stack.
void Fill(StackData& stack, const char* type, int count) {
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<StackItemData>();
        item->type = type;
        item->received = true;
        stack.itemData.push_back(std::move(item));
    }
}

// The result is dereferenced directly, so the asset must already be registered under this name and
// with this handler type.
template <class Handler>
Handler& Find(platform::Engine& engine, const char* name) {
    return *engine.assets().Find<Handler>(name);
}

// A late-game island: 30 stations (4 stores with clients and baskets, 3 weapon generators,
// 8 fields, 2 hiring stations, 12 soldier generators, a battle trigger), 8 crew bots with 20
// items each, 40 soldiers, 3 open unlock points; 2,000 items in all.
struct LateGame {
    platform::Engine engine;
    // Stays null when the handlers cannot be built; the constructor then returns early and items
    // remains 0.
    DataManagement::DataManager* manager = nullptr;
    int items = 0;

    LateGame() {
        engine.assets().Var<std::string>("StoreKey", "Store");
        content::ContentError error;
        manager = content::BuildDataHandlers(engine, error);
        if (manager == nullptr) return;
        manager->Init();  // a new game: the handlers' objects have no templates here

        auto& stores = Find<StoreDataHandler>(engine, "StoreDataHandler");
        // The station numbers run on from loop to loop: stores 0 to 3, weapon generators 4 to 6,
        // fields 7 to 14, hiring 15 and 16, soldier generators 17 to 28 and the battle trigger 29.
        for (int s = 0; s < 4; ++s) {
            stores.CreateStoreData(s);
            // The loops here rely on each Create call appending its record, so that back() is the
            // one just made.
            auto& store = *stores.container.list.back();
            Fill(store.stack, "Gold", 200);
            store.clientData = std::make_shared<ClientData>();
            store.clientData->paymentGold = 12;
            Fill(store.clientData->stack, "Wood", 30);
            for (const char* type : {"Wood", "Stone", "Corn"}) {
                store.clientData->orderList.push_back(std::make_shared<Product>(Product{type, 4}));
            }
        }
        auto& weapons = Find<WeaponGeneratorDataHandler>(engine, "WeaponGeneratorDataHandler");
        for (int s = 4; s < 7; ++s) {
            weapons.CreateWeaponGeneratorData(s);
            auto& generator = *weapons.container.list.back();
            Fill(generator.generatedItemStack, "WeaponBox", 60);
            // The two received stacks are indexed directly, so CreateWeaponGeneratorData must have
            // made at least two.
            Fill(*generator.receivedItemStacks[0], "Wood", 50);
            Fill(*generator.receivedItemStacks[1], "Metal", 50);
        }
        auto& fields = Find<ResourceSourceDataHandler>(engine, "ResourceSourceDataHandler");
        // Odd slots become forests and even ones stone mines, four of each.
        for (int s = 7; s < 15; ++s)
            fields.CreateResourceSourceData(s, s % 2 ? "Forest" : "StoneMine");
        auto& hiring = Find<HRDataHandler>(engine, "HRDataHandler");
        for (int s = 15; s < 17; ++s) {
            hiring.CreateHirePlatformData(s);
            for (int c = 0; c < 3; ++c) {
                auto candidate = std::make_shared<CrewHRItemData>();
                candidate->payment = 40 + c;
                hiring.container.list.back()->crews.push_back(candidate);
            }
        }
        auto& generators = Find<GeneratorDataHandler>(engine, "GeneratorDataHandler");
        // The twelve slots alternate the same way, giving six archer and six warrior generators.
        for (int s = 17; s < 29; ++s)
            generators.CreateGeneratorData(s, s % 2 ? "ArcherGenerator" : "WarriorGenerator");
        Find<BattleTriggerDataHandler>(engine, "BattleTriggerDataHandler").CreateBattleTriggerData(29);

        auto& crew = Find<CrewDataHandler>(engine, "CrewDataHandler");
        for (int b = 0; b < 8; ++b) {
            crew.CreateCrewData();
            Fill(crew.container.list.back()->crewData.bagStackData, "Fish", 20);
        }
        auto& army = Find<ArmyDataHandler>(engine, "ArmyDataHandler");
        for (int i = 0; i < 40; ++i) {
            auto soldier = std::make_shared<SoldierData>();
            soldier->index = i;
            // Every third soldier, starting with index 0, is an archer: 14 archers and 26 warriors
            // among the 40.
            soldier->type = i % 3 ? "Warrior" : "Archer";
            army.container.list.push_back(soldier);
        }
        Fill(Find<PlayerDataHandler>(engine, "PlayerDataHandler").data.crewData.bagStackData, "Corn", 40);
        auto& ground = Find<OnBoardingDataHandler>(engine, "OnBoardingDataHandler").data.groundGoldStack;
        // Cleared first so that the pile holds exactly the 400 items counted below, whatever Init
        // put there.
        ground.itemData.clear();
        Fill(ground, "Gold", 400);
        auto& points = Find<UnlockPointDataHandler>(engine, "UnlockPointDataHandler");
        for (int p = 0; p < 3; ++p) {
            auto point = std::make_shared<UnlockPointData>();
            // Slots 30 to 32 follow the last station, so no open point shares a number with one.
            point->slotID = 30 + p;
            point->unlockGoldAmount = 500;
            // Points at the engine's shared variable instead of holding a copy, so the key is read
            // from the asset that was set at the top of the constructor.
            point->unlockItemKey.variable = &engine.assets().Var<std::string>("StoreKey");
            point->name = "store_" + std::to_string(p);
            points.container.list.push_back(point);
        }
        // A store has 200 + 30 items and a weapon generator 60 + 50 + 50, so the sum is 920 + 480
        // + 160 + 40 + 400 = 2000. It is written by hand and must change with the Fill calls
        // above.
        items = 4 * 230 + 3 * 160 + 8 * 20 + 40 + 400;
        manager->Save();
    }
};

// Every handler's text and the outer snapshot, into the in-memory store.
void BM_SnapshotSerialise(benchmark::State& state) {
    // The constructor has already saved once, so the loop repeats a save of unchanged data.
    LateGame game;
    if (game.manager == nullptr) {
        state.SkipWithError("the data handlers could not be built");
        return;
    }
    for (auto _ : state)
        game.manager->Save();
    state.counters["items"] = game.items;
    // Read after the loop, so looking up and measuring the text adds nothing to the timing.
    state.counters["bytes"] = static_cast<double>(game.engine.store().GetString("SnapShot").size());
}
BENCHMARK(BM_SnapshotSerialise)->Unit(benchmark::kMicrosecond);

// The outer snapshot and every handler's record read back from the stored text.
void BM_SnapshotParse(benchmark::State& state) {
    LateGame game;
    if (game.manager == nullptr) {
        state.SkipWithError("the data handlers could not be built");
        return;
    }
    // Load works on the text the constructor saved; the loop itself never saves.
    for (auto _ : state)
        game.manager->Load();
    state.counters["items"] = game.items;
}
BENCHMARK(BM_SnapshotParse)->Unit(benchmark::kMicrosecond);

// Writing that text to the SQLite save and committing it, measured apart from the JSON.
void BM_SnapshotCommitSqlite(benchmark::State& state) {
    LateGame game;
    // The text is taken out once, before the loop, which keeps serialisation out of the measured
    // time.
    const std::string text = game.engine.store().GetString("SnapShot");
    // The process id in the name keeps benchmark runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("isleforge-snapshot-bench-" + std::to_string(::getpid()));
    std::string error;
    {
        // The store lives in a scope of its own so that it is closed before the folder is removed.
        auto store =
            platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (auto _ : state) {
            // Every iteration writes the same text to the same key, so the cost is that of
            // replacing one large value; Flush is timed with it.
            store->SetString("SnapShot", text);
            store->Flush();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SnapshotCommitSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace
