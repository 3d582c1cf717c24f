/*
 * Checks the geometry of the leaderboard at a fixed window size: row visibility, text size,
 * clipping and the close button's hit area. SetUp stores a known board, loads a scene holding just
 * the panel and sets the user's cups. Each test then starts the panel, runs frames, builds the
 * layout and compares the rectangles of the laid-out items, so the lookups depend on that build
 * having come last.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LayoutWorld.h"
#include "content/Frame.h"
#include "content/LeaderboardScreen.h"
#include "frame/LeagueModel.h"
#include "leaderboard/LeaderboardPanel.h"
#include "platform/Json.h"
#include "platform/UiElements.h"
#include "support/GameWorld.h"

namespace {

using app::UiItem;
using Game::Script::Leaderboard::BoardUser;
using Game::Script::Leaderboard::LeaderboardData;
using Game::Script::Leaderboard::LeaderboardItem;
using Game::Script::Leaderboard::LeaderboardManager;
using Game::Script::Leaderboard::LeaderboardPanel;
using layout_testing::kWindow;

// The leaderboard as the window lays it out at 1280 x 720, in a scene of its own.
class LeaderboardLayoutTest : public testing_support::GameWorld {
protected:
    app::UiLayout layout;
    app::CameraView camera{platform::CameraPose{}, kWindow};
    LeaderboardPanel* panel = nullptr;

    void SetUp() override {
        GameWorld::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        // The user 12th of 30, 100 cups between neighbours.
        LeaderboardData data;
        // Counting down from 2900 puts 11 entries ahead of the user, who goes in just before the
        // 1800 one; 29 others and the user make 30.
        for (int cups = 2900; cups >= 100; cups -= 100) {
            if (cups == 1800)
                data.users.push_back(std::make_shared<BoardUser>(BoardUser{"self", 0, "Me", 1850}));
            data.users.push_back(std::make_shared<BoardUser>(
                BoardUser{"fake" + std::to_string(cups), 0, "WWWWWWWWWWWWWWWWWWWWWWWW", cups}));
        }
        engine.store().SetString(LeaderboardManager::StoreKey, platform::ToJsonText(data));
        engine.RegisterScene("Board", [](platform::Engine& e) { content::BuildLeaderboardPanel(e); });
        ASSERT_TRUE(engine.LoadScene("Board"));
        panel = engine.FindObjectOfType<LeaderboardPanel>();
        ASSERT_NE(panel, nullptr);
        // Equal to the cups in the stored entry, so the user starts with no places to gain.
        engine.assets().Var<LeagueModel>(content::kLeagueModelVariable).SetValue(LeagueModel{1850});
    }
    // The pointer leads into the layout's own items: look it up after Build, and again after
    // another Build. Null means the object was not laid out.
    const UiItem* ItemOf(const platform::GameObject& object) const {
        for (const UiItem& item : layout.items())
            if (item.object == &object) return &item;
        return nullptr;
    }
    // The row's extent is measured on its "Back" child, which must exist under that name.
    const UiItem* BackOf(const LeaderboardItem& row) const {
        return ItemOf(row.transform().Find("Back")->gameObject());
    }
    // Half a pixel of slack on each side keeps float rounding from failing an edge that touches.
    static bool Inside(const platform::ScreenRect& inner, const platform::ScreenRect& outer) {
        return inner.min.x >= outer.min.x - 0.5f && inner.min.y >= outer.min.y - 0.5f &&
               inner.max().x <= outer.max().x + 0.5f && inner.max().y <= outer.max().y + 0.5f;
    }
};

TEST_F(LeaderboardLayoutTest, TheListShowsReadableRowsInsideItsWindowAndTheCloseButtonTakesClicks) {
    panel->Show();
    RunFrames(1);
    layout.Build(engine, camera, kWindow);

    const UiItem* list = ItemOf(*engine.Find(content::kLeaderboardList));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Inside(list->rect, {{0.0f, 0.0f}, kWindow}));
    const UiItem* close = ItemOf(*engine.Find(content::kLeaderboardCloseButton));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(Inside(close->rect, {{0.0f, 0.0f}, kWindow}));
    EXPECT_GE(close->rect.size.y, 48.0f) << "big enough for a thumb";
    EXPECT_EQ(layout.HitTest(close->rect.center())->button, close->button);

    int whole = 0;
    for (LeaderboardItem* row : panel->items()) {
        const UiItem* back = BackOf(*row);
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(back->clipped);
        // Rows outside the window onto the list are cut off there, drawn over nothing else.
        if (!Inside(back->rect, back->clip)) continue;
        // Counted because the checks below run for uncut rows alone; with none, the loop would
        // pass without testing anything.
        ++whole;
        const UiItem* name = ItemOf(row->nameText->gameObject());
        ASSERT_NE(name, nullptr);
        // The font size times the item's scale is the size in window pixels, which is what a
        // reader sees.
        EXPECT_GE(name->text->fontSize * name->scale, 24.0f) << "readable";
        EXPECT_TRUE(Inside(name->rect, back->rect));
        // The longest name leaves the cups clear.
        const UiItem* cups = ItemOf(row->cupText->gameObject());
        EXPECT_LE(name->rect.max().x, cups->rect.min.x);
    }
    EXPECT_GE(whole, 5);
    EXPECT_TRUE(Inside(BackOf(*panel->selfItem())->rect, list->rect)) << "the user's row in view";
}

TEST_F(LeaderboardLayoutTest, TheLiftedRowStandsWholeOverTheList) {
    // 2550 passes the seven entries from 1900 to 2500, which takes the user from 12th to 5th and
    // gives the row a climb to be lifted for.
    engine.assets().Var<LeagueModel>(content::kLeagueModelVariable).SetValue(LeagueModel{2550});
    panel->Init(true);
    RunSeconds(0.8);  // lifted and grown
    layout.Build(engine, camera, kWindow);
    const UiItem* back = BackOf(*panel->selfItem());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->clipped);
    EXPECT_TRUE(Inside(back->rect, back->clip)) << "not cut at the sides when grown";
    const UiItem* list = ItemOf(*engine.Find(content::kLeaderboardList));
    // The row is wider than the list yet fits its clip, so the clip has to reach past the list's
    // sides; narrowing it to the list would cut the grown row.
    EXPECT_GT(back->rect.size.x, list->rect.size.x);
}

}  // namespace
