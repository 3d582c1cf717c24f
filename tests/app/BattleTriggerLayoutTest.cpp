/*
 * Places a battle trigger on an island slot, walks the player into its zone and checks the panel
 * the window then shows. The fixture creates the trigger and keeps a pointer to it;
 * StandInTheZone() moves the player, lets the game react and rebuilds the layout. The test goes
 * through this twice, without and with a soldier, and expects the same button to refuse or take
 * the click.
 */
#include <gtest/gtest.h>

#include <string>

#include "LayoutWorld.h"
#include "battle/BattleTrigger.h"
#include "battle/SoldierController.h"
#include "characters/OwnerController.h"
#include "content/BattleTriggerTemplate.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "core/ArmyDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/IslandSlots.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"

namespace {

using app::UiItem;
using layout_testing::kWindow;

// The battle trigger's panel as the window lays it out while the player stands in the zone.
class BattleTriggerLayoutTest : public layout_testing::LayoutWorld {
protected:
    BattleTrigger* trigger = nullptr;

    void SetUp() override {
        LayoutWorld::SetUp();
        // The steps below need the finished world, and a failed ASSERT in the base class does not
        // stop this function by itself.
        if (HasFatalFailure()) return;
        auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        // The trigger is created in slot 13 and looked up in slot 13 below; the two numbers have
        // to stay the same.
        ASSERT_TRUE(creation->CreateData("BattleTrigger", 13));
        auto* slots = engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
        trigger = slots->Slot(13)->gameObject().GetComponentInChildren<BattleTrigger>(true);
        ASSERT_NE(trigger, nullptr);
    }
    void StandInTheZone() {
        OwnerController* player = engine.FindObjectOfType<OwnerController>();
        const auto* zone = trigger->GetComponent<platform::BoxCollider>();
        // The collider's centre is given relative to the trigger, so it is turned into a world
        // position first. The half second that follows lets the game notice the player before the
        // layout is built.
        player->transform().SetPosition(trigger->transform().TransformPoint(zone->center()));
        RunSeconds(0.5);
        layout.Build(engine, camera, kWindow);
    }
};

TEST_F(BattleTriggerLayoutTest, TheBattleButtonTakesItsClickOnlyWithAnArmy) {
    // The pass without soldiers has to come first, because the soldier made in the second pass
    // stays in the world.
    for (const bool army : {false, true}) {
        SCOPED_TRACE(army ? "with soldiers" : "without soldiers");
        if (army) {
            auto* records =
                engine.assets().Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");
            records->CreateSoldier("Warrior")->GetComponent<SoldierController>()->OnSpawn();
            // Out and in again: the panel is filled as the player steps in.
            engine.FindObjectOfType<OwnerController>()->transform().SetPosition({0.0f, 0.0f, -20.0f});
            // The player stays away for half a second so that leaving is noticed; moving out and
            // back with no time between would look like standing still.
            RunSeconds(0.5);
        }
        StandInTheZone();
        const UiItem* panel = ItemOf(content::kBattlePanel);
        const UiItem* button = ItemOf(content::kBattleButton);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(button, nullptr);
        ExpectOnScreen(*panel);
        ExpectOnScreen(*button);
        EXPECT_GE(button->rect.size.y, 48.0f) << "big enough for a thumb";
        EXPECT_FLOAT_EQ(panel->alpha, 1.0f);
        const UiItem* hit = layout.HitTest(button->rect.center());
        ASSERT_NE(hit, nullptr) << "the panel keeps a press on it from steering";
        // The same button must be hit in both passes. What changes with the army is whether it can
        // be clicked, so a dimmed button still catches the press.
        EXPECT_EQ(hit->button, button->button) << "a text on the button must not swallow the click";
        EXPECT_EQ(hit->button->IsClickable(), army) << "a dimmed button takes no click";
        const UiItem* info = ItemOf(content::kNeedCrewInfo);
        // The hint that a crew is needed and a clickable button exclude each other: without
        // soldiers the hint has an item, with soldiers it has none.
        EXPECT_EQ(info != nullptr, !army);
        if (info != nullptr) ExpectOnScreen(*info);
        // The lower half of the window, where a thumb steers, stays the game's.
        for (const glm::vec2 at : {glm::vec2(200, 600), glm::vec2(640, 560), glm::vec2(1100, 650)})
            EXPECT_EQ(layout.HitTest(at), nullptr) << at.x << "," << at.y;
    }
}

}  // namespace
