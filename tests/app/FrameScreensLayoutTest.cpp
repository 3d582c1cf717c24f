#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CameraView.h"
#include "app/UiLayout.h"
#include "content/Content.h"
#include "content/Frame.h"
#include "content/FrameScreens.h"
#include "frame/MatchmakingPage.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "support/TestWorld.h"

namespace {

constexpr glm::vec2 kWindow{1280.0f, 720.0f};

// The first screens as the window lays them out at 1280 x 720: every button and the name field
// lie inside the window, and a click on the middle of each reaches it and nothing else.
class FrameScreensLayoutTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        content::ContentError error;
        ASSERT_TRUE(content::Register(engine, error)) << error.Describe();
    }

    // Every button and field shown now, by name, each checked as the mouse would find it.
    std::vector<std::string> ExpectEveryControlClickable() {
        app::UiLayout layout;
        layout.Build(engine, app::CameraView(platform::CameraPose{}, kWindow), kWindow);
        std::vector<std::string> controls;
        for (const app::UiItem& item : layout.items()) {
            if (item.button == nullptr && item.input == nullptr) continue;
            const std::string name = item.object->name();
            SCOPED_TRACE(name);
            controls.push_back(name);
            EXPECT_GE(item.rect.min.x, 0.0f);
            EXPECT_GE(item.rect.min.y, 0.0f);
            EXPECT_LE(item.rect.max().x, kWindow.x);
            EXPECT_LE(item.rect.max().y, kWindow.y);
            // Big enough for a finger as well as for the mouse.
            EXPECT_GE(item.rect.size.y, 40.0f);
            const app::UiItem* hit = layout.HitTest(item.rect.center());
            EXPECT_TRUE(hit != nullptr && hit->object == item.object)
                << "covered by " << (hit != nullptr ? hit->object->name() : std::string("nothing"));
        }
        return controls;
    }
};

TEST_F(FrameScreensLayoutTest, EveryScreenCanBeUsedWithTheMouse) {
    ASSERT_TRUE(engine.LoadScene("Login"));
    RunFrames(1);
    EXPECT_EQ(ExpectEveryControlClickable(),
              (std::vector<std::string>{std::string(content::kLoginShowTermsButton),
                                        std::string(content::kLoginAcceptTermsButton)}));
    engine.Find(content::kLoginAcceptTermsButton)->GetComponent<platform::Button>()->Click();
    RunFrames(1);
    EXPECT_EQ(ExpectEveryControlClickable(),
              (std::vector<std::string>{std::string(content::kNameField),
                                        std::string(content::kLoginSubmitNameButton)}));

    // A lobby that waits: a match has been played.
    engine.assets().Var<int>(content::kMatchCountVariable).SetValue(1);
    ASSERT_TRUE(engine.LoadScene("Lobby"));
    RunFrames(1);
    const std::vector<std::string> lobby = ExpectEveryControlClickable();
    for (std::string_view button :
         {content::kLobbyPlayButton, content::kLobbyLeaderboardButton, content::kLobbyCommunityButton}) {
        EXPECT_NE(std::find(lobby.begin(), lobby.end(), button), lobby.end()) << button;
    }

    // Matchmaking covers the lobby: nothing under it takes a click.
    engine.FindObjectOfType<MatchmakingPage>()->Show();
    RunSeconds(0.5);
    app::UiLayout layout;
    layout.Build(engine, app::CameraView(platform::CameraPose{}, kWindow), kWindow);
    const app::UiItem* hit = layout.HitTest(kWindow * 0.5f + glm::vec2(0.0f, 190.0f));  // where PLAY is
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->button, nullptr);
}

}  // namespace
