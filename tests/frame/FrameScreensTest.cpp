/*
 * Plays the login and lobby screens through taps and typed text on a headless engine, with the
 * saved profile chosen by each test. The keys in the store decide the route: a first run passes
 * the terms and the name and starts a search by itself, while a profile with matches behind it
 * goes to a lobby that waits. A test therefore fills the store before it loads a scene, and runs a
 * frame after the login for the lobby to appear. A search ends when Match::Instance is set, which
 * has to be cleared before the next search can be observed.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/FrameScreens.h"
#include "frame/FrameWorld.h"
#include "frame/Match.h"
#include "frame/MatchDriver.h"
#include "frame/MatchRewardPanel.h"
#include "frame/MatchmakingPage.h"
#include "frame/UserManager.h"
#include "leaderboard/LeaderboardPanel.h"
#include "platform/Device.h"

namespace {

using frame_testing::FrameWorld;

// Adds short cuts to the screens on top of FrameWorld. The field and the page are looked up at
// each call, because tests load scenes repeatedly and a reference kept from an earlier scene may
// no longer be valid. Both lookups are dereferenced unchecked, so the right scene has to be loaded
// first.
class FrameScreensTest : public FrameWorld {
protected:
    platform::TextInput& NameField() {
        return *Object(content::kNameField).GetComponent<platform::TextInput>();
    }
    const std::vector<std::string>& Opened() { return engine.device().openedUrls(); }
    bool InLobby() { return engine.activeScene() == "Lobby"; }
    MatchmakingPage& Matchmaking() { return *engine.FindObjectOfType<MatchmakingPage>(); }
};

TEST_F(FrameScreensTest, AFirstRunGoesThroughTheTermsAndTheNameToMatchmaking) {
    ASSERT_TRUE(engine.LoadScene("Login"));
    EXPECT_TRUE(Shows(content::kTermsPanel));
    EXPECT_FALSE(Shows(content::kNamePanel));
    // Copied before any tap, to show that the name field is filled with it and that submitting it
    // untouched stores the same name.
    const std::string generated = user().value().name;

    ASSERT_TRUE(Tap(content::kLoginShowTermsButton));
    // One tap opens both pages, the terms first and the privacy page second.
    ASSERT_EQ(Opened().size(), 2u);
    EXPECT_EQ(Opened()[0], engine.assets().Object<content::WebPages>(content::kWebPagesAsset).termsOfService);
    EXPECT_TRUE(Opened()[0].ends_with("/web/terms.html")) << Opened()[0];
    EXPECT_TRUE(Opened()[1].ends_with("/web/privacy.html")) << Opened()[1];
    EXPECT_TRUE(Shows(content::kTermsPanel)) << "reading the terms does not accept them";

    ASSERT_TRUE(Tap(content::kLoginAcceptTermsButton));
    EXPECT_FALSE(Shows(content::kTermsPanel));
    EXPECT_EQ(NameField().text(), generated);
    ASSERT_TRUE(Tap(content::kLoginSubmitNameButton));
    RunFrames(1);
    ASSERT_TRUE(InLobby());
    // Never played: matchmaking starts by itself.
    EXPECT_TRUE(Matchmaking().IsSearching());
    EXPECT_TRUE(Shows(content::kMatchmakingPage));
    EXPECT_EQ(engine.store().GetString("user"), R"({"id":"headless-device","name":")" + generated + R"("})");
}

TEST_F(FrameScreensTest, TheNameIsStoredAsTypedWithinTheFieldsLimits) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Only the control characters go, so "[31m" stays behind once its escape is dropped. The last
    // case types a letter of two bytes: 24 of them take 48 bytes, while a limit in bytes would
    // have kept 12.
    const Case cases[] = {
        {"", ""},                                                    // an empty name is a name
        {"  Sea Dog  ", "  Sea Dog  "},                              // no trimming
        {"Bad\x1b[31mName\t\n", "Bad[31mName"},                      // no control characters
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWX"},  // 24 characters at most
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
         "\xa9"},  // characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Makes every case a first run again; otherwise the login would find the name saved by the
        // case before.
        engine.store().DeleteAll();
        ASSERT_TRUE(engine.LoadScene("Login"));
        ASSERT_TRUE(Tap(content::kLoginAcceptTermsButton));
        // Backspace returns false once nothing is left, so this empties the field of the generated
        // name before typing.
        while (NameField().Backspace()) {
        }
        NameField().TypeText(c.typed);
        ASSERT_TRUE(Tap(content::kLoginSubmitNameButton));
        EXPECT_EQ(user().value().name, c.stored);
        // The expected text is built by the same JSON writer, so any escaping in the name matches.
        EXPECT_EQ(engine.store().GetString("user"),
                  platform::ToJsonText(UserModel{"headless-device", c.stored}));
        RunFrames(1);
        EXPECT_TRUE(InLobby());
    }
}

TEST_F(FrameScreensTest, AfterAMatchTheLoginGoesStraightToALobbyThatWaits) {
    // A played match is what lets the login skip both panels and keeps the lobby from searching by
    // itself. All the keys are written before the scene loads.
    engine.store().SetInt("match_count", 3);
    engine.store().SetInt("model_version", 4);
    engine.store().SetString("user", R"({"id":"x","name":"Skipper"})");
    engine.store().SetString("league", R"({"cups":37})");
    engine.store().SetString("experience", R"({"level":4,"exp":10})");
    ASSERT_TRUE(engine.LoadScene("Login"));
    EXPECT_FALSE(Shows(content::kTermsPanel));
    EXPECT_FALSE(Shows(content::kNamePanel));
    RunFrames(1);
    ASSERT_TRUE(InLobby());
    EXPECT_FALSE(Matchmaking().IsSearching());
    EXPECT_FALSE(Shows(content::kMatchmakingPage));

    platform::GameObject& card = Object("ProfileCard");
    EXPECT_EQ(TextOf(card, "UserName"), "Skipper");
    EXPECT_EQ(TextOf(card, "CupCount"), "37");
    EXPECT_EQ(TextOf(card, "LevelCount"), "4");
    // The texts follow the profile (the results panel grants after the lobby is built).
    content::EnsureUserManager(engine).IncrementCup(10);
    // No frame has run since the cups were added, so the text follows the change itself: 37 + 10 =
    // 47.
    EXPECT_EQ(TextOf(card, "CupCount"), "47");

    ASSERT_TRUE(Tap(content::kLobbyCommunityButton));
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_TRUE(Opened()[0].ends_with("/web/community.html")) << Opened()[0];

    ASSERT_TRUE(Tap(content::kLobbyPlayButton));
    EXPECT_TRUE(Matchmaking().IsSearching());
}

TEST_F(FrameScreensTest, MatchmakingFlicksThroughOpponentsNearTheUsersCupsThenLoadsTheIsland) {
    struct Case {
        // Opponents range from 15 cups below the user to 14 above, with nothing under 0: 30 gives
        // 15 to 44, and 10 gives 0 to 24 because -5 becomes 0.
        int cups, lowest, highest;
    };
    const Case cases[] = {{30, 15, 44}, {10, 0, 24}, {0, 0, 14}};
    // With one match played the lobby does not search by itself, so the time is measured from the
    // Show below.
    engine.store().SetInt("match_count", 1);
    // Kept across all 48 searches, since the duration does not depend on the cups.
    double quickest = 100.0, slowest = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cups);
        int lowest = 1 << 30, highest = -1;
        // At 20 flicks or more each, 16 searches give at least 320 draws, enough to expect both
        // ends of a range of 30 values.
        for (int search = 0; search < 16; ++search) {
            ASSERT_TRUE(engine.LoadScene("Lobby"));
            league().SetSilently({c.cups});
            const double start = engine.time().time;
            Matchmaking().Show();
            Matchmaking().Show();  // a second tap does not start a second search
            platform::GameObject& opponent = Object("Opponent");
            std::string shown;
            // The name and the cups are read before each tick, so when the match appears the last
            // name read is the one that was on screen just before it.
            while (Match::Instance == nullptr) {
                shown = TextOf(opponent, "Name");
                lowest = std::min(lowest, Matchmaking().enemyCups());
                highest = std::max(highest, Matchmaking().enemyCups());
                engine.Tick(kFrame);
                // Above the longest possible search, so a search that never ends fails here
                // instead of looping forever.
                ASSERT_LT(engine.time().time - start, 7.0);
            }
            const double took = engine.time().time - start;
            quickest = std::min(quickest, took);
            slowest = std::max(slowest, took);
            ASSERT_EQ(Match::Instance->Data.players.size(), 2u);
            EXPECT_EQ(Match::Instance->Data.players[0].Name, user().value().name);
            EXPECT_EQ(Match::Instance->Data.players[0].UserID, user().value().id);
            EXPECT_EQ(Match::Instance->Data.players[1].UserID, "Bot");
            EXPECT_TRUE(Match::Instance->Data.players[1].IsBot);
            EXPECT_EQ(Match::Instance->Data.players[1].Name, shown) << "the name it settled on";
            // The loop above runs only while there is no match, so each search has to start with
            // the last one gone.
            engine.Destroy(&Match::Instance->gameObject());
        }
        EXPECT_EQ(lowest, c.lowest);
        EXPECT_EQ(highest, c.highest);
    }
    // 20 to 49 flicks of 0.1 s, then the last name held for 1 s.
    EXPECT_GE(quickest, 3.0 - 1e-6);
    // The longest search is 49 * 0.1 + 1 = 5.9 s, the shortest 20 * 0.1 + 1 = 3 s; the small
    // margin absorbs rounding in the summed frame times.
    EXPECT_LE(slowest, 5.9 + 1e-6);

    ASSERT_TRUE(engine.LoadScene("Lobby"));
    Matchmaking().Show();
    ASSERT_TRUE(RunUntil([] { return Match::Instance != nullptr; }, 7.0));
    // The match is created first and the island's scene is active a frame later. The match has to
    // outlive that change of scene.
    RunFrames(1);
    EXPECT_EQ(engine.activeScene(), "Game");
    ASSERT_NE(Match::Instance, nullptr);
    EXPECT_EQ(Match::Instance->State, MatchState::Loaded);
    EXPECT_EQ(Match::Instance->gameObject().name(), "MatchController");
}

TEST_F(FrameScreensTest, APoolEndingInALineFeedCanMatchAnOpponentWithoutAName) {
    // Splitting at the line feed leaves two entries, "Ann" and an empty one after it.
    engine.assets().Object<std::string>(content::kNamePool) = "Ann\n";
    engine.store().SetInt("match_count", 1);
    bool sawEmpty = false;
    // Stops at the first empty name. If both entries are equally likely, ten searches miss it
    // about once in 1024 runs.
    for (int search = 0; search < 10 && !sawEmpty; ++search) {
        ASSERT_TRUE(engine.LoadScene("Lobby"));
        Matchmaking().Show();
        ASSERT_TRUE(RunUntil([] { return Match::Instance != nullptr; }, 7.0));
        // Taken as a copy, since the match is destroyed before the name is used for the last time.
        const std::string name = Match::Instance->Data.players[1].Name;
        EXPECT_TRUE(name == "Ann" || name.empty()) << name;
        sawEmpty = name.empty();
        engine.Destroy(&Match::Instance->gameObject());
    }
    EXPECT_TRUE(sawEmpty);
}

// A first match the game was closed in: the lobby shows its loss, and waits on the results instead
// of searching for the next match under them.
TEST_F(FrameScreensTest, AFirstMatchLeftUnfinishedShowsItsLossAndStartsNoSearch) {
    engine.store().SetInt(MatchDriver::kUnfinishedMatchKey, 1);
    content::EnsureUserManager(engine);
    // With no match counted yet, the lobby would normally start a search by itself, which is
    // exactly what the results must hold back.
    ASSERT_EQ(matches().value(), 0);
    ASSERT_TRUE(engine.LoadScene("Lobby"));
    RunFrames(1);
    auto* results = engine.FindObjectOfType<MatchRewardPanel>();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->loseTitle->activeSelf());
    // The abandoned match counts as played, so the number goes from 0 to 1.
    EXPECT_EQ(matches().value(), 1);
    EXPECT_FALSE(Matchmaking().IsSearching());
    // Longer than the 5.9 s a search can take, so one running unseen would have produced a match
    // by now.
    RunSeconds(10.0);
    EXPECT_TRUE(InLobby());
    EXPECT_EQ(Match::Instance, nullptr);
}

// The results' LEADERBOARD opens the leaderboard also when the user has not climbed (here: on top
// before and after), where the climb's own showing does not happen.
TEST_F(FrameScreensTest, TheResultsOpenTheLeaderboardWithoutAClimb) {
    engine.store().SetInt("match_count", 1);
    content::EnsureUserManager(engine);
    league().SetValue({5000});
    ASSERT_TRUE(engine.LoadScene("Lobby"));
    auto* board = engine.FindObjectOfType<Game::Script::Leaderboard::LeaderboardPanel>();
    ASSERT_NE(board, nullptr);
    // A look at the board puts the user's cups into it: first place.
    ASSERT_TRUE(Tap(content::kLobbyLeaderboardButton));
    RunFrames(2);
    ASSERT_TRUE(Tap(content::kLeaderboardCloseButton));
    // The test rests on this: already at rank 1, the user has nowhere to climb, so only the button
    // can bring up the board.
    ASSERT_EQ(board->manager()->selfUser->rank, 1);

    engine.FindObjectOfType<MatchRewardPanel>()->Show(MatchResultType::Lose);
    RunSeconds(0.5);
    ASSERT_TRUE(Tap(content::kRewardLeaderboardButton));
    RunFrames(2);
    // Fully visible without a climb in progress, which shows that the tap opened the board and not
    // the climb.
    EXPECT_FALSE(board->climbing());
    EXPECT_FLOAT_EQ(board->canvasGroup->alpha, 1.0f);
    EXPECT_TRUE(Tap(content::kLeaderboardCloseButton)) << "and it can be closed";
}

}  // namespace
