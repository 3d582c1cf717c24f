/*
 * Drives a Match through its states and checks that each change is announced at most once and that
 * the right scenes load. Two registered scenes note their names in a list, and Create subscribes
 * counters before Init starts the match. Scene loads wait for a frame, so tests run frames between
 * the calls, or leave them out to end a match while its first load is pending.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Match.h"
#include "platform/Assets.h"
#include "platform/GameObject.h"
#include "support/TestWorld.h"

namespace {

// The match on its own, between two stand-in scenes that only count their loads.
class MatchTest : public testing_support::TestWorld {
protected:
    // The match time is set before any match exists, and the first test expects to find this 75 in
    // the match's settings.
    void SetUp() override {
        engine.RegisterScene("Game", [this](platform::Engine&) { loads.push_back("Game"); });
        engine.RegisterScene("Lobby", [this](platform::Engine&) { loads.push_back("Lobby"); });
        engine.assets().Object<GameSettings>("GameSettings").MatchTime = 75;
    }

    // The counters are attached before Init, so a notification sent from there on is counted.
    Match& Create() {
        platform::GameObject& object = engine.CreateObject("MatchController");
        Match& match = object.AddComponent<Match>();
        begun = match.OnBegin.Subscribe([this] { ++begins; });
        ended = match.OnEnd.Subscribe([this] { ++ends; });
        MatchData data;
        data.players = {{"me", "Skipper", false}, {"Bot", "Gull", true}};
        match.Init(std::move(data), count);
        return match;
    }

    // The match count is the test's own variable and not the one among the assets, so no profile
    // or store is needed.
    platform::Variable<int> count{"matchCountVariable", 0};
    std::vector<std::string> loads;
    platform::Subscription begun;
    platform::Subscription ended;
    int begins = 0;
    int ends = 0;
};

TEST_F(MatchTest, AMatchLoadsTheIslandBeginsOnceAndEndsOnceInTheLobby) {
    Match& match = Create();
    EXPECT_EQ(Match::Instance, &match);
    EXPECT_EQ(match.State, MatchState::Created);
    EXPECT_EQ(match.Settings.MatchTime, 75);
    RunFrames(1);
    EXPECT_EQ(loads, std::vector<std::string>{"Game"});
    EXPECT_EQ(match.State, MatchState::Loaded);
    EXPECT_EQ(Match::Instance, &match) << "the match survives the load";

    // Repeats and steps that have already been taken must change nothing: Begin is asked for three
    // times in two ways and is announced once.
    match.SetState(MatchState::Loaded);
    match.Begin();
    match.Begin();
    match.SetState(MatchState::Begin);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(match.State, MatchState::Begin);

    // Watches the object itself, since the cleared Instance alone would not show that the match
    // was destroyed.
    platform::Handle<Match> alive(&match);
    match.End(MatchResultType::Win);
    match.End(MatchResultType::Win);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(match.State, MatchState::End);
    EXPECT_EQ(Match::Instance, &match) << "until the lobby has loaded";
    // The end asks for the lobby, and the match stays reachable until that load is done, so frames
    // are needed before it is gone.
    RunFrames(2);
    EXPECT_EQ(loads, (std::vector<std::string>{"Game", "Lobby"}));
    EXPECT_EQ(Match::Instance, nullptr);
    EXPECT_FALSE(alive);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
}

// No frame runs until the end has been set, so the island's load is still pending all that time.
TEST_F(MatchTest, StatesWithoutNotificationsAndAnEndBeforeTheBegin) {
    Match& match = Create();
    match.SetState(MatchState::Created);
    match.SetState(MatchState::Loaded);
    EXPECT_EQ(begins + ends, 0);
    // Ended while the island still loads: the load does not take it back to Loaded.
    match.SetState(MatchState::End);
    EXPECT_EQ(ends, 1);
    // SetState has already ended the match, so End must not announce it a second time.
    match.End(MatchResultType::Lose);
    EXPECT_EQ(ends, 1);
    RunFrames(2);
    // The island is missing from the list: its load was replaced before any frame could carry it
    // out.
    EXPECT_EQ(loads, std::vector<std::string>{"Lobby"}) << "the lobby's load replaced the island's";
    EXPECT_EQ(Match::Instance, nullptr);
}

}  // namespace
