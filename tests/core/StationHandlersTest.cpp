/*
 * Checks what happens when a station is unlocked: CreateData picks a handler by key, the handler
 * keeps a record with the slot's number, and the station's template is built on that slot.
 * Records() shows the handlers' side, and the children of a slot show what was built. Saving and
 * calling Restart then Init shows that the records bring the stations back. The FakeOwner hook
 * onInit lets a test look in at the moment a station receives its record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IslandWorld.h"

namespace core_testing {
namespace {

using namespace DataManagement::Handlers;

class StationHandlersTest : public IslandWorld {
protected:
    void SetUp() override {
        IslandWorld::SetUp();
        // The first entry is the price a new weapon generator gets at level 0.
        engine->assets().List<int>("weaponGeneratorUpgradeCost").items = {100, 250};
        dataManager->Init();
    }

    // Every station record, as "handler:slot:key", in handler and record order.
    std::vector<std::string> Records() {
        // Two handlers serve several keys each, so only their entries name the key. All six lists
        // are read, so comparing the whole result also shows a record that landed in the wrong
        // handler.
        std::vector<std::string> out;
        for (const auto& r : Get<StoreDataHandler>().container.list)
            out.push_back("store:" + std::to_string(r->slotID));
        for (const auto& r : Get<ResourceSourceDataHandler>().container.list)
            out.push_back("resource:" + std::to_string(r->slotID) + ":" + r->key);
        for (const auto& r : Get<HRDataHandler>().container.list)
            out.push_back("hr:" + std::to_string(r->slotID));
        for (const auto& r : Get<WeaponGeneratorDataHandler>().container.list)
            out.push_back("weapon:" + std::to_string(r->slotID));
        for (const auto& r : Get<BattleTriggerDataHandler>().container.list)
            out.push_back("battle:" + std::to_string(r->slotID));
        for (const auto& r : Get<GeneratorDataHandler>().container.list)
            out.push_back("generator:" + std::to_string(r->slotID) + ":" + r->key);
        return out;
    }
};

TEST_F(StationHandlersTest, EachUnlockKeyMakesItsRecordAndBuildsItsTemplateOnTheSlot) {
    const struct {
        const char* key;
        std::string record;
        const char* object;  // the template's root: the last part of its path
    } cases[] = {
        {"Store", "store:3", "Store"},
        {"Forest", "resource:3:Forest", "Forest"},
        {"StoneMine", "resource:3:StoneMine", "StoneMine"},
        {"CornFarm", "resource:3:CornFarm", "CornFarm"},
        {"CrewHR", "hr:3", "CrewHR"},
        {"WeaponGenerator", "weapon:3", "WeaponGenerator"},
        {"BattleTrigger", "battle:3", "BattleTrigger"},
        {"ArcherGenerator", "generator:3:ArcherGenerator", "ArcherGenerator"},
        {"WarriorGenerator", "generator:3:WarriorGenerator", "WarriorGenerator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Clears the records and the slot from the case before, so the exact comparisons below see
        // this case alone.
        for (auto* handler : dataManager->dataHandlers())
            handler->SetInitialValues();
        for (platform::Transform* child : Slot(3).children())
            engine->Destroy(&child->gameObject());

        EXPECT_TRUE(creation().CreateData(c.key, 3));
        EXPECT_EQ(Records(), std::vector<std::string>{c.record});
        EXPECT_EQ(ChildNames(Slot(3)), std::vector<std::string>{c.object});
    }
}

// Keys must match exactly: another case or a trailing space is enough to be refused. The checks
// after the loop cover all the keys together, since one stray record or child would remain.
TEST_F(StationHandlersTest, AnyOtherKeyCreatesNothing) {
    for (const char* key : {"store", "STORE", "Forest ", "", "Gold", "UnlockPoint", "Soldiers/Archer"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(creation().CreateData(key, 2));
    }
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(Slot(2).childCount(), 0);
}

TEST_F(StationHandlersTest, TheStationKeepsTheHandlersRecordItself) {
    creation().CreateData("WeaponGenerator", 4);
    const auto& record = Get<WeaponGeneratorDataHandler>().container.list.at(0);
    // Compares the pointers, not the contents: the station must hold the very object in the
    // handler's list. With an equal copy its changes would never reach a save.
    EXPECT_EQ(OwnedRecord<WeaponGeneratorData>(Slot(4)), record);
    // A change by the station is what the next save writes.
    record->level = 3;
    EXPECT_NE(Get<WeaponGeneratorDataHandler>().GetSaveData().find(R"("level":3)"), std::string::npos);
}

TEST_F(StationHandlersTest, ANewWeaponGeneratorIsPricedForItsFirstUpgrade) {
    creation().CreateData("WeaponGenerator", 4);
    // The whole text is compared, so the order of the fields and the two empty received stacks are
    // part of the check. The price of 100 is the first entry of the cost list from SetUp.
    EXPECT_EQ(Get<WeaponGeneratorDataHandler>().GetSaveData(),
              R"({"list":[{"slotID":4,"level":0,"unlockGoldAmount":100,"generatedItemStack":{"itemData":[]},)"
              R"("receivedItemStacks":[{"itemData":[]},{"itemData":[]}]}]})");
}

TEST_F(StationHandlersTest, TheRecordIsKeptBeforeTheStationStarts) {
    std::string savedDuringInit;
    // Runs inside CreateData, while the station is being given its record. The record must already
    // be in the handler's list by then, or a save made at this moment would lose the station.
    FakeOwner<StoreData>::onInit = [&](const std::shared_ptr<StoreData>&) {
        dataManager->Save();
        savedDuringInit = Get<StoreDataHandler>().GetSaveData();
    };
    creation().CreateData("Store", 6);
    EXPECT_NE(savedDuringInit.find(R"("slotID":6)"), std::string::npos) << savedDuringInit;
}

TEST_F(StationHandlersTest, StationsComeBackInTheOrderTheyWereUnlocked) {
    // Neither rising nor falling, so sorting by slot anywhere on the way would show.
    for (int slot : {5, 1, 9})
        creation().CreateData("Store", slot);
    dataManager->Save();
    Restart();
    std::vector<int> order;
    // Set before Init, because Init is what rebuilds the stations and calls the hook for each.
    FakeOwner<StoreData>::onInit = [&](const std::shared_ptr<StoreData>& r) { order.push_back(r->slotID); };
    dataManager->Init();
    EXPECT_EQ(order, (std::vector<int>{5, 1, 9}));
}

TEST_F(StationHandlersTest, WithoutTemplatesOrSlotsRecordsAreKeptAndNothingIsBuilt) {
    creation().CreateData("Store", 0);
    // The record is kept although there is no slot to build on, and it comes through the save and
    // restart to appear in the last check.
    creation().CreateData("Forest", 99);  // no such slot
    EXPECT_EQ(Slot(0).childCount(), 1);
    dataManager->Save();

    Restart(/*withTemplates=*/false);
    dataManager->Init();
    EXPECT_EQ(Slot(0).childCount(), 0);
    // The result tells that the key was known and a record made, not that a station was built.
    EXPECT_TRUE(creation().CreateData("CrewHR", 1));
    EXPECT_EQ(Slot(1).childCount(), 0);
    // Ordered by handler as Records() reads them: the first two were loaded from the save, the
    // last was made after the restart.
    EXPECT_EQ(Records(), (std::vector<std::string>{"store:0", "resource:99:Forest", "hr:1"}));
}

TEST_F(StationHandlersTest, OnceTheSceneIsGoneNothingIsBuilt) {
    engine->Destroy(slots);
    EXPECT_TRUE(creation().CreateData("Store", 0));
    EXPECT_EQ(Records(), std::vector<std::string>{"store:0"});
    // Searches the whole engine, so a station built outside the slots would be found too.
    EXPECT_EQ(engine->FindObjectsOfType<FakeOwner<StoreData>>().size(), 0u);
}

}  // namespace
}  // namespace core_testing
