/*
 * Checks the JSON text that handlers load and save: that it survives a round trip, that links to
 * live objects stay out of it, and that a refused text leaves the record alone. The tests call
 * Load and GetSaveData on the handlers directly, and go through the data manager only where the
 * whole stored snapshot is searched. A text is read into a fresh record, so members it leaves out
 * get a new record's defaults instead of the values held before.
 */
#include <gtest/gtest.h>

#include <string>

#include "IslandWorld.h"

namespace core_testing {
namespace {

using namespace DataManagement::Handlers;

using RecordTextTest = IslandWorld;

// Each handler reads its text and writes it back unchanged: every record kind, every field.
TEST_F(RecordTextTest, EveryRecordKindReadsBackAsWritten) {
    // Two items with opposite flags, so that swapping received and collectableFromGround would
    // show in the text written back.
    const std::string items = R"({"itemData":[{"type":"Gold","received":true,"collectableFromGround":false},)"
                              R"({"type":"Wood","received":false,"collectableFromGround":true}]})";
    const struct {
        // References to the island's handlers, so all cases work on the same island and each load
        // replaces what that handler held.
        DataManagement::DataHandler& handler;
        std::string text;
    } cases[] = {
        {Get<StoreDataHandler>(),
         R"({"list":[{"slotID":3,"stack":)" + items + R"(,"clientData":{"paymentGold":7,"stack":)" + items +
             R"(,"orderList":[{"type":"Corn","amount":3},{"type":"Fish","amount":0}]}},)"
             R"({"slotID":5,"stack":{"itemData":[]},"clientData":null}],"clientLevel":4})"},
        {Get<ResourceSourceDataHandler>(),
         R"({"list":[{"slotID":1,"key":"Forest"},{"slotID":2,"key":"CornFarm"}]})"},
        {Get<HRDataHandler>(), R"({"list":[{"slotID":6,"crews":[{"payment":30},{"payment":45}]}]})"},
        {Get<WeaponGeneratorDataHandler>(),
         R"({"list":[{"slotID":4,"level":1,"unlockGoldAmount":250,"generatedItemStack":)" + items +
             R"(,"receivedItemStacks":[)" + items + R"(,{"itemData":[]}]}]})"},
        {Get<BattleTriggerDataHandler>(), R"({"list":[{"slotID":11}]})"},
        {Get<GeneratorDataHandler>(),
         R"({"list":[{"slotID":8,"key":"WarriorGenerator","paidGoldAmount":12}]})"},
        {Get<PlayerDataHandler>(),
         R"({"crewData":{"bagStackData":)" + items + R"(},"goldAmount":33,"level":5})"},
        {Get<ArmyDataHandler>(), R"({"list":[{"index":0,"type":"Archer"},{"index":1,"type":"Warrior"}]})"},
        {Get<CrewDataHandler>(), R"({"list":[{"botSpawnID":0,"crewData":{"bagStackData":)" + items + "}}]}"},
        {Get<ChapterDataHandler>(), R"({"chapterNumber":3,"enemyDefeatStatuses":[true,false,true,false]})"},
        {Get<BattleDataHandler>(), R"({"battleID":9})"},
        {Get<OnBoardingDataHandler>(),
         R"({"onBoarding":false,"didUsedTrashBin":true,"groundGoldStack":)" + items + "}"},
        {Get<UnlockPointDataHandler>(),
         R"({"list":[{"slotID":2,"paidAmount":4,"unlockGoldAmount":10,"unlockItemKey":"StoreKey","name":"store_2"},)"
         R"({"slotID":3,"paidAmount":0,"unlockGoldAmount":5,"unlockItemKey":null,"name":""}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler.name());
        std::string error;
        ASSERT_TRUE(c.handler.Load(c.text, &error)) << error;
        // Compared character for character, so the texts above must use the writer's member order
        // and no spaces, and must spell out null and empty lists.
        EXPECT_EQ(c.handler.GetSaveData(), c.text);
    }
}

TEST_F(RecordTextTest, AStoreWithoutAClientHasNoClientRecord) {
    auto& stores = Get<StoreDataHandler>();
    ASSERT_TRUE(stores.Load(
        R"({"list":[{"slotID":0,"stack":{"itemData":[]},"clientData":null},{"slotID":1,"stack":{"itemData":[]},)"
        R"("clientData":{"paymentGold":1,"stack":{"itemData":[]},"orderList":[]}}],"clientLevel":0})",
        nullptr));
    // A null clientData stays a null pointer instead of turning into an empty client, whereas an
    // object in the text makes a record.
    EXPECT_EQ(stores.container.list[0]->clientData, nullptr);
    ASSERT_NE(stores.container.list[1]->clientData, nullptr);
    EXPECT_EQ(stores.container.list[1]->clientData->paymentGold, 1);
}

TEST_F(RecordTextTest, LinksToObjectsAreNeverWritten) {
    creation().CreateData("Store", 0);
    auto& store = *Get<StoreDataHandler>().container.list[0];
    store.clientData = std::make_shared<ClientData>();
    // The link is set, so its absence from the text is not just a null left out.
    store.clientData->view = &Slot(0).gameObject();
    auto& army = Get<ArmyDataHandler>();
    // CreateSoldier does not list the record itself, so the test adds it; otherwise Save would
    // have no soldier to write.
    army.container.list.push_back(OwnedRecord<SoldierData>(army.CreateSoldier("Archer")->transform()));
    ASSERT_TRUE(army.container.list[0]->View);
    dataManager->Save();
    const std::string text = StoredSnapshot();
    // The search is case-sensitive, and ClientData spells the member view while SoldierData spells
    // it View.
    EXPECT_EQ(text.find("view"), std::string::npos);
    EXPECT_EQ(text.find("View"), std::string::npos);
}

TEST_F(RecordTextTest, TheUnlockKeyIsFoundByTheVariablesName) {
    auto& points = Get<UnlockPointDataHandler>();
    ASSERT_TRUE(points.Load(
        R"({"list":[{"slotID":3,"paidAmount":2,"unlockGoldAmount":10,"unlockItemKey":"StoreKey","name":"s"}]})",
        nullptr));
    // The text holds the variable's name; loading turns it into a pointer to the island's own
    // variable, so a value set later is seen through the point.
    EXPECT_EQ(points.container.list[0]->unlockItemKey.variable, &Key("StoreKey"));
    // The point reads the key's value when it unlocks, not when it was saved.
    Key("StoreKey").SetValue("CrewHR");
    EXPECT_EQ(points.container.list[0]->unlockItemKey.value(), "CrewHR");
}

// Texts a handler refuses: the record stays as it was and the reason names the member.
TEST_F(RecordTextTest, UnreadableTextsChangeNothingAndSayWhere) {
    auto& points = Get<UnlockPointDataHandler>();
    // Gives the points a record to lose: with an empty list, a failed load that cleared it would
    // go unnoticed.
    ASSERT_TRUE(points.Load(R"({"list":[{"slotID":1}]})", nullptr));
    auto& stores = Get<StoreDataHandler>();
    const struct {
        DataManagement::DataHandler& handler;
        const char* text;
        const char* reason;
    } cases[] = {
        {points, R"({"list":[{"slotID":1,"unlockItemKey":"NoSuchKey"}]})", "list[0].unlockItemKey"},
        {points, R"({"list":[{"slotID":1,"unlockItemKey":5}]})", "list[0].unlockItemKey"},
        {points, R"({"list":[null]})", "list[0]: null where a record belongs"},
        {stores, R"({"list":[{"slotID":0,"stack":{"itemData":[null]}}]})", "list[0].stack.itemData[0]: null"},
        {stores, R"({"list":[{"slotID":0,"clientData":{"orderList":[null]}}]})",
         "list[0].clientData.orderList[0]"},
        {stores, R"({"list":5})", "list"},
        // What the record has no field for, or gets twice, would be dropped by the next save.
        {stores, R"({"list":[],"clientLevel":0,"extra":1})", "extra: no such member"},
        {stores, R"({"list":[{"slotID":0,"stack":{"itemData":[{"type":"Gold","recieved":true}]}}]})",
         "list[0].stack.itemData[0].recieved: no such member"},
        {stores,
         R"({"list":[{"slotID":0,"clientData":{"stack":{"itemData":[{"type":"Br\u00fccke","x":1}]}}}]})",
         "list[0].clientData.stack.itemData[0].x: no such member"},
        {stores, R"({"list":[],"clientLevel":1,"clientLevel":2})", "member \"clientLevel\" given twice"},
        {stores, R"({"list":[{"slotID":1,"slotID":1}]})", "member \"list[0].slotID\" given twice"},
        {stores, R"({"list":[],)", "parse error"},
        {stores, R"([])", "unexpected value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Taken anew for each case, since the cases share two handlers; the text after the failed
        // load must equal it.
        const std::string before = c.handler.GetSaveData();
        std::string error;
        EXPECT_FALSE(c.handler.Load(c.text, &error));
        // Only part of the message is compared, so a reason here may be just the path of the
        // member, such as list[0].unlockItemKey.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(c.handler.GetSaveData(), before);
    }
}

TEST_F(RecordTextTest, AnOlderTextWithoutSomeMembersLoadsWithNewRecordDefaults) {
    auto& chapters = Get<ChapterDataHandler>();
    // 5 differs from the default 1 and the text gives no number, so a value left over from the old
    // record would show.
    chapters.chapterStatus.chapterNumber = 5;
    ASSERT_TRUE(chapters.Load(R"({"enemyDefeatStatuses":[true]})", nullptr));
    EXPECT_EQ(chapters.chapterStatus.chapterNumber, 1);  // not the 5 of the dropped record
    // One flag an island, the saved ones kept.
    EXPECT_EQ(chapters.chapterStatus.enemyDefeatStatuses, (std::vector<bool>{true, false, false, false}));
}

}  // namespace
}  // namespace core_testing
