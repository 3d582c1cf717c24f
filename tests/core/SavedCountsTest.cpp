/*
 * Checks that a saved island is accepted only with counts, names and places that play can produce.
 * SaveAndRestart makes a small valid island, applies a change, saves it and starts again under
 * small limits, so the checks run while Init reads the snapshot; what they object to is returned
 * as the stderr text. One test shows values at their limits loading silently, and a table of cases
 * shows bad values being reported, with that handler starting anew and the rest of the island
 * kept. The last test needs no island and loads texts into a single handler.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "IslandWorld.h"
#include "core/SavedCounts.h"

namespace core_testing {
namespace {

using DataManagement::DataManager;
using DataManagement::SaveLimits;
using namespace DataManagement::Handlers;

// Small limits, so that one item or one coin too many is enough to show the check.
SaveLimits SmallLimits() {
    // The reasons in the case table quote these numbers, so changing one here means changing it
    // there as well: maxPaymentGold 27 appears as 0..27 and maxPrice 340 as 0..340.
    SaveLimits limits;
    limits.playerBag = 3;
    limits.crewBag = 2;
    limits.storePile = 2;
    limits.clientBasket = 2;
    limits.groundPile = 10;
    limits.maxPaymentGold = 27;
    limits.maxOrderLines = 2;
    limits.maxOrderAmount = 5;
    limits.maxClientLevel = 7;
    limits.stepCount = 23;
    limits.maxPrice = 340;
    // These two are counts, so the highest valid number is one less: slots run 0..15 and spawn
    // points 0..7.
    limits.slotCount = 16;
    limits.crewSpawnPointCount = 8;
    limits.itemTypes = {"Gold", "Wood", "WeaponBox", "CrewHRItem"};
    // Gold, WeaponBox and CrewHRItem are known item types but not harvestable, so a bot's bag that
    // holds one is refused for its place and not for an unknown name.
    limits.harvestableTypes = {"Wood"};
    limits.generatorInputPiles = 2;
    limits.productTypes = {"Wood"};
    limits.unlockPointNames = {"store_3"};
    // The index is the slot number and the entry the station that slot is for, so the size must
    // follow slotCount. A record on slot 1 must be for Forest, and an unlock point on slot 3 must
    // build a Store.
    limits.slotKeys.resize(16);
    limits.slotKeys[0] = "Store";
    limits.slotKeys[1] = "Forest";
    limits.slotKeys[2] = "Store";
    limits.slotKeys[3] = "Store";
    limits.slotKeys[4] = "CrewHR";
    limits.slotKeys[5] = "WeaponGenerator";
    limits.maxCrewPrice = 580;
    limits.maxRecruitPrice = 200;
    limits.slotKeys[6] = "WarriorGenerator";
    limits.armyCapacity = 2;
    limits.soldierTypes = {"Warrior", "Archer"};
    return limits;
}

// Builds a valid island, saves it with a change and reads it back under the small limits. The Add
// helpers put records straight into the handlers' lists instead of going through the handlers'
// creating calls, which is how a test gets states that play does not reach.
class SavedCountsTest : public IslandWorld {
public:
    // For the table of cases, whose entries reach the island through the fixture.
    using IslandWorld::creation;
    using IslandWorld::Get;
    using IslandWorld::Int;
    using IslandWorld::Key;

    // A generator on slot 5 with `piles` input piles.
    WeaponGeneratorData& AddGenerator(int piles) {
        // Slot 5 is the WeaponGenerator slot of the small limits. The piles are separate, empty
        // stacks, and the returned reference stays valid because the list shares ownership of the
        // record.
        auto generator = std::make_shared<WeaponGeneratorData>();
        generator->slotID = 5;
        for (int i = 0; i < piles; ++i)
            generator->receivedItemStacks.push_back(std::make_shared<StackData>());
        Get<WeaponGeneratorDataHandler>().container.list.push_back(generator);
        return *generator;
    }
    void AddSoldier(int index, const char* type) {
        auto soldier = std::make_shared<SoldierData>();
        soldier->index = index;
        soldier->type = type;
        Get<ArmyDataHandler>().container.list.push_back(soldier);
    }
    void AddBot(int spawnID) {
        // The bot from MakeIsland already has spawn point 0, so a valid second bot needs another
        // number.
        auto bot = std::make_shared<BotCrewData>();
        bot->botSpawnID = spawnID;
        Get<CrewDataHandler>().container.list.push_back(bot);
    }

protected:
    // A reference to the engine's own object: assigning to it changes what the next Init checks
    // against. It is looked up at each call, so after a Restart it belongs to the engine then in
    // use.
    SaveLimits& Limits() { return engine->assets().Object<SaveLimits>(content::kSaveLimitsAsset); }

    // A store on slot 0 with a client, a bot, and an open point: the island the cases change.
    void MakeIsland() {
        // Every value here lies within SmallLimits, so a report after a change comes from that
        // change. For example, payment 6 is within 0..27, the order of 3 Wood within 0..5, and the
        // point has 2 of its price of 5 paid.
        creation().CreateData("Store", 0);
        auto client = std::make_shared<ClientData>();
        client->paymentGold = 6;
        client->orderList.push_back(std::make_shared<Product>(Product{"Wood", 3}));
        Get<StoreDataHandler>().container.list[0]->clientData = client;
        Get<CrewDataHandler>().CreateCrewData();
        auto point = std::make_shared<UnlockPointData>();
        point->slotID = 3;
        point->unlockGoldAmount = 5;
        point->paidAmount = 2;
        // The point saves the name of this variable, not its value, which is why SaveAndRestart
        // must set StoreKey again before loading.
        point->unlockItemKey.variable = &Key("StoreKey");
        point->name = "store_3";
        Get<UnlockPointDataHandler>().container.list.push_back(point);
        // Gold and level are set to something other than 0, the value a new player record gives,
        // so that keeping the player and starting it anew can be told apart.
        Int("goldAmount").SetValue(12);
        Int("level").SetValue(4);
    }

    // Saves the island after `change`, restarts with the small limits and says what was reported.
    std::string SaveAndRestart(const std::function<void()>& change) {
        dataManager->Init();
        MakeIsland();
        change();
        dataManager->Save();
        Restart();
        // The limits and keys are set after Restart, which sets the island up afresh, and before
        // Init, which checks the snapshot against them.
        Limits() = SmallLimits();
        // A point's key is compared by its value, so the variables need the same station names as
        // slotKeys; with ForestKey on slot 3, Forest is set against Store.
        Key("StoreKey").SetValue("Store");
        Key("ForestKey").SetValue("Forest");
        // Capturing starts here, so output from building and saving the island is not taken for a
        // report.
        testing::internal::CaptureStderr();
        dataManager->Init();
        return testing::internal::GetCapturedStderr();
    }

    static std::shared_ptr<StackItemData> Coin() {
        return std::make_shared<StackItemData>(StackItemData{"Gold"});
    }
    // Adds to what the pile already holds: one more on the ground pile's 10 makes 11.
    static void Fill(StackData& stack, int count) {
        for (int i = 0; i < count; ++i)
            stack.itemData.push_back(Coin());
    }
    static void Put(StackData& stack, const char* type) {
        stack.itemData.push_back(std::make_shared<StackItemData>(StackItemData{type}));
    }
};

TEST_F(SavedCountsTest, CountsPlayCanProduceLoadAsSaved) {
    const std::string said = SaveAndRestart([this] {
        // Exactly at the limits: 2 of storePile 2 and, below, 3 of playerBag 3. Bounds are
        // inclusive.
        Fill(Get<StoreDataHandler>().container.list[0]->stack, 2);
        Fill(Get<PlayerDataHandler>().data.crewData.bagStackData, 3);
        Int("level").SetValue(23);  // every step done
        AddBot(1);
        Put(Get<CrewDataHandler>().container.list[1]->crewData.bagStackData, "Wood");
        // One pile short: the generator makes up the missing one at start.
        Put(*AddGenerator(1).receivedItemStacks[0], "Wood");
        // A full army.
        AddSoldier(0, "Archer");
        AddSoldier(1, "Warrior");
    });
    // Silence shows that nothing was refused; the counts below show that the records were really
    // loaded.
    EXPECT_EQ(said, "");
    EXPECT_EQ(Get<CrewDataHandler>().container.list.size(), 2u);
    EXPECT_EQ(Get<ArmyDataHandler>().container.list.size(), 2u);
    ASSERT_EQ(Get<WeaponGeneratorDataHandler>().container.list.size(), 1u);
    // Init accepts one pile where two are allowed and does not add the second itself.
    EXPECT_EQ(Get<WeaponGeneratorDataHandler>().container.list[0]->receivedItemStacks.size(), 1u);
    EXPECT_TRUE(DataManager::DamagedCopyKeys(*store).empty());
    ASSERT_EQ(Get<StoreDataHandler>().container.list.size(), 1u);
    EXPECT_EQ(Get<StoreDataHandler>().container.list[0]->clientData->paymentGold, 6);
    EXPECT_EQ(Int("level").value(), 23);
    EXPECT_EQ(Int("goldAmount").value(), 12);
    EXPECT_EQ(Get<UnlockPointDataHandler>().container.list.size(), 1u);
}

// A count beyond what play produces is damage: reported with its place, the text kept, and only
// that part of the island starts anew.
TEST_F(SavedCountsTest, ACountPlayCannotProduceStartsThatPartAnew) {
    // Each case brings in a fault, gives a part of the expected report and tells whether the
    // handler concerned was reset. The functions take the fixture and look handlers up when
    // called, so startedAnew sees the island after the restart and not the one the change was made
    // on.
    const struct {
        const char* what;
        std::function<void(SavedCountsTest&)> change;
        const char* reason;
        std::function<bool(SavedCountsTest&)> startedAnew;
    } cases[] = {
        {"a client pays more than any order table",
         [](SavedCountsTest& t) {
             t.Get<StoreDataHandler>().container.list[0]->clientData->paymentGold = 1000000;
         },
         "handler StoreDataHandler: list[0].clientData.paymentGold: 1000000 is beyond 0..27",
         [](SavedCountsTest& t) { return t.Get<StoreDataHandler>().container.list.empty(); }},
        {"a store's pile holds more than its limit",
         [](SavedCountsTest& t) { Fill(t.Get<StoreDataHandler>().container.list[0]->stack, 3); },
         "handler StoreDataHandler: list[0].stack.itemData: 3 items where the pile holds at most 2",
         [](SavedCountsTest& t) { return t.Get<StoreDataHandler>().container.list.empty(); }},
        {"a client's basket holds more than its limit",
         [](SavedCountsTest& t) { Fill(t.Get<StoreDataHandler>().container.list[0]->clientData->stack, 3); },
         "list[0].clientData.stack.itemData: 3 items",
         [](SavedCountsTest& t) { return t.Get<StoreDataHandler>().container.list.empty(); }},
        {"an order wants more than any table",
         [](SavedCountsTest& t) {
             // Tries the lower bound: a negative order amount is refused by the same range check
             // as one above 5.
             t.Get<StoreDataHandler>().container.list[0]->clientData->orderList[0]->amount = -1;
         },
         "list[0].clientData.orderList[0].amount: -1 is beyond 0..5",
         [](SavedCountsTest& t) { return t.Get<StoreDataHandler>().container.list.empty(); }},
        {"the client level is past the order tables",
         [](SavedCountsTest& t) { t.Int("clientLevel").SetValue(8); }, "clientLevel: 8 is beyond 0..7",
         [](SavedCountsTest& t) { return t.Get<StoreDataHandler>().container.list.empty(); }},
        {"gold below 0", [](SavedCountsTest& t) { t.Int("goldAmount").SetValue(-1); },
         "handler PlayerDataHandler: goldAmount: -1 is beyond 0..",
         [](SavedCountsTest& t) { return t.Int("goldAmount").value() == 0; }},
        {"the level is past the steps", [](SavedCountsTest& t) { t.Int("level").SetValue(24); },
         "level: 24 is beyond 0..23", [](SavedCountsTest& t) { return t.Int("level").value() == 0; }},
        {"the player's bag holds more than its limit",
         [](SavedCountsTest& t) { Fill(t.Get<PlayerDataHandler>().data.crewData.bagStackData, 4); },
         "crewData.bagStackData.itemData: 4 items",
         [](SavedCountsTest& t) { return t.Int("level").value() == 0; }},
        {"a bot's bag holds more than its limit",
         [](SavedCountsTest& t) {
             // Three coins break both the bag's limit of 2 and the rule on what a bot carries; the
             // count is what gets reported.
             Fill(t.Get<CrewDataHandler>().container.list[0]->crewData.bagStackData, 3);
         },
         "handler CrewDataHandler: list[0].crewData.bagStackData.itemData: 3 items",
         [](SavedCountsTest& t) { return t.Get<CrewDataHandler>().container.list.empty(); }},
        {"a bot on a spawn point the island lacks",
         [](SavedCountsTest& t) { t.Get<CrewDataHandler>().container.list[0]->botSpawnID = 8; },
         "list[0].botSpawnID: 8 is beyond 0..7",
         [](SavedCountsTest& t) { return t.Get<CrewDataHandler>().container.list.empty(); }},
        {"three bots on one spawn point",
         [](SavedCountsTest& t) {
             // With the bot on spawn point 0 from MakeIsland this makes three; the report names
             // list[1], the first record that repeats a number.
             t.AddBot(0);
             t.AddBot(0);
         },
         "handler CrewDataHandler: list[1].botSpawnID: spawn point 0 is taken by an earlier bot",
         [](SavedCountsTest& t) { return t.Get<CrewDataHandler>().container.list.empty(); }},
        {"a bot carries coins",
         [](SavedCountsTest& t) {
             Put(t.Get<CrewDataHandler>().container.list[0]->crewData.bagStackData, "Gold");
         },
         "handler CrewDataHandler: list[0].crewData.bagStackData.itemData[0].type: \"Gold\" is nothing a bot "
         "carries",
         [](SavedCountsTest& t) { return t.Get<CrewDataHandler>().container.list.empty(); }},
        {"a bot carries a weapon box",
         [](SavedCountsTest& t) {
             StackData& bag = t.Get<CrewDataHandler>().container.list[0]->crewData.bagStackData;
             // Wood at index 0 is accepted, so the report must point at itemData[1].
             Put(bag, "Wood");
             Put(bag, "WeaponBox");
         },
         "list[0].crewData.bagStackData.itemData[1].type: \"WeaponBox\" is nothing a bot carries",
         [](SavedCountsTest& t) { return t.Get<CrewDataHandler>().container.list.empty(); }},
        {"a bot carries a hiring token",
         [](SavedCountsTest& t) {
             Put(t.Get<CrewDataHandler>().container.list[0]->crewData.bagStackData, "CrewHRItem");
         },
         "\"CrewHRItem\" is nothing a bot carries",
         [](SavedCountsTest& t) { return t.Get<CrewDataHandler>().container.list.empty(); }},
        {"more soldiers than stand positions",
         [](SavedCountsTest& t) {
             // The indexes 0, 1 and 2 are in order, so the length alone is at fault: 3 against a
             // capacity of 2.
             for (int i = 0; i < 3; ++i)
                 t.AddSoldier(i, "Warrior");
         },
         "handler ArmyDataHandler: list length: 3 is beyond 0..2",
         [](SavedCountsTest& t) { return t.Get<ArmyDataHandler>().container.list.empty(); }},
        {"two soldiers on one stand",
         [](SavedCountsTest& t) {
             // The index must equal the place in the list, so the second record with 0 is reported
             // as needing 1.
             t.AddSoldier(0, "Warrior");
             t.AddSoldier(0, "Archer");
         },
         "handler ArmyDataHandler: list[1].index: 0 must be 1, its place in the list",
         [](SavedCountsTest& t) { return t.Get<ArmyDataHandler>().container.list.empty(); }},
        {"a soldier of a kind the game lacks", [](SavedCountsTest& t) { t.AddSoldier(0, "Knight"); },
         "handler ArmyDataHandler: list[0].type: \"Knight\" is no kind of soldier the game has",
         [](SavedCountsTest& t) { return t.Get<ArmyDataHandler>().container.list.empty(); }},
        {"a generator with more input piles than it has", [](SavedCountsTest& t) { t.AddGenerator(3); },
         "handler WeaponGeneratorDataHandler: list[0].receivedItemStacks length: 3 is beyond 0..2",
         [](SavedCountsTest& t) { return t.Get<WeaponGeneratorDataHandler>().container.list.empty(); }},
        {"coins on a generator's input pile",
         [](SavedCountsTest& t) { Put(*t.AddGenerator(2).receivedItemStacks[1], "Gold"); },
         "handler WeaponGeneratorDataHandler: list[0].receivedItemStacks[1].itemData[0].type: \"Gold\" is "
         "nothing the generator takes in",
         [](SavedCountsTest& t) { return t.Get<WeaponGeneratorDataHandler>().container.list.empty(); }},
        {"a box on a generator's input pile",
         [](SavedCountsTest& t) { Put(*t.AddGenerator(2).receivedItemStacks[0], "WeaponBox"); },
         "list[0].receivedItemStacks[0].itemData[0].type: \"WeaponBox\" is nothing the generator takes in",
         [](SavedCountsTest& t) { return t.Get<WeaponGeneratorDataHandler>().container.list.empty(); }},
        {"more coins on the ground than the pile holds",
         [](SavedCountsTest& t) { Fill(t.Get<OnBoardingDataHandler>().data.groundGoldStack, 1); },
         "handler OnBoardingDataHandler: groundGoldStack.itemData: 11 items where the pile holds at most 10",
         [](SavedCountsTest& t) {
             // A new game starts with ten coins on the ground, so ten means the default pile is
             // back; the saved one had eleven.
             return t.Get<OnBoardingDataHandler>().data.groundGoldStack.itemData.size() == 10;
         }},
        {"a point paid beyond its price",
         [](SavedCountsTest& t) { t.Get<UnlockPointDataHandler>().container.list[0]->paidAmount = 6; },
         "handler UnlockPointDataHandler: list[0].paidAmount: 6 is beyond 0..5",
         [](SavedCountsTest& t) { return t.Get<UnlockPointDataHandler>().container.list.empty(); }},
        {"a point dearer than any",
         [](SavedCountsTest& t) {
             t.Get<UnlockPointDataHandler>().container.list[0]->unlockGoldAmount = 341;
         },
         "list[0].unlockGoldAmount: 341 is beyond 0..340",
         [](SavedCountsTest& t) { return t.Get<UnlockPointDataHandler>().container.list.empty(); }},
        {"a hiring candidate owes more than the dearest price",
         [](SavedCountsTest& t) {
             // Slot 4 is the CrewHR slot, so the platform itself is valid and the candidate's 581
             // is one past maxCrewPrice.
             t.Get<HRDataHandler>().CreateHirePlatformData(4);
             t.Get<HRDataHandler>().container.list[0]->crews.push_back(
                 std::make_shared<CrewHRItemData>(CrewHRItemData{581, {}}));
         },
         "handler HRDataHandler: list[0].crews[0].payment: 581 is beyond 0..580",
         [](SavedCountsTest& t) { return t.Get<HRDataHandler>().container.list.empty(); }},
        {"more gold paid toward a recruit than the dearest price",
         [](SavedCountsTest& t) {
             // Slot and key agree with slotKeys, which leaves the paid amount, one past 200, as
             // the only fault.
             t.Get<GeneratorDataHandler>().CreateGeneratorData(6, "WarriorGenerator");
             t.Get<GeneratorDataHandler>().container.list[0]->paidGoldAmount = 201;
         },
         "handler GeneratorDataHandler: list[0].paidGoldAmount: 201 is beyond 0..200",
         [](SavedCountsTest& t) { return t.Get<GeneratorDataHandler>().container.list.empty(); }},
        {"negative gold paid toward a recruit",
         [](SavedCountsTest& t) {
             t.Get<GeneratorDataHandler>().CreateGeneratorData(6, "WarriorGenerator");
             t.Get<GeneratorDataHandler>().container.list[0]->paidGoldAmount = -1;
         },
         "list[0].paidGoldAmount: -1 is beyond 0..200",
         [](SavedCountsTest& t) { return t.Get<GeneratorDataHandler>().container.list.empty(); }},
        {"a station on a slot the island lacks",
         [](SavedCountsTest& t) { t.Get<StoreDataHandler>().container.list[0]->slotID = 16; },
         "list[0].slotID: 16 is beyond 0..15",
         [](SavedCountsTest& t) { return t.Get<StoreDataHandler>().container.list.empty(); }},
        // Names and places the game never writes: a station with no template, an order nobody can
        // serve, or a station the slot's point does not build.
        {"an item type the game lacks",
         [](SavedCountsTest& t) {
             t.Get<StoreDataHandler>().container.list[0]->stack.itemData.push_back(
                 std::make_shared<StackItemData>(StackItemData{"Goald"}));
         },
         "handler StoreDataHandler: list[0].stack.itemData[0].type: \"Goald\" is no name the game has",
         [](SavedCountsTest& t) { return t.Get<StoreDataHandler>().container.list.empty(); }},
        {"an order for a product the game lacks",
         [](SavedCountsTest& t) {
             t.Get<StoreDataHandler>().container.list[0]->clientData->orderList[0]->type = "Wod";
         },
         "list[0].clientData.orderList[0].type: \"Wod\" is no name",
         [](SavedCountsTest& t) { return t.Get<StoreDataHandler>().container.list.empty(); }},
        {"a coin on the ground of a type the game lacks",
         [](SavedCountsTest& t) {
             // The last of the ten coins, so the path in the report ends in itemData[9].type.
             t.Get<OnBoardingDataHandler>().data.groundGoldStack.itemData.back()->type = "Gole";
         },
         "handler OnBoardingDataHandler: groundGoldStack.itemData[9].type",
         [](SavedCountsTest& t) {
             return t.Get<OnBoardingDataHandler>().data.groundGoldStack.itemData.back()->type == "Gold";
         }},
        {"a forest key the game lacks",
         [](SavedCountsTest& t) { t.Get<ResourceSourceDataHandler>().CreateResourceSourceData(1, "Fobest"); },
         "handler ResourceSourceDataHandler: list[0].key: slot 1 is for \"Forest\", not \"Fobest\"",
         [](SavedCountsTest& t) { return t.Get<ResourceSourceDataHandler>().container.list.empty(); }},
        {"a station on the slot of another kind",
         [](SavedCountsTest& t) { t.Get<ResourceSourceDataHandler>().CreateResourceSourceData(2, "Forest"); },
         "list[0].key: slot 2 is for \"Store\", not \"Forest\"",
         [](SavedCountsTest& t) { return t.Get<ResourceSourceDataHandler>().container.list.empty(); }},
        {"two stores on one slot",
         [](SavedCountsTest& t) {
             // Slot 2 is a Store slot too, so this is a valid store until its record is moved to
             // slot 0.
             t.creation().CreateData("Store", 2);
             t.Get<StoreDataHandler>().container.list[1]->slotID = 0;
         },
         "handler StoreDataHandler: list[1].slotID: slot 0 is taken by an earlier record",
         [](SavedCountsTest& t) { return t.Get<StoreDataHandler>().container.list.empty(); }},
        {"an open point whose name the game lacks",
         [](SavedCountsTest& t) { t.Get<UnlockPointDataHandler>().container.list[0]->name = "stove_3"; },
         "handler UnlockPointDataHandler: list[0].name: \"stove_3\" is no name the game has",
         [](SavedCountsTest& t) { return t.Get<UnlockPointDataHandler>().container.list.empty(); }},
        {"an open point for a station its slot does not hold",
         [](SavedCountsTest& t) {
             t.Get<UnlockPointDataHandler>().container.list[0]->unlockItemKey.variable = &t.Key("ForestKey");
         },
         "list[0].unlockItemKey: slot 3 is for \"Store\", not \"Forest\"",
         [](SavedCountsTest& t) { return t.Get<UnlockPointDataHandler>().container.list.empty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string said = SaveAndRestart([&] { c.change(*this); });
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_TRUE(c.startedAnew(*this));
        // The text that was refused is kept as a copy, although the handler now runs on a new
        // record.
        EXPECT_FALSE(DataManager::DamagedCopyKeys(*store).empty());
        // Everything else of the island is kept.
        if (said.find("StoreDataHandler") == std::string::npos) {
            // A handler not named in the report must still have its one record from MakeIsland.
            EXPECT_EQ(Get<StoreDataHandler>().container.list.size(), 1u);
        }
        if (said.find("UnlockPointDataHandler") == std::string::npos) {
            EXPECT_EQ(Get<UnlockPointDataHandler>().container.list.size(), 1u);
        }
        // The next case starts from a new game.
        store->DeleteAll();
        // DeleteAll clears the snapshot and the damaged copies, which would otherwise satisfy the
        // DamagedCopyKeys check of the next case; Restart then leaves an island that the next Init
        // starts as new.
        Restart();
    }
}

// A paid amount the game cannot hold reads as plainly as one outside the recruit's price range,
// and the handler keeps its record.
TEST(SavedGoldAmounts, AnyNumberThatIsNoPaidAmountSaysWhatIsWrongWithIt) {
    SaveLimits limits;
    limits.maxRecruitPrice = 1000000;
    // The faults are of different kinds: -5 and 1000001 fit an int but not the price range,
    // 1000000000000 is stopped by the int range first, and 3.5 has a fraction. 1e3 equals 1000 but
    // is read as the floating value 1000.0, so it is refused for the way it is written.
    const struct {
        const char* amount;
        const char* error;
    } cases[] = {
        {"-5", "list[0].paidGoldAmount: -5 is beyond 0..1000000"},
        {"1000001", "list[0].paidGoldAmount: 1000001 is beyond 0..1000000"},
        {"1000000000000", "list[0].paidGoldAmount: 1000000000000 is beyond -2147483648..2147483647"},
        {"3.5", "list[0].paidGoldAmount: 3.5 is not a whole number"},
        {"1e3", "list[0].paidGoldAmount: 1000.0 is not written as a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        GeneratorDataHandler handler("GeneratorDataHandler");
        // The handler is given only a pointer, so limits is declared outside the loop and outlives
        // each handler.
        handler.limits = &limits;
        handler.container.list.push_back(std::make_shared<GeneratorData>());
        std::string error;
        EXPECT_FALSE(
            handler.Load(std::string(R"({"list":[{"slotID":0,"key":"WarriorGenerator","paidGoldAmount":)") +
                             c.amount + "}]}",
                         &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(handler.container.list.size(), 1u);
    }
}

}  // namespace
}  // namespace core_testing
