/*
 * Checks what a match's scoreboard shows and when: names, scores, the countdown, the result and
 * the points that fly into the score. The tests load a board with LoadBoard, whose argument is the
 * match time in seconds, change it or the match, and move time on with RunSeconds before reading
 * the texts. The waits within a test add up, so changing one shifts the expectations after it. A
 * score lives in two places: Data.Score changes at once, while the shown text catches up later.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MatchWorld.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"

namespace {

using testing_support::MatchWorld;

class ScoreboardTest : public MatchWorld {};

TEST_F(ScoreboardTest, ShowsTheMatchPlayersAndFadesIn) {
    ScoreboardManager& board = LoadBoard();
    EXPECT_EQ(board.blueUser->playerNameText->text, "Player1234");
    EXPECT_TRUE(board.blueUser->Data.IsMine);
    EXPECT_EQ(board.blueUser->Data.ID, "device-id");
    EXPECT_EQ(board.redUser->playerNameText->text, "Opponent");
    EXPECT_FALSE(board.redUser->Data.IsMine);
    EXPECT_EQ(board.redUser->Data.ID, "Bot");
    EXPECT_EQ(ScoreText(*board.blueUser), "0");
    EXPECT_EQ(ScoreText(*board.redUser), "0");
    EXPECT_LT(board._canvasGroup->alpha, 0.1f);
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(board._canvasGroup->alpha, 1.0f);
}

TEST_F(ScoreboardTest, CountsDownFromTheMatchTimeOnceTheMatchBegins) {
    ScoreboardManager& board = LoadBoard(90);
    int timeUps = 0;
    std::vector<std::string> shownAtTimeUp;
    board.OnTimeUp = [&] {
        ++timeUps;
        // Records the text from inside the callback, which proves that "0s" is already on the
        // board when time-up is reported, not only afterwards.
        shownAtTimeUp.push_back(TimeText(board));
    };
    RunSeconds(5.0);
    EXPECT_EQ(TimeText(board), "60s") << "the board waits for the begin";

    match->Begin();
    RunSeconds(0.9);
    // The text changes only on whole seconds. The 60s from before the begin therefore stays for
    // the first second and 89s follows directly; 90s is not expected to show.
    EXPECT_EQ(TimeText(board), "60s");
    RunSeconds(0.1);
    EXPECT_EQ(TimeText(board), "89s");
    // 0.9 + 0.1 + 88 = 89 s since the begin, so one of the 90 is left and time-up must not have
    // fired yet.
    RunSeconds(88.0);
    EXPECT_EQ(TimeText(board), "1s");
    EXPECT_EQ(timeUps, 0);
    RunSeconds(1.0);
    EXPECT_EQ(timeUps, 1);
    EXPECT_EQ(shownAtTimeUp, std::vector<std::string>{"0s"});
    RunSeconds(5.0);
    EXPECT_EQ(timeUps, 1) << "once";
    EXPECT_EQ(TimeText(board), "0s");
}

TEST_F(ScoreboardTest, TheEndOfTheMatchStopsTheCountdown) {
    ScoreboardManager& board = LoadBoard(30);
    int timeUps = 0;
    board.OnTimeUp = [&] { ++timeUps; };
    match->Begin();
    RunSeconds(10.0);
    match->SetState(MatchState::End);
    // Longer than the 20 s that were left, so a countdown still running would reach zero and fire
    // the callback.
    RunSeconds(30.0);
    EXPECT_EQ(TimeText(board), "20s");
    EXPECT_EQ(timeUps, 0);
}

TEST_F(ScoreboardTest, AMatchTimeOfOneEndsAfterOneSecond) {
    ScoreboardManager& board = LoadBoard(1);
    int timeUps = 0;
    board.OnTimeUp = [&] { ++timeUps; };
    match->Begin();
    RunSeconds(1.0);
    EXPECT_EQ(TimeText(board), "0s");
    EXPECT_EQ(timeUps, 1);
}

TEST_F(ScoreboardTest, TheResultComparesTheTwoScores) {
    ScoreboardManager& board = LoadBoard();
    const struct {
        int blue;
        int red;
        MatchResultType result;
    } cases[] = {{12, 12, MatchResultType::Draw},
                 {13, 12, MatchResultType::Win},
                 {0, 1, MatchResultType::Lose},
                 {0, 0, MatchResultType::Draw}};
    for (const auto& c : cases) {
        // Init gives both users new scores, so one board serves all the cases without carrying
        // points from one to the next.
        board.Init({"a", "Blue", c.blue, true}, {"b", "Red", c.red, false});
        EXPECT_EQ(board.GetResult(), c.result) << c.blue << " : " << c.red;
    }
}

TEST_F(ScoreboardTest, TheOpponentsPointsCountUpWithoutFlying) {
    ScoreboardManager& board = LoadBoard();
    board.IncrementScore(Team::Red, 4, {3.0f, 0.0f, 3.0f});
    EXPECT_EQ(board.redUser->Data.Score, 4);
    EXPECT_EQ(board.redUser->transform().children().size(), 2u) << "name and score only";
    RunSeconds(0.25);
    // Halfway through the count the text is still short of 4, although Data.Score already holds
    // it.
    EXPECT_NE(ScoreText(*board.redUser), "4");
    RunSeconds(0.25);
    EXPECT_EQ(ScoreText(*board.redUser), "4");
    EXPECT_EQ(ScoreText(*board.blueUser), "0");
}

TEST_F(ScoreboardTest, TheUsersPointsFlyFromWhereTheyWereEarnedIntoTheScore) {
    ScoreboardManager& board = LoadBoard();
    ScoreBoardUser& blue = *board.blueUser;
    const glm::vec3 coin{4.0f, 1.5f, -2.0f};
    board.IncrementScore(Team::Blue, 3, coin);
    EXPECT_EQ(blue.Data.Score, 3) << "the score is kept at once";

    ASSERT_EQ(blue.transform().children().size(), 3u);
    platform::GameObject& point = blue.transform().children().back()->gameObject();
    // The handle tells when the object is destroyed. The references and pointers taken from it
    // can't, so they must not be used once the points are gone.
    const platform::Handle<platform::GameObject> flying(&point);
    auto* text = point.GetComponent<platform::Text>();
    auto* canvas = point.GetComponent<platform::Canvas>();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(text->text, "+3");
    EXPECT_EQ(canvas->space, platform::Canvas::Space::World);
    EXPECT_NEAR(glm::distance(point.transform().position(), coin), 0.0f, 1e-4f);
    EXPECT_EQ(canvas->flyTo.get(), &blue.playerScoreText->gameObject());

    // Half of the 1.5 s flight. An in-circular curve gives 1 - sqrt(1 - 0.5 * 0.5), about 0.13,
    // which lies inside the bounds below; a linear flight would be at 0.5.
    RunSeconds(0.75);
    // In-circular: slow at first.
    EXPECT_GT(canvas->flight, 0.05f);
    EXPECT_LT(canvas->flight, 0.3f);
    EXPECT_EQ(ScoreText(blue), "0") << "counted only once the points arrive";
    RunSeconds(0.75);
    EXPECT_FLOAT_EQ(canvas->flight, 1.0f);
    EXPECT_NEAR(point.transform().localScale().x, ScoreBoardUser::kLandedScale, 1e-5f);
    EXPECT_NEAR(text->color.a, 0.0f, 1e-5f);
    EXPECT_NEAR(text->color.r, 1.0f, 1e-5f);
    EXPECT_NEAR(text->color.g, 1.0f, 1e-5f);
    RunSeconds(0.1);
    EXPECT_FALSE(flying) << "gone 0.1 s after it arrived";
    // At 1.6 s the count has only begun. It starts on arrival at 1.5 s and is complete by 2.0 s,
    // after the next wait.
    EXPECT_NE(ScoreText(blue), "3");
    RunSeconds(0.4);
    EXPECT_EQ(ScoreText(blue), "3");
}

TEST_F(ScoreboardTest, PointsInFlightAddUpToTheLastScore) {
    ScoreboardManager& board = LoadBoard();
    for (int i = 0; i < 5; ++i) {
        board.IncrementScore(Team::Blue, 1, {0.0f, 1.0f, 0.0f});
        // The launches are 0.1 s apart, less than the half second a count may take, so points land
        // while the text is still counting for the ones before. The last launch, at 0.4 s, lands
        // at about 1.9 s, well within the wait that follows.
        RunSeconds(0.1);
    }
    RunSeconds(3.0);
    EXPECT_EQ(ScoreText(*board.blueUser), "5");
    EXPECT_EQ(board.blueUser->transform().children().size(), 2u) << "every points text is gone";
}

}  // namespace
