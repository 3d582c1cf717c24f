/*
 * Plays whole matches on the game's content with a headless engine and checks what reaches the
 * score, the opponent and the lobby's reward. A match made by PlayMatch loads the island itself
 * and waits for the first touch, while LoadBoard gives the scoreboard alone and the test calls
 * Begin. Coins count when they land, so tests run game time before they read a score. The store
 * carries a mark for a begun match, and the next lobby load turns that mark into a result and
 * clears it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MatchWorld.h"
#include "characters/OwnerController.h"
#include "core/GameSettings.h"
#include "frame/MatchDriver.h"
#include "frame/MatchRewardPanel.h"
#include "frame/UserManager.h"
#include "platform/Assets.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/UiElements.h"
#include "stack/StackItem.h"

namespace {

using testing_support::MatchWorld;

// Works with a live profile, because a result is granted through it and the cup and match count
// checks depend on that.
class MatchDriverTest : public MatchWorld {
protected:
    UserManager* profile = nullptr;

    // A fatal failure inside the base SetUp ends that function alone, so it is checked here before
    // the profile is built on content that may not be registered.
    void SetUp() override {
        MatchWorld::SetUp();
        if (HasFatalFailure()) return;
        profile = &content::EnsureUserManager(engine);
    }
    platform::Variable<int>& MatchCount() { return engine.assets().Var<int>(content::kMatchCountVariable); }
    int Cups() { return engine.assets().Var<LeagueModel>(content::kLeagueModelVariable).value().cups; }

    // A match the way matchmaking makes one: it loads the island itself.
    Match& PlayMatch(int matchTime) {
        // The match takes its settings from this asset when it is created, so the time has to be
        // in place first.
        engine.assets().Object<GameSettings>("GameSettings").MatchTime = matchTime;
        platform::GameObject& object = engine.CreateObject("MatchController");
        match = &object.AddComponent<Match>();
        match->Init(Players(), MatchCount());
        // Init asks for the island but the load happens in a frame, so before these frames there
        // is no player or scoreboard to find.
        RunFrames(2);
        return *match;
    }
    OwnerController& Player() {
        auto* owner = engine.FindObjectOfType<OwnerController>();
        EXPECT_NE(owner, nullptr);
        return *owner;
    }
    // The coin is on its way when this returns, so a caller must run time before the gold or the
    // score changes. The asserts end this function alone, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void GiveCoin() {
        platform::GameObject* coin = engine.Instantiate("Gold");
        ASSERT_NE(coin, nullptr);
        ASSERT_TRUE(Player().AddGold(coin->GetComponent<StackItem>()));
    }
    // The frame after the tap lets the match see the input, so its state can be checked straight
    // away.
    void Touch() {
        engine.input().Tap();
        RunFrames(1);
    }
    MatchRewardPanel* Panel() { return engine.FindObjectOfType<MatchRewardPanel>(); }
};

TEST_F(MatchDriverTest, TheFirstTouchBeginsTheMatchAndEveryLandedCoinScoresAPoint) {
    Match& played = PlayMatch(180);
    ASSERT_EQ(engine.activeScene(), "Game");
    EXPECT_EQ(played.State, MatchState::Loaded);
    ScoreboardManager& board = Board();

    ASSERT_NO_FATAL_FAILURE(GiveCoin());
    RunSeconds(1.0);
    EXPECT_EQ(board.blueUser->Data.Score, 0) << "nothing counts before the match begins";

    Touch();
    EXPECT_EQ(played.State, MatchState::Begin);
    // Read after the early coin has landed, so that coin is in the player's gold but not in the
    // score: three more coins make the gold rise by 3 and the score reach 3, not 4.
    const int goldBefore = Player().gold->value();
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(GiveCoin());
    RunSeconds(1.0);
    EXPECT_EQ(Player().gold->value(), goldBefore + 3);
    EXPECT_EQ(board.blueUser->Data.Score, 3);

    // A payment leaves the player; it lands at the station, not on the player's gold.
    StackItem* paid = Player().TakeGold();
    // Taking gold lowers the player's count, and the score must stay at 3: it follows coins
    // earned, not the gold held.
    ASSERT_NE(paid, nullptr);
    engine.Destroy(&paid->gameObject());
    RunSeconds(1.0);
    EXPECT_EQ(board.blueUser->Data.Score, 3);
    EXPECT_EQ(board.redUser->Data.Score, 0) << "an opponent scoring at once would not be close";
}

// Each point's text starts where its coin was earned (a ground pile, a store's pay point, a
// treasure), not at the player the coin has flown to by the time it counts.
TEST_F(MatchDriverTest, ThePointsTextStartsWhereTheCoinWasEarned) {
    PlayMatch(180);
    ScoreboardManager& board = Board();
    Touch();
    // The spots differ from one another and lie more than 2 units from the player, so a text can
    // be matched to its coin and told apart from one placed at the player.
    const glm::vec3 spots[] = {{6.0f, 0.0f, -4.0f}, {-5.0f, 1.0f, 3.0f}, {2.0f, 0.5f, 7.0f}};
    // All on their way at once, so each text must find its own coin's start.
    for (const glm::vec3& spot : spots) {
        platform::GameObject* coin = engine.Instantiate("Gold");
        ASSERT_NE(coin, nullptr);
        coin->transform().SetPosition(spot);
        ASSERT_TRUE(Player().AddGold(coin->GetComponent<StackItem>()));
    }
    std::vector<glm::vec3> started;
    const glm::vec3 player = Player().transform().position();
    // Looks after each single frame, so a text is caught where it first appears, and stops once
    // three starts are known or 120 frames have passed.
    for (int frame = 0; frame < 120 && started.size() < std::size(spots); ++frame) {
        RunFrames(1);
        for (platform::Transform* child : board.blueUser->transform().children()) {
            if (child->gameObject().GetComponent<platform::Canvas>() == nullptr) continue;
            const glm::vec3 at = child->position();
            // A text that lives for several frames is recorded once, by its exact position.
            if (std::none_of(started.begin(), started.end(), [&](const glm::vec3& s) { return s == at; }))
                started.push_back(at);
        }
    }
    EXPECT_EQ(board.blueUser->Data.Score, 3);
    ASSERT_EQ(started.size(), std::size(spots));
    // Compares by index, so the texts must also appear in the order in which the coins were given.
    for (std::size_t i = 0; i < std::size(spots); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(started[i].x, spots[i].x, 1e-4f);
        EXPECT_NEAR(started[i].y, spots[i].y, 1e-4f);
        EXPECT_NEAR(started[i].z, spots[i].z, 1e-4f);
        EXPECT_GT(glm::distance(started[i], player), 2.0f) << "not at the player";
    }
}

// Loading the island directly leaves out the match, and then a touch must neither build a
// scoreboard nor mark a match as unfinished.
TEST_F(MatchDriverTest, WithoutAMatchTheIslandHasNoScoreboard) {
    ASSERT_TRUE(engine.LoadScene("Game"));
    Touch();
    RunSeconds(1.0);
    EXPECT_EQ(engine.FindObjectOfType<ScoreboardManager>(), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<MatchDriver>(), nullptr);
    EXPECT_FALSE(MatchDriver::HasUnfinishedMatch(engine.store()));
}

TEST_F(MatchDriverTest, TheEndOfTheTimeEndsTheMatchAndTheLobbyGrantsTheResult) {
    Match& played = PlayMatch(20);
    // The handle turns false once the match is destroyed, whereas the reference cannot be used to
    // ask.
    const platform::Handle<Match> alive(&played);
    ScoreboardManager& board = Board();
    Touch();
    for (int i = 0; i < 40; ++i)
        ASSERT_NO_FATAL_FAILURE(GiveCoin());
    // Stops one second short of the 20, so the scores and the expected result are read while the
    // board's scene is still loaded. The 1.5 seconds further down then cross the end and leave
    // time for the lobby's load.
    RunSeconds(19.0);
    ASSERT_EQ(engine.activeScene(), "Game");
    const int blue = board.blueUser->Data.Score;
    const int red = board.redUser->Data.Score;
    EXPECT_EQ(blue, 40);
    EXPECT_GT(red, 0) << "the opponent keeps up";
    const MatchResultType expected = board.GetResult();
    EXPECT_TRUE(MatchDriver::HasUnfinishedMatch(engine.store()));

    // Taken before the end, because the lobby grants the reward as it loads and the checks need
    // the figures from before it.
    const int cups = Cups();
    const int count = MatchCount().value();
    RunSeconds(1.5);
    ASSERT_EQ(engine.activeScene(), "Lobby");
    EXPECT_FALSE(alive) << "the match is over";
    EXPECT_EQ(Match::Instance, nullptr);
    MatchRewardPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->winTitle->activeSelf(), expected == MatchResultType::Win);
    EXPECT_EQ(panel->loseTitle->activeSelf(), expected == MatchResultType::Lose);
    EXPECT_EQ(panel->drawTitle->activeSelf(), expected == MatchResultType::Draw);
    EXPECT_EQ(Cups(), cups + MatchRewardPanel::RewardCups(expected));
    EXPECT_EQ(panel->currentCupCountText->text, std::to_string(MatchRewardPanel::RewardCups(expected)));
    EXPECT_EQ(MatchCount().value(), count + 1);
    EXPECT_EQ(engine.store().GetInt("match_count", 0), count + 1) << "saved at once";
    EXPECT_FALSE(MatchDriver::HasUnfinishedMatch(engine.store()));
}

TEST_F(MatchDriverTest, AMatchLeftAfterItBeganCountsAsLostAtTheNextLobby) {
    Match& played = PlayMatch(180);
    Touch();
    RunSeconds(10.0);
    ASSERT_TRUE(MatchDriver::HasUnfinishedMatch(engine.store()));

    // The game closes in the middle of the match: the match goes with the run, and the next run
    // comes to the lobby without one.
    engine.Destroy(&played.gameObject());
    // Destruction is completed in a frame, and the lobby must find no match when it loads.
    RunFrames(1);
    ASSERT_EQ(Match::Instance, nullptr);
    const int cups = Cups();
    const int count = MatchCount().value();
    ASSERT_TRUE(engine.LoadScene("Lobby"));
    RunFrames(1);
    MatchRewardPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->loseTitle->activeSelf());
    EXPECT_FALSE(panel->winTitle->activeSelf());
    EXPECT_EQ(Cups(), cups + MatchRewardPanel::RewardCups(MatchResultType::Lose));
    EXPECT_EQ(MatchCount().value(), count + 1);
    EXPECT_FALSE(MatchDriver::HasUnfinishedMatch(engine.store()));
    // Gives the panel time to fade in fully. The same wait in the second lobby, made longer, would
    // show a panel that opened again.
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(panel->_canvasGroup->alpha, 1.0f);
    EXPECT_EQ(engine.store().GetInt("match_count", 0), count + 1) << "saved at once";

    ASSERT_TRUE(engine.LoadScene("Lobby"));
    RunSeconds(0.5);
    // The second load built a new panel, so it is looked up again instead of using the earlier
    // pointer.
    EXPECT_FLOAT_EQ(Panel()->_canvasGroup->alpha, 0.0f) << "counted once";
    EXPECT_EQ(MatchCount().value(), count + 1);
}

TEST_F(MatchDriverTest, AMatchLeftBeforeItsFirstTouchIsNotCounted) {
    Match& played = PlayMatch(180);
    // Waiting on the loaded island is not enough to mark the match; the mark comes with its
    // beginning.
    RunSeconds(5.0);
    engine.Destroy(&played.gameObject());
    RunFrames(1);
    const int count = MatchCount().value();
    ASSERT_TRUE(engine.LoadScene("Lobby"));
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(Panel()->_canvasGroup->alpha, 0.0f);
    EXPECT_EQ(MatchCount().value(), count);
}

// The opponent against a user who scores steadily: close to the user's score, by a strength of
// its own each match, so that either side wins.
TEST_F(MatchDriverTest, TheOpponentStaysCloseAndEitherSideCanWin) {
    const MatchRules& rules = *engine.assets().Find<MatchRules>(content::kMatchRulesAsset);
    int wins = 0;
    int losses = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        ScoreboardManager& board = LoadBoard(180);
        // Reseeded after the load and before Begin, so the opponent's draws during the match start
        // from this seed whatever the load has drawn.
        engine.random().Reseed(seed);
        match->Begin();
        int blue = 0;
        int red = 0;
        // The scores are copied at the moment of the end, since the board is gone once the lobby
        // has loaded.
        const platform::Subscription ended = match->OnEnd.Subscribe([&] {
            blue = board.blueUser->Data.Score;
            red = board.redUser->Data.Score;
        });
        // 180 / 5 gives 36 steps of 7 points, 252 in all. The time is tested before the state, so
        // after the last step the match, which may be gone by then, is not read.
        for (int second = 0; second < 180 && match->State == MatchState::Begin; second += 5) {
            board.IncrementScore(Team::Blue, 7, glm::vec3(0.0f));
            RunSeconds(5.0);
        }
        RunSeconds(1.0);
        ASSERT_EQ(engine.activeScene(), "Lobby");
        ASSERT_EQ(blue, 7 * 36);
        const float ratio = static_cast<float>(red) / static_cast<float>(blue);
        // The slack is wider below than above: against 252 points, 0.12 lets red trail its weakest
        // strength by about 30 points, while 0.01 lets it pass its strongest by about 2.
        EXPECT_GE(ratio, rules.strengthMin - 0.12f) << red;
        EXPECT_LE(ratio, rules.strengthMax + 0.01f) << red;
        wins += blue > red ? 1 : 0;
        losses += blue < red ? 1 : 0;
    }
    // Both outcomes must turn up at least twice in the twelve seeds, so an opponent that always
    // wins or always loses fails.
    EXPECT_GE(wins, 2);
    EXPECT_GE(losses, 2);
}

TEST_F(MatchDriverTest, AnIdleUserLoses) {
    ScoreboardManager& board = LoadBoard(180);
    match->Begin();
    // Starts as a draw, so the test also fails if the end is never announced.
    MatchResultType result = MatchResultType::Draw;
    const platform::Subscription ended = match->OnEnd.Subscribe([&] { result = board.GetResult(); });
    RunSeconds(181.0);
    EXPECT_EQ(result, MatchResultType::Lose);
}

}  // namespace
