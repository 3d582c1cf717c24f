/*
 * Feeds the game's content files to the loaders that read them, first as shipped and then damaged
 * in chosen places, and checks the verdict and the complaints. A table pairs file names with
 * loader calls, and the tests that cover many files walk it: they read the shipped JSON, edit a
 * copy, run the loader and flatten its error into lines of text. The fixture first registers item
 * templates, data handlers and stores, because some loaders are handed data taken from that
 * engine. The later tests work without the table, on raw JSON text, web page addresses and the
 * pool of names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/ArenaScene.h"
#include "content/AssetReader.h"
#include "content/Chapters.h"
#include "content/CombatFeedback.h"
#include "content/CombatParts.h"
#include "content/Content.h"
#include "content/CrewTemplates.h"
#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "content/FrameScreens.h"
#include "content/HiringTemplates.h"
#include "content/IslandLayout.h"
#include "content/ItemTemplates.h"
#include "content/MatchScoreboard.h"
#include "content/PlayerTemplate.h"
#include "content/Progression.h"
#include "content/ResourceTemplates.h"
#include "content/SoldierGeneratorTemplates.h"
#include "content/Sounds.h"
#include "content/StoreTemplates.h"
#include "content/TransferTemplates.h"
#include "content/UnlockPointTemplate.h"
#include "content/UpgradePanel.h"
#include "core/GameSettings.h"
#include "platform/Device.h"
#include "support/TestWorld.h"

namespace {

using content::AssetReader;
using content::ContentError;
using platform::Json;

// Every designer file with the loader that checks it. Each loader refuses a file without
// registering anything, so one engine serves every case.
class DesignerFilesTest : public testing_support::TestWorld {
protected:
    // `load` returns the loader's verdict and leaves its complaints in the error it is given; what
    // was read is dropped, so a test sees nothing else of it.
    struct File {
        std::string_view name;
        std::function<bool(const Json&, ContentError&)> load;
    };

    // Runs before each test. A failed ASSERT here makes the framework skip the test body, so no
    // case runs on a half-prepared engine.
    void SetUp() override {
        content::RegisterItemTemplates(engine);
        ContentError error;
        ASSERT_NE(content::BuildDataHandlers(engine, error), nullptr) << error.Describe();
        ASSERT_TRUE(content::RegisterStores(engine, error)) << error.Describe();
        // Copied out after the stores are registered. LoadProgression passes these tables to fresh
        // engines in which no store was ever registered.
        orderTables = engine.assets().List<ProductLevelData>(content::kOrderLevelDataList).items;
        unlockPoints = Shipped(content::kUnlockPointsFile);
        steps = Shipped(content::kStepsFile);
    }

    // Reads a file as shipped. An ASSERT cannot be used in a function that returns a value, so a
    // failed read is recorded as a failure and a null Json is returned, with which the caller
    // carries on.
    static Json Shipped(std::string_view name) {
        ContentError error;
        const auto json = content::ReadAssetFile(name, error);
        EXPECT_TRUE(json) << error.Describe();
        return json ? *json : Json();
    }

    // The table is built anew for each call. Some entries capture the fixture or its engine by
    // pointer, so the list must not outlive the running test.
    std::vector<File> Files() {
        using namespace content;
        platform::Engine* const e = &engine;  // the item templates
        return {
            {kIslandFile,
             [](const Json& j, ContentError& error) {
                 // A fresh local takes what is read, so no value from one call can leak into the
                 // next.
                 IslandLayout out;
                 return ReadIslandLayout(j, kIslandFile, out, error);
             }},
            {kStoresFile,
             [](const Json& j, ContentError& error) {
                 StoreSettings out;
                 return ReadStoreSettings(j, kStoresFile, out, error);
             }},
            {kResourcesFile,
             [e](const Json& j, ContentError& error) {
                 ResourceSettings out;
                 // Resources are read against the item templates of the fixture's engine, which
                 // SetUp has registered before the table is used.
                 return ReadResourceSettings(j, kResourcesFile, e->templates(), out, error);
             }},
            {kSettingsFile,
             [](const Json& j, ContentError& error) {
                 GameSettings out;
                 return ReadGameSettings(j, kSettingsFile, out, error);
             }},
            {kMatchFile,
             [](const Json& j, ContentError& error) {
                 MatchRules out;
                 return ReadMatchRules(j, kMatchFile, out, error);
             }},
            {kPlayerFile,
             [](const Json& j, ContentError& error) {
                 PlayerSettings out;
                 return ReadPlayerSettings(j, kPlayerFile, out, error);
             }},
            {kCrewFile,
             [](const Json& j, ContentError& error) {
                 CrewSettings out;
                 return ReadCrewSettings(j, kCrewFile, out, error);
             }},
            {kTransferFile,
             [](const Json& j, ContentError& error) {
                 TransferSettings out;
                 return ReadTransferSettings(j, kTransferFile, out, error);
             }},
            {kHiringFile,
             [](const Json& j, ContentError& error) {
                 HiringSettings out;
                 return ReadHiringSettings(j, kHiringFile, 8, out, error);
             }},
            {kSoldierGeneratorsFile,
             [](const Json& j, ContentError& error) {
                 SoldierGeneratorSettings out;
                 return ReadSoldierGeneratorSettings(j, kSoldierGeneratorsFile, out, error);
             }},
            {kUnlockPadFile,
             [](const Json& j, ContentError& error) {
                 UnlockPadSettings out;
                 return ReadUnlockPadSettings(j, kUnlockPadFile, out, error);
             }},
            {kDataHandlersFile,
             [](const Json& j, ContentError& error) {
                 // A second, separate engine: the fixture's has its handlers built already.
                 platform::Engine other;
                 // Just the null check counts; `other` is destroyed when the call returns, so the
                 // manager must not be kept.
                 return BuildDataHandlers(other, j, kDataHandlersFile, error) != nullptr;
             }},
            {kUpgradesFile,
             [](const Json& j, ContentError& error) {
                 UpgradeSettings out;
                 return ReadUpgradeSettings(j, kUpgradesFile, out, error);
             }},
            {kUnlockPointsFile,
             [this](const Json& j, ContentError& error) { return LoadProgression(j, steps, error); }},
            {kUnitsFile,
             [](const Json& j, ContentError& error) {
                 UnitStatsTable out;
                 return ReadUnitStats(j, kUnitsFile, out, error);
             }},
            {kArenaFile,
             [](const Json& j, ContentError& error) {
                 ArenaSetup out;
                 return ReadArena(j, kArenaFile, out, error);
             }},
            {kStepsFile,
             [this](const Json& j, ContentError& error) { return LoadProgression(unlockPoints, j, error); }},
            {kChaptersFile,
             [](const Json& j, ContentError& error) {
                 ChapterBook out;
                 return ReadChapters(j, kChaptersFile, out, error);
             }},
            {kFeedbackFile,
             [](const Json& j, ContentError& error) {
                 FeedbackSettings out;
                 return ReadFeedbackSettings(j, kFeedbackFile, out, error);
             }},
            {kWebPagesFile,
             [](const Json& j, ContentError& error) {
                 WebPages out;
                 return ReadWebPages(j, kWebPagesFile, AssetsDir(), out, error);
             }},
            {kSoundsFile,
             [](const Json& j, ContentError& error) {
                 SoundRecipes out;
                 return ReadSoundRecipes(j, kSoundsFile, out, error);
             }},
        };
    }

    // The steps register once per engine, and offer their points through its handlers.
    bool LoadProgression(const Json& points, const Json& stepList, ContentError& error) {
        // The handlers have to be built in the new engine before the progression is registered. If
        // that step fails, its own error is handed back and no progression problem is told.
        platform::Engine other;
        if (content::BuildDataHandlers(other, error) == nullptr) return false;
        return content::RegisterProgression(other, points, stepList, content::kMinimumSlots, orderTables,
                                            error);
    }

    // Every problem of the error as "field: reason".
    static std::vector<std::string> Problems(const ContentError& error) {
        // Flattens an error for comparison. The first problem sits in the error itself and the
        // others in `more`, in the order they were told. A problem of the whole text has an empty
        // field and so begins with ": ".
        std::vector<std::string> out;
        // Without this an error that holds nothing would give one line, ": ", instead of an empty
        // list.
        if (error.empty()) return out;
        out.push_back(error.field + ": " + error.reason);
        for (const auto& problem : error.more)
            out.push_back(problem.field + ": " + problem.reason);
        return out;
    }

    // Calls `visit` with the path (as the errors write it) of every object in `json`.
    static void EachObject(const Json& json, const std::string& field, const Json::json_pointer& at,
                           const std::function<void(const std::string&, const Json::json_pointer&)>& visit) {
        // An object is visited before its members. For {"pile":{},"steps":[{}]} the visits are the
        // root, pile and steps[0]; a list is only passed through, and plain values end the walk.
        // The path is carried twice: as text to compare with the errors, and as a pointer to reach
        // the same object in an edited copy.
        if (json.is_object()) {
            visit(field, at);
            for (auto it = json.begin(); it != json.end(); ++it)
                EachObject(it.value(), AssetReader::Join(field, it.key()), at / it.key(), visit);
        } else if (json.is_array()) {
            for (std::size_t i = 0; i < json.size(); ++i)
                EachObject(json[i], AssetReader::Index(field, i), at / i, visit);
        }
    }

    // Order tables of the shipped stores, handed to the progression loader.
    std::vector<ProductLevelData> orderTables;
    // Unlock points and steps are checked as a pair, because a step names its unlock point. While
    // one of the two files is edited, the shipped text of the other stands in as its partner.
    Json unlockPoints;
    Json steps;
};

TEST_F(DesignerFilesTest, EveryShippedFileLoads) {
    for (const File& file : Files()) {
        SCOPED_TRACE(std::string(file.name));
        ContentError error;
        const auto json = content::ReadAssetFile(file.name, error);
        // Guards the dereference below and ends the test at the first unreadable file, while a
        // loader's refusal is noted and the loop goes on.
        ASSERT_TRUE(json) << error.Describe();
        EXPECT_TRUE(file.load(*json, error)) << error.Describe();
    }
}

// A misspelt member would silently keep its default: every object of every file refuses one.
TEST_F(DesignerFilesTest, EveryObjectOfEveryFileRefusesAMisspeltMember) {
    // Files() runs after SetUp, so the entries can use the registered templates, order tables and
    // shipped partners.
    for (const File& file : Files()) {
        const Json shipped = Shipped(file.name);
        EachObject(shipped, "", Json::json_pointer(),
                   [&](const std::string& field, const Json::json_pointer& at) {
                       const std::string misspelt = AssetReader::Join(field, "colour");
                       SCOPED_TRACE(std::string(file.name) + ": " + misspelt);
                       // A new copy for each object keeps the edits apart: exactly one stray
                       // member is in the file at a time, and the JSON being walked does not
                       // change under the walk.
                       Json edited = shipped;
                       edited[at]["colour"] = 1;
                       ContentError error;
                       EXPECT_FALSE(file.load(edited, error));
                       const std::vector<std::string> problems = Problems(error);
                       // Leaves only this visit, not the test, so the walk goes on with the next
                       // object. It also guards the index below.
                       ASSERT_FALSE(problems.empty());
                       // The first problem must begin with the path of the stray member. The
                       // wording after the path is left open, and further problems may follow.
                       EXPECT_EQ(problems[0].rfind(misspelt + ": ", 0), 0u) << problems[0];
                       EXPECT_EQ(error.file, file.name);
                   });
    }
}

// Applies several edits to one file at a time and expects the complete list of complaints. A
// loader that stopped at its first problem, or told one twice, would give a list of another length
// and fail.
TEST_F(DesignerFilesTest, EveryProblemOfAFileIsToldAtOnceEachOnce) {
    struct Case {
        std::string_view file;
        std::function<void(Json&)> edit;
        // Problems are listed in the order the loader tells them, which need not be the order of
        // the edits: the island's crew spawn point is edited after slots[3] but expected before
        // it.
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {content::kIslandFile,
         [](Json& j) {
             // Writing to a misspelt name adds a member beside the shipped ones, so an unknown
             // field is expected and no missing one.
             j["groundPile"]["itemLimt"] = 40;
             j["groundPile"]["moveDuration"] = -1;
             j["slots"][3] = Json::array({200, 0, 0});
             // A text cannot be read as a position at all, while the three positions around it are
             // well formed and fail for where they lie.
             j["crewSpawnPoints"][1] = "here";
             j["standPositions"][2] = Json::array({40, 0, -14});
             j["armySpawnPosition"] = Json::array({0, 0, -40});
         },
         {"groundPile.itemLimt: unknown field", "groundPile.moveDuration: must not be negative",
          "crewSpawnPoints[1]: must be an array of 3 numbers", "slots[3]: lies outside the island's ground",
          "standPositions[2]: lies outside the island's ground",
          "armySpawnPosition: lies outside the island's ground"}},
        {content::kStoresFile,
         [](Json& j) {
             j["spawnIntervall"] = 2;
             j["itemTransportDuration"] = 1e5;  // clients would wait a day for their goods
             j["client"]["speed"] = 0;
             j["orderLevelData"][1]["data"][0]["type"] = "Gold";
             // Works as long as the shipped minPaymentAmount of this level is above 1; the edit
             // touches the upper end alone.
             j["orderLevelData"][2]["maxPaymentAmount"] = 1;
             // This barrier is complete but for its size, so the missing member is the only thing
             // to tell about it.
             j["barriers"] = Json::array({Json::object({{"storeId", 1}, {"position", {0, 0, 0}}})});
         },
         {"spawnIntervall: unknown field", "itemTransportDuration: must be at most 3600 seconds",
          "client.speed: must be above 0",
          "orderLevelData[1].data[0].type: \"Gold\" cannot be harvested or crafted by anyone; orders take "
          "Wood, Stone, Metal, Fish, Corn, WeaponBox",
          "orderLevelData[2].maxPaymentAmount: must not be below minPaymentAmount",
          "barriers[0].size: missing"}},
        {content::kResourcesFile,
         [](Json& j) {
             // Erasing a member gives "missing", where a misspelt extra one gives "unknown field";
             // both kinds of slip are in this case.
             j["harvester"].erase("collectInterval");
             j["kinds"]["Tree"]["regrowthDuraton"] = 5;
             // JSON numbers are read as doubles, which hold 1e40, but the largest float is about
             // 3.4e38. Without a check the value would not survive the conversion.
             j["kinds"]["Rock"]["maxResourceLevel"] = 1e40;
             j["fields"]["Forest"]["nodes"][0]["kind"] = "Palm";
         },
         {"harvester.collectInterval: missing", "kinds.Tree.regrowthDuraton: unknown field",
          "kinds.Rock.maxResourceLevel: is beyond what a float holds",
          "fields.Forest.nodes[0].kind: names no kind of \"kinds\""}},
        {content::kSettingsFile,
         [](Json& j) {
             // The misspelt name is added and the real MatchTime stays, so the bad value given to
             // it below is told as a problem of its own.
             j["MatchTme"] = 180;
             j["playerSpeed"] = 1e40;
             j["MatchTime"] = 0;
         },
         {"MatchTme: unknown field", "playerSpeed: is beyond what a float holds",
          "MatchTime: must be from 1 to 3600"}},
        {content::kMatchFile,
         [](Json& j) {
             j["pointsPerCoin"] = 0;
             // The lower end is edited, yet the complaint is expected at strengthMax: a crossed
             // pair is told at its upper end.
             j["strengthMin"] = 1.3;  // stronger than the strongest
             j["scoreGapMin"] = 0;
             // Both gaps are out of range, but 0 is not above 1e5, so no crossed pair is told on
             // top.
             j["scoreGapMax"] = 1e5;
         },
         {"pointsPerCoin: must be from 1 to 100", "strengthMax: must not be below strengthMin",
          "scoreGapMin: must be above 0", "scoreGapMax: must be at most 3600 seconds"}},
        {content::kUnlockPadFile,
         [](Json& j) {
             j["itemDeliveryDelay"] = 1e5;
             // Unlike 1e40 this fits in a float, so it is the bound of 1000000 that refuses it.
             j["pile"]["moveDuration"] = 1e10;  // a typing slip for 1e-10
         },
         {"itemDeliveryDelay: must be at most 3600 seconds",
          "pile.moveDuration: must lie between -1000000 and 1000000"}},
        {content::kHiringFile,
         [](Json& j) {
             j["spawnIntervall"] = 2;
             j["itemDeliveryDelay"] = 0;
             // A price of 0 and a price that is a text get the same reason, and the bad entry at
             // index 2 does not keep index 5 from being checked.
             j["crewPriceList"][2] = 0;
             j["crewPriceList"][5] = "dear";
             // One above the highest allowed value of 8, so an off-by-one in the bound would show.
             j["queue"]["itemLimit"] = 9;
         },
         {"spawnIntervall: unknown field", "itemDeliveryDelay: must be above 0",
          "crewPriceList[2]: must be a whole number of gold from 1 to 100000",
          "crewPriceList[5]: must be a whole number of gold from 1 to 100000",
          "queue.itemLimit: must be from 1 to 8"}},
        {content::kSoldierGeneratorsFile,
         [](Json& j) {
             j["generateIntervall"] = 2;
             j["itemDeliveryDelay"] = 0;
             j["WarriorGenerator"]["goldNeed"] = -5;
             j["ArcherGenerator"]["increment"] = 2.5;
             // Added after the bad increment but expected before it: for this generator the
             // unknown name is told ahead of the wrong value.
             j["ArcherGenerator"]["price"] = 30;
         },
         {"generateIntervall: unknown field", "itemDeliveryDelay: must be above 0",
          "WarriorGenerator.goldNeed: must be from 0 to 100000", "ArcherGenerator.price: unknown field",
          "ArcherGenerator.increment: must be a whole number"}},
        {content::kStepsFile,
         [](Json& j) {
             // Far above the limit of 3600, yet the loader must go on from here and still look up
             // the unlock point of a later step.
             j["steps"][2]["conditions"][1]["waitSecond"] = 1e9;
             // The name is looked up in the shipped unlock points, so the reason speaks of that
             // other file although the edit is in the steps.
             j["steps"][4]["unlockPoint"] = "stone_mine_9";
         },
         {"steps[2].conditions[1].waitSecond: must be between 0 and 3600",
          "steps[4].unlockPoint: no unlock point is named \"stone_mine_9\" in unlock_points.json"}},
        {content::kUnitsFile,
         [](Json& j) {
             // Relies on the shipped detectionRange of the warrior being below 20, as the two are
             // compared with each other.
             j["warrior"]["attackRange"] = 20;
             // The first number of a key is its time. Both keys stand at time 0, so the second
             // does not rise above the first and index 1 is named.
             j["archer"]["arrow"]["angle"] = Json::array({Json::array({0, 0}), Json::array({0, 1})});
             // Helmet is a known piece and passes; only the entry at index 1 is told.
             j["enemyArcher"]["armor"] = Json::array({"Helmet", "Cape"});
             j["enemyWarrior"]["health"] = 0;
             // The same member is known for enemyWarrior, where its value is judged, but unknown
             // here, where its name is refused.
             j["playerCharacter"]["health"] = 100;
         },
         {"warrior.attackRange: must not exceed detectionRange: a unit only attacks what it has chosen",
          "archer.arrow.angle[1]: times must rise from key to key", "playerCharacter.health: unknown field",
          "enemyWarrior.health: must be from 1 to 100000",
          "enemyArcher.armor[1]: unknown armour piece \"Cape\"; the pieces are Helmet, Shield, Shoulders"}},
        {content::kArenaFile,
         [](Json& j) {
             j["player"][0]["kind"] = "Knight";
             // Refused whatever the number of rows: |40| alone is past 25. With three rows the
             // group would add (3 - 1) × 1.5 = 3, which leaves |x| up to 22.
             j["enemy"][0]["position"] = Json::array({40, 0});
             // Player is a kind the player's own side may hold, so this shows that the two sides
             // accept different lists.
             j["enemy"][1]["kind"] = "Player";
         },
         {"player[0].kind: must be Warrior, Archer or Player",
          "enemy[0].position: must keep the group's rows on the ground: |x| + (rows - 1) × 1.5 up to 25, |z| "
          "up to "
          "15",
          "enemy[1].kind: must be Warrior or Archer"}},
        {content::kFeedbackFile,
         [](Json& j) {
             j["healthBar"]["height"] = -1;
             // Its length is 20 m, twice what is allowed, though each number by itself is
             // ordinary.
             j["damageNumbers"]["offset"] = Json::array({0, 20, 0});
             j["damageNumbers"]["seconds"] = 0;
             j["hitShake"].erase("seconds");
             j["deathGrading"]["strength"] = 1.5;
             // An hour passes for several durations in other files; this one has a tighter bound
             // of its own, 10 seconds.
             j["deathGrading"]["blendOutSeconds"] = 3600;
         },
         {"healthBar.height: must be between 0 and 10",
          "damageNumbers.offset: must lie within 10 m of the hit", "damageNumbers.seconds: must be above 0",
          "hitShake.seconds: missing", "deathGrading.strength: must be between 0 and 1",
          "deathGrading.blendOutSeconds: must be between 0 and 10"}},
        {content::kSoundsFile,
         [](Json& j) {
             j["sounds"]["hit"]["volume"] = 2;
             // The allowed numbers end at 127, so this is the first one past them; the program of
             // -1 below is the first one before them.
             j["sounds"]["hit"]["variants"][0]["notes"][0]["drum"] = 128;
             // The third edit to run but the first problem expected, ahead of those of the hit
             // sound.
             j["sounds"]["win"].erase("loop");
             j["sounds"]["sea_music"]["tracks"]["lead"]["program"] = -1;
             // The number after each colon is a length in beats: 1 + 0.5 + 0.5 = 2. The section
             // has 8 bars of 4 beats, so its line has to fill 32.
             j["sounds"]["battle_music"]["sections"]["drive"]["kick"] = "36:1 r:0.5 36:0.5";
         },
         {"sounds.win.loop: missing", "sounds.hit.volume: must be between 0 and 1",
          "sounds.hit.variants[0].notes[0].drum: must be from 0 to 127",
          "sounds.sea_music.tracks.lead.program: must be from 0 to 127",
          "sounds.battle_music.sections.drive.kick: lasts 2 beats; 8 bars of 4 beats last 32"}},
    };
    const std::vector<File> files = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file));
        if (c.file == content::kWebPagesFile) continue;  // below: its values are paths
        const auto file =
            std::find_if(files.begin(), files.end(), [&](const File& f) { return f.name == c.file; });
        // Stops the test if a case names a file that the table lacks; the iterator is dereferenced
        // below.
        ASSERT_NE(file, files.end());
        Json edited = Shipped(c.file);
        c.edit(edited);
        ContentError error;
        EXPECT_FALSE(file->load(edited, error));
        // Compares number, order and wording in one go.
        EXPECT_EQ(Problems(error), c.problems);
        // One line each, as the game prints them when it refuses to start.
        const std::string described = error.Describe();
        // Line feeds stand between the problems and not after the last, so four problems give
        // three. The subtraction is unsigned, so a case must expect at least one problem.
        EXPECT_EQ(static_cast<std::size_t>(std::count(described.begin(), described.end(), '\n')),
                  c.problems.size() - 1);
        // The description opens with the file's path under assets/ and the word "field", which
        // tells a designer where to look.
        EXPECT_EQ(described.rfind("assets/" + std::string(c.file) + ", field ", 0), 0u) << described;
    }
}

// JSON lets a member be named twice and keeps the last; a designer editing the first one would
// see nothing change. The nesting limit keeps every later step (printing, copying) on the stack.
TEST(DesignerFileTextTest, DuplicateMembersAndDeepNestingAreRefusedWithTheirPlace) {
    // Deep enough that code which called itself once per level could run out of stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Exactly as many open brackets as are allowed, 64 by the messages below. This text is
    // accepted, and one more pair inside it makes 65 levels and is refused, which pins the bound
    // from both sides.
    const std::string limit(platform::kDeepestJsonNesting, '[');
    // The case with brackets inside strings also holds an escaped quote and an escaped backslash
    // right before a closing quote. Code that misread either would lose track of where the string
    // ends and count brackets that are only text. A name given three times is told once.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> problems;  // empty: the text is accepted
    } cases[] = {
        {"a member twice",
         R"({"a": 1, "b": 2, "a": 3})",
         {"a: is given more than once (only one value may stand)"}},
        {"every duplicate with its path",
         R"({"pile": {"itemLimit": 1, "itemLimit": 2}, "steps": [{}, {"kind": "x", "kind": "y", "kind": "z"}]})",
         {"pile.itemLimit: is given more than once (only one value may stand)",
          "steps[1].kind: is given more than once (only one value may stand)"}},
        {"the same name in two objects", R"({"a": {"x": 1}, "b": {"x": 1}, "c": [{"x": 1}, {"x": 2}]})", {}},
        {"brackets and quotes inside strings", R"({"a": "[[[{{{\"]]]", "b": "\\"})", {}},
        {"nested to the limit", limit + std::string(limit.size(), ']'), {}},
        {"nested one level deeper",
         limit + "[]" + std::string(limit.size(), ']'),
         {": nests objects and arrays deeper than 64 levels"}},
        {"nested a hundred thousand levels", deep, {": nests objects and arrays deeper than 64 levels"}},
        {"not JSON", R"({"a": 1,})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContentError error;
        const auto json = content::ParseAssetText(c.text, "test.json", error);
        std::vector<std::string> problems;
        // Collects the problems as the fixture's Problems does; this test has no fixture, so it
        // cannot call it.
        if (!error.empty()) problems.push_back(error.field + ": " + error.reason);
        for (const auto& problem : error.more)
            problems.push_back(problem.field + ": " + problem.reason);
        // Handled apart because the complaint ends in the parser's own words, so only its
        // beginning is compared. Its list of problems is empty in the table although the text is
        // refused. The string_view makes this a comparison of characters and not of pointers.
        if (std::string_view(c.what) == "not JSON") {
            EXPECT_FALSE(json);
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].rfind(": not valid JSON: ", 0), 0u) << problems[0];
            continue;
        }
        // A value comes back exactly when there is nothing to complain about.
        EXPECT_EQ(json.has_value(), c.problems.empty());
        EXPECT_EQ(problems, c.problems);
    }
}

// A page is one of the game's own files or a web address; nothing else reaches the browser.
TEST_F(DesignerFilesTest, TheWebPagesAreTheGamesOwnPagesOrWebAddresses) {
    // The reason is compared as a beginning, so a case may leave out the end of a message.
    struct Case {
        const char* value;
        const char* reason;  // empty: taken
    };
    // The two steps upwards in the path are refused for their dots, and island.json lies inside
    // assets/ but is no page. The last text shows that an empty address counts as an error and not
    // as "no page wanted".
    const Case cases[] = {
        {"web/terms.html", ""},
        {"https://isleforge.example/terms", ""},
        {"/etc/passwd", "a page must lie inside assets/: give its path from there"},
        {"web/../../secret.html", "a page must lie inside assets/: no . or .. steps"},
        {"island.json", "a page must be an .html file"},
        {"web/nowhere.html", "no page "},
        {"https://a b.example/", "not a web address a browser can be given"},
        {"", "must be a non-empty string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Json edited = Shipped(content::kWebPagesFile);
        // Only this member changes and the others keep their shipped values, so a refusal must
        // name it.
        edited["community"] = c.value;
        ContentError error;
        content::WebPages pages;
        // The assets folder is passed in so that a page's presence can be checked: web/terms.html
        // is taken and web/nowhere.html is not.
        const bool read =
            content::ReadWebPages(edited, content::kWebPagesFile, content::AssetsDir(), pages, error);
        EXPECT_EQ(read, c.reason[0] == '\0') << error.Describe();
        if (read) {
            // What the loader hands out must pass one of the two checks of the platform, or a page
            // accepted here could still be turned down when it is opened.
            EXPECT_TRUE(platform::IsWebAddress(pages.community) || platform::IsLocalPage(pages.community))
                << pages.community;
        } else {
            EXPECT_EQ(error.field, "community");
            EXPECT_EQ(error.reason.rfind(c.reason, 0), 0u) << error.reason;
        }
    }
    // A folder with blanks and other bytes a URL cannot hold as they are.
    EXPECT_EQ(content::FileAddress("/home/a b/\xc3\xa9/p.html"), "file:///home/a%20b/%C3%A9/p.html");
    // The address built above has to be recognised as a local page in its escaped form: %20 is the
    // blank, and %C3%A9 the two UTF-8 bytes of one letter.
    EXPECT_TRUE(platform::IsLocalPage("file:///home/a%20b/%C3%A9/p.html"));
}

TEST_F(DesignerFilesTest, TheNamePoolLoadsAndRefusesWhatNoRowCouldShow) {
    ContentError error;
    ASSERT_TRUE(content::RegisterFrame(engine, error)) << error.Describe();
    const std::string& pool = engine.assets().Object<std::string>(content::kNamePool);
    // Names are separated by line feeds, so there is one name more than there are feeds. The
    // shipped pool is held to 60, well above the 29 that the loader insists on.
    EXPECT_GE(std::count(pool.begin(), pool.end(), '\n') + 1, 60);
    EXPECT_NE(pool.back(), '\n') << "a last line feed would make an empty name";

    // Name0 to Name28, joined without a last line feed: exactly the 29 names needed, so that
    // taking one away is enough to be refused.
    std::string names;
    for (int i = 0; i < 29; ++i)
        names += (i == 0 ? "" : "\n") + std::string("Name") + std::to_string(i);
    struct Case {
        std::string text;
        std::string problem;  // empty: taken
    };
    const Case cases[] = {
        {names, ""},
        {names.substr(0, names.rfind('\n')), ": 28 names; at least 29 are needed"},
        {names + "\r", "line 29: a carriage return: save the file with plain line feeds"},
        {names + "\nAVeryLongNameOfTwentyFive", "line 30: a name of 25 bytes; at most 24"},
        {"Tab\there\n" + names, "line 1: a control character (byte 9)"},
    };
    for (const Case& c : cases) {
        ContentError refused;
        // A marker that no case uses as its text, so a refusal that had already written to the
        // output would be noticed.
        std::string out = "untouched";
        const bool read = content::ReadNamePool(c.text, content::kNamePoolFile, out, refused);
        EXPECT_EQ(read, c.problem.empty()) << refused.Describe();
        // The accepted pool is handed over byte for byte, with nothing trimmed or reordered.
        if (read) EXPECT_EQ(out, c.text);
        if (!read) {
            EXPECT_EQ(out, "untouched");
            EXPECT_EQ(refused.field + ": " + refused.reason, c.problem);
        }
    }
}

}  // namespace
