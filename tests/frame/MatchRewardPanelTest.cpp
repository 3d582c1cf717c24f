/*
 * Checks the lobby's result panel: what Show grants to the profile, how the experience bar runs
 * from the old figures to the new, and where the buttons lead. The model variables are set first,
 * then a scene with the panel is loaded, then Show is called and game time is run to step the
 * animations. Granting needs a profile, which the lobby brings along and the bare "Results" scene
 * does not.
 */
#include <gtest/gtest.h>

#include <string>

#include "MatchWorld.h"
#include "frame/MatchDriver.h"
#include "frame/MatchRewardPanel.h"
#include "frame/UserManager.h"
#include "platform/Assets.h"
#include "platform/KeyValueStore.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"

namespace {

using testing_support::MatchWorld;

class MatchRewardPanelTest : public MatchWorld {
protected:
    MatchRewardPanel* panel = nullptr;

    // Each load builds a new panel, so the pointer is looked up again here, and one kept from an
    // earlier scene must not be used.
    void LoadLobby(const char* scene = "Lobby") {
        ASSERT_TRUE(engine.LoadScene(scene));
        panel = engine.FindObjectOfType<MatchRewardPanel>();
        ASSERT_NE(panel, nullptr);
    }
    platform::Variable<ExperienceModel>& Experience() {
        return engine.assets().Var<ExperienceModel>(content::kExperienceModelVariable);
    }
    platform::Variable<LeagueModel>& League() {
        return engine.assets().Var<LeagueModel>(content::kLeagueModelVariable);
    }
    // These readers give what the player sees, which lags behind the model variables while the bar
    // is moving.
    std::string ExpText() const { return panel->expPercentText->text; }
    float Bar() const { return panel->expBar->value; }
    std::string Level() const { return panel->levelText->text; }
    platform::Button& ButtonNamed(std::string_view name) {
        platform::GameObject* object = engine.Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object->GetComponent<platform::Button>();
    }
};

TEST_F(MatchRewardPanelTest, ShowingAResultGrantsItsRewardAndShowsWhatWasGained) {
    content::EnsureUserManager(engine);
    const struct {
        MatchResultType result;
        int cups;
        int exp;
        const char* title;
    } cases[] = {{MatchResultType::Win, 10, 50, "Win"},
                 {MatchResultType::Lose, 2, 10, "Lose"},
                 {MatchResultType::Draw, 5, 25, "Draw"}};
    // The models are set back to 30 cups and level 2 with 40 experience each round, so rewards do
    // not add up across the cases. The match count is not reset, so it is compared with its value
    // before the load.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        League().SetValue({30});
        Experience().SetValue({2, 40});
        const int count = engine.assets().Var<int>(content::kMatchCountVariable).value();
        ASSERT_NO_FATAL_FAILURE(LoadLobby());
        panel->Show(c.result);
        EXPECT_EQ(League().value().cups, 30 + c.cups);
        EXPECT_EQ(Experience().value(), (ExperienceModel{2, 40 + c.exp}));
        EXPECT_EQ(engine.assets().Var<int>(content::kMatchCountVariable).value(), count + 1);
        EXPECT_EQ(panel->currentCupCountText->text, std::to_string(c.cups));
        // The title objects are named like the cases' titles, so exactly the one matching the
        // result may be active.
        for (platform::GameObject* title : {panel->winTitle, panel->loseTitle, panel->drawTitle})
            EXPECT_EQ(title->activeSelf(), title->name() == c.title) << title->name();
        // The model already holds the reward, but the bar starts from the old 40 of the 200 that
        // level 2 needs, which is 0.2. A win then moves it to 90 / 200, or 0.45.
        EXPECT_EQ(Level(), "2");
        EXPECT_EQ(ExpText(), "40/ 200");
        EXPECT_FLOAT_EQ(Bar(), 0.2f);
        RunSeconds(1.0);
        EXPECT_EQ(ExpText(), std::to_string(40 + c.exp) + "/ 200");
        EXPECT_FLOAT_EQ(Bar(), (40.0f + c.exp) / 200.0f);
        EXPECT_FLOAT_EQ(panel->_canvasGroup->alpha, 1.0f);
        EXPECT_TRUE(panel->_canvasGroup->interactable);
    }
}

TEST_F(MatchRewardPanelTest, ANewLevelFillsTheBarPulsesTheLevelAndFillsAgainAgainstTheNewLevel) {
    ASSERT_NO_FATAL_FAILURE(LoadLobby());
    // Calls the animation directly with made-up figures, so the steps can be timed without a
    // grant: level 2 at 150 of 200 going to level 3 at 20 of 300.
    panel->ShowExpProgress(2, 150, 3, 20);
    EXPECT_EQ(Level(), "2");
    EXPECT_EQ(ExpText(), "150/ 200");
    EXPECT_FLOAT_EQ(Bar(), 0.75f);
    // The first bar fills to the old level's full 200, not to the new figure, and the level text
    // waits until that is done.
    RunSeconds(0.5);
    EXPECT_EQ(ExpText(), "200/ 200");
    EXPECT_FLOAT_EQ(Bar(), 1.0f);
    EXPECT_EQ(Level(), "2");
    // At about 0.6 seconds the number changes, at 0.8 it stands at double size, and at 1.1 it is
    // back to normal.
    RunSeconds(0.1);
    EXPECT_EQ(Level(), "3");
    platform::Transform& level = panel->levelText->transform();
    RunSeconds(0.2);
    EXPECT_NEAR(level.localScale().x, 2.0f, 1e-4f) << "the pulse";
    RunSeconds(0.3);
    EXPECT_NEAR(level.localScale().x, 1.0f, 1e-4f);
    EXPECT_EQ(ExpText(), "200/ 200") << "a pause before the new level's bar";
    // At about 1.35 seconds the bar restarts from 0 against the new level's 300, and half a second
    // later it has reached 20.
    RunSeconds(0.25);
    EXPECT_EQ(ExpText(), "0/ 300");
    RunSeconds(0.5);
    EXPECT_EQ(ExpText(), "20/ 300");
    EXPECT_NEAR(Bar(), 20.0f / 300.0f, 1e-5f);
}

TEST_F(MatchRewardPanelTest, WithoutAProfileNothingIsGrantedAndTheBarStaysPut) {
    League().SetValue({12});
    Experience().SetValue({3, 60});
    // This scene has the panel alone, so Show finds no profile: the cup text reads 0 even for a
    // win, and the bar stays at 60 / 300, or 0.2.
    ASSERT_NO_FATAL_FAILURE(LoadLobby("Results"));
    panel->Show(MatchResultType::Win);
    EXPECT_EQ(panel->currentCupCountText->text, "0");
    RunSeconds(2.0);
    EXPECT_EQ(Level(), "3");
    EXPECT_EQ(ExpText(), "60/ 300");
    EXPECT_FLOAT_EQ(Bar(), 0.2f);
}

TEST_F(MatchRewardPanelTest, AWinThatPassesALevelShowsTheNewLevel) {
    content::EnsureUserManager(engine);
    // A win adds 50, which makes 145. Level 1 takes 100 of it, so 45 is left towards level 2's
    // 200.
    Experience().SetValue({1, 95});
    ASSERT_NO_FATAL_FAILURE(LoadLobby());
    panel->Show(MatchResultType::Win);
    EXPECT_EQ(Experience().value(), (ExperienceModel{2, 45}));
    // Long enough for the first fill, the pulse, the pause and the second fill together.
    RunSeconds(3.0);
    EXPECT_EQ(Level(), "2");
    EXPECT_EQ(ExpText(), "45/ 200");
}

TEST_F(MatchRewardPanelTest, TheButtonsHideThePanelAndOpenTheirScreens) {
    ASSERT_NO_FATAL_FAILURE(LoadLobby());
    int matchmaking = 0;
    int leaderboard = 0;
    // Counters stand in for the screens, so the test sees which event a button raises without
    // opening anything.
    panel->showMatchmaking.Add([&] { ++matchmaking; });
    panel->showLeaderboard.Add([&] { ++leaderboard; });
    EXPECT_FALSE(ButtonNamed(content::kRewardAgainButton).Click()) << "hidden, it takes no touch";

    panel->Show(MatchResultType::Draw);
    RunSeconds(0.2);
    EXPECT_TRUE(ButtonNamed(content::kRewardAgainButton).Click());
    EXPECT_EQ(matchmaking, 1);
    // Touch is switched off at once, while the fade still needs its 0.2 seconds, so a second press
    // during the fade has no effect.
    EXPECT_FALSE(panel->_canvasGroup->interactable);
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(panel->_canvasGroup->alpha, 0.0f);

    panel->Show(MatchResultType::Draw);
    RunSeconds(0.2);
    EXPECT_TRUE(ButtonNamed(content::kRewardLeaderboardButton).Click());
    EXPECT_EQ(leaderboard, 1);
    // Still 1 from the first press: the leaderboard button must not open matchmaking as well.
    EXPECT_EQ(matchmaking, 1);
}

// A start that goes straight to the lobby makes the profile in the lobby's own build: the loss of a
// match left unfinished is granted on top of the stored profile, not on the defaults before it
// has loaded.
TEST_F(MatchRewardPanelTest, AMatchLeftUnfinishedIsGrantedOnTopOfTheStoredProfile) {
    platform::KeyValueStore& store = engine.store();
    store.SetInt("match_count", 3);
    store.SetInt("model_version", UserManager::ModelVersion);
    store.SetString("user", R"({"id":"device","name":"Captain"})");
    store.SetString("league", R"({"cups":40})");
    store.SetString("experience", R"({"level":2,"exp":195})");
    // Leaves the mark that a match broken off after its beginning would have left.
    store.SetInt(MatchDriver::kUnfinishedMatchKey, 1);
    // The panel is built before the profile, so at that moment the variables still hold their
    // defaults. A grant made during the build would be added to those and not to the stored
    // figures.
    engine.RegisterScene("LobbyFirst", [](platform::Engine& e) {
        content::BuildMatchRewardPanel(e);
        content::EnsureUserManager(e);
    });
    ASSERT_TRUE(engine.LoadScene("LobbyFirst"));
    RunFrames(1);
    // A loss gives 2 cups and 10 experience: 40 cups become 42, and 195 + 10 = 205 passes level
    // 2's 200, leaving level 3 with 5.
    EXPECT_EQ(League().value().cups, 42);
    EXPECT_EQ(Experience().value(), (ExperienceModel{3, 5}));
    EXPECT_EQ(store.GetInt("match_count", 0), 4);
    EXPECT_EQ(store.GetString("user"), R"({"id":"device","name":"Captain"})");
    EXPECT_FALSE(MatchDriver::HasUnfinishedMatch(store));
    panel = engine.FindObjectOfType<MatchRewardPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->loseTitle->activeSelf());
    EXPECT_EQ(panel->currentCupCountText->text, "2");
}

}  // namespace
