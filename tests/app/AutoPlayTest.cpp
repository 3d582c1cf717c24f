#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunIsleforge.h"
#include "ScratchFolderTest.h"
#include "app/AutoPlayer.h"
#include "app/PlayReport.h"
#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/EnemyInfoHandler.h"
#include "battle/EnemyIslandController.h"
#include "characters/BotCrewController.h"
#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/BattleMap.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "content/Progression.h"
#include "core/BattleTriggerDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/CrewDataHandler.h"
#include "core/GeneratorDataHandler.h"
#include "core/HRDataHandler.h"
#include "core/IslandSlots.h"
#include "core/ResourceSourceDataHandler.h"
#include "core/StoreDataHandler.h"
#include "core/UnlockPointObject.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "economy/StoreController.h"
#include "platform/Engine.h"
#include "platform/Handle.h"
#include "platform/Json.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/NavGeometry.h"
#include "platform/UiElements.h"
#include "platform/WalkableSurface.h"
#include "progression/UnlockPoint.h"
#include "progression/UnlockStep.h"
#include "stack/StackController.h"
#include "support/StoreCopy.h"

namespace {

namespace fs = std::filesystem;
using app::PlayReport;
using Game::Script::UnlockPoints::UnlockPoint;

constexpr double kFrame = 1.0 / 60.0;
// The pacing the island is tuned to, measured by the automatic player from a new game.
constexpr double kFirstUnlockWithin = 40.0;
constexpr double kLongestWait = 240.0;
constexpr double kEveryStationWithin = 2100.0;
// A full crew, a generator level and an upgrade bought, from a new game.
constexpr double kProductionWithin = 2400.0;
// From paying the hiring station's pad to the last bot the island holds.
constexpr double kFullCrewWithin = 1800.0;
// The first battle won, from a new game; a battle, from the island's arrival to the way home.
constexpr double kFirstBattleWonWithin = 2700.0;
constexpr double kBattleWithin = 120.0;

// The template a station key is built from (the data handlers' resource paths).
std::string StationTemplate(const std::string& key) {
    using namespace DataManagement::Handlers;
    if (key == "Store") return std::string(StoreDataHandler::TemplatePath);
    if (key == "Forest" || key == "StoneMine" || key == "CornFarm")
        return std::string(ResourceSourceDataHandler::TemplatePrefix) + key;
    if (key == "CrewHR") return std::string(HRDataHandler::TemplatePath);
    if (key == "WeaponGenerator") return std::string(WeaponGeneratorDataHandler::TemplatePath);
    if (key == "BattleTrigger") return std::string(BattleTriggerDataHandler::TemplatePath);
    return std::string(GeneratorDataHandler::TemplatePrefix) + key;
}

struct OfferedPoint {
    std::size_t step = 0;
    std::string name;
    std::string key;
    int slot = 0;
};

// A new game with the real content, played by the automatic player and watched by the report,
// as `isleforge --headless --scene Game --autoplay` runs it (same seed).
class AutoPlayTest : public ::testing::Test {
protected:
    platform::Engine engine{platform::Services::Headless(1)};
    PlayReport* report = nullptr;

    void SetUp() override {
        content::ContentError error;
        ASSERT_TRUE(content::Register(engine, error)) << error.Describe();
        ASSERT_TRUE(engine.LoadScene("Game"));
        engine.System<app::AutoPlayer>();
        report = &engine.System<PlayReport>();
    }

    // Frames until `done` holds, or `seconds` more game seconds; whether it held.
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        const double end = engine.time().time + seconds;
        while (engine.time().time < end) {
            if (done()) return true;
            engine.Tick(kFrame);
        }
        return done();
    }

    // The points the steps offer whose station the game can build, in step order.
    std::vector<OfferedPoint> StationPoints() {
        using StepList = std::vector<GameFlow::StepSystem::UnlockStep*>;
        std::vector<OfferedPoint> points;
        const StepList* steps = engine.assets().Find<StepList>(content::kStepListAsset);
        if (steps == nullptr) return points;
        for (std::size_t i = 0; i < steps->size(); ++i) {
            const auto* step = (*steps)[i];
            if (step->shouldClientLevelUp || step->unlockObject == nullptr) continue;
            const UnlockPointData& data = *step->unlockObject->data;
            const std::string key = data.unlockItemKey.value();
            if (!engine.templates().Has(StationTemplate(key))) continue;
            points.push_back({i, data.name, key, data.slotID});
        }
        return points;
    }

    bool AllUnlocked(const std::vector<OfferedPoint>& points) const {
        std::set<std::string> unlocked;
        for (const PlayReport::Unlock& unlock : report->unlocks())
            unlocked.insert(unlock.name);
        return std::all_of(points.begin(), points.end(),
                           [&](const OfferedPoint& point) { return unlocked.contains(point.name); });
    }

    int Shared(const char* name) {
        const auto* variable = engine.assets().FindVar<int>(name);
        return variable != nullptr ? variable->value() : -1;
    }

    // The counting variables say what stands in the scene.
    void ExpectCountsMatchTheScene() {
        int stores = 0;
        for (const StoreController* store : engine.FindObjectsOfType<StoreController>())
            stores += store->gameObject().destroying() ? 0 : 1;
        int pads = 0;
        for (const UnlockPoint* pad : engine.FindObjectsOfType<UnlockPoint>())
            pads += pad->gameObject().destroying() ? 0 : 1;
        EXPECT_EQ(Shared("storeCount"), stores);
        EXPECT_EQ(Shared("unlockPointCount"), pads);
        std::map<int, int> perSlot;
        for (const PlayReport::Station& station : report->StandingStations())
            ++perSlot[station.slot];
        for (const auto& [slot, count] : perSlot)
            EXPECT_EQ(count, 1) << "slot " << slot;
    }

    OwnerController* Player() { return engine.FindObjectOfType<OwnerController>(); }

    // The game ends (and saves) as it does on leaving it; a copy of its store, for a new app.
    std::unique_ptr<platform::MemoryKeyValueStore> LeaveAndKeepTheSave() {
        EXPECT_TRUE(engine.LoadSceneAsync("Empty"));
        engine.Tick(kFrame);
        auto saved = std::make_unique<platform::MemoryKeyValueStore>();
        testing_support::CopyStore(engine.store(), *saved);
        return saved;
    }
};

TEST_F(AutoPlayTest, FromANewGameItOpensEveryStationTheGameHasInTime) {
    const std::vector<OfferedPoint> points = StationPoints();
    ASSERT_GE(points.size(), 11u);
    ASSERT_TRUE(RunUntil([&] { return AllUnlocked(points); }, kEveryStationWithin))
        << report->unlocks().size() << " unlocks by " << engine.time().time << " s";
    engine.Tick(kFrame);  // the paid pad goes at the end of its frame

    // Each point once, each with its station, and the step sequence past the last of them.
    std::set<std::string> names;
    for (const PlayReport::Unlock& unlock : report->unlocks()) {
        EXPECT_TRUE(names.insert(unlock.name).second) << unlock.name << " unlocked twice";
    }
    std::vector<PlayReport::Station> expected;
    for (const OfferedPoint& point : points)
        expected.push_back({point.slot, point.key});
    std::sort(expected.begin(), expected.end(),
              [](const PlayReport::Station& a, const PlayReport::Station& b) { return a.slot < b.slot; });
    EXPECT_EQ(report->StandingStations(), expected);
    EXPECT_GT(Shared("level"), static_cast<int>(points.back().step));
    ExpectCountsMatchTheScene();

    // The pacing.
    const PlayReport::Summary summary = report->Summarise();
    ASSERT_TRUE(summary.firstUnlock && summary.lastStationUnlock);
    EXPECT_LT(*summary.firstUnlock, kFirstUnlockWithin);
    EXPECT_LT(*summary.lastStationUnlock, kEveryStationWithin);
    EXPECT_LT(summary.longestGap, kLongestWait) << summary.gapAfter << " to " << summary.gapBefore;

    // The report says the same.
    const platform::Json json = report->ToJson();
    EXPECT_EQ(json["unlocks"].size(), report->unlocks().size());
    EXPECT_EQ(json["stations"].size(), expected.size());
    EXPECT_EQ(json["samples"].size(), report->samples().size());
    EXPECT_GE(report->samples().size(),
              static_cast<std::size_t>(engine.time().time / PlayReport::kSampleInterval));

    // Playing on, it fills the crew, crafts boxes for the clients, levels the generator up and
    // buys upgrades from the panel.
    auto grown = [&] {
        const PlayReport::ProductionSample now = report->Production();
        int bought = 0;
        for (const PlayReport::Upgrade& upgrade : now.upgrades)
            bought += upgrade.index;
        return now.hires == 8 && now.boxesCrafted > 0 && !now.generatorLevels.empty() &&
               now.generatorLevels.front().level >= 1 && bought >= 1;
    };
    ASSERT_TRUE(RunUntil(grown, kProductionWithin - engine.time().time))
        << "by " << engine.time().time << " s: " << report->ToJson()["production"].dump();
    const platform::Json production = report->ToJson()["production"];
    EXPECT_EQ(production["hires"], 8);
    EXPECT_EQ(production["upgrades"].size(), 3u);
}

TEST_F(AutoPlayTest, AGameLeftAndEnteredAgainGoesOnFromTheSave) {
    // Some way in, while a pad is part paid and no coin is on its way to the player: coins in
    // the air toward the player are not the player's yet, and would rightly be gone.
    ASSERT_TRUE(RunUntil([&] { return report->unlocks().size() >= 5; }, 600.0));
    auto quiet = [&] {
        const OwnerController* player = Player();
        if (player == nullptr || !player->goldStack->UpdateItems.empty()) return false;
        for (const PlayReport::OpenPoint& point : report->OpenPoints()) {
            if (point.paid > 0 && point.paid < point.price) return true;
        }
        return false;
    };
    ASSERT_TRUE(RunUntil(quiet, 600.0));

    struct State {
        std::vector<PlayReport::Station> stations;
        std::vector<PlayReport::OpenPoint> open;
        int gold;
        int level;
        int clientLevel;
        std::vector<std::string> bag;
    };
    auto look = [&] {
        State state{report->StandingStations(), report->OpenPoints(),
                    Shared("goldAmount"),       Shared("level"),
                    Shared("clientLevel"),      {}};
        for (const auto& item : Player()->crewController->bagStack->data->itemData)
            state.bag.push_back(item->type);
        return state;
    };
    const State before = look();
    const std::size_t unlocksBefore = report->unlocks().size();
    ExpectCountsMatchTheScene();

    // As a new match does: the scene goes at the end of the frame (saving) and comes back.
    const platform::Handle<OwnerController> oldPlayer(Player());
    ASSERT_TRUE(engine.LoadSceneAsync("Game"));
    engine.Tick(kFrame);
    ASSERT_FALSE(oldPlayer);
    ASSERT_NE(Player(), nullptr);
    engine.Tick(kFrame);  // the new scene's first frame: the player takes its bag up again

    const State after = look();
    EXPECT_EQ(after.stations, before.stations);
    EXPECT_EQ(after.open, before.open);
    EXPECT_EQ(after.gold, before.gold);
    EXPECT_EQ(after.level, before.level);
    EXPECT_EQ(after.clientLevel, before.clientLevel);
    EXPECT_EQ(after.bag, before.bag);
    ExpectCountsMatchTheScene();

    // The player takes up the game again: the part-paid pad gets paid, and the island grows on.
    ASSERT_TRUE(RunUntil([&] { return report->unlocks().size() >= unlocksBefore + 2; }, 400.0));
    engine.Tick(kFrame);
    std::set<std::string> names;
    for (const PlayReport::Unlock& unlock : report->unlocks()) {
        EXPECT_TRUE(names.insert(unlock.name).second) << unlock.name << " unlocked twice";
        EXPECT_TRUE(unlock.stationBuilt) << unlock.name;
    }
    EXPECT_TRUE(names.contains(before.open.front().name));
    ExpectCountsMatchTheScene();
}

// From a save taken when the hiring station's pad is offered, the automatic player pays the pad
// and hires crew until every crew spawn point has its bot, no more.
TEST_F(AutoPlayTest, FromTheSaveWhereHiringIsOfferedItHiresAsManyBotsAsTheIslandHolds) {
    auto hiringOffered = [&] {
        for (const UnlockPoint* point : engine.FindObjectsOfType<UnlockPoint>()) {
            if (point->data != nullptr && point->data->unlockItemKey.value() == "CrewHR") return true;
        }
        return false;
    };
    ASSERT_TRUE(RunUntil(hiringOffered, kEveryStationWithin));
    // The game ends (and saves) as it does on leaving it; its save starts a new app.
    auto saved = LeaveAndKeepTheSave();
    platform::Services services = platform::Services::Headless(1);
    services.store = std::move(saved);
    platform::Engine later(std::move(services));
    content::ContentError error;
    ASSERT_TRUE(content::Register(later, error)) << error.Describe();
    ASSERT_TRUE(later.LoadScene("Game"));
    later.System<app::AutoPlayer>();

    const auto* island = later.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
    ASSERT_NE(island, nullptr);
    const int limit = island->crewSpawnPointCount();
    ASSERT_EQ(limit, 8);
    auto& crew = *later.assets().Find<DataManagement::Handlers::CrewDataHandler>("CrewDataHandler");
    auto& bots = later.assets().Var<int>("farmerCount");
    const double end = later.time().time + kFullCrewWithin;
    while (later.time().time < end && static_cast<int>(crew.container.list.size()) < limit)
        later.Tick(kFrame);
    ASSERT_EQ(static_cast<int>(crew.container.list.size()), limit) << "by " << later.time().time << " s";
    // A while longer: no candidate is hired past the spawn points.
    for (int i = 0; i < 1800; ++i)
        later.Tick(kFrame);
    EXPECT_EQ(static_cast<int>(crew.container.list.size()), limit);
    EXPECT_EQ(bots.value(), limit);
    std::set<int> points;
    for (const auto& bot : crew.container.list)
        EXPECT_TRUE(points.insert(bot->botSpawnID).second) << "two bots on spawn point " << bot->botSpawnID;
    EXPECT_EQ(static_cast<int>(later.FindObjectsOfType<BotCrewController>().size()), limit);
}

TEST_F(AutoPlayTest, ItRecruitsAnArmyWinsTheFirstIslandBringsTheTreasureHomeAndTheSaveKeepsIt) {
    using DataManagement::Handlers::ChapterDataHandler;
    auto& gold = engine.assets().Var<int>("goldAmount");
    const EnemyIslandController* island = nullptr;
    auto won = [&] {
        island = BattleManager::Instance != nullptr ? BattleManager::Instance->EnemyIsland : nullptr;
        return island != nullptr && island->isDefeated;
    };
    ASSERT_TRUE(RunUntil(won, kFirstBattleWonWithin));
    // The easiest island of the first chapter, tapped on the map through the battle button.
    EXPECT_EQ(island->Info.path, "EnemyIslands/1-1");
    const int treasure = island->Info.goldCount;
    ASSERT_GT(treasure, 0);
    const int goldAtVictory = gold.value();
    const double wonAt = engine.time().time;
    auto home = [&] {
        return BattleManager::Instance != nullptr && !BattleManager::Instance->isTargetSelected;
    };
    ASSERT_TRUE(RunUntil(home, kBattleWithin));
    // Every coin of the treasure was walked over and counted.
    EXPECT_EQ(gold.value(), goldAtVictory + treasure);
    const auto* chapters = engine.assets().Find<ChapterDataHandler>("ChapterDataHandler");
    ASSERT_NE(chapters, nullptr);
    ASSERT_FALSE(chapters->chapterStatus.enemyDefeatStatuses.empty());
    EXPECT_TRUE(chapters->chapterStatus.enemyDefeatStatuses[0]);

    const auto& events = report->productionEvents();
    const auto battle = std::find_if(events.begin(), events.end(), [](const PlayReport::ProductionEvent& e) {
        return e.kind == PlayReport::ProductionEvent::Kind::Battle;
    });
    ASSERT_NE(battle, events.end());
    EXPECT_EQ(battle->what, "1-1");
    EXPECT_EQ(battle->result, "won");
    EXPECT_EQ(battle->value, treasure);
    EXPECT_GE(battle->seconds, wonAt);
    EXPECT_GT(battle->duration, battle->seconds - wonAt);

    // A restart keeps the island beaten: the map shows it crossed and not tappable.
    platform::Services services = platform::Services::Headless(1);
    services.store = LeaveAndKeepTheSave();
    platform::Engine later(std::move(services));
    content::ContentError error;
    ASSERT_TRUE(content::Register(later, error)) << error.Describe();
    ASSERT_TRUE(later.LoadScene("Game"));
    later.Tick(kFrame);
    const auto* restored = later.assets().Find<ChapterDataHandler>("ChapterDataHandler");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->chapterStatus.chapterNumber, 1);
    ASSERT_FALSE(restored->chapterStatus.enemyDefeatStatuses.empty());
    EXPECT_TRUE(restored->chapterStatus.enemyDefeatStatuses[0]);
    const auto* map = later.Find(content::kBattleMap)->GetComponent<BattleMapController>();
    ASSERT_FALSE(map->dummyEnemies().empty());
    EXPECT_TRUE(map->dummyEnemies()[0]->IsDefeated());
    EXPECT_FALSE(map->dummyEnemies()[0]->button->IsClickable());
}

// --- The command line --------------------------------------------------------------------------

using app_testing::Isleforge;
using app_testing::Outcome;

class AutoPlayCommandTest : public app_testing::ScratchFolderTest {
protected:
    AutoPlayCommandTest() : ScratchFolderTest("isleforge-autoplay", AtStart::Present) {}

    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(AutoPlayCommandTest, AnAutoplayRunWritesTheReportAndTheChart) {
    const fs::path json = dir / "r.json";
    const fs::path svg = dir / "r.svg";
    const Outcome outcome = Isleforge({"--headless", "--scene", "Game", "--autoplay", "--seconds", "30",
                                       "--report", json.string(), "--report-svg", svg.string()});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("simulated 30.0 s in "), std::string::npos);

    const platform::Json report = platform::Json::parse(Read(json));
    ASSERT_GE(report["unlocks"].size(), 2u);
    const platform::Json& first = report["unlocks"][0];
    EXPECT_EQ(first["name"], "forest_1");
    EXPECT_EQ(first["key"], "Forest");
    EXPECT_EQ(first["slot"], 0);
    EXPECT_EQ(first["price"], 4);
    EXPECT_EQ(first["stationBuilt"], true);
    EXPECT_LT(first["seconds"].get<double>(), kFirstUnlockWithin);
    EXPECT_EQ(report["summary"]["firstUnlockSeconds"], first["seconds"]);
    // Samples at 0, 10, 20 and 30 s.
    ASSERT_EQ(report["samples"].size(), 4u);
    EXPECT_EQ(report["samples"][3]["seconds"], 30.0);
    EXPECT_EQ(report["stations"][0], (platform::Json{{"slot", 0}, {"key", "Forest"}}));
    EXPECT_EQ(report["stations"][1], (platform::Json{{"slot", 1}, {"key", "Store"}}));

    const std::string chart = Read(svg);
    EXPECT_EQ(chart.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(chart.find("<polyline"), std::string::npos);
    EXPECT_NE(chart.find(">forest_1 (4) "), std::string::npos);
    EXPECT_NE(chart.find("game time (seconds)"), std::string::npos);
    EXPECT_EQ(chart.substr(chart.size() - 7), "</svg>\n");
    EXPECT_FALSE(fs::exists(dir / "r.json.partial"));
}

TEST_F(AutoPlayCommandTest, ReportsWithoutAPlaceToGoAreRefusedBeforeTheRun) {
    const std::string missing = (dir / "nowhere" / "r.json").string();
    const struct {
        std::vector<std::string> args;
        std::string inErr;
    } cases[] = {
        {{"--headless", "--autoplay", "--report", missing}, "--report: no folder"},
        {{"--headless", "--autoplay", "--report-svg", missing}, "--report-svg: no folder"},
        {{"--headless", "--autoplay", "--report", dir.string()}, "is a folder"},
        {{"--report", (dir / "r.json").string()}, "--report requires --headless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(app_testing::Joined(c.args));
        const Outcome outcome = Isleforge(c.args);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.out.find("simulated"), std::string::npos);
        EXPECT_NE(outcome.err.find(c.inErr), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(fs::exists(dir / "r.json"));
}

// --- The way over the walkable surface ------------------------------------------------------------

// Whether the segment a-b passes through the open rectangle |x| < halfX, |z| < halfZ.
bool Crosses(const glm::vec3& a, const glm::vec3& b, float halfX, float halfZ) {
    for (int i = 0; i <= 100; ++i) {
        const glm::vec3 p = a + (b - a) * (static_cast<float>(i) / 100.0f);
        if (std::abs(p.x) < halfX && std::abs(p.z) < halfZ) return true;
    }
    return false;
}

TEST(WalkableSurfacePathTest, GoesRoundObstaclesAndStopsWhereTheGroundEnds) {
    using Kind = platform::NavGeometry::Kind;
    platform::Engine engine;
    auto& surface = engine.System<platform::WalkableSurface>();
    EXPECT_TRUE(surface.FindPath({0, 0, -5}, {0, 0, 5}).empty());  // no surface yet

    engine.CreateObject("Ground").AddComponent<platform::NavGeometry>(Kind::Ground, glm::vec3(20, 1, 20),
                                                                      glm::vec3(0, -0.5f, 0));
    engine.CreateObject("Far ground")
        .AddComponent<platform::NavGeometry>(Kind::Ground, glm::vec3(6, 1, 6), glm::vec3(40, -0.5f, 0));
    engine.CreateObject("Wall").AddComponent<platform::NavGeometry>(Kind::Obstacle, glm::vec3(8, 2, 1),
                                                                    glm::vec3(0, 1, 0));
    ASSERT_EQ(surface.Build(), platform::WalkableSurface::BuildResult::Built);

    const std::vector<glm::vec3> around = surface.FindPath({0, 0, -5}, {0, 0, 5});
    ASSERT_GE(around.size(), 3u);
    EXPECT_NEAR(around.front().x, 0.0f, 0.3f);
    EXPECT_NEAR(around.front().z, -5.0f, 0.3f);
    EXPECT_NEAR(around.back().x, 0.0f, 0.3f);
    EXPECT_NEAR(around.back().z, 5.0f, 0.3f);
    for (std::size_t i = 0; i + 1 < around.size(); ++i) {
        EXPECT_FALSE(Crosses(around[i], around[i + 1], 4.0f, 0.5f)) << "leg " << i;
    }

    // The far ground is not joined to this one: the way ends at the near edge, facing it.
    const std::vector<glm::vec3> toFar = surface.FindPath({0, 0, 5}, {40, 0, 0});
    ASSERT_FALSE(toFar.empty());
    EXPECT_GT(toFar.back().x, 8.5f);
    EXPECT_LT(toFar.back().x, 10.0f);

    // From nowhere near the surface there is no way.
    EXPECT_TRUE(surface.FindPath({0, 0, 80}, {0, 0, 5}).empty());
}

}  // namespace
