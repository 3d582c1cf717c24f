/*
 * Checks how the player built into the Game scene shares state with the save handler. SetUp
 * registers the template and loads the scene but leaves the player out, so that a test can fill
 * the saved record before AddPlayer builds him from it. The tests then change the bag or the gold
 * through the player's components and look for the result in the handler's save text.
 */
#include <memory>
#include <string>

#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/PlayerTemplate.h"
#include "core/PlayerDataHandler.h"
#include "platform/Engine.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::Handlers::PlayerDataHandler;

// The real Game scene with the player added the way the scene builder adds it.
class PlayerInGameTest : public testing_support::GameWorld {
protected:
    PlayerDataHandler* handler = nullptr;
    OwnerController* owner = nullptr;

    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        content::ContentError error;
        ASSERT_TRUE(content::RegisterPlayer(engine, error)) << error.Describe();
        ASSERT_TRUE(engine.LoadScene("Game"));
        handler = engine.assets().Find<PlayerDataHandler>("PlayerDataHandler");
        ASSERT_NE(handler, nullptr);
    }
    // Needs the template that SetUp registered. The frame at the end lets the components start, so
    // a saved bag has to be in the handler before this call.
    void AddPlayer() {
        platform::GameObject* player = content::BuildPlayerInGame(engine, {1.0f, 0.0f, 2.0f});
        ASSERT_NE(player, nullptr);
        owner = player->GetComponent<OwnerController>();
        RunFrames(1);
    }
};

TEST_F(PlayerInGameTest, TheBagIsThePlayerRecordsAndGoldIsTheSavedCount) {
    for (const char* type : {"Wood", "Corn"}) {
        auto record = std::make_shared<StackItemData>();
        record->type = type;
        record->received = true;
        handler->data.crewData.bagStackData.itemData.push_back(record);
    }
    ASSERT_NO_FATAL_FAILURE(AddPlayer());
    CrewController& crew = *owner->crewController;
    // Compares addresses: the crew works on the handler's own record, not a copy, which is why
    // taking the Corn below shortens the saved list from 2 to 1.
    EXPECT_EQ(crew.data, &handler->data.crewData);
    ASSERT_EQ(crew.bagStack->items.size(), 2u) << "the saved bag is rebuilt";
    ASSERT_NE(crew.TakeItem("Corn"), nullptr);
    EXPECT_EQ(handler->data.crewData.bagStackData.itemData.size(), 1u);

    ASSERT_TRUE(owner->AddGold(engine.Instantiate("Gold")->GetComponent<StackItem>()));
    RunSeconds(1.0);
    EXPECT_EQ(owner->gold, &engine.assets().Var<int>("goldAmount"));
    const std::string saved = handler->GetSaveData();
    EXPECT_NE(saved.find("\"goldAmount\":1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"type\":\"Wood\""), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Corn"), std::string::npos) << saved;
}

// A coin counts when it lands; one still flying when the game saves is counted by the save, and
// one flying when the scene ends is not lost with it.
TEST_F(PlayerInGameTest, CoinsFlyingToThePlayerAreSavedAsGold) {
    ASSERT_NO_FATAL_FAILURE(AddPlayer());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(owner->AddGold(engine.Instantiate("Gold")->GetComponent<StackItem>()));
    EXPECT_EQ(owner->gold->value(), 0);
    // The count is still 0 here, so the 3 comes from the coins in flight. The same check after
    // landing must give 3 again, not 6.
    EXPECT_NE(handler->GetSaveData().find("\"goldAmount\":3"), std::string::npos);
    RunSeconds(1.0);
    EXPECT_EQ(owner->gold->value(), 3) << "landed, counted once";
    EXPECT_NE(handler->GetSaveData().find("\"goldAmount\":3"), std::string::npos);

    ASSERT_TRUE(owner->AddGold(engine.Instantiate("Gold")->GetComponent<StackItem>()));
    // The scene is replaced while the fourth coin is in the air: 3 landed and 1 flying have to be
    // stored as 4.
    ASSERT_TRUE(engine.LoadSceneAsync("Empty"));
    RunFrames(1);
    const std::string stored = engine.store().GetString("SnapShot");
    // The quotes are escaped because the save text sits as a string inside the stored text.
    EXPECT_NE(stored.find(R"(\"goldAmount\":4)"), std::string::npos) << stored;
    // Cleared with the scene, so a later save does not ask a player that is gone for his flying
    // coins.
    EXPECT_EQ(handler->goldOnTheWay, nullptr);
}

}  // namespace
