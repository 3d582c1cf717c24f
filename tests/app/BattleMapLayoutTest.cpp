/*
 * Opens the battle map in a running game world and checks what the laid-out window shows and which
 * button a tap would reach. The fixture finds the map's controller once the base class has built
 * the world. A test then changes the game state, lets time run, rebuilds the layout and asks it
 * for items and hits. The layout has to be built after the changes, because the checks read its
 * items and not the game objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LayoutWorld.h"
#include "battle/BattleMapController.h"
#include "battle/BattleUIHandler.h"
#include "battle/EnemyInfoHandler.h"
#include "battle/InfoPanel.h"
#include "content/BattleMap.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

namespace {

using app::UiItem;
using layout_testing::kWindow;

// The battle map as the window lays it out: every island on screen with its danger and reward,
// the tap on an open island reaching it, the tap on a beaten one starting nothing.
class BattleMapLayoutTest : public layout_testing::LayoutWorld {
protected:
    BattleMapController* map = nullptr;

    void SetUp() override {
        LayoutWorld::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lookup below would run on a world that was not set up.
        if (HasFatalFailure()) return;
        map = engine.Find(content::kBattleMap)->GetComponent<BattleMapController>();
    }
};

TEST_F(BattleMapLayoutTest, OpenItShowsEveryIslandAndTakesTheTapsOfTheOpenOnesOnly) {
    auto* chapters = engine.assets().Find<DataManagement::Handlers::ChapterDataHandler>("ChapterDataHandler");
    // Index 2 is the beaten island the loop below treats differently. The flag is set before
    // SetEnemyInfos so that the islands are filled in with it.
    chapters->chapterStatus.enemyDefeatStatuses[2] = true;
    map->SetEnemyInfos();
    // The map opens for an army only.
    engine.assets()
        .Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler")
        ->container.list.push_back(std::make_shared<SoldierData>());
    engine.assets().Chan<>(content::kOpenBattleMapChannel).Raise();
    // The map fades in, so the layout is built after the full fade; built earlier, the buttons
    // could still be below the 0.99 alpha asked for below.
    RunSeconds(BattleUIHandler::FadeDuration);
    layout.Build(engine, camera, kWindow);

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EnemyInfoHandler* island = map->dummyEnemies()[static_cast<std::size_t>(i)];
        const UiItem* tap = ItemOf(&island->button->gameObject());
        ASSERT_NE(tap, nullptr);
        ExpectOnScreen(*tap);
        EXPECT_GT(tap->alpha, 0.99f);
        // The hit test takes the middle of the button, where anything drawn over it would catch
        // the tap instead. The beaten island must still be hit by something, but not by a
        // clickable button.
        const UiItem* hit = layout.HitTest(tap->rect.center());
        ASSERT_NE(hit, nullptr);
        if (i == 2) {
            EXPECT_TRUE(hit->button == nullptr || !hit->button->IsClickable());
        } else {
            EXPECT_EQ(hit->button, island->button);
        }
        // The danger and the reward are drawn for an open island only.
        auto* panel = dynamic_cast<InfoPanel*>(island->defaultInfoPanel);
        ASSERT_NE(panel, nullptr);
        const UiItem* danger = ItemOf(&panel->dangerLevel->gameObject());
        const UiItem* gold = ItemOf(&panel->goldAmount->gameObject());
        if (i == 2) {
            EXPECT_EQ(danger, nullptr);
        } else {
            ASSERT_NE(danger, nullptr);
            ASSERT_NE(gold, nullptr);
            ExpectOnScreen(*danger);
            ExpectOnScreen(*gold);
        }
    }
    // The places do not overlap one another.
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            // The lookups need no null check here, since the ASSERT in the loop above ends the
            // test if a button has no item. Two rectangles are apart when they are separated on
            // one axis; touching edges count as apart, so x ranges 0 to 100 and 100 to 200 pass.
            const auto& ra = ItemOf(&map->dummyEnemies()[a]->button->gameObject())->rect;
            const auto& rb = ItemOf(&map->dummyEnemies()[b]->button->gameObject())->rect;
            const bool apart = ra.max().x <= rb.min.x || rb.max().x <= ra.min.x || ra.max().y <= rb.min.y ||
                               rb.max().y <= ra.min.y;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
    const UiItem* raft = ItemOf(engine.Find("RaftBorder"));
    ASSERT_NE(raft, nullptr);
    ExpectOnScreen(*raft);
    const UiItem* close = ItemOf(engine.Find(content::kBattleMapClose));
    ASSERT_NE(close, nullptr);
    ExpectOnScreen(*close);
    EXPECT_EQ(layout.HitTest(close->rect.center())->button, close->button);
}

TEST_F(BattleMapLayoutTest, ClosedItLetsEveryTouchThroughToTheGame) {
    const glm::vec2 centre = kWindow * 0.5f;
    layout.Build(engine, camera, kWindow);
    const UiItem* hit = layout.HitTest(centre);
    if (hit != nullptr) {
        // A hit on some other part of the interface is allowed, so the walk goes from the hit
        // object up to the root and checks that the map is not among its parents.
        for (const platform::Transform* t = &hit->object->transform(); t != nullptr; t = t->parent())
            EXPECT_NE(t->gameObject().name(), content::kBattleMap);
    }
}

}  // namespace
