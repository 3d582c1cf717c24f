#include <map>
#include <string>
#include <vector>

#include "content/DataHandlers.h"
#include "core/DataManager.h"
#include "core/GameManager.h"
#include "core/OnBoardingDataHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "platform/MemoryKeyValueStore.h"
#include "stack/StackController.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::DataManager;
using DataManagement::Handlers::UnlockPointDataHandler;

// The real game restarted on a saved island written by hand, part by part.
class IslandRecoveryTest : public testing_support::GameWorld {
protected:
    platform::MemoryKeyValueStore& store() {
        return dynamic_cast<platform::MemoryKeyValueStore&>(engine.store());
    }
    platform::Variable<int>& Int(const char* name) { return engine.assets().Var<int>(name); }
    UnlockPointDataHandler& points() {
        return *engine.assets().Find<UnlockPointDataHandler>("UnlockPointDataHandler");
    }

    // Saves a first start, replaces the given handler texts and starts again; what was said.
    std::string RestartWith(const std::map<std::string, std::string>& texts) {
        EXPECT_TRUE(engine.LoadScene("Game"));
        EXPECT_TRUE(engine.LoadSceneAsync("Empty"));
        RunFrames(1);
        std::string snapshot = store().GetString(DataManager::SnapshotKey);
        for (const auto& [handler, text] : texts) {
            const std::string entry = "\"" + handler + "\":\"";
            const auto from = snapshot.find(entry);
            if (from == std::string::npos) {
                ADD_FAILURE() << handler;
                continue;
            }
            std::string escaped;
            for (char c : text)
                escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
            // The handler text runs to the first quote that is not escaped.
            std::size_t end = from + entry.size();
            while (end < snapshot.size() && !(snapshot[end] == '"' && snapshot[end - 1] != '\\'))
                ++end;
            snapshot.replace(from + entry.size(), end - from - entry.size(), escaped);
        }
        store().SetString(DataManager::SnapshotKey, snapshot);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(engine.LoadSceneAsync("Game"));
        RunFrames(1);
        return testing::internal::GetCapturedStderr();
    }
};

// The stations stay when the player record is lost; the level follows what stands instead of
// starting at 0, so the steps do not offer points on the stations' slots or raise the client
// level again.
TEST_F(IslandRecoveryTest, ALostPlayerRecordTakesItsLevelFromTheStations) {
    const std::string said = RestartWith({
        {"StoreDataHandler", R"({"list":[{"slotID":1,"stack":{"itemData":[]},"clientData":null},)"
                             R"({"slotID":5,"stack":{"itemData":[]},"clientData":null}],"clientLevel":0})"},
        {"ResourceSourceDataHandler", R"({"list":[{"slotID":0,"key":"Forest"}]})"},
        {"PlayerDataHandler", R"({"crewData":5})"},
    });
    EXPECT_NE(said.find("handler PlayerDataHandler"), std::string::npos) << said;
    EXPECT_NE(said.find("the saved player level 0 is behind the stations standing; took level 3"),
              std::string::npos)
        << said;
    EXPECT_EQ(Int("level").value(), 3);

    RunSeconds(12.0);
    // The next steps run as they would have: the client level once, then the stone mine.
    EXPECT_EQ(Int("clientLevel").value(), 1);
    EXPECT_EQ(Int("level").value(), 5);
    ASSERT_EQ(points().container.list.size(), 1u);
    EXPECT_EQ(points().container.list[0]->name, "stone_mine_1");
}

// Coins flying to the player were lost when the scene ended, and the opening cost every coin
// on the ground: a save could be left with a forest, an open store point and no gold at all.
TEST_F(IslandRecoveryTest, AnOpeningThatCanNoLongerBePaidGetsItsCoinsBack) {
    const std::string said = RestartWith({
        {"ResourceSourceDataHandler", R"({"list":[{"slotID":0,"key":"Forest"}]})"},
        {"PlayerDataHandler", R"({"crewData":{"bagStackData":{"itemData":[]}},"goldAmount":1,"level":2})"},
        {"OnBoardingDataHandler",
         R"({"onBoarding":true,"didUsedTrashBin":false,"groundGoldStack":{"itemData":[]}})"},
        {"UnlockPointDataHandler",
         R"({"list":[{"slotID":1,"paidAmount":1,"unlockGoldAmount":4,"unlockItemKey":"Store","name":"store_1"}]})"},
    });
    EXPECT_NE(
        said.find("has 1 coins before its first store, which costs 3 with the points before it; put 4 coins "
                  "on the ground (2 to spare)"),
        std::string::npos)
        << said;
    EXPECT_EQ(GameManager::Instance->groundStack->items.size(), 4u);
    EXPECT_EQ(Int("goldAmount").value(), 1);
}

TEST_F(IslandRecoveryTest, AnIslandThatAddsUpIsLeftAlone) {
    const std::string said = RestartWith({
        {"ResourceSourceDataHandler", R"({"list":[{"slotID":0,"key":"Forest"}]})"},
        {"PlayerDataHandler", R"({"crewData":{"bagStackData":{"itemData":[]}},"goldAmount":6,"level":2})"},
        {"OnBoardingDataHandler",
         R"({"onBoarding":true,"didUsedTrashBin":false,"groundGoldStack":{"itemData":[]}})"},
        {"UnlockPointDataHandler",
         R"({"list":[{"slotID":1,"paidAmount":0,"unlockGoldAmount":4,"unlockItemKey":"Store","name":"store_1"}]})"},
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(Int("level").value(), 2);
    EXPECT_TRUE(GameManager::Instance->groundStack->items.empty());
}

// A station lost to damage while the steps that offered it stay passed: its point is offered
// again, so the station can be bought back; and with no store left, the coins in hand and on the
// ground pay for one. Nothing is offered on a slot that holds a station.
TEST_F(IslandRecoveryTest, AStationLostToDamageCanBeBoughtBack) {
    const std::string twoStores =
        R"({"list":[{"slotID":1,"stack":{"itemData":[]},"clientData":null},)"
        R"({"slotID":5,"stack":{"itemData":[]},"clientData":null}],"clientLevel":1})";
    const std::string forest = R"({"list":[{"slotID":0,"key":"Forest"}]})";
    const std::string noGold = R"({"crewData":{"bagStackData":{"itemData":[]}},"goldAmount":0,"level":4})";
    const std::string noGround =
        R"({"onBoarding":false,"didUsedTrashBin":true,"groundGoldStack":{"itemData":[]}})";
    const struct {
        const char* what;
        std::map<std::string, std::string> texts;
        const char* reason;
        std::vector<std::string> offered;
        std::size_t groundCoins;
    } cases[] = {
        {"a forest whose key lost a letter",
         {{"StoreDataHandler", twoStores},
          {"ResourceSourceDataHandler", R"({"list":[{"slotID":0,"key":"Fobest"}]})"},
          {"PlayerDataHandler", noGold},
          {"OnBoardingDataHandler", noGround}},
         "list[0].key: slot 0 is for \"Forest\", not \"Fobest\"",
         {"forest_1"},
         0},
        {"every store lost with one client's payment",
         {{"StoreDataHandler",
           R"({"list":[{"slotID":1,"stack":{"itemData":[]},"clientData":)"
           R"({"paymentGold":1000000,"stack":{"itemData":[]},"orderList":[]}}],"clientLevel":1})"},
          {"ResourceSourceDataHandler", forest},
          {"PlayerDataHandler", noGold},
          {"OnBoardingDataHandler", noGround}},
         "list[0].clientData.paymentGold: 1000000 is beyond",
         {"store_1", "store_2"},
         6},
        {"a store's slot flipped onto the other store's",
         {{"StoreDataHandler", R"({"list":[{"slotID":1,"stack":{"itemData":[]},"clientData":null},)"
                               R"({"slotID":1,"stack":{"itemData":[]},"clientData":null}],"clientLevel":1})"},
          {"ResourceSourceDataHandler", forest},
          {"PlayerDataHandler", noGold},
          {"OnBoardingDataHandler", noGround}},
         "list[1].slotID: slot 1 is taken by an earlier record",
         {"store_1", "store_2"},
         6},
        {"a store's slot flipped onto the forest's",
         {{"StoreDataHandler", R"({"list":[{"slotID":1,"stack":{"itemData":[]},"clientData":null},)"
                               R"({"slotID":0,"stack":{"itemData":[]},"clientData":null}],"clientLevel":1})"},
          {"ResourceSourceDataHandler", forest},
          {"PlayerDataHandler", noGold},
          {"OnBoardingDataHandler", noGround}},
         "list[1].slotID: slot 0 is for \"Forest\", not \"Store\"",
         {"store_1", "store_2"},
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every passed point was paid: none is open.
        std::map<std::string, std::string> texts = c.texts;
        texts["UnlockPointDataHandler"] = R"({"list":[]})";
        const std::string said = RestartWith(texts);
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        std::vector<std::string> open;
        for (const auto& point : points().container.list)
            open.push_back(point->name);
        // The step of the current level offers the stone mine; the lost ones come before it.
        std::erase(open, "stone_mine_1");
        EXPECT_EQ(open, c.offered) << said;
        for (const std::string& name : c.offered)
            EXPECT_NE(said.find("\"" + name + "\" on slot"), std::string::npos) << said;
        EXPECT_EQ(GameManager::Instance->groundStack->items.size(), c.groundCoins) << said;
        EXPECT_EQ(Int("level").value(), 4);
        // The next case starts from a new game.
        EXPECT_TRUE(engine.LoadSceneAsync("Empty"));
        RunFrames(1);
        store().DeleteAll();
    }
}

}  // namespace
