/*
 * Runs the data manager and its handlers on a test island and compares the stored snapshot with a
 * text built by hand, or with the text of an earlier save. Init either starts a new game or reads
 * the stored snapshot, depending on whether the login key is there. The restart tests first play a
 * session that fills the handlers' records and saves, then begin a new run with Restart and Init
 * and look at records, variables and stations. Handler references taken before Restart are not
 * used after it; each test fetches them anew.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "IslandWorld.h"
#include "core/UnlockPointHolder.h"

namespace core_testing {
namespace {

using DataManagement::DataManager;
using namespace DataManagement::Handlers;

// A handler text as it stands inside the outer snapshot text.
std::string Quoted(const std::string& text) {
    // Only quotes and backslashes are escaped, which is enough because the handler texts built
    // here hold no control characters. For example {"a":1} becomes "{\"a\":1}".
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Gives the exact text a new game must store, with only the battle id open. The pairs stand in the
// order the snapshot is written in, so a handler added to or moved in the game's list needs the
// same change here, and so does a changed default in a record.
std::string FirstSnapshot(int battleID) {
    std::string coins;
    // Ten equal gold pieces, with a comma before each but the first.
    for (int i = 0; i < 10; ++i) {
        coins +=
            std::string(i ? "," : "") + R"({"type":"Gold","received":false,"collectableFromGround":false})";
    }
    const std::string emptyList = R"({"list":[]})";
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"StoreDataHandler", R"({"list":[],"clientLevel":0})"},
        {"ResourceSourceDataHandler", emptyList},
        {"HRDataHandler", emptyList},
        {"WeaponGeneratorDataHandler", emptyList},
        {"BattleTriggerDataHandler", emptyList},
        {"GeneratorDataHandler", emptyList},
        {"PlayerDataHandler", R"({"crewData":{"bagStackData":{"itemData":[]}},"goldAmount":0,"level":0})"},
        {"ArmyDataHandler", emptyList},
        {"CrewDataHandler", emptyList},
        {"ChapterDataHandler", R"({"chapterNumber":1,"enemyDefeatStatuses":[false,false,false,false]})"},
        {"BattleDataHandler", R"({"battleID":)" + std::to_string(battleID) + "}"},
        {"OnBoardingDataHandler",
         R"({"onBoarding":true,"didUsedTrashBin":false,"groundGoldStack":{"itemData":[)" + coins + "]}}"},
        {"UnlockPointDataHandler", emptyList},
        {"UpgradeDataHandler",
         R"({"list":[{"name":"PlayerBag","upgradeIndex":0},)"
         R"({"name":"CrewBag","upgradeIndex":0},{"name":"WalkingSpeed","upgradeIndex":0}]})"},
    };
    std::string outer = R"({"Data":{)";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        outer += (i ? "," : "") + Quoted(texts[i].first) + ":" + Quoted(texts[i].second);
    }
    return outer + "}}";
}

std::shared_ptr<CrewHRItemData> Candidate(int payment) {
    auto candidate = std::make_shared<CrewHRItemData>();
    candidate->payment = payment;
    return candidate;
}

using SnapshotStoreTest = IslandWorld;

TEST_F(SnapshotStoreTest, FirstStartWritesLoginAndTheNewGameSnapshot) {
    dataManager->Init();
    EXPECT_EQ(store->Get(DataManager::LoginKey), platform::StoredValue::Int(0));
    EXPECT_EQ(StoredSnapshot(), FirstSnapshot(0));
    EXPECT_GE(store->flushCount(), 1);
    EXPECT_FALSE(store->HasKey(DataManager::DamagedSnapshotKey));
    EXPECT_EQ(Get<OnBoardingDataHandler>().data.groundGoldStack.itemData.size(), 10u);
}

TEST_F(SnapshotStoreTest, TheNewGameTakesTheBattleIdFromItsVariable) {
    // The battle handler leaves the variable alone; the first save copies it in.
    Int("battleID").SetValue(7);
    dataManager->Init();
    // The 7 must arrive in the text as "battleID":7, while the rest stays that of a plain new
    // game.
    EXPECT_EQ(StoredSnapshot(), FirstSnapshot(7));
    EXPECT_EQ(Int("battleID").value(), 7);
}

TEST_F(SnapshotStoreTest, TwoSavesWithoutAChangeWriteTheSameText) {
    dataManager->Init();
    creation().CreateData("Store", 0);
    Int("goldAmount").SetValue(12);
    dataManager->Save();
    const std::string first = StoredSnapshot();
    // Saving must not alter the records it writes; a save that added or moved anything would make
    // this second text differ.
    dataManager->Save();
    EXPECT_EQ(StoredSnapshot(), first);
}

TEST_F(SnapshotStoreTest, EntriesFollowTheHandlerListWhateverTheNames) {
    // A second list, built by hand, in an order no sort would give.
    StoreDataHandler zulu("zulu");
    BattleDataHandler alpha("alpha");
    DataManager manager(*store);
    ASSERT_TRUE(manager.AddHandler(zulu));
    ASSERT_TRUE(manager.AddHandler(alpha));
    // This handler has another type than the first "zulu", so it is the name alone that gets it
    // refused.
    BattleDataHandler again("zulu");
    EXPECT_FALSE(manager.AddHandler(again));  // names key the snapshot
    manager.Save();
    // Each handler's text is stored as a JSON string, not as a nested object, hence the escaped
    // quotes inside the values.
    EXPECT_EQ(StoredSnapshot(),
              R"({"Data":{"zulu":"{\"list\":[],\"clientLevel\":0}","alpha":"{\"battleID\":0}"}})");
}

// Adds one full session to the test island. Play puts at least one value that differs from a new
// game into most kinds of record, so that a value lost on the way through the store shows up after
// the restart.
class RestartTest : public IslandWorld {
protected:
    // Belongs to the fixture, not to Play, so it is still alive when the new-game test hands its
    // address to the holder.
    UnlockPointObject point;

    void Play() {
        dataManager->Init();
        // The stations must exist before the lines below reach into the handlers' lists by index.
        // Store comes twice, so its list holds two records: index 0 on slot 0 and index 1 on slot
        // 7.
        const std::pair<const char*, int> stations[] = {
            {"Store", 0},           {"Forest", 1},        {"CrewHR", 2},          {"StoneMine", 3},
            {"WeaponGenerator", 4}, {"BattleTrigger", 5}, {"ArcherGenerator", 6}, {"Store", 7}};
        for (const auto& [key, slot] : stations)
            creation().CreateData(key, slot);

        auto& stores = Get<StoreDataHandler>().container.list;
        stores[0]->stack.itemData.push_back(
            std::make_shared<StackItemData>(StackItemData{"Gold", true, false}));
        // Only the first store gets a client; the second keeps a null one, so both cases pass
        // through the snapshot.
        stores[0]->clientData = std::make_shared<ClientData>();
        stores[0]->clientData->paymentGold = 6;
        stores[0]->clientData->stack.itemData.push_back(
            std::make_shared<StackItemData>(StackItemData{"Wood", true}));
        stores[0]->clientData->orderList.push_back(std::make_shared<Product>(Product{"Wood", 2}));
        stores[0]->clientData->orderList.push_back(std::make_shared<Product>(Product{"Stone", 1}));
        Get<HRDataHandler>().container.list[0]->crews.push_back(Candidate(40));
        auto& generator = *Get<WeaponGeneratorDataHandler>().container.list[0];
        generator.level = 2;
        // The item goes into the second stack, so a reader that mixed up the positions of the
        // stacks would be noticed.
        generator.receivedItemStacks[1]->itemData.push_back(
            std::make_shared<StackItemData>(StackItemData{"Metal", true}));
        Get<GeneratorDataHandler>().container.list[0]->paidGoldAmount = 9;

        auto& army = Get<ArmyDataHandler>();
        for (const char* type : {"Warrior", "Archer", "Warrior"}) {
            auto* soldier = army.CreateSoldier(type);
            // CreateSoldier does not enter the soldier in the list, so its record is fetched from
            // the transform and added here. CreateCrewData below does add its own record, which is
            // why list[1] can be used right after the loop.
            army.container.list.push_back(OwnedRecord<SoldierData>(soldier->transform()));
        }
        auto& crew = Get<CrewDataHandler>();
        for (int i = 0; i < 3; ++i)
            crew.CreateCrewData();
        crew.container.list[1]->crewData.bagStackData.itemData.push_back(
            std::make_shared<StackItemData>(StackItemData{"Corn", true}));

        auto& chapters = Get<ChapterDataHandler>().chapterStatus;
        chapters.chapterNumber = 2;
        chapters.enemyDefeatStatuses[1] = true;
        Get<PlayerDataHandler>().data.crewData.bagStackData.itemData.push_back(
            std::make_shared<StackItemData>(StackItemData{"Fish", false, true}));
        Get<OnBoardingDataHandler>().data.didUsedTrashBin = true;
        // Cuts the ten pieces of a new game to four, so a restored stack cannot be mistaken for
        // the default one.
        Get<OnBoardingDataHandler>().data.groundGoldStack.itemData.resize(4);

        // Slot 9 is free, as the stations above take slots 0 to 7.
        point.data->slotID = 9;
        point.data->unlockGoldAmount = 30;
        point.data->paidAmount = 3;
        point.data->name = "forest_1";
        point.data->unlockItemKey.variable = &Key("ForestKey");
        Get<UnlockPointDataHandler>().CreateUnlockPoint(point);

        // These values are set on the variables and not on the records; they still have to reach
        // the snapshot. They all differ, so a swapped pair would show.
        Int("goldAmount").SetValue(25);
        Int("level").SetValue(4);
        Int("clientLevel").SetValue(2);
        Int("battleID").SetValue(3);
        dataManager->Save();
    }
};

TEST_F(RestartTest, ARestartRestoresEveryRecordAndRebuildsTheIsland) {
    Play();
    const std::string saved = StoredSnapshot();
    const int flushes = store->flushCount();
    ASSERT_GT(flushes, 0);

    Restart();
    dataManager->Init();
    EXPECT_FALSE(store->HasKey(DataManager::DamagedSnapshotKey));

    // Every record reads back to what was written.
    dataManager->Save();
    // One comparison covers every saved field, also those not looked at below: a field lost in
    // reading would be saved again as its default and change the text.
    EXPECT_EQ(StoredSnapshot(), saved);

    // The mirrored variables and counts of the new run.
    EXPECT_EQ(Int("goldAmount").value(), 25);
    EXPECT_EQ(Int("level").value(), 4);
    EXPECT_EQ(Int("clientLevel").value(), 2);
    EXPECT_EQ(Int("battleID").value(), 3);
    // The counts have no field of their own in the snapshot. They follow from the restored
    // records: three bots, and the soldiers Warrior, Archer, Warrior.
    EXPECT_EQ(Int("farmerCount").value(), 3);
    EXPECT_EQ(Int("warriorCount").value(), 2);
    EXPECT_EQ(Int("archerCount").value(), 1);

    // Stations stand on their slots again, holding the handlers' very records.
    const std::pair<int, const char*> stations[] = {
        {0, "Store"},           {1, "Forest"},          {2, "CrewHR"},
        {3, "StoneMine"},       {4, "WeaponGenerator"}, {5, "BattleTrigger"},
        {6, "ArcherGenerator"}, {7, "Store"},           {9, "UnlockPoint"}};
    for (const auto& [slot, name] : stations) {
        // The whole list of children is compared, so a station built twice on one slot fails as
        // well as a missing one.
        EXPECT_EQ(ChildNames(Slot(slot)), std::vector<std::string>{name}) << "slot " << slot;
    }
    const auto store0 = OwnedRecord<StoreData>(Slot(0));
    // Compares pointers, not contents. Station and handler must share one record, or what the
    // station changes later would not reach the next save.
    EXPECT_EQ(store0, Get<StoreDataHandler>().container.list[0]);
    ASSERT_NE(store0->clientData, nullptr);
    EXPECT_EQ(store0->clientData->orderList[1]->type, "Stone");
    // A store saved without a client must come back with null, not with an empty client.
    EXPECT_EQ(OwnedRecord<StoreData>(Slot(7))->clientData, nullptr);

    // The unlock point's key link is found again by the variable's name.
    const auto pad = OwnedRecord<UnlockPointData>(Slot(9));
    ASSERT_NE(pad, nullptr);
    // The address is that of the variable in the new run; a pointer cannot be stored, so only the
    // name can lead back to it.
    EXPECT_EQ(pad->unlockItemKey.variable, &Key("ForestKey"));
    EXPECT_EQ(pad->unlockItemKey.value(), "Forest");
    EXPECT_EQ(pad->paidAmount, 3);
}

TEST_F(RestartTest, CrewBotsComeBackOnTheirSpawnPointsAndTheNextOneTakesTheNextPoint) {
    Play();
    Restart();
    dataManager->Init();
    for (int i = 0; i < 3; ++i) {
        const auto bot = OwnedRecord<BotCrewData>(SpawnPoint(i));
        ASSERT_NE(bot, nullptr) << i;
        // The stored spawn id decides the place: bot i stands on point i.
        EXPECT_EQ(bot->botSpawnID, i);
    }
    EXPECT_EQ(OwnedRecord<BotCrewData>(SpawnPoint(1))->crewData.bagStackData.itemData.at(0)->type, "Corn");
    EXPECT_EQ(Int("farmerCount").value(), 3);

    // Points 0 to 2 are taken by restored bots, so the new one must get 3. Numbering that began
    // again at 0 after loading would put two bots on one point.
    Get<CrewDataHandler>().CreateCrewData();
    EXPECT_EQ(OwnedRecord<BotCrewData>(SpawnPoint(3))->botSpawnID, 3);
    EXPECT_EQ(Int("farmerCount").value(), 4);
}

// A bot past the last spawn point would hold a record the next load refuses as damage.
TEST_F(RestartTest, NoBotIsMadeOnceEverySpawnPointHasOne) {
    dataManager->Init();
    auto& crew = Get<CrewDataHandler>();
    for (int i = 0; i < kSpawnPointCount; ++i)
        ASSERT_NE(crew.CreateCrewData(), nullptr) << i;
    // The refused call returns null and must leave no trace: list size and farmerCount stay at
    // kSpawnPointCount.
    EXPECT_EQ(crew.CreateCrewData(), nullptr);
    EXPECT_EQ(crew.container.list.size(), static_cast<std::size_t>(kSpawnPointCount));
    EXPECT_EQ(Int("farmerCount").value(), kSpawnPointCount);
    dataManager->Save();

    Restart();
    dataManager->Init();
    // A record refused on loading would have left the damaged snapshot under this key.
    EXPECT_FALSE(store->HasKey(DataManager::DamagedSnapshotKey));
    EXPECT_EQ(Get<CrewDataHandler>().container.list.size(), static_cast<std::size_t>(kSpawnPointCount));
}

TEST_F(RestartTest, ANewSceneInTheSameRunReplacesTheRecordsInMemory) {
    Play();
    auto& stores = Get<StoreDataHandler>().container.list;
    // Holding the old record keeps it alive, so its address cannot be reused and the inequality
    // below proves that a new record was made. Had Init appended to the list, index 0 would still
    // be the old one.
    const auto before = stores[0];
    dataManager->Init();  // "login" is there now: the stored snapshot is read again
    EXPECT_NE(stores[0], before);
    EXPECT_EQ(stores[0]->clientData->paymentGold, 6);
}

TEST_F(RestartTest, ANewGameStartsTheDesignersPointsOverAndKeepsNothing) {
    Play();
    UnlockPointHolder& holder = engine->assets().Object<UnlockPointHolder>(content::kUnlockPointHolderAsset);
    // The holder lists the designer's points, and it is through this list that the new game finds
    // the point to reset. The 7 set next gives it something to clear.
    holder.unlockPoints.push_back(&point);
    point.data->paidAmount = 7;
    dataManager->SetInitialValues();
    EXPECT_EQ(point.data->paidAmount, 0);
    EXPECT_TRUE(Get<UnlockPointDataHandler>().container.list.empty());
    EXPECT_EQ(Int("goldAmount").value(), 0);
    // Gold was put back to 0, but the battle id set by Play is taken over into the new game's
    // text.
    EXPECT_EQ(StoredSnapshot(), FirstSnapshot(3));  // the battle id variable still holds 3
}

}  // namespace
}  // namespace core_testing
