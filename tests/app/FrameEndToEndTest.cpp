#include <gtest/gtest.h>

#include <string>

#include "app/AutoPlayer.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "content/FrameScreens.h"
#include "content/PlayerTemplate.h"
#include "core/DataManager.h"
#include "frame/ExperienceModel.h"
#include "frame/LeagueModel.h"
#include "frame/Match.h"
#include "frame/UserModel.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/UiElements.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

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
    void ExpectProfileStored() {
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
            15.0));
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
        Match::Instance->End(MatchResultType::Win);
        ASSERT_TRUE(
            RunUntil([&] { return engine.activeScene() == "Lobby" && Match::Instance == nullptr; }, 2.0));
        ExpectProfileStored();
        // The island ended with a save: what the store holds is the island as it was left.
        goldAfterMatch = Gold();
        EXPECT_GT(goldAfterMatch + engine.assets().Var<int>("storeCount").value(), 0)
            << "the island was played";
        islandAfterMatch = engine.store().GetString("SnapShot");
        auto* manager = engine.assets().Find<DataManagement::DataManager>(content::kDataManagerAsset);
        ASSERT_NE(manager, nullptr);
        EXPECT_TRUE(manager->DamagedCopyKeys().empty());
    }
    // Back in the lobby the automatic player goes on to the next match.
    EXPECT_TRUE(RunUntil([&] { return Match::Instance != nullptr; }, 10.0));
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

// After a match the automatic player reads the results, looks at the leaderboard, closes it and
// plays again, tapping the buttons by their names like a person taps what is on top. The two
// panels here are stand-ins with just those buttons.
TEST_F(FrameEndToEndTest, AfterAMatchItLooksAtTheResultsAndTheLeaderboardThenPlaysAgain) {
    engine.store().SetInt("match_count", 1);  // the lobby waits
    ASSERT_TRUE(engine.LoadScene("Lobby"));
    const auto panel = [&](std::string_view name, int sortOrder) -> platform::Button& {
        platform::GameObject& screen = engine.CreateObject(std::string(name) + "Screen");
        auto& canvas = screen.AddComponent<platform::Canvas>();
        canvas.referenceSize = {1920.0f, 1080.0f};
        canvas.sortOrder = sortOrder;
        platform::GameObject& backdrop = engine.CreateObject("Backdrop", &screen.transform());
        platform::UiRect::Of(backdrop).size = {1920.0f, 1080.0f};
        backdrop.AddComponent<platform::Image>();
        platform::GameObject& object = engine.CreateObject(std::string(name), &screen.transform());
        platform::UiRect::Of(object).size = {400.0f, 120.0f};
        return object.AddComponent<platform::Button>();
    };
    platform::Button& toBoard = panel(content::kRewardLeaderboardButton, 50);
    platform::Button& close = panel(content::kLeaderboardCloseButton, 60);
    close.transform().parent()->gameObject().SetActive(false);
    double boardAt = -1.0, closedAt = -1.0;
    toBoard.onClick.Add([&] {
        boardAt = engine.time().time;
        toBoard.transform().parent()->gameObject().SetActive(false);
        close.transform().parent()->gameObject().SetActive(true);
    });
    close.onClick.Add([&] {
        closedAt = engine.time().time;
        close.transform().parent()->gameObject().SetActive(false);
    });
    engine.System<app::AutoPlayer>();
    const double start = engine.time().time;

    ASSERT_TRUE(RunUntil([&] { return Match::Instance != nullptr; }, 20.0));
    EXPECT_GE(boardAt - start, 2.5 - 1e-6) << "the results stay in sight for a while";
    EXPECT_GE(closedAt - boardAt, 3.0 - 1e-6) << "and so does the leaderboard";
    EXPECT_GE(engine.time().time - closedAt, 1.5 + 3.0 - 1e-6) << "then PLAY, and the search takes its time";
    EXPECT_EQ(Match::Instance->Data.players.size(), 2u);
}

}  // namespace
