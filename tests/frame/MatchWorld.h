#pragma once

#include <string>

#include "content/Frame.h"
#include "content/MatchScoreboard.h"
#include "frame/Match.h"
#include "frame/ScoreBoardUser.h"
#include "frame/ScoreboardManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "support/GameWorld.h"

namespace testing_support {

// The real content with a match made by hand: a scene "Board" holds the scoreboard alone, and a
// scene "Results" the results panel alone (the real lobby makes a profile); the match ends in the
// real "Lobby".
class MatchWorld : public GameWorld {
protected:
    Match* match = nullptr;

    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        engine.RegisterScene("Board", [](platform::Engine& e) { content::BuildScoreboardInGame(e); });
        engine.RegisterScene("Results", [](platform::Engine& e) { content::BuildMatchRewardPanel(e); });
    }
    void TearDown() override { Match::Instance = nullptr; }

    static MatchData Players(std::string user = "Player1234", std::string opponent = "Opponent") {
        MatchData data;
        data.players.push_back({"device-id", std::move(user), false});
        data.players.push_back({"Bot", std::move(opponent), true});
        return data;
    }
    // A match that has not loaded any scene: for scenes a test loads itself.
    Match& MatchByHand(int matchTime = 90) {
        platform::GameObject& object = engine.CreateObject("MatchController");
        engine.DontDestroyOnLoad(object);
        match = &object.AddComponent<Match>();
        Match::Instance = match;
        match->Data = Players();
        match->Settings.MatchTime = matchTime;
        return *match;
    }
    ScoreboardManager& Board() {
        auto* board = engine.FindObjectOfType<ScoreboardManager>();
        EXPECT_NE(board, nullptr);
        return *board;
    }
    // The scoreboard alone under a hand-made match, loaded and one frame run.
    ScoreboardManager& LoadBoard(int matchTime = 90) {
        MatchByHand(matchTime);
        EXPECT_TRUE(engine.LoadScene("Board"));
        RunFrames(1);
        return Board();
    }
    static const std::string& TimeText(ScoreboardManager& board) { return board.remainingTimeText->text; }
    static const std::string& ScoreText(ScoreBoardUser& side) { return side.playerScoreText->text; }
};

}  // namespace testing_support
