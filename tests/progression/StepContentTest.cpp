/*
 * Checks that the designers' unlock points and steps fit the stores' order tables, the island's
 * slots and the data handlers. SetUp prepares what the registration compares against and keeps the
 * two parsed files as members; the tests register them unchanged or break copies of them. A
 * successful registration leaves the step list and the point holder in the engine's assets, where
 * Steps and Holder read them, and a second one is then refused. A refused registration must leave
 * both empty, which is what lets one test try many bad files on the same engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "content/DataHandlers.h"
#include "content/IslandLayout.h"
#include "content/ItemTemplates.h"
#include "content/Progression.h"
#include "content/StoreTemplates.h"
#include "core/DataManager.h"
#include "core/UnlockPointDataHandler.h"
#include "core/UnlockPointHolder.h"
#include "core/UnlockPointObject.h"
#include "progression/UnlockStep.h"
#include "support/TestWorld.h"

namespace {

using GameFlow::StepSystem::UnlockStep;
using platform::Json;
using StepList = std::vector<UnlockStep*>;

// The designer files of the tree, with what they are checked against: the stores' order tables,
// the island's slots and the data handlers.
class StepContent : public testing_support::TestWorld {
protected:
    // Shared by SetUp and the tests, so it holds whatever the latest failing call wrote until
    // someone resets it.
    content::ContentError error;
    DataManagement::DataManager* dataManager = nullptr;
    // Tests copy this and the steps before editing, so that the unedited files stay at hand for
    // comparison and for a final good registration.
    Json unlockPoints;
    Json steps;
    // Slot IDs run from 0 to one below this: 16 slots allow 0 to 15.
    int slotCount = 0;

    // A failed ASSERT ends SetUp, and googletest then skips the test body, so the tests can use
    // the data manager and the parsed files without checking them again.
    void SetUp() override {
        content::RegisterItemTemplates(engine);
        ASSERT_TRUE(content::RegisterStores(engine, error)) << error.Describe();
        dataManager = content::BuildDataHandlers(engine, error);
        ASSERT_NE(dataManager, nullptr) << error.Describe();
        const auto points = content::ReadAssetFile(content::kUnlockPointsFile, error);
        const auto stepFile = content::ReadAssetFile(content::kStepsFile, error);
        const auto island = content::ReadAssetFile(content::kIslandFile, error);
        // The three results are dereferenced below, so they have to be checked together here.
        ASSERT_TRUE(points && stepFile && island) << error.Describe();
        unlockPoints = *points;
        steps = *stepFile;
        content::IslandLayout layout;
        ASSERT_TRUE(content::ReadIslandLayout(*island, content::kIslandFile, layout, error))
            << error.Describe();
        slotCount = static_cast<int>(layout.slots.size());
    }

    // Takes the two files as values so that a test can pass edited ones. The order tables are
    // looked up anew on each call, and the slot count comes from the island file.
    bool Register(const Json& points, const Json& stepList) {
        const auto& tables = engine.assets().List<ProductLevelData>(content::kOrderLevelDataList).items;
        return content::RegisterProgression(engine, points, stepList, slotCount, tables, error);
    }
    // Returns null as long as no registration has succeeded, which the tests use as proof that
    // nothing was registered. Holder returns a reference instead, so for it the proof is an empty
    // list of points.
    const StepList* Steps() { return engine.assets().Find<StepList>(content::kStepListAsset); }
    UnlockPointHolder& Holder() {
        return engine.assets().Object<UnlockPointHolder>(content::kUnlockPointHolderAsset);
    }
    // Needs a step that offers a point. Client level-up steps offer none, so callers have to skip
    // them first.
    static std::string KeyOf(const UnlockStep& step) {
        return step.unlockObject->data->unlockItemKey.value();
    }
};

// Registers the shipped files through the overload that reads them itself, then checks the
// opening, the links between keys and points, and the order of the stations. It will need changing
// when the designers change the first two steps or a new station gets built.
TEST_F(StepContent, TheIslandOpensWithAFieldThenAStoreAndEndsWithTheStationsToCome) {
    ASSERT_TRUE(content::RegisterProgression(engine, error)) << error.Describe();
    const StepList& list = *Steps();
    ASSERT_GE(list.size(), 2u);
    // Without conditions the first step can be offered at once; a new player would otherwise have
    // nothing to work towards.
    EXPECT_TRUE(list[0]->conditions.empty());
    EXPECT_EQ(KeyOf(*list[0]), "Forest");
    // Until a store pays, the player has just the 10 coins on the ground, so a higher price could
    // never be met.
    EXPECT_LE(list[0]->unlockObject->data->unlockGoldAmount, 10);
    EXPECT_EQ(KeyOf(*list[1]), "Store");

    // Every unlock key is a variable holding itself, and some point links each one.
    for (std::string_view key : content::kUnlockKeys) {
        SCOPED_TRACE(std::string(key));
        platform::Variable<std::string>* variable = engine.assets().FindVar<std::string>(key);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->value(), key);
        // The variables are compared by address: a point that merely held the same text without
        // being linked to this variable would not count.
        EXPECT_TRUE(std::any_of(
            Holder().unlockPoints.begin(), Holder().unlockPoints.end(),
            [&](const UnlockPointObject* p) { return p->data->unlockItemKey.variable == variable; }));
    }
    // Equal counts show that no point of the file was dropped or registered twice.
    EXPECT_EQ(Holder().unlockPoints.size(), unlockPoints["unlockPoints"].size());

    // The stations that are not built yet wait behind all the others.
    const std::vector<std::string> built{"Store",  "Forest",          "StoneMine",        "CornFarm",
                                         "CrewHR", "WeaponGenerator", "WarriorGenerator", "ArcherGenerator"};
    // Stays true from the first station outside the list on, so a built one after it fails. With
    // Store, X, Forest, the X sets it and Forest is reported as steps[2].
    bool pastBuilt = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A level-up step has no unlock object for KeyOf to read, and it says nothing about the
        // order of stations.
        if (list[i]->shouldClientLevelUp) continue;
        const bool isBuilt = std::find(built.begin(), built.end(), KeyOf(*list[i])) != built.end();
        if (!isBuilt) pastBuilt = true;
        EXPECT_FALSE(isBuilt && pastBuilt) << "steps[" << i << "] offers a " << KeyOf(*list[i]);
    }

    // The files are still good, so the refusal comes from the earlier registration alone.
    EXPECT_FALSE(content::RegisterProgression(engine, error));
    EXPECT_EQ(error.reason, "the steps are registered already");
}

// Loads a scene built from registered content and checks that the sequencer hands the handler the
// point's own record.
TEST_F(StepContent, TheGamesSequencerOffersTheDesignersRecordOnItsFirstFrame) {
    ASSERT_TRUE(Register(unlockPoints, steps)) << error.Describe();
    // The builder runs when the scene is loaded, after the registration above. Inside it the saved
    // data is restored first, so that the sequencer starts from the restored level.
    engine.RegisterScene("Steps", [this](platform::Engine& e) {
        dataManager->Init();
        content::BuildProgressionInGame(e);
    });
    ASSERT_TRUE(engine.LoadScene("Steps"));
    RunFrames(1);
    const auto& open = engine.assets()
                           .Find<DataManagement::Handlers::UnlockPointDataHandler>("UnlockPointDataHandler")
                           ->container.list;
    // Relies on the first step offering the first point of the file; reordering one file without
    // the other breaks this test.
    const std::string first = unlockPoints["unlockPoints"][0]["name"];
    ASSERT_FALSE(open.empty());
    // Both sides are pointers, so this holds just when the handler lists the asset's own record
    // and not an equal copy.
    EXPECT_EQ(
        open[0],
        engine.assets().Find<UnlockPointObject>(std::string(content::kUnlockPointAssetPrefix) + first)->data);
    // Not exactly 1, because following steps whose conditions hold at once can run in the same
    // frame.
    EXPECT_GE(engine.assets().Var<int>("level").value(), 1);
}

// Applies one fault at a time to the good files and expects the exact file and field, part of the
// reason, and untouched assets.
TEST_F(StepContent, BadContentIsRefusedWithFileFieldAndReasonAndRegistersNothing) {
    // One change, addressed by a JSON Pointer in the steps or else in the unlock points. An
    // existing value is replaced, a missing member is added, and a final "-" appends to an array.
    struct Edit {
        bool inSteps;
        const char* pointer;
        Json value;
    };
    // Some faults take two edits, such as swapping the first two steps. The file is the one
    // blamed, which need not be the one edited: wrong steps can be reported against stores.json.
    struct Case {
        std::vector<Edit> edits;
        std::string file;
        std::string field;
        std::string reason;  // a part of it
    };
    // A valid condition for the last case, so that the missing unlock point is the sole fault
    // there.
    const Json openPoints =
        Json::parse(R"({"kind": "Equal", "baseValue": "unlockPointCount", "compereValue": 0})");
    // The indices follow the shipped files and shift when entries are added. There are 24 steps,
    // so an appended one is steps[24]; steps[1] has one condition, so an appended one is
    // conditions[1]. In the price case the second point is raised to 5, which with the other 4
    // makes 9; of the 10 coins 2 are kept spare, leaving 8, so the step is refused. The order
    // tables cover client levels 0 to 8, so one more level-up would reach 9, which has no table.
    const std::vector<Case> cases{
        {{{false, "/unlockPoints/3/unlockItemKey", "Stoer"}},
         "unlock_points.json",
         "unlockPoints[3].unlockItemKey",
         "unknown unlock key \"Stoer\""},
        {{{false, "/unlockPoints/2/slotID", 16}},
         "unlock_points.json",
         "unlockPoints[2].slotID",
         "slot 16 is out of range: the island has slots 0 to 15"},
        {{{false, "/unlockPoints/2/slotID", -1}},
         "unlock_points.json",
         "unlockPoints[2].slotID",
         "out of range"},
        {{{false, "/unlockPoints/4/slotID", 0}},
         "unlock_points.json",
         "unlockPoints[4].slotID",
         "slot 0 has unlockPoints[0] already"},
        {{{false, "/unlockPoints/4/name", "forest_1"}},
         "unlock_points.json",
         "unlockPoints[4].name",
         "already"},
        {{{false, "/unlockPoints/4/unlockGoldAmount", 2.5}},
         "unlock_points.json",
         "unlockPoints[4].unlockGoldAmount",
         "whole number"},
        {{{true, "/steps/-", Json::parse(R"({"conditions": [], "shouldClientLevelUp": true})")}},
         "stores.json",
         "orderLevelData",
         "has tables for client levels 0 to 8, but steps.json steps[24] raises the client level to 9"},
        {{{true, "/steps/4/unlockPoint", "store_3"}, {true, "/steps/6/unlockPoint", "stone_mine_1"}},
         "stores.json",
         "orderLevelData[2].data[1].type",
         "\"Stone\" is ordered at client level 2 from steps.json steps[5] on, but no StoneMine is offered"},
        {{{true, "/steps/0/unlockPoint", "store_1"}, {true, "/steps/1/unlockPoint", "forest_1"}},
         "stores.json",
         "orderLevelData[0].data[0].type",
         "no Forest is offered before that step"},
        {{{false, "/unlockPoints/1/unlockGoldAmount", 5}},
         "steps.json",
         "steps[1].unlockPoint",
         "cost 9 coins; before a store pays, only the 10 coins on the ground can pay for them (2 of them "
         "kept spare)"},
        {{{true, "/steps/0/unlockPoint", "forest_9"}},
         "steps.json",
         "steps[0].unlockPoint",
         "no unlock point"},
        {{{true, "/steps/2/unlockPoint", "store_1"}},
         "steps.json",
         "steps[2].unlockPoint",
         "\"store_1\" is offered by steps[1] already"},
        {{{true, "/steps/1/conditions/0/baseValue", "unlockPointCuont"}},
         "steps.json",
         "steps[1].conditions[0].baseValue",
         "unknown variable \"unlockPointCuont\""},
        {{{true, "/steps/1/conditions/0",
           Json::parse(R"({"kind": "Less", "baseValue": 5, "compereValue": 3})")}},
         "steps.json",
         "steps[1].conditions[0]",
         "Less(5, 3) never holds"},
        {{{true, "/steps/1/conditions/0/kind", "Equals"}},
         "steps.json",
         "steps[1].conditions[0].kind",
         "unknown kind"},
        {{{true, "/steps/1/conditions/0/compareValue", 0}},
         "steps.json",
         "steps[1].conditions[0].compareValue",
         "unknown member"},
        {{{true, "/steps/1/conditions/-", Json::parse(R"({"kind": "WaitSeconds", "waitSecond": -1})")}},
         "steps.json",
         "steps[1].conditions[1].waitSecond",
         "must be between 0 and 3600"},
        // Waits that would stop the island for good: days long, and beyond what a float holds.
        {{{true, "/steps/1/conditions/-", Json::parse(R"({"kind": "WaitSeconds", "waitSecond": 1e9})")}},
         "steps.json",
         "steps[1].conditions[1].waitSecond",
         "must be between 0 and 3600"},
        {{{true, "/steps/1/conditions/-", Json::parse(R"({"kind": "WaitSeconds", "waitSecond": 1e40})")}},
         "steps.json",
         "steps[1].conditions[1].waitSecond",
         "is beyond what a float holds"},
        {{{false, "/unlockPoints/4/unlockGoldAmount", 2000000000}},
         "unlock_points.json",
         "unlockPoints[4].unlockGoldAmount",
         "must be from 0 to 1000000"},
        {{{true, "/steps/1/conditions/-",
           Json::parse(R"({"kind": "Bool", "condition": "battleMode", "compareTo": "Yes"})")}},
         "steps.json",
         "steps[1].conditions[1].compareTo",
         "\"True\" or \"False\""},
        {{{true, "/steps/3/unlockPoint", "store_3"}},
         "steps.json",
         "steps[3].unlockPoint",
         "a client level-up step offers no unlock point"},
        {{{true, "/steps/-", Json::parse(R"({"conditions": []})")}},
         "steps.json",
         "steps[24]",
         "needs an \"unlockPoint\""},
        {{{true, "/steps/22",
           Json::object({{"conditions", Json::array({openPoints})}, {"shouldClientLevelUp", false}})}},
         "steps.json",
         "steps[22]",
         "needs an \"unlockPoint\""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The index is needed because fields repeat: three cases blame the same waitSecond.
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.field);
        // Fresh copies for each case keep the edits from piling up, so a refusal can be traced to
        // this case's fault.
        Json points = unlockPoints;
        Json stepList = steps;
        // Edits apply in list order, each to the copy its flag selects.
        for (const Edit& edit : c.edits)
            (edit.inSteps ? stepList : points)[Json::json_pointer(edit.pointer)] = edit.value;
        // Without the reset, a message left by the previous case could pass for this one's.
        error = {};
        EXPECT_FALSE(Register(points, stepList));
        EXPECT_EQ(error.file, c.file);
        EXPECT_EQ(error.field, c.field);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
        // The next case depends on this as well: steps left registered would have it refused for
        // that reason and not for its own fault.
        EXPECT_EQ(Steps(), nullptr);
        EXPECT_TRUE(Holder().unlockPoints.empty());
    }
    // Nothing half-registered stands in the way of the good files.
    EXPECT_TRUE(Register(unlockPoints, steps)) << error.Describe();
}

// Covers the opposite gap to an unknown point name: a point that exists but that the player could
// never be offered.
TEST_F(StepContent, ThePointsThatNoStepOffersAreNamed) {
    Json stepList = steps;
    // Removes the last step, the one that offers "battle_trigger", and leaves the point itself in
    // the other file.
    stepList["steps"].erase(stepList["steps"].size() - 1);
    EXPECT_FALSE(Register(unlockPoints, stepList));
    EXPECT_EQ(error.file, "steps.json");
    EXPECT_NE(error.reason.find("no step offers the unlock point \"battle_trigger\""), std::string::npos)
        << error.reason;
}

}  // namespace
