#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/CameraView.h"
#include "app/UiLayout.h"
#include "content/Content.h"
#include "content/Frame.h"
#include "content/FrameScreens.h"
#include "content/SettingsScreen.h"
#include "frame/MatchRewardPanel.h"
#include "frame/MatchmakingPage.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "support/TestWorld.h"

namespace {

constexpr glm::vec2 kWindow{1280.0f, 720.0f};

// The first screens as the window lays them out at 1280 x 720: the buttons and the name field
// a click reaches lie inside the window, and they are those of the panel on top.
class FrameScreensLayoutTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        content::ContentError error;
        ASSERT_TRUE(content::Register(engine, error)) << error.Describe();
    }

    // The buttons, switches, sliders and fields drawn now that a click on their middle reaches
    // and works, by name. Those under a panel are drawn, but the panel takes the click.
    std::vector<std::string> ControlsTakingClicks() {
        app::UiLayout layout;
        layout.Build(engine, app::CameraView(platform::CameraPose{}, kWindow), kWindow);
        std::vector<std::string> controls;
        for (const app::UiItem& item : layout.items()) {
            // A panel faded out is laid out still, but neither drawn nor hit.
            const bool control =
                item.button || item.input || item.toggle || (item.slider && item.slider->interactable);
            if (!control || item.alpha <= 0.01f) continue;
            const bool works = item.button   ? item.button->IsClickable()
                               : item.toggle ? item.toggle->IsClickable()
                               : item.slider ? item.slider->IsDraggable()
                                             : item.input->IsClickable();
            const app::UiItem* hit = layout.HitTest(item.rect.center());
            if (!works || hit == nullptr || hit->object != item.object) continue;
            const std::string name = item.object->name();
            SCOPED_TRACE(name);
            controls.push_back(name);
            EXPECT_GE(item.rect.min.x, 0.0f);
            EXPECT_GE(item.rect.min.y, 0.0f);
            EXPECT_LE(item.rect.max().x, kWindow.x);
            EXPECT_LE(item.rect.max().y, kWindow.y);
            // Big enough for a finger as well as for the mouse.
            EXPECT_GE(item.rect.size.y, 40.0f);
        }
        return controls;
    }
    static std::vector<std::string> Names(std::initializer_list<std::string_view> names) {
        return std::vector<std::string>(names.begin(), names.end());
    }
};

TEST_F(FrameScreensLayoutTest, EveryScreenCanBeUsedWithTheMouse) {
    using namespace content;
    const auto click = [&](std::string_view name) {
        engine.Find(name)->GetComponent<platform::Button>()->Click();
    };
    ASSERT_TRUE(engine.LoadScene("Login"));
    RunFrames(1);
    EXPECT_EQ(ControlsTakingClicks(), Names({kLoginShowTermsButton, kLoginAcceptTermsButton}));
    click(kLoginAcceptTermsButton);
    RunFrames(1);
    EXPECT_EQ(ControlsTakingClicks(), Names({kNameField, kLoginSubmitNameButton}));

    // A lobby that waits: a match has been played. Its panels are hidden until shown.
    engine.assets().Var<int>(kMatchCountVariable).SetValue(1);
    ASSERT_TRUE(engine.LoadScene("Lobby"));
    RunFrames(1);
    const std::vector<std::string> lobby =
        Names({kLobbyPlayButton, kLobbyLeaderboardButton, kLobbyCommunityButton, kLobbySettingsButton});
    EXPECT_EQ(ControlsTakingClicks(), lobby);

    // The settings over the lobby: only their own controls take clicks until closed.
    click(kLobbySettingsButton);
    RunFrames(1);
    EXPECT_EQ(ControlsTakingClicks(),
              Names({kSettingsCloseButton, kMusicToggle, kSoundToggle, kVibrationToggle, kVolumeSlider}));
    click(kSettingsCloseButton);
    RunFrames(1);
    EXPECT_EQ(ControlsTakingClicks(), lobby);

    // The results over the lobby, the leaderboard (with the climb's jump) over both.
    engine.FindObjectOfType<MatchRewardPanel>()->Show(MatchResultType::Win);
    RunSeconds(0.5);
    EXPECT_EQ(ControlsTakingClicks(), Names({kRewardAgainButton, kRewardLeaderboardButton}));
    click(kRewardLeaderboardButton);
    RunSeconds(3.0);
    EXPECT_EQ(ControlsTakingClicks(), Names({kLeaderboardCloseButton}));
    click(kLeaderboardCloseButton);
    RunSeconds(0.5);
    EXPECT_EQ(ControlsTakingClicks(), lobby);
    // The lobby's own way there.
    click(kLobbyLeaderboardButton);
    RunSeconds(0.5);
    EXPECT_EQ(ControlsTakingClicks(), Names({kLeaderboardCloseButton}));
    click(kLeaderboardCloseButton);
    RunSeconds(0.5);

    // Matchmaking covers the lobby: nothing under it takes a click.
    engine.FindObjectOfType<MatchmakingPage>()->Show();
    RunSeconds(0.5);
    EXPECT_EQ(ControlsTakingClicks(), Names({}));
    app::UiLayout layout;
    layout.Build(engine, app::CameraView(platform::CameraPose{}, kWindow), kWindow);
    const app::UiItem* hit = layout.HitTest(kWindow * 0.5f + glm::vec2(0.0f, 190.0f));  // where PLAY is
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->button, nullptr);
}

}  // namespace
