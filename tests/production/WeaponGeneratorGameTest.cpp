/*
 * Plays the weapon generator inside the whole game, frame by frame, with a player who walks,
 * delivers, pays and sells. The fixture loads the scene, builds the generator and stores through
 * the creation handler, then looks up the components the tests watch. Tests steer with the stick
 * and wait for a state under a frame limit, since walking and item moves take many frames. Two of
 * them load the scene again in mid-play; they must call Find afterwards, because the stored
 * pointers belong to the scene before.
 */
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
#include "economy/StoreController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "production/WeaponGenerator.h"
#include "production/WeaponGeneratorUpgrade.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"
#include "support/GameWorld.h"

namespace {

using Production::WeaponGenerator;

// The real "Game" scene with the real content: a weapon generator on its own slot and two stores
// (so the barrier on the way is gone), the clients at the level that orders boxes, and the
// scene's own player steered by the stick only.
class WeaponGeneratorGameTest : public testing_support::GameWorld {
protected:
    static constexpr int kGeneratorSlot = 12;
    // Find takes the second entry, slot 9, as the store the tests sell at.
    static constexpr int kStoreSlots[] = {5, 9};
    static constexpr int kBoxClientLevel = 8;

    OwnerController* player = nullptr;
    WeaponGenerator* generator = nullptr;
    StoreController* store = nullptr;  // the one nearer the generator
    int completedOrders = 0;

    void SetUp() override {
        GameWorld::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this check the
        // scene would be loaded into a half-built world.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        engine.assets().Var<int>("clientLevel").SetValue(kBoxClientLevel);
        auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        ASSERT_NE(creation, nullptr);
        ASSERT_TRUE(creation->CreateData("WeaponGenerator", kGeneratorSlot));
        for (const int slot : kStoreSlots)
            ASSERT_TRUE(creation->CreateData("Store", slot));
        Find();
        // Counts completions from either store, since both share the one channel.
        completions_ =
            engine.assets().Chan<>(content::kOrderCompleteChannel).Subscribe([this] { ++completedOrders; });
        RunFrames(1);
    }

    // Looks the components up through their slots, so the same code works on a freshly built scene
    // and on a reloaded one. A failed ASSERT in here returns to the caller, which carries on.
    void Find() {
        auto* slots = engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
        ASSERT_NE(slots, nullptr);
        generator = slots->Slot(kGeneratorSlot)->gameObject().GetComponentInChildren<WeaponGenerator>();
        store = slots->Slot(kStoreSlots[1])->gameObject().GetComponentInChildren<StoreController>();
        player = engine.FindObjectOfType<OwnerController>();
        ASSERT_NE(generator, nullptr);
        ASSERT_NE(store, nullptr);
        ASSERT_NE(player, nullptr);
    }

    glm::vec3 PlayerPosition() const { return player->transform().position(); }
    StackController& bag() const { return *player->crewController->bagStack; }
    platform::Variable<int>& gold() { return engine.assets().Var<int>(content::kGoldAmountVariable); }
    // Null entries and items without data are skipped, so the result can be lower than the size of
    // the list.
    static int LandedOf(const StackController& stack, const std::string& type) {
        return static_cast<int>(std::count_if(stack.items.begin(), stack.items.end(), [&](const auto& item) {
            return item && item->data && item->data->type == type;
        }));
    }
    void Give(const std::string& type, int count) {
        for (int i = 0; i < count; ++i) {
            // Every item gets its own data object, so a change to one cannot show up in another.
            auto data = std::make_shared<StackItemData>();
            data->type = type;
            ASSERT_TRUE(bag().AddItem(bag().GenerateItem(data))) << type;
        }
    }

    // Tests the condition before each frame and once more after the last, so a condition that
    // already holds costs no frames. With maxFrames 2 the order is check, frame, check, frame,
    // check. Callers write the limit as seconds times 60.
    template <class Predicate>
    bool RunUntil(Predicate done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            RunFrames(1);
        }
        return done();
    }

    // Walks in a straight line with no path finding, so the way to the target has to be clear. The
    // steering sits inside the predicate: RunUntil calls it before every frame, and each call
    // points the stick afresh from where the player now stands.
    bool WalkTo(const glm::vec3& target, float tolerance, int maxFrames) {
        const bool arrived = RunUntil(
            [&] {
                const glm::vec3 to = target - PlayerPosition();
                // Height is ignored, since targets such as a trigger's middle may lie above or
                // below the player's origin.
                const glm::vec2 flat(to.x, to.z);
                const float distance = glm::length(flat);
                // Returning here also keeps a distance of zero out of the division below.
                if (distance <= tolerance) return true;
                // Full stick from 1.5 units away, then slower to avoid overshooting: 0.75 away
                // gives 0.5. The floor of 0.25 keeps the player moving near the target, where 0.3
                // away would otherwise give 0.2.
                engine.input().Hold(flat / distance * std::clamp(distance / 1.5f, 0.25f, 1.0f));
                return false;
            },
            maxFrames);
        // Released on a timeout too, or the player would walk on through the next wait.
        engine.input().Release();
        return arrived;
    }

    // The middle of a trigger box on `object`, in the world.
    static glm::vec3 ZoneOf(const platform::GameObject& object) {
        // The box centre is in the object's own space, hence the transform. Without a box the
        // object's origin stands in.
        const auto* box = object.GetComponent<platform::BoxCollider>();
        return object.transform().TransformPoint(box != nullptr ? box->center() : glm::vec3(0.0f));
    }
    glm::vec3 FeedingZone() const { return ZoneOf(generator->gameObject()); }
    glm::vec3 Pad() const { return ZoneOf(generator->upgradeController->gameObject()); }
    glm::vec3 OutputPile() const { return generator->generatedItemStack->transform().position(); }

private:
    platform::Subscription completions_;
};

// Resources carried to the generator come out as a box; the player takes it at the output pile
// and carries it, with the rest of the order, to a client who wants one, who pays for all of it.
TEST_F(WeaponGeneratorGameTest, ABoxCraftedFromDeliveredResourcesIsPaidForByAClient) {
    Give("Wood", 3);
    Give("Stone", 2);
    ASSERT_TRUE(WalkTo(FeedingZone(), 0.4f, 40 * 60)) << "the player never reached the generator";
    ASSERT_TRUE(RunUntil([&] { return LandedOf(*generator->generatedItemStack, "WeaponBox") == 1; }, 15 * 60))
        << "no box came out";
    EXPECT_EQ(LandedOf(bag(), "Wood") + LandedOf(bag(), "Stone"), 0) << "the recipe took all five";

    // Aims 0.6 in front of the pile instead of at its middle; the tolerance of 0.3 leaves the
    // player between 0.3 and 0.9 from it.
    ASSERT_TRUE(WalkTo(OutputPile() + glm::vec3(0.0f, 0.0f, -0.6f), 0.3f, 10 * 60));
    ASSERT_TRUE(RunUntil([&] { return LandedOf(bag(), "WeaponBox") == 1; }, 5 * 60))
        << "the box never reached the bag";
    // Taking the box has to remove it from the saved data as well as from the pile, or a reload
    // would bring it back.
    EXPECT_TRUE(generator->data->generatedItemStack.itemData.empty());

    // The order is read once the client stands at the store, so currentClient is known to be set
    // below.
    ASSERT_TRUE(RunUntil(
        [&] { return store->currentClient && store->currentClient->IsReachedToTargetPosition(); }, 20 * 60));
    // Sharing ownership keeps the order readable whatever the store does with its client.
    const std::shared_ptr<ClientData> order = store->currentClient->data;
    bool wantsABox = false;
    // The other products go straight into the bag. The box is left out so that the crafted one has
    // to fill that line, and the amount must be 1 because one box was made.
    for (const auto& product : order->orderList) {
        if (product->type == "WeaponBox") {
            wantsABox = true;
            ASSERT_EQ(product->amount, 1);
            continue;
        }
        Give(product->type, product->amount);
    }
    ASSERT_TRUE(wantsABox) << "client level " << kBoxClientLevel << " orders a box";
    const int payment = order->paymentGold;
    // Read before the walk, because coins may start to arrive as soon as the player reaches the
    // store.
    const int before = gold().value();

    ASSERT_TRUE(WalkTo(ZoneOf(store->gameObject()), 0.5f, 40 * 60)) << "the player never reached the store";
    ASSERT_TRUE(RunUntil([&] { return completedOrders == 1; }, 20 * 60)) << "the order never completed";
    EXPECT_EQ(LandedOf(bag(), "WeaponBox"), 0) << "the box went to the client";
    // Completion and payment are separate waits, as the gold may still be coming in when the order
    // is done.
    ASSERT_TRUE(RunUntil([&] { return gold().value() >= before + payment; }, 10 * 60))
        << "paid " << gold().value() - before << " of " << payment;
}

// The scene ends and starts again with a generator levelled up, half-paid for the next level and
// with ingredients on a pile: all of it comes back as it was.
TEST_F(WeaponGeneratorGameTest, ARebuiltSceneKeepsTheLevelThePriceAndThePiles) {
    // Gold for the first level and half the second, at the designer's prices.
    const auto& prices = engine.assets().List<int>(content::kWeaponGeneratorUpgradeCostList).items;
    ASSERT_GE(prices.size(), 2u);
    // Whole-number halving: a price of 25 would give 12 spare and leave 13 to pay, which is why
    // the remainder is compared with prices[1] - spare and not with half the price.
    const int spare = prices[1] / 2;
    gold().SetValue(prices[0] + spare);
    ASSERT_TRUE(WalkTo(Pad(), 0.3f, 40 * 60)) << "the player never reached the pad";
    ASSERT_TRUE(RunUntil([&] { return generator->data->level == 1; }, 20 * 60)) << "never levelled up";
    // Both conditions are needed. Right after the level-up the amount can still be 0, which is
    // below prices[1] too, but then the spare gold has not been spent.
    ASSERT_TRUE(RunUntil([&] { return generator->data->unlockGoldAmount < prices[1] && gold().value() == 0; },
                         10 * 60));
    const int remaining = generator->data->unlockGoldAmount;
    EXPECT_EQ(remaining, prices[1] - spare) << "the coins left after the first level went into the second";

    Give("Wood", 2);
    ASSERT_TRUE(WalkTo(FeedingZone(), 0.4f, 20 * 60));
    // The wood must have landed before the reload, so that the test is about a pile and not about
    // items on their way.
    ASSERT_TRUE(RunUntil([&] { return LandedOf(*generator->receivedItemStacks[0], "Wood") == 2; }, 5 * 60));

    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(2);
    Find();
    EXPECT_EQ(generator->data->level, 1);
    EXPECT_EQ(generator->data->unlockGoldAmount, remaining);
    EXPECT_EQ(generator->upgradeController->amountText->text, std::to_string(remaining));
    // The sign counts from one while the saved level counts from zero, so level 1 reads "L.2".
    EXPECT_EQ(generator->levelInfoText->text, "L.2");
    EXPECT_TRUE(generator->level2Part->activeSelf());
    EXPECT_EQ(LandedOf(*generator->receivedItemStacks[0], "Wood"), 2);
    EXPECT_EQ(generator->data->receivedItemStacks[0]->itemData.size(), 2u);
    EXPECT_EQ(gold().value(), 0) << "nothing paid twice";
}

// The scene ends after the ingredients went in but before the animation dropped the box: the box
// is there after the restart, and the ingredients are not back.
TEST_F(WeaponGeneratorGameTest, ASceneEndedMidCycleKeepsTheBoxItsIngredientsPaidFor) {
    Give("Wood", 3);
    Give("Stone", 2);
    ASSERT_TRUE(WalkTo(FeedingZone(), 0.4f, 40 * 60));
    ASSERT_TRUE(RunUntil([&] { return LandedOf(*generator->receivedItemStacks[1], "Stone") == 2; }, 5 * 60));
    // An empty wood list in the saved data marks the moment the recipe was used up, which comes
    // before the box drops.
    ASSERT_TRUE(RunUntil([&] { return generator->data->receivedItemStacks[0]->itemData.empty(); }, 5 * 60))
        << "the recipe was never used";
    // Makes sure the reload really falls between the two steps; with the box already out, the
    // checks below would pass without testing anything.
    ASSERT_TRUE(generator->data->generatedItemStack.itemData.empty()) << "the box must not be out yet";

    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(2);
    Find();
    EXPECT_EQ(LandedOf(*generator->generatedItemStack, "WeaponBox"), 1);
    EXPECT_EQ(generator->data->generatedItemStack.itemData.size(), 1u);
    EXPECT_TRUE(generator->data->receivedItemStacks[0]->itemData.empty());
    EXPECT_TRUE(generator->data->receivedItemStacks[1]->itemData.empty());
    // Six seconds outlast the 0.5 s start and the 2-second look at the piles, so a second cycle
    // would have had time to begin.
    RunSeconds(6.0);
    EXPECT_EQ(generator->data->generatedItemStack.itemData.size(), 1u) << "and no second box from nothing";
}

}  // namespace
