#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LayoutWorld.h"
#include "content/SettingsScreen.h"
#include "content/UpgradePanel.h"
#include "platform/UiElements.h"

namespace {

using layout_testing::kWindow;

// The settings opened from the pause menu over the island, as the window lays them out at
// 1280 x 720: every control lies inside the window, is big enough for a finger, and is the one a
// click on it reaches; the island's own screens take no click while they are open.
class SettingsLayoutTest : public layout_testing::LayoutWorld {
protected:
    void Lay() { layout.Build(engine, camera, kWindow); }

    // Whether a click on the middle of `name` reaches it.
    bool TakesClicks(std::string_view name) {
        const app::UiItem* item = ItemOf(name);
        if (item == nullptr) return false;
        const app::UiItem* hit = layout.HitTest(item->rect.center());
        return hit != nullptr && hit->object == item->object;
    }
};

TEST_F(SettingsLayoutTest, OverTheIslandOnlyTheSettingsTakeClicksUntilClosed) {
    Lay();
    ASSERT_TRUE(TakesClicks(content::kUpgradePanelButton)) << "the island's own button, before";

    content::OpenSettings(engine);
    Lay();
    for (const std::string_view name :
         {content::kSettingsCloseButton, content::kMusicToggle, content::kSoundToggle,
          content::kVibrationToggle, content::kVolumeSlider}) {
        SCOPED_TRACE(name);
        const app::UiItem* item = ItemOf(name);
        ASSERT_NE(item, nullptr);
        ExpectOnScreen(*item);
        EXPECT_GE(item->rect.size.y, 40.0f);
        EXPECT_TRUE(TakesClicks(name));
    }
    EXPECT_FALSE(TakesClicks(content::kUpgradePanelButton));
    // Nothing of the game under the screen: a touch anywhere on it stays on it.
    for (const glm::vec2 at : {glm::vec2(5.0f, 5.0f), kWindow * 0.5f, kWindow - glm::vec2(5.0f)}) {
        const app::UiItem* hit = layout.HitTest(at);
        ASSERT_NE(hit, nullptr);
        const platform::Transform* top = &hit->object->transform();
        while (top->parent() != nullptr)
            top = top->parent();
        EXPECT_EQ(&top->gameObject(), engine.Find(content::kSettingsScreen));
    }

    // A press on the volume's bar puts it there, as the window's pointer does.
    const app::UiItem* slider = ItemOf(content::kVolumeSlider);
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->slider->DragTo(0.25f));
    EXPECT_FLOAT_EQ(engine.assets().Var<float>("masterVolume").value(), 0.25f);

    ASSERT_TRUE(engine.Find(content::kSettingsCloseButton)->GetComponent<platform::Button>()->Click());
    Lay();
    EXPECT_EQ(content::ShownSettings(engine), nullptr);
    EXPECT_TRUE(TakesClicks(content::kUpgradePanelButton)) << "the island's own button, after";
}

}  // namespace
