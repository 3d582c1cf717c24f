/*
 * Checks the handlers that keep a player's progress: open unlock points, soldiers, the chapter's
 * defeat flags and the gold and level variables. Tests change the island through a handler, then
 * look at its record list, at the objects on the slots and at the mirrored variables. Where saving
 * matters, they go through Save, Restart and Init in that order, since the snapshot is read back
 * by Init. Records are held by shared pointer, so some checks compare pointers to tell the same
 * record from an equal one.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "IslandWorld.h"

namespace core_testing {
namespace {

using namespace DataManagement::Handlers;

class ProgressHandlersTest : public IslandWorld {
protected:
    void SetUp() override {
        IslandWorld::SetUp();
        dataManager->Init();
    }
    // Builds a point priced at 10 that no handler knows yet; its key is a pointer to the island's
    // own variable, not a copy of the value.
    UnlockPointObject Point(int slotID) {
        UnlockPointObject point;
        point.data->slotID = slotID;
        point.data->unlockGoldAmount = 10;
        point.data->unlockItemKey.variable = &Key("StoreKey");
        return point;
    }
    UnlockPointDataHandler& points() { return Get<UnlockPointDataHandler>(); }
};

TEST_F(ProgressHandlersTest, AnUnlockPointKeepsTheDesignersRecordAndStandsOnItsSlot) {
    UnlockPointObject point = Point(2);
    platform::GameObject* pad = points().CreateUnlockPoint(point);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->transform().parent(), &Slot(2));
    ASSERT_EQ(points().container.list.size(), 1u);
    // Pointer comparison: the list and the slot's object share the very record passed in, so a
    // later change to it is seen by both.
    EXPECT_EQ(points().container.list[0], point.data);
    EXPECT_EQ(OwnedRecord<UnlockPointData>(Slot(2)), point.data);
}

// A point on a slot with a station could never be paid off: it is not offered, and one that a
// damaged save left there is dropped with a note.
TEST_F(ProgressHandlersTest, NoPointIsOfferedOrKeptOnASlotWithAStation) {
    creation().CreateData("Store", 2);
    UnlockPointObject point = Point(2);
    EXPECT_EQ(points().CreateUnlockPoint(point), nullptr);
    EXPECT_TRUE(points().container.list.empty());
    EXPECT_EQ(ChildNames(Slot(2)), std::vector<std::string>{"Store"});

    UnlockPointObject open = Point(7);
    points().CreateUnlockPoint(open);
    point.data->name = "store_2";
    // CreateUnlockPoint refuses this slot, so the record is put into the list by hand to get it
    // into the snapshot.
    points().container.list.push_back(point.data);
    dataManager->Save();
    Restart();
    testing::internal::CaptureStderr();
    dataManager->Init();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        said.find("dropped the open unlock point \"store_2\" of the saved island: slot 2 holds a station"),
        std::string::npos)
        << said;
    ASSERT_EQ(points().container.list.size(), 1u);
    EXPECT_EQ(points().container.list[0]->slotID, 7);
    EXPECT_EQ(ChildNames(Slot(2)), std::vector<std::string>{"Store"});
    const auto& console = engine->assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset);
    ASSERT_EQ(console.size(), 1u);
    // The whole captured text is this one console entry with a prefix and a line end, so the note
    // is given once and nothing else is said.
    EXPECT_EQ(said, "isleforge: " + console[0] + "\n");
    // Saving after the drop writes the list without store_2, so the bad record does not come back.
    dataManager->Save();
    EXPECT_EQ(StoredSnapshot().find("store_2"), std::string::npos);
}

TEST_F(ProgressHandlersTest, ASecondPointForAnOpenSlotIsRefused) {
    UnlockPointObject first = Point(5);
    points().CreateUnlockPoint(first);
    UnlockPointObject second = Point(5);
    EXPECT_EQ(points().CreateUnlockPoint(second), nullptr);
    EXPECT_EQ(points().container.list, std::vector<std::shared_ptr<UnlockPointData>>{first.data});

    // The same when the open point came back from the snapshot (a record of its own by then).
    dataManager->Save();
    Restart();
    dataManager->Init();
    UnlockPointObject third = Point(5);
    EXPECT_EQ(points().CreateUnlockPoint(third), nullptr);
    ASSERT_EQ(points().container.list.size(), 1u);
    // The list still holds the record read from the snapshot, and the slot has just that point's
    // object as its child.
    EXPECT_NE(points().container.list[0], third.data);
    EXPECT_EQ(Slot(5).childCount(), 1);
}

TEST_F(ProgressHandlersTest, UnlockPointsWithoutASlotOrATemplateBuildNothing) {
    // Slots count from 0, so kSlotCount is the first number past the end.
    UnlockPointObject far = Point(IslandWorld::kSlotCount);
    EXPECT_EQ(points().CreateUnlockPoint(far), nullptr);
    UnlockPointObject empty;
    empty.data.reset();
    EXPECT_EQ(points().CreateUnlockPoint(empty), nullptr);
    EXPECT_EQ(points().container.list.size(), 1u);  // the far one is kept, as any other

    dataManager->Save();
    Restart(/*withTemplates=*/false);
    dataManager->Init();
    UnlockPointObject point = Point(1);
    EXPECT_EQ(points().CreateUnlockPoint(point), nullptr);
    // One record restored from the snapshot plus the new one: without a template there is no
    // object, but the record is still listed.
    EXPECT_EQ(points().container.list.size(), 2u);
}

TEST_F(ProgressHandlersTest, SoldiersCountByTypeAndShareAnIndexUntilTheArmyTakesThem) {
    auto& army = Get<ArmyDataHandler>();
    platform::GameObject* first = army.CreateSoldier("Warrior");
    platform::GameObject* second = army.CreateSoldier("Archer");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto firstRecord = OwnedRecord<SoldierData>(first->transform());
    const auto secondRecord = OwnedRecord<SoldierData>(second->transform());
    // Both get 0 because the list is still empty; CreateSoldier counts the soldier but leaves
    // adding the record to the caller.
    EXPECT_EQ(firstRecord->index, 0);
    EXPECT_EQ(secondRecord->index, 0);
    EXPECT_EQ(firstRecord->View.get(), first);
    EXPECT_EQ(first->transform().parent(), nullptr);  // the army places it
    EXPECT_TRUE(army.container.list.empty());
    EXPECT_EQ(Int("warriorCount").value(), 1);
    EXPECT_EQ(Int("archerCount").value(), 1);

    // Another type is built from its own template and counts nowhere; without one, nothing is.
    EXPECT_NE(army.CreateSoldier("Knight"), nullptr);
    EXPECT_EQ(army.CreateSoldier("Dragon"), nullptr);
    EXPECT_EQ(Int("warriorCount").value() + Int("archerCount").value(), 2);

    army.container.list.push_back(firstRecord);
    army.Remove(firstRecord);
    // This record was never put in the list, yet Remove must still take archerCount from 1 to 0.
    army.Remove(secondRecord);
    EXPECT_TRUE(army.container.list.empty());
    EXPECT_EQ(Int("warriorCount").value(), 0);
    EXPECT_EQ(Int("archerCount").value(), 0);
}

TEST_F(ProgressHandlersTest, ClearingTheDefeatsAlwaysLeavesFourIslands) {
    auto& chapters = Get<ChapterDataHandler>();
    // One list shorter and one longer than four, so the clearing must set the length as well as
    // the flags.
    for (const std::vector<bool>& before : {std::vector<bool>{true, true}, std::vector<bool>(6, true)}) {
        chapters.chapterStatus.chapterNumber = 3;
        chapters.chapterStatus.enemyDefeatStatuses = before;
        chapters.ClearDefeatStatus();
        EXPECT_EQ(chapters.chapterStatus.enemyDefeatStatuses, std::vector<bool>(4, false));
        EXPECT_EQ(chapters.chapterStatus.chapterNumber, 3);
    }
}

// A saved list of another length is mended to one flag an island, keeping the flags it has.
TEST_F(ProgressHandlersTest, ALoadedChapterHasOneDefeatFlagAnIsland) {
    auto& chapters = Get<ChapterDataHandler>();
    // Short lists are filled up with false and long ones cut: six flags keep the first four.
    const std::vector<std::pair<std::string, std::vector<bool>>> cases = {
        {R"({"chapterNumber":2,"enemyDefeatStatuses":[true,true]})", {true, true, false, false}},
        {R"({"chapterNumber":2,"enemyDefeatStatuses":[]})", {false, false, false, false}},
        {R"({"chapterNumber":2,"enemyDefeatStatuses":[true,false,true,false,true,true]})",
         {true, false, true, false}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        ASSERT_TRUE(chapters.Load(text, &error)) << error;
        EXPECT_EQ(chapters.chapterStatus.enemyDefeatStatuses, expected);
        EXPECT_EQ(chapters.chapterStatus.chapterNumber, 2);
    }
}

TEST_F(ProgressHandlersTest, TheMirroredVariablesFollowTheRecordsWithoutForcedNotices) {
    int goldNotices = 0;
    auto subscription = Int("goldAmount").Changed.Subscribe([&](int) { ++goldNotices; });
    auto& player = Get<PlayerDataHandler>();
    ASSERT_TRUE(player.Load(R"({"goldAmount":0,"level":2})", nullptr));
    EXPECT_EQ(goldNotices, 0);  // 0 to 0 is no change
    EXPECT_EQ(Int("level").value(), 2);
    ASSERT_TRUE(player.Load(R"({"goldAmount":8})", nullptr));
    EXPECT_EQ(goldNotices, 1);
    // The text has no level, so the variable falls from 2 to a new record's 0.
    EXPECT_EQ(Int("level").value(), 0);
}

}  // namespace
}  // namespace core_testing
