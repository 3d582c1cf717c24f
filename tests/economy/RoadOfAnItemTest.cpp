#include <algorithm>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "content/PlayerTemplate.h"
#include "content/StoreTemplates.h"
#include "core/DataCreationHandler.h"
#include "core/IslandSlots.h"
#include "economy/ClientController.h"
#include "economy/GoldView.h"
#include "economy/ResourceGenerator.h"
#include "economy/ResourceSourceController.h"
#include "economy/StoreController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"
#include "support/GameWorld.h"

namespace {

using ResourceSource::ResourceGenerator;
using ResourceSource::ResourceSourceController;

// A test island in the real "Game" scene: a forest and a store unlocked on two slots, the way the
// progression's unlock points create them, and the scene's own player steered by the stick only.
class RoadOfAnItemTest : public testing_support::GameWorld {
protected:
    // Slots away from the first unlock point and from the loose gold by the start, so that the
    // walks between them neither pay into a pad nor pick up coins of their own.
    static constexpr int kForestSlot = 4;
    static constexpr int kStoreSlot = 5;

    OwnerController* player = nullptr;
    ResourceSourceController* forest = nullptr;
    StoreController* store = nullptr;
    int completedOrders = 0;

    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        auto* slots = engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
        ASSERT_NE(creation, nullptr);
        ASSERT_NE(slots, nullptr);
        // Before the first frame, so the walkable surface the scene builds then has the desk in it.
        ASSERT_TRUE(creation->CreateData("Forest", kForestSlot));
        ASSERT_TRUE(creation->CreateData("Store", kStoreSlot));
        ASSERT_NE(slots->Slot(kForestSlot), nullptr);
        ASSERT_NE(slots->Slot(kStoreSlot), nullptr);
        forest = slots->Slot(kForestSlot)->gameObject().GetComponentInChildren<ResourceSourceController>();
        store = slots->Slot(kStoreSlot)->gameObject().GetComponentInChildren<StoreController>();
        player = engine.FindObjectOfType<OwnerController>();
        ASSERT_NE(forest, nullptr);
        ASSERT_NE(store, nullptr);
        ASSERT_NE(player, nullptr);
        completions_ =
            engine.assets().Chan<>(content::kOrderCompleteChannel).Subscribe([this] { ++completedOrders; });
        RunFrames(1);
    }

    glm::vec3 PlayerPosition() const { return player->transform().position(); }
    StackController& bag() const { return *player->crewController->bagStack; }
    int gold() { return engine.assets().Var<int>(content::kGoldAmountVariable).value(); }
    const std::string& counterText() { return engine.FindObjectOfType<GoldView>()->text->text; }

    int LandedOf(const StackController& stack, const std::string& type) const {
        return static_cast<int>(std::count_if(stack.items.begin(), stack.items.end(), [&](const auto& item) {
            return item && item->data && item->data->type == type;
        }));
    }

    // Runs frames until `done` holds; false if it still does not after `maxFrames`.
    template <class Predicate>
    bool RunUntil(Predicate done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            RunFrames(1);
        }
        return done();
    }

    // Pushes the stick from the player's position toward `target` on every frame, easing off over
    // the last metres, and lets go once the player is within `tolerance` on the ground plane.
    bool WalkTo(const glm::vec3& target, float tolerance, int maxFrames) {
        const bool arrived = RunUntil(
            [&] {
                const glm::vec3 to = target - PlayerPosition();
                const glm::vec2 flat(to.x, to.z);
                const float distance = glm::length(flat);
                if (distance <= tolerance) return true;
                engine.input().Hold(flat / distance * std::clamp(distance / 1.5f, 0.25f, 1.0f));
                return false;
            },
            maxFrames);
        engine.input().Release();
        return arrived;
    }

    bool InStoreZone() const { return store->_insideOwner.get() == player; }

private:
    platform::Subscription completions_;
};

// The whole road: the player walks to a tree, fills its bag with wood, carries it into the store
// whose client ordered wood, the order completes, the client pays coins onto the payment pile and
// the player standing there picks them up: the gold count and the counter on screen rise by the
// payment, and by nothing else on the way.
TEST_F(RoadOfAnItemTest, WoodFromTheForestIsPaidForInGoldOnTheCounter) {
    ASSERT_EQ(engine.assets().Var<int>("clientLevel").value(), 0) << "a new game serves the first level";
    ASSERT_EQ(gold(), 0);
    ASSERT_EQ(counterText(), "0");

    // The first client walks to the desk and orders wood, which the forest yields.
    ASSERT_TRUE(RunUntil(
        [&] { return store->currentClient && store->currentClient->IsReachedToTargetPosition(); }, 600))
        << "the client never reached the desk";
    ClientController& client = *store->currentClient;
    const std::shared_ptr<ClientData> order = client.data;
    ASSERT_EQ(order->orderList.size(), 1u) << "the first client level must order wood only";
    ASSERT_EQ(order->orderList[0]->type, "Wood") << "the first client level must order wood only";
    const int wanted = order->orderList[0]->amount;
    const int payment = order->paymentGold;
    ASSERT_GE(wanted, 1);
    ASSERT_GE(payment, 1);

    // To the tree nearest the player, standing where a bot would work it.
    ResourceGenerator* tree =
        *std::min_element(forest->generators.begin(), forest->generators.end(),
                          [&](ResourceGenerator* a, ResourceGenerator* b) {
                              return glm::length(a->GetBotTargetPosition() - PlayerPosition()) <
                                     glm::length(b->GetBotTargetPosition() - PlayerPosition());
                          });
    ASSERT_EQ(tree->ItemType(), "Wood");
    ASSERT_TRUE(WalkTo(tree->GetBotTargetPosition(), 0.3f, 20 * 60)) << "the player never reached the tree";

    // Swing by swing the bag fills with wood.
    ASSERT_TRUE(RunUntil([&] { return LandedOf(bag(), "Wood") >= wanted; }, 15 * 60))
        << "the bag holds " << LandedOf(bag(), "Wood") << " wood of " << wanted;
    EXPECT_LT(tree->ResourceLevel(), tree->maxResourceLevel);
    EXPECT_EQ(completedOrders, 0);
    EXPECT_EQ(gold(), 0);

    // Up to the store, then into its zone in front of the desk (the store's own trigger box).
    const auto* zoneBox = store->gameObject().GetComponent<platform::BoxCollider>();
    ASSERT_NE(zoneBox, nullptr);
    ASSERT_TRUE(zoneBox->isTrigger);
    const glm::vec3 zone = store->transform().TransformPoint(zoneBox->center());
    const glm::vec3 outside = store->transform().TransformPoint(
        zoneBox->center() - glm::vec3(0.0f, 0.0f, zoneBox->size().z / 2 + 2));
    ASSERT_TRUE(WalkTo(outside, 0.3f, 20 * 60)) << "the player never reached the store";
    RunSeconds(0.5);
    ASSERT_FALSE(InStoreZone());
    const int carried = LandedOf(bag(), "Wood") + static_cast<int>(bag().UpdateItems.size());
    ASSERT_GE(carried, wanted);
    ASSERT_TRUE(WalkTo(zone, 0.5f, 10 * 60)) << "the player never reached the store's zone";
    ASSERT_TRUE(RunUntil([&] { return InStoreZone(); }, 30)) << "the store does not see the player";

    // The store passes the wood from the bag into the client's basket and the order completes.
    ASSERT_TRUE(RunUntil([&] { return completedOrders == 1; }, 10 * 60)) << "the order never completed";
    EXPECT_EQ(LandedOf(*client.stack, "Wood") + static_cast<int>(client.stack->UpdateItems.size()), wanted);
    EXPECT_EQ(LandedOf(bag(), "Wood") + static_cast<int>(bag().UpdateItems.size()), carried - wanted);

    // The coins fly onto the payment pile and all of them land there before the pick-up starts.
    StackController& pile = *store->paymentStack;
    int mostOnPile = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            mostOnPile = std::max(mostOnPile, LandedOf(pile, "Gold"));
            return gold() > 0;
        },
        10 * 60))
        << "no coin ever reached the player";
    EXPECT_EQ(mostOnPile, payment);
    EXPECT_EQ(order->paymentGold, 0) << "the record owes nothing once the coins are on the pile";
    EXPECT_NE(store->data->clientData, order) << "the paid client is no longer the store's";

    // The player, still standing in the zone, picks the whole pile up coin by coin.
    ASSERT_TRUE(InStoreZone());
    ASSERT_TRUE(RunUntil([&] { return gold() >= payment; }, 10 * 60))
        << "the player got " << gold() << " of " << payment << " coins";
    EXPECT_EQ(gold(), payment);
    EXPECT_EQ(counterText(), std::to_string(payment));
    EXPECT_TRUE(pile.data->itemData.empty());
    EXPECT_TRUE(player->goldStack->data->itemData.empty()) << "a landed coin is counted and gone";

    // Out of the zone nothing more comes in, whatever the next client is paid with.
    ASSERT_TRUE(WalkTo(outside, 0.3f, 10 * 60));
    ASSERT_TRUE(RunUntil([&] { return !InStoreZone(); }, 30));
    RunSeconds(5.0);
    EXPECT_EQ(gold(), payment);
    EXPECT_EQ(counterText(), std::to_string(payment));
}

// The client walks the short way from the spawn point to the desk. With the forest beside the
// store, the crowd's mid-walk re-planning once sent it round the trees instead: eight seconds for
// a walk of under two.
TEST_F(RoadOfAnItemTest, TheClientWalksStraightToTheDesk) {
    ASSERT_TRUE(store->currentClient);
    ClientController& client = *store->currentClient;
    const glm::vec3 from = client.transform().position();
    const glm::vec3 to = store->clientStandPoint->position();
    const float speed =
        engine.assets().Find<content::StoreSettings>(content::kStoreSettingsAsset)->clientSpeed;
    const double straight = glm::length(glm::vec2(to.x - from.x, to.z - from.z)) / speed;
    const double start = engine.time().time;
    ASSERT_TRUE(RunUntil([&] { return client.IsReachedToTargetPosition(); }, 20 * 60));
    EXPECT_LT(engine.time().time - start, straight * 1.25 + 0.3)
        << "a walk of " << straight << " s took " << engine.time().time - start << " s";
}

}  // namespace
