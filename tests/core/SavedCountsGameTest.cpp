/*
 * Checks saved counts against the limits taken from the designer files, using the whole game
 * scene. SaveWith plays a first start, ends the scene so that a snapshot is stored, and swaps one
 * handler's text in it; Restart then loads the game scene on that snapshot and returns what was
 * written to stderr. A count within its limit loads silently, while one beyond it is reported with
 * its path and the handler's saved records are not taken over. Both helpers work on one engine, so
 * its store carries the snapshot from one scene to the next.
 */
#include <algorithm>
#include <string>

#include "content/DataHandlers.h"
#include "core/CrewDataHandler.h"
#include "core/DataManager.h"
#include "core/SavedCounts.h"
#include "core/StoreDataHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "platform/MemoryKeyValueStore.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::DataManager;

class SavedCountsGameTest : public testing_support::GameWorld {
protected:
    // The cast to a reference throws std::bad_cast if the engine runs on another kind of store, so
    // a wrong set-up fails at once.
    platform::MemoryKeyValueStore& store() {
        return dynamic_cast<platform::MemoryKeyValueStore&>(engine.store());
    }

    // The first start's snapshot, saved as the scene ends, with one handler's text replaced.
    void SaveWith(const std::string& handler, const std::string& text) {
        ASSERT_TRUE(engine.LoadScene("Game"));
        ASSERT_TRUE(engine.LoadSceneAsync("Empty"));
        // The load is asynchronous: the frame lets it go through and end the game scene, which is
        // when the snapshot is saved.
        RunFrames(1);
        std::string snapshot = store().GetString(DataManager::SnapshotKey);
        // Each handler's text is a JSON string inside the snapshot, so its own quotes are stored
        // as backslash and quote.
        const std::string entry = "\"" + handler + "\":\"";
        const auto from = snapshot.find(entry);
        ASSERT_NE(from, std::string::npos);
        // The bare run of quote, comma, quote cannot occur inside the value, where each quote has
        // a backslash before it, so the first one found ends this value. The handler must
        // therefore not be the last entry of its object.
        const auto to = snapshot.find("\",\"", from + entry.size());
        ASSERT_NE(to, std::string::npos);
        std::string escaped;
        // Only quotes are escaped, so the text must hold no backslashes or control characters of
        // its own.
        for (char c : text)
            escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
        snapshot.replace(from + entry.size(), to - from - entry.size(), escaped);
        store().SetString(DataManager::SnapshotKey, snapshot);
    }
    // Starts the game scene again on the stored snapshot; what it said on stderr.
    std::string Restart() {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(engine.LoadSceneAsync("Game"));
        RunFrames(1);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(SavedCountsGameTest, TheLimitsComeFromTheDesignerFiles) {
    // No scene is loaded first: the limits are there as soon as the fixture is set up.
    const auto& limits = engine.assets().Object<DataManagement::SaveLimits>(content::kSaveLimitsAsset);
    EXPECT_EQ(limits.playerBag, 28) << "the bag with every capacity step bought";
    EXPECT_EQ(limits.crewBag, 17) << "a bot's bag with every capacity step bought";
    EXPECT_EQ(limits.storePile, 60);
    EXPECT_EQ(limits.clientBasket, 40);
    EXPECT_EQ(limits.groundPile, 40);
    EXPECT_EQ(limits.maxPaymentGold, 52);
    EXPECT_EQ(limits.maxOrderLines, 5);
    EXPECT_EQ(limits.maxOrderAmount, 5);
    EXPECT_EQ(limits.maxClientLevel, 8);
    EXPECT_EQ(limits.stepCount, 24);
    EXPECT_EQ(limits.maxPrice, 1'000'000) << "a price of older, dearer designer files is no damage";
    EXPECT_EQ(limits.generatorInputPile, 8);
    EXPECT_EQ(limits.generatorOutputPile, 6);
    EXPECT_EQ(limits.generatorInputPiles, 2);
    EXPECT_EQ(limits.harvestableTypes,
              (DataManagement::SaveLimits::Names{"Wood", "Stone", "Metal", "Fish", "Corn"}));
    EXPECT_EQ(limits.slotCount, 16);
    EXPECT_EQ(limits.crewSpawnPointCount, 8);
    EXPECT_EQ(limits.maxCrewPrice, 1'000'000);
    EXPECT_EQ(limits.maxRecruitPrice, 1'000'000);
}

// A client owed a million coins used to build them all at the first frames of every start.
// Saved under older designer files whose prices were dearer: the point keeps its price and what
// was paid into it.
TEST_F(SavedCountsGameTest, APriceFromDearerDesignerFilesIsKept) {
    SaveWith(
        "UnlockPointDataHandler",
        R"({"list":[{"slotID":13,"unlockGoldAmount":300,"paidAmount":120,"unlockItemKey":"BattleTrigger","name":"battle_trigger"}]})");
    const std::string said = Restart();
    EXPECT_EQ(said.find("SnapShot.bad"), std::string::npos) << said;
    auto* points =
        engine.assets().Find<DataManagement::Handlers::UnlockPointDataHandler>("UnlockPointDataHandler");
    ASSERT_NE(points, nullptr);
    const auto kept = std::find_if(points->container.list.begin(), points->container.list.end(),
                                   [](const auto& point) { return point && point->slotID == 13; });
    ASSERT_NE(kept, points->container.list.end());
    EXPECT_EQ((*kept)->unlockGoldAmount, 300);
    EXPECT_EQ((*kept)->paidAmount, 120);
}

TEST_F(SavedCountsGameTest, AHugePaymentIsDamageNotAMillionCoins) {
    SaveWith("StoreDataHandler",
             R"({"list":[{"slotID":1,"stack":{"itemData":[]},"clientData":{"paymentGold":1000000,)"
             R"("stack":{"itemData":[]},"orderList":[]}}],"clientLevel":0})");
    // 1000000 fits an int but is past the 52 of maxPaymentGold, so the text parses and the count
    // check refuses it.
    const std::string said = Restart();
    EXPECT_NE(said.find("list[0].clientData.paymentGold: 1000000 is beyond 0..52"), std::string::npos)
        << said;
    // The refused text is not lost: a copy is left in the store under a key of its own.
    EXPECT_FALSE(DataManager::DamagedCopyKeys(store()).empty());
    auto* stores = engine.assets().Find<DataManagement::Handlers::StoreDataHandler>("StoreDataHandler");
    ASSERT_NE(stores, nullptr);
    EXPECT_TRUE(stores->container.list.empty());
    RunSeconds(3.0);
}

// Ten thousand coins on one store's pile took two minutes to build; a pile never holds more
// than its limit, so one coin beyond it is damage already.
TEST_F(SavedCountsGameTest, APileBeyondItsLimitIsDamage) {
    std::string coins;
    // 61 coins, one more than the pile's 60.
    for (int i = 0; i < 61; ++i)
        coins += std::string(i == 0 ? "" : ",") +
                 R"({"type":"Gold","received":true,"collectableFromGround":false})";
    SaveWith("StoreDataHandler", R"({"list":[{"slotID":1,"stack":{"itemData":[)" + coins +
                                     R"(]},"clientData":null}],"clientLevel":0})");
    const std::string said = Restart();
    EXPECT_NE(said.find("list[0].stack.itemData: 61 items where the pile holds at most 60"),
              std::string::npos)
        << said;
}

// A bot's bag is a pile like any other: the crew file's capacity with every bag step bought
// bounds it.
TEST_F(SavedCountsGameTest, ABotBagBeyondTheCrewCapacityIsDamage) {
    // Both texts come from here and differ only in the number of items, so the verdict can turn on
    // nothing else.
    const auto bot = [](int items) {
        std::string bag;
        for (int i = 0; i < items; ++i)
            bag += std::string(i == 0 ? "" : ",") +
                   R"({"type":"Wood","received":true,"collectableFromGround":false})";
        return R"({"list":[{"botSpawnID":0,"crewData":{"bagStackData":{"itemData":[)" + bag + "]}}}]}";
    };
    SaveWith("CrewDataHandler", bot(17));
    EXPECT_EQ(Restart(), "");
    auto* crews = engine.assets().Find<DataManagement::Handlers::CrewDataHandler>("CrewDataHandler");
    ASSERT_NE(crews, nullptr);
    ASSERT_EQ(crews->container.list.size(), 1u);
    EXPECT_EQ(crews->container.list[0]->crewData.bagStackData.itemData.size(), 17u);

    SaveWith("CrewDataHandler", bot(18));
    const std::string said = Restart();
    EXPECT_NE(said.find("list[0].crewData.bagStackData.itemData: 18 items where the pile holds at most 17"),
              std::string::npos)
        << said;
    // The pointer from the first restart is still used, as Restart loads a scene into the same
    // engine; the list that held one bot must now be empty.
    EXPECT_TRUE(crews->container.list.empty());
}

// The generator's piles are held to the production file's capacities.
TEST_F(SavedCountsGameTest, AGeneratorPileBeyondItsCapacityIsDamage) {
    const auto items = [](const char* type, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string(i == 0 ? "" : ",") + R"({"type":")" + type +
                    R"(","received":true,"collectableFromGround":false})";
        return text;
    };
    // The two input piles match the limit of 2 and are empty, so the 7 boxes against an output
    // limit of 6 are what gets reported.
    SaveWith("WeaponGeneratorDataHandler",
             R"({"list":[{"slotID":12,"level":0,"unlockGoldAmount":150,"generatedItemStack":{"itemData":[)" +
                 items("WeaponBox", 7) + R"(]},"receivedItemStacks":[{"itemData":[]},{"itemData":[]}]}]})");
    const std::string said = Restart();
    EXPECT_NE(said.find("list[0].generatedItemStack.itemData: 7 items where the pile holds at most 6"),
              std::string::npos)
        << said;
}

}  // namespace
