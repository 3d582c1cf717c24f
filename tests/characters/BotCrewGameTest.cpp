/*
 * Loads the game scene, hires bots through the crew records and checks what those bots do while
 * nobody steers the player. The fixture unlocks the stations and creates the records before it
 * runs the first frame, then counts completed orders through a channel subscription. The tests
 * treat the crew records as the reference: each bot found in the scene is compared with its
 * record, its spawn point and its bag. One test also reloads the scene and compares the records
 * with the text kept in the key-value store.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "characters/BotCrewController.h"
#include "characters/OwnerController.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "content/StoreTemplates.h"
#include "core/CrewDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/DataManager.h"
#include "core/IslandSlots.h"
#include "economy/StoreController.h"
#include "platform/Json.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/NavAgent.h"
#include "stack/StackController.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::Handlers::CrewDataHandler;

// The real "Game" scene on the shipped island: two stores and a forest unlocked on slots of
// their kind (a save that names another slot is damage), and
// three bots hired through the crew records. The scene's player never touches the stick.
class BotCrewGameTest : public testing_support::GameWorld {
protected:
    static constexpr int kForestSlot = 0;
    static constexpr int kStoreSlots[] = {1, 5};
    static constexpr int kBots = 3;

    // Runs on through a scene reload within one test, so a check on later progress has to compare
    // with a value taken beforehand.
    int completedOrders = 0;

    void SetUp() override {
        GameWorld::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone, so without this return the
        // steps below would run on a half-built world.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        ASSERT_NE(creation, nullptr);
        // Before the first frame, so the walkable surface built then walks around the stations.
        ASSERT_TRUE(creation->CreateData("Forest", kForestSlot));
        for (const int slot : kStoreSlots)
            ASSERT_TRUE(creation->CreateData("Store", slot));
        for (int i = 0; i < kBots; ++i)
            ASSERT_NE(crews().CreateCrewData(), nullptr);
        // The callback captures this and writes to a member of the fixture, so the handle is held
        // by the same fixture.
        completions_ =
            engine.assets().Chan<>(content::kOrderCompleteChannel).Subscribe([this] { ++completedOrders; });
        RunFrames(1);
    }

    CrewDataHandler& crews() { return *engine.assets().Find<CrewDataHandler>("CrewDataHandler"); }
    // A cast to a reference throws std::bad_cast if the engine runs on another kind of store, so a
    // wrong setup cannot pass unnoticed.
    platform::MemoryKeyValueStore& store() {
        return dynamic_cast<platform::MemoryKeyValueStore&>(engine.store());
    }
    const DataManagement::IslandSlots& island() {
        return *engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
    }
    // Counts the item records on the payment stacks at this moment, not what was ever earned:
    // stacks of 4 and 3 records give 7.
    int PaidCoins() {
        int coins = 0;
        for (StoreController* store : engine.FindObjectsOfType<StoreController>())
            coins += static_cast<int>(store->paymentStack->data->itemData.size());
        return coins;
    }
    // Every bot's bag by spawn point, as item types.
    std::map<int, std::vector<std::string>> Bags() {
        // The entry is made before the items are read, so a bot with an empty bag still appears,
        // with an empty list.
        std::map<int, std::vector<std::string>> bags;
        for (const auto& record : crews().container.list) {
            auto& types = bags[record->botSpawnID];
            for (const auto& item : record->crewData.bagStackData.itemData)
                types.push_back(item->type);
        }
        return bags;
    }
    // The crew records' text inside the stored snapshot.
    std::string SavedCrewText() {
        const platform::Json snapshot =
            platform::Json::parse(store().GetString(DataManagement::DataManager::SnapshotKey));
        std::string found;
        // A depth-first walk with its own stack finds the key at whatever depth of nested objects
        // it lies. The pointers lead into the local snapshot, which outlives the loop.
        std::vector<const platform::Json*> open{&snapshot};
        while (!open.empty()) {
            const platform::Json* value = open.back();
            open.pop_back();
            // Members are pushed whatever their type, so strings and numbers are dropped here.
            // Arrays are dropped too, hence a key inside one is not found.
            if (!value->is_object()) continue;
            for (auto member = value->begin(); member != value->end(); ++member) {
                // The record text is itself a string within the JSON, so a member of that name
                // with another type is ignored. With no match the result stays empty, which the
                // caller must check.
                if (member.key() == "CrewDataHandler" && member->is_string()) found = *member;
                open.push_back(&*member);
            }
        }
        return found;
    }

private:
    platform::Subscription completions_;
};

TEST_F(BotCrewGameTest, BotsStandOnTheirSpawnPointsOnTheWalkableSurface) {
    const std::vector<BotCrewController*>& bots = engine.FindObjectsOfType<BotCrewController>();
    ASSERT_EQ(bots.size(), static_cast<std::size_t>(kBots));
    EXPECT_EQ(engine.assets().Var<int>("farmerCount").value(), kBots);
    for (const auto& record : crews().container.list) {
        ASSERT_TRUE(record->view);
        auto* bot = record->view->GetComponent<BotCrewController>();
        ASSERT_NE(bot, nullptr);
        // Compares identity, not content: the bot has to work on the very record that the handler
        // saves, or its changes would be lost to the save.
        EXPECT_EQ(bot->data, record);
        EXPECT_EQ(&bot->transform().parent()->gameObject(),
                  &island().CrewSpawnPoint(record->botSpawnID)->gameObject());
        EXPECT_TRUE(bot->agent->isOnSurface()) << "bot " << record->botSpawnID;
        const glm::vec3 spawn = island().CrewSpawnPoint(record->botSpawnID)->position();
        // The bot may stand up to half a unit off the point, since it has to be on the walkable
        // surface as well.
        EXPECT_LT(glm::distance(bot->transform().position(), spawn), 0.5f) << "bot " << record->botSpawnID;
    }
}

TEST_F(BotCrewGameTest, TheBotsAloneCompleteOrdersAndTheCoinsWaitOnThePiles) {
    auto* player = engine.FindObjectOfType<OwnerController>();
    ASSERT_NE(player, nullptr);
    const glm::vec3 start = player->transform().position();
    RunSeconds(150.0);
    EXPECT_GE(completedOrders, 3);
    EXPECT_GT(PaidCoins(), 0);
    // The player has stayed put, so the orders counted above were not carried by it.
    EXPECT_LT(glm::distance(player->transform().position(), start), 0.5f);
    // Every bot walked off its spawn point.
    for (const auto& record : crews().container.list) {
        const glm::vec3 spawn = island().CrewSpawnPoint(record->botSpawnID)->position();
        EXPECT_GT(glm::distance(record->view->transform().position(), spawn), 1.0f);
    }
}

TEST_F(BotCrewGameTest, ARebuiltSceneKeepsEveryBotWithItsBag) {
    // Until some bag holds something: the rebuild must carry it over.
    for (int i = 0; i < 120 * 60; ++i) {
        // Going frame by frame stops the wait as soon as a bag holds two items. After 7200 frames
        // the loop ends regardless, and the check on the bags after the reload then fails.
        RunFrames(1);
        const auto bags = Bags();
        if (std::any_of(bags.begin(), bags.end(), [](const auto& bag) { return bag.second.size() >= 2; }))
            break;
    }
    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(1);
    // Read after the reload, so this is the text that the rebuilt scene had to start from.
    const std::string saved = SavedCrewText();
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(DataManagement::DataManager::DamagedCopyKeys(store()).empty());

    // Looked up after the reload, because the bots of the former scene are gone with it.
    const std::vector<BotCrewController*>& bots = engine.FindObjectsOfType<BotCrewController>();
    ASSERT_EQ(bots.size(), static_cast<std::size_t>(kBots));
    EXPECT_EQ(engine.assets().Var<int>("farmerCount").value(), kBots);
    // The records in memory, written out again, must give the stored text exactly: neither the
    // reload nor the first frame may have changed, dropped or reordered anything.
    EXPECT_EQ(crews().GetSaveData(), saved);
    const auto bags = Bags();
    EXPECT_TRUE(
        std::any_of(bags.begin(), bags.end(), [](const auto& bag) { return bag.second.size() >= 2; }));
    for (BotCrewController* bot : bots) {
        // The bag shows what the record holds, landed, and edits that very record.
        EXPECT_EQ(bot->bagStack->data, &bot->data->crewData.bagStackData);
        // Equal counts mean that no item is missing from the visible stack or still on its way
        // into it.
        EXPECT_EQ(bot->bagStack->items.size(), bot->data->crewData.bagStackData.itemData.size());
        const glm::vec3 spawn = island().CrewSpawnPoint(bot->data->botSpawnID)->position();
        EXPECT_LT(glm::distance(bot->transform().position(), spawn), 0.5f);
    }

    // And they farm on from the store choice.
    const int before = completedOrders;
    // The count was taken just before this run, so orders completed ahead of the reload cannot
    // satisfy the check.
    RunSeconds(120.0);
    EXPECT_GT(completedOrders, before);
}

}  // namespace
