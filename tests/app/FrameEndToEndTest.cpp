#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoPlayer.h"
#include "content/AudioSettingsStore.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "content/FrameScreens.h"
#include "content/GameScene.h"
#include "content/PlayerTemplate.h"
#include "content/SettingsScreen.h"
#include "core/DataManager.h"
#include "frame/ExperienceModel.h"
#include "frame/LeagueModel.h"
#include "frame/Match.h"
#include "frame/MatchDriver.h"
#include "frame/MatchRewardPanel.h"
#include "frame/UserModel.h"
#include "leaderboard/LeaderboardData.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/UiElements.h"
#include "support/StoreCopy.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
// From the lobby after a match to the next match on the island, as the automatic player goes:
// the results read (2.5 s), the leaderboard's climb and a look at it (up to 2 s and 3 s), PLAY
// (1.5 s) and the longest search (5.9 s), with room to spare.
constexpr double kLobbyToNextMatch = 20.0;

// A new install played by the automatic player through the whole frame, twice: the first
// screens, the lobby, matchmaking, a match on the island, the way back to the lobby.
class FrameEndToEndTest : public ::testing::Test {
protected:
    platform::Engine engine{platform::Services::Headless(5)};

    void SetUp() override {
        content::ContentError error;
        ASSERT_TRUE(content::Register(engine, error)) << error.Describe();
    }

    template <class Done>
    bool RunUntil(Done done, double seconds) {
        const double end = engine.time().time + seconds;
        while (!done()) {
            if (engine.time().time >= end) return false;
            engine.Tick(kFrame);
        }
        return true;
    }
    void RunSeconds(double seconds) {
        const double end = engine.time().time + seconds - 1e-9;
        while (engine.time().time < end)
            engine.Tick(kFrame);
    }

    // What the store holds of the profile is what the screens show.
    void ExpectProfileStored() { ExpectProfileStored(engine); }
    static void ExpectProfileStored(platform::Engine& engine) {
        platform::Assets& assets = engine.assets();
        platform::KeyValueStore& store = engine.store();
        EXPECT_EQ(store.GetInt("model_version"), 4);
        EXPECT_EQ(store.GetInt("match_count", -1), assets.Var<int>(content::kMatchCountVariable).value());
        EXPECT_EQ(store.GetString("user"),
                  platform::ToJsonText(assets.Var<UserModel>(content::kUserModelVariable).value()));
        EXPECT_EQ(store.GetString("league"),
                  platform::ToJsonText(assets.Var<LeagueModel>(content::kLeagueModelVariable).value()));
        EXPECT_EQ(
            store.GetString("experience"),
            platform::ToJsonText(assets.Var<ExperienceModel>(content::kExperienceModelVariable).value()));
    }
    int Gold() { return engine.assets().Var<int>(content::kGoldAmountVariable).value(); }
    int Cups() { return engine.assets().Var<LeagueModel>(content::kLeagueModelVariable).value().cups; }
    bool Clickable(std::string_view name) {
        platform::GameObject* object = engine.Find(name);
        auto* button = object != nullptr ? object->GetComponent<platform::Button>() : nullptr;
        return button != nullptr && button->IsClickable();
    }
};

TEST_F(FrameEndToEndTest, TwoMatchesFromANewInstallKeepTheProfileAndTheIsland) {
    ASSERT_TRUE(engine.LoadScene(content::kFirstScene));
    ASSERT_EQ(engine.activeScene(), "Login");
    engine.System<app::AutoPlayer>();
    ExpectProfileStored();
    const UserModel user = engine.assets().Var<UserModel>(content::kUserModelVariable).value();
    EXPECT_FALSE(engine.store().HasKey("SnapShot")) << "the island starts with the first match";

    ASSERT_TRUE(RunUntil([&] { return engine.activeScene() == "Lobby"; }, 10.0));
    EXPECT_EQ(engine.assets().Var<UserModel>(content::kUserModelVariable).value(), user)
        << "it kept its name";
    ExpectProfileStored();

    std::string islandAfterMatch;
    int goldAfterMatch = 0;
    for (int match = 1; match <= 2; ++match) {
        SCOPED_TRACE(match);
        // The first one starts by itself; the second from the lobby's play button.
        ASSERT_TRUE(RunUntil(
            [&] {
                return engine.activeScene() == "Game" && Match::Instance != nullptr &&
                       Match::Instance->State == MatchState::Loaded;
            },
            kLobbyToNextMatch));
        ASSERT_EQ(Match::Instance->Data.players.size(), 2u);
        EXPECT_EQ(Match::Instance->Data.players[0].Name, user.name);
        EXPECT_TRUE(Match::Instance->Data.players[1].IsBot);
        ASSERT_TRUE(engine.store().HasKey("SnapShot"));
        if (match == 2) {
            // The island is the one the first match left.
            EXPECT_EQ(engine.store().GetString("SnapShot"), islandAfterMatch);
            EXPECT_EQ(Gold(), goldAfterMatch);
        }

        // Whatever drives the match begins it, and ends it when the time is up.
        Match::Instance->Begin();
        RunSeconds(30.0);
        const int cupsBefore = Cups();
        Match::Instance->End(MatchResultType::Win);
        ASSERT_TRUE(
            RunUntil([&] { return engine.activeScene() == "Lobby" && Match::Instance == nullptr; }, 2.0));
        // The results panel granted the win as the lobby opened.
        EXPECT_EQ(Cups(), cupsBefore + MatchRewardPanel::RewardCups(MatchResultType::Win));
        EXPECT_EQ(engine.assets().Var<int>(content::kMatchCountVariable).value(), match);
        ExpectProfileStored();
        // The island ended with a save: what the store holds is the island as it was left.
        goldAfterMatch = Gold();
        EXPECT_GT(goldAfterMatch + engine.assets().Var<int>("storeCount").value(), 0)
            << "the island was played";
        islandAfterMatch = engine.store().GetString("SnapShot");
        auto* manager = engine.assets().Find<DataManagement::DataManager>(content::kDataManagerAsset);
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->DamagedCopyKeys().empty());

        // Once the leaderboard has been looked at, it holds the user with the cups just won.
        ASSERT_TRUE(RunUntil([&] { return Clickable(content::kLeaderboardCloseButton); }, 10.0));
        Game::Script::Leaderboard::LeaderboardData board;
        ASSERT_TRUE(platform::FromJsonText(engine.store().GetString("leaderboard"), board));
        const auto self = std::find_if(board.users.begin(), board.users.end(),
                                       [](const auto& entry) { return entry->id == "self"; });
        ASSERT_NE(self, board.users.end());
        EXPECT_EQ((*self)->cup, Cups());
        EXPECT_EQ((*self)->userName, user.name);
    }
    // Back in the lobby the automatic player goes on to the next match.
    EXPECT_TRUE(RunUntil([&] { return Match::Instance != nullptr; }, kLobbyToNextMatch));
}

TEST_F(FrameEndToEndTest, ADamagedProfileIsKeptAsideAndTheFrameGoesOn) {
    engine.store().SetInt("match_count", 2);
    engine.store().SetInt("model_version", 4);
    engine.store().SetString("user", R"({"id":"me","name":"Skipper"})");
    engine.store().SetString("league", R"({"cups":)");
    engine.store().SetString("experience", R"({"level":3,"exp":40})");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(engine.LoadScene(content::kFirstScene));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("isleforge: the saved profile could not be read (league: not valid JSON"),
              std::string::npos)
        << said;
    EXPECT_EQ(engine.store().GetString("league.bad"), R"({"cups":)");
    EXPECT_EQ(engine.store().GetString("league"), R"({"cups":0})");
    EXPECT_EQ(engine.store().GetString("user"), R"({"id":"me","name":"Skipper"})");
    const auto& console = engine.assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset);
    ASSERT_EQ(console.size(), 1u);
    // Two matches played: straight on to the lobby, which waits.
    engine.System<app::AutoPlayer>();
    ASSERT_TRUE(RunUntil([&] { return engine.activeScene() == "Lobby"; }, 2.0));
    ExpectProfileStored();
}

// A stored leaderboard that cannot be used is kept aside as it was, a new one is made and shown,
// and one line says so on stderr and in the debug console.
TEST_F(FrameEndToEndTest, ADamagedLeaderboardIsKeptAsideAndTheLobbyShowsANewOne) {
    struct Case {
        const char* name;
        const char* stored;
        const char* reason;
    };
    const Case cases[] = {
        {"not JSON", R"({"users":[{"id":"self")", "the saved leaderboard could not be read ("},
        {"no self", R"({"users":[{"id":"fake1","rank":1,"userName":"Ann","cup":7}]})",
         "the saved leaderboard could not be read (no entry with id \"self\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Engine run{platform::Services::Headless(7)};
        content::ContentError error;
        ASSERT_TRUE(content::Register(run, error)) << error.Describe();
        platform::KeyValueStore& store = run.store();
        store.SetInt("match_count", 2);  // the lobby waits
        store.SetInt("model_version", 4);
        store.SetString("user", R"({"id":"me","name":"Skipper"})");
        store.SetString("league", R"({"cups":12})");
        store.SetString("experience", R"({"level":3,"exp":40})");
        store.SetString("leaderboard", c.stored);

        testing::internal::CaptureStderr();
        ASSERT_TRUE(run.LoadScene(content::kFirstScene));
        for (int frame = 0; frame < 3 && run.activeScene() != "Lobby"; ++frame)
            run.Tick(kFrame);
        ASSERT_EQ(run.activeScene(), "Lobby");
        platform::GameObject* open = run.Find(content::kLobbyLeaderboardButton);
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->GetComponent<platform::Button>()->Click());
        bool shown = false;
        for (int frame = 0; frame < 600 && !shown; ++frame) {
            run.Tick(kFrame);
            platform::GameObject* close = run.Find(content::kLeaderboardCloseButton);
            auto* button = close != nullptr ? close->GetComponent<platform::Button>() : nullptr;
            shown = button != nullptr && button->IsClickable();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown) << "the leaderboard opens";

        EXPECT_EQ(store.GetString("leaderboard.bad"), c.stored) << "kept as it was";
        Game::Script::Leaderboard::LeaderboardData board;
        ASSERT_TRUE(platform::FromJsonText(store.GetString("leaderboard"), board)) << "a new one stored";
        const auto self = std::find_if(board.users.begin(), board.users.end(),
                                       [](const auto& entry) { return entry->id == "self"; });
        ASSERT_NE(self, board.users.end());
        EXPECT_EQ((*self)->userName, "Skipper");
        EXPECT_EQ((*self)->cup, 12);
        EXPECT_GT(board.users.size(), 1u);

        EXPECT_NE(said.find(std::string("isleforge: ") + c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("kept it as leaderboard.bad and made a new leaderboard"), std::string::npos)
            << said;
        const auto& console = run.assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console[0].rfind(c.reason, 0), 0u) << console[0];
        ExpectProfileStored(run);
    }
}

// The game closed during the first match, before its time was up, and started again on the same
// save: the terms were accepted and the name chosen then, so the login goes on to the lobby, which
// shows and counts the loss and waits.
TEST_F(FrameEndToEndTest, AFirstMatchLeftUnfinishedGoesStraightToTheLobbyAtTheNextStart) {
    ASSERT_TRUE(engine.LoadScene(content::kFirstScene));
    engine.System<app::AutoPlayer>();
    const UserModel user = engine.assets().Var<UserModel>(content::kUserModelVariable).value();
    ASSERT_TRUE(
        RunUntil([&] { return Match::Instance != nullptr && Match::Instance->State == MatchState::Loaded; },
                 10.0 + kLobbyToNextMatch));
    Match::Instance->Begin();
    RunSeconds(5.0);
    ASSERT_EQ(engine.store().GetInt("match_count", -1), 0);
    ASSERT_TRUE(engine.store().HasKey(MatchDriver::kUnfinishedMatchKey));

    // What the closed game left on the disk, and nothing of the run it was in.
    platform::Engine next{platform::Services::Headless(6)};
    testing_support::CopyStore(engine.store(), next.store());
    engine.Destroy(&Match::Instance->gameObject());
    engine.Tick(kFrame);
    ASSERT_EQ(Match::Instance, nullptr);
    content::ContentError error;
    ASSERT_TRUE(content::Register(next, error)) << error.Describe();

    ASSERT_TRUE(next.LoadScene(content::kFirstScene));
    EXPECT_EQ(next.Find(content::kTermsPanel), nullptr) << "the terms were accepted in the first run";
    EXPECT_EQ(next.Find(content::kNamePanel), nullptr);
    for (int frame = 0; frame < 3 && next.activeScene() != "Lobby"; ++frame)
        next.Tick(kFrame);
    ASSERT_EQ(next.activeScene(), "Lobby");
    next.Tick(kFrame);  // the lobby's first frame
    auto* results = next.FindObjectOfType<MatchRewardPanel>();
    ASSERT_NE(results, nullptr);
    ASSERT_NE(results->loseTitle, nullptr);
    EXPECT_TRUE(results->loseTitle->activeSelf());
    EXPECT_EQ(next.assets().Var<int>(content::kMatchCountVariable).value(), 1);
    EXPECT_EQ(next.assets().Var<LeagueModel>(content::kLeagueModelVariable).value().cups,
              MatchRewardPanel::RewardCups(MatchResultType::Lose));
    EXPECT_EQ(next.assets().Var<UserModel>(content::kUserModelVariable).value(), user) << "the same user";
    EXPECT_FALSE(next.store().HasKey(MatchDriver::kUnfinishedMatchKey)) << "the loss is counted once";
    ExpectProfileStored(next);
    // The lobby waits on the results: no search under them.
    for (int frame = 0; frame < 600; ++frame)
        next.Tick(kFrame);
    EXPECT_EQ(next.activeScene(), "Lobby");
    EXPECT_EQ(Match::Instance, nullptr);
}

// After a match the automatic player reads the results, looks at the leaderboard, closes it and
// plays again, tapping the buttons by their names like a person taps what is on top.
TEST_F(FrameEndToEndTest, AfterAMatchItLooksAtTheResultsAndTheLeaderboardThenPlaysAgain) {
    engine.store().SetInt("match_count", 1);  // the lobby waits
    ASSERT_TRUE(engine.LoadScene("Lobby"));
    // What the end of a match does once the lobby is there.
    engine.FindObjectOfType<MatchRewardPanel>()->Show(MatchResultType::Win);
    const auto clickedAt = [&](std::string_view name, double& at) {
        platform::GameObject* object = engine.Find(name);
        ASSERT_NE(object, nullptr) << name;
        object->GetComponent<platform::Button>()->onClick.Add([this, &at] { at = engine.time().time; });
    };
    double boardAt = -1.0, closedAt = -1.0, playAt = -1.0, againAt = -1.0;
    clickedAt(content::kRewardLeaderboardButton, boardAt);
    clickedAt(content::kLeaderboardCloseButton, closedAt);
    clickedAt(content::kLobbyPlayButton, playAt);
    clickedAt(content::kRewardAgainButton, againAt);
    engine.System<app::AutoPlayer>();
    const double start = engine.time().time;

    ASSERT_TRUE(RunUntil([&] { return Match::Instance != nullptr; }, kLobbyToNextMatch));
    EXPECT_GE(boardAt - start, 2.5 - 1e-6) << "the results stay in sight for a while";
    EXPECT_GE(closedAt - boardAt, 3.0 - 1e-6) << "and so does the leaderboard";
    EXPECT_GE(playAt - closedAt, 1.5 - 1e-6) << "then PLAY in the lobby";
    EXPECT_GE(engine.time().time - playAt, 3.0 - 1e-6) << "and the search takes its time";
    EXPECT_LT(againAt, 0.0) << "the results were left for the leaderboard";
    EXPECT_EQ(Match::Instance->Data.players.size(), 2u);
}

}  // namespace

namespace {

// Settings a person opened (the lobby's button, or the pause menu on the island) cover every
// button the automatic player taps: it closes them, leaves them as they were, and goes on.
TEST_F(FrameEndToEndTest, TheAutomaticPlayerClosesOpenSettingsAndGoesOn) {
    engine.store().SetInt("match_count", 1);  // the lobby waits
    ASSERT_TRUE(engine.LoadScene("Lobby"));
    engine.Tick(kFrame);
    content::OpenSettings(engine);
    engine.System<app::AutoPlayer>();
    ASSERT_TRUE(RunUntil([&] { return content::ShownSettings(engine) == nullptr; }, 3.0));
    ASSERT_TRUE(RunUntil([&] { return engine.activeScene() == content::kGameScene; }, kLobbyToNextMatch));
    engine.Tick(kFrame);

    content::OpenSettings(engine);
    ASSERT_TRUE(RunUntil([&] { return content::ShownSettings(engine) == nullptr; }, 1.0));
    const auto& settings = content::AudioSettingsOf(engine.assets());
    EXPECT_TRUE(settings.music->value());
    EXPECT_TRUE(settings.sound->value());
    EXPECT_TRUE(settings.vibration->value());
    EXPECT_FALSE(engine.store().HasKey(content::kAudioSettingsKey)) << "nothing changed, nothing stored";
}

}  // namespace
