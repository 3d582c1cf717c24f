#include <gtest/gtest.h>

#include <string>

#include "app/CameraView.h"
#include "app/UiLayout.h"
#include "content/UpgradePanel.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "support/GameWorld.h"

namespace {

using app::UiItem;
using app::UiLayout;

constexpr glm::vec2 kWindow{1280.0f, 720.0f};

// The upgrade panel as the window lays it out: on screen, pressable, and in the way of the stick
// only where it is drawn.
class UpgradePanelLayoutTest : public testing_support::GameWorld {
protected:
    UiLayout layout;
    app::CameraView camera{platform::CameraPose{}, kWindow};

    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene("Game"));
        RunFrames(1);
    }
    const UiItem* ItemOf(const std::string& name) {
        const platform::GameObject* object = engine.Find(name);
        for (const UiItem& item : layout.items()) {
            if (object != nullptr && item.object == object) return &item;
        }
        return nullptr;
    }
    void ExpectOnScreen(const UiItem& item) {
        EXPECT_GE(item.rect.min.x, 0.0f);
        EXPECT_GE(item.rect.min.y, 0.0f);
        EXPECT_LE(item.rect.max().x, kWindow.x);
        EXPECT_LE(item.rect.max().y, kWindow.y);
    }
};

TEST_F(UpgradePanelLayoutTest, TheButtonOpensAPanelWhoseButtonsTakeTheirClicks) {
    layout.Build(engine, camera, kWindow);
    const UiItem* opener = ItemOf(std::string(content::kUpgradePanelButton));
    ASSERT_NE(opener, nullptr);
    ExpectOnScreen(*opener);
    EXPECT_GE(opener->rect.size.y, 48.0f) << "big enough for a thumb";
    EXPECT_EQ(layout.HitTest(opener->rect.center())->button, opener->button);
    // The lower half of the window, where a thumb steers, stays the game's.
    for (const glm::vec2 at : {glm::vec2(200, 600), glm::vec2(640, 500), glm::vec2(1100, 650)})
        EXPECT_EQ(layout.HitTest(at), nullptr) << at.x << "," << at.y;

    ASSERT_TRUE(opener->button->Click());
    layout.Build(engine, camera, kWindow);
    const UiItem* panel = ItemOf(std::string(content::kUpgradePanel));
    ASSERT_NE(panel, nullptr);
    ExpectOnScreen(*panel);
    // A press on the panel between its buttons must not start the stick under it.
    EXPECT_NE(layout.HitTest(panel->rect.min + glm::vec2(8.0f)), nullptr);
    for (const std::string_view upgrade : content::kUpgradeNames) {
        const UiItem* buy = ItemOf(content::UpgradeBuyButtonName(upgrade));
        ASSERT_NE(buy, nullptr) << upgrade;
        ExpectOnScreen(*buy);
        const UiItem* hit = layout.HitTest(buy->rect.center());
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->button, buy->button) << upgrade << ": a text on the button must not swallow the click";
    }
    const UiItem* close = ItemOf(std::string(content::kUpgradePanelClose));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(layout.HitTest(close->rect.center())->button, close->button);
    EXPECT_EQ(layout.HitTest({60.0f, 650.0f}), nullptr) << "beside the panel the stick still steers";
}

}  // namespace
