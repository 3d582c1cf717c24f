/*
 * Holds the chapters data to its rules, both as shipped and with one value spoiled. The fixture's
 * engine supplies the ready ChapterBook for the checks on rising danger, generated chapters and
 * the limit for saves. The refusal checks start from the raw JSON instead: a fresh copy is edited
 * and handed to ReadChapters or RegisterChapters, and the error must name the very field that was
 * touched. Where an engine is set up by hand, combat is registered before the chapters.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "battle/Warrior.h"
#include "characters/CharacterHealth.h"
#include "content/AssetReader.h"
#include "content/Chapters.h"
#include "content/CombatParts.h"
#include "content/DataHandlers.h"
#include "core/SavedCounts.h"
#include "platform/Engine.h"
#include "support/GameWorld.h"

namespace {

using content::ChapterBook;
using content::ContentError;
using platform::Json;

// Parses the file anew on each call, so an edit made for one case can't leak into the next. A
// failed read is recorded as a non-fatal failure and gives an empty Json, because the ASSERT
// macros can't be used in a function that returns a value.
Json Shipped() {
    ContentError error;
    const auto json = content::ReadAssetFile(content::kChaptersFile, error);
    EXPECT_TRUE(json) << error.Describe();
    return json ? *json : Json();
}

class ChaptersContentTest : public testing_support::GameWorld {};

TEST_F(ChaptersContentTest, TheDesignedChaptersRiseInDangerAndReward) {
    const ChapterBook* book = engine.assets().Find<ChapterBook>(content::kChapterBookAsset);
    ASSERT_NE(book, nullptr);
    ASSERT_GE(book->chapters.size(), 3u);
    // Both trackers live outside the loops, so the first island of a chapter is compared with the
    // last of the chapter before. Danger may stay level, as in 3, 3, 5, but gold must rise
    // strictly; starting at -1 lets a first island with 0 gold pass.
    int lastDanger = 0;
    int lastGold = -1;
    for (const auto& chapter : book->chapters) {
        for (const auto& island : chapter) {
            EXPECT_GE(island.info.enemyCount, lastDanger) << island.info.path;
            EXPECT_GT(island.info.goldCount, lastGold) << island.info.path;
            lastDanger = island.info.enemyCount;
            lastGold = island.info.goldCount;
        }
    }
}

// A bad file names the field and why; the shipped one with one thing changed.
TEST_F(ChaptersContentTest, ABadChaptersFileIsRefusedWithFieldAndReason) {
    // Pairs one edit with the exact path the error must report, indexes counted from 0. erase(3)
    // takes out the fourth island, and the complaint then falls on the list, not on an entry in
    // it.
    const struct {
        const char* what;
        std::function<void(Json&)> edit;
        const char* field;
    } cases[] = {
        {"a danger that is not there", [](Json& j) { j["chapters"][0]["islands"][0]["enemyCount"] = 7; },
         "chapters[0].islands[0].enemyCount"},
        {"three islands", [](Json& j) { j["chapters"][1]["islands"].erase(3); }, "chapters[1].islands"},
        {"a path twice",
         [](Json& j) { j["chapters"][2]["islands"][1]["path"] = j["chapters"][0]["islands"][0]["path"]; },
         "chapters[2].islands[1].path"},
        {"a generated island's name",
         [](Json& j) { j["chapters"][0]["islands"][2]["path"] = "EnemyIslands/Chapter9/1"; },
         "chapters[0].islands[2].path"},
        {"an enemy out of sight",
         [](Json& j) {
             j["chapters"][0]["islands"][0]["enemies"][0]["position"] = Json::array({0, 12});
         },
         "chapters[0].islands[0].enemies[0].position"},
        {"a kind nobody has",
         [](Json& j) { j["chapters"][0]["islands"][0]["enemies"][0]["kind"] = "Dragon"; },
         "chapters[0].islands[0].enemies[0].kind"},
        {"a scale that never grows", [](Json& j) { j["scalePerExtraChapter"] = 1; }, "scalePerExtraChapter"},
        {"no chapters", [](Json& j) { j["chapters"] = Json::array(); }, "chapters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json edited = Shipped();
        c.edit(edited);
        ChapterBook book;
        ContentError error;
        EXPECT_FALSE(content::ReadChapters(edited, content::kChaptersFile, book, error));
        EXPECT_EQ(error.file, content::kChaptersFile);
        EXPECT_EQ(error.field, c.field) << error.Describe();
        EXPECT_FALSE(error.reason.empty());
    }
}

TEST_F(ChaptersContentTest, APathOfAnotherTemplateAndAnIslandOnTheHomeShoreAreRefused) {
    platform::Engine other;
    ContentError error;
    ASSERT_TRUE(content::RegisterCombat(other, error)) << error.Describe();
    // The clash is with a template the engine already holds, not with another path in the file, so
    // finding it takes RegisterChapters and a prepared engine.
    other.templates().Register("Store", [](platform::GameObject&) {});
    Json edited = Shipped();
    edited["chapters"][1]["islands"][3]["path"] = "Store";
    EXPECT_FALSE(content::RegisterChapters(other, edited, content::kChaptersFile, error));
    EXPECT_EQ(error.field, "chapters[1].islands[3].path") << error.Describe();

    platform::Engine near;
    // Cleared so that the field left by the first refusal can't satisfy the check at the end.
    error = {};
    ASSERT_TRUE(content::RegisterCombat(near, error)) << error.Describe();
    edited = Shipped();
    edited["islandSpawnPoint"] = Json::array({0, 0, 50});
    // Registration accepts this spawn point; the refusal comes from the separate shore check after
    // it.
    ASSERT_TRUE(content::RegisterChapters(near, edited, content::kChaptersFile, error)) << error.Describe();
    EXPECT_FALSE(content::CheckEnemyIslandOffShore(near, {64.0f, 64.0f}, error));
    EXPECT_EQ(error.field, "islandSpawnPoint");
}

// After the last designed chapter the islands come back harder and richer, chapter after chapter.
TEST_F(ChaptersContentTest, GeneratedChaptersScaleTheLastDesignedOne) {
    const ChapterBook& book = *engine.assets().Find<ChapterBook>(content::kChapterBookAsset);
    const int designed = static_cast<int>(book.chapters.size());
    const ChapterInfo last = content::ChapterOf(engine, book, designed);
    // Two chapters past the last designed one, so the factor applies twice: with a factor of 1.5,
    // 100 gold would become round(100 × 2.25) = 225.
    const ChapterInfo second = content::ChapterOf(engine, book, designed + 2);
    ASSERT_EQ(second.islands.size(), last.islands.size());
    const float scale = book.scalePerExtraChapter * book.scalePerExtraChapter;
    for (std::size_t i = 0; i < last.islands.size(); ++i) {
        // The head count stays as designed; the added danger sits in the units' health and damage,
        // checked further down.
        EXPECT_EQ(second.islands[i].enemyCount, last.islands[i].enemyCount);
        EXPECT_EQ(second.islands[i].goldCount,
                  static_cast<int>(std::round(static_cast<float>(last.islands[i].goldCount) * scale)));
        EXPECT_EQ(second.islands[i].path,
                  "EnemyIslands/Chapter" + std::to_string(designed + 2) + "/" + std::to_string(i + 1));
    }

    const content::UnitStatsTable& stats =
        *engine.assets().Find<content::UnitStatsTable>(content::kUnitStatsAsset);
    const content::UnitStats& warrior = stats.Of(content::UnitKind::EnemyWarrior);
    platform::GameObject* island = engine.Instantiate(second.islands[0].path);
    ASSERT_NE(island, nullptr);
    auto* controller = island->GetComponent<EnemyIslandController>();
    ASSERT_NE(controller, nullptr);
    controller->CollectEnemies();
    ASSERT_EQ(static_cast<int>(controller->Enemies.size()), second.islands[0].enemyCount);
    // Enemies without a Warrior component are skipped below, so this flag keeps the test from
    // passing when nothing was compared.
    bool sawWarrior = false;
    for (auto* enemy : controller->Enemies) {
        auto* sword = enemy->gameObject().GetComponent<Warrior>();
        if (sword == nullptr) continue;
        sawWarrior = true;
        EXPECT_EQ(enemy->gameObject().GetComponent<CharacterHealth>()->baseHealth.value(),
                  static_cast<int>(std::round(static_cast<float>(warrior.health) * scale)));
        EXPECT_EQ(sword->damage.value(),
                  static_cast<int>(std::round(static_cast<float>(warrior.damage) * scale)));
    }
    EXPECT_TRUE(sawWarrior);
}

// Every chapter up to the saved one is laid out at start: a save claiming a chapter beyond any
// play is damaged, not a reason to build chapters for ever.
TEST_F(ChaptersContentTest, ASavedChapterBeyondAnyPlayIsRefused) {
    const auto* limits = engine.assets().Find<DataManagement::SaveLimits>(content::kSaveLimitsAsset);
    ASSERT_NE(limits, nullptr);
    ChapterStatus status;
    // The limit itself still passes, and the second check changes nothing but the number. Two
    // thousand million fits a 32-bit int, so it is the limit that stops it and not an overflow.
    status.chapterNumber = content::kMostChapters;
    status.enemyDefeatStatuses.assign(4, false);
    EXPECT_EQ(DataManagement::CheckCounts(status, *limits), "");
    status.chapterNumber = 2000000000;
    EXPECT_NE(DataManagement::CheckCounts(status, *limits), "");
}

}  // namespace
