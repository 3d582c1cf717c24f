#include <gtest/gtest.h>

#include <string>

#include "LayoutWorld.h"
#include "content/UpgradePanel.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

namespace {

using app::UiItem;
using layout_testing::kWindow;

// The upgrade panel as the window lays it out: on screen, pressable, and in the way of the stick
// only where it is drawn.
class UpgradePanelLayoutTest : public layout_testing::LayoutWorld {};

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
