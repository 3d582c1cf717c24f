#include <cstdint>
#include <limits>
#include <tuple>

#include <glm/glm.hpp>

#include "characters/PlayerWorld.h"
#include "platform/Handle.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace {

using platform::Handle;
using testing_support::PlayerWorld;

class PlayerGoldTest : public PlayerWorld {
protected:
    StackController& goldStack() { return *owner->goldStack; }

    // A loose coin lying at `where`, as a store's payment pile would hand it over.
    StackItem* LooseCoin(const glm::vec3& where) {
        platform::GameObject* coin = engine.Instantiate("Gold");
        coin->transform().SetPosition(where);
        return coin->GetComponent<StackItem>();
    }
    // The flight into the gold stack, and the frame in which the coin lands.
    void RunFlight() { RunSeconds(settings["goldStack"]["moveDuration"].get<double>() + 2 * kFrame); }
};

TEST_F(PlayerGoldTest, EachLandedCoinCountsOnceAndIsDestroyed) {
    ASSERT_NO_FATAL_FAILURE(Build());
    gold().SetValue(5);
    Handle<StackItem> first = LooseCoin({3, 0, 0});
    Handle<StackItem> second = LooseCoin({0, 0, 3});
    ASSERT_TRUE(owner->AddGold(first.get()));
    ASSERT_TRUE(owner->AddGold(second.get()));
    RunFrames(1);
    EXPECT_EQ(gold().value(), 5) << "counted on landing, not on hand-over";

    RunFlight();
    EXPECT_EQ(gold().value(), 7) << "two coins landing in the same frame";
    EXPECT_TRUE(goldStack().items.empty());
    EXPECT_TRUE(goldStack().data->itemData.empty());
    EXPECT_TRUE(goldStack().UpdateItems.empty());
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST_F(PlayerGoldTest, AFullGoldStackRefusesTheCoinAndDoesNotCountIt) {
    settings["goldStack"]["itemLimit"] = 1;
    ASSERT_NO_FATAL_FAILURE(Build());
    Handle<StackItem> taken = LooseCoin({2, 0, 0});
    Handle<StackItem> refused = LooseCoin({-2, 0, 0});
    EXPECT_TRUE(owner->AddGold(taken.get()));
    EXPECT_FALSE(owner->AddGold(refused.get()));
    EXPECT_FALSE(owner->AddGold(nullptr));
    RunFlight();
    EXPECT_EQ(gold().value(), 1);
    EXPECT_TRUE(refused) << "the refused coin stays where it was for its owner to keep";
}

// The count is an int in the save too: near its largest value the coins already flying count,
// the coin that would pass it stays lying, and nothing wraps round to a negative count (which the
// next start would refuse, losing the player's record).
TEST_F(PlayerGoldTest, TheCountStopsAtItsLargestAndTheCoinPastItStaysLying) {
    constexpr int kMost = std::numeric_limits<int>::max();
    ASSERT_NO_FATAL_FAILURE(Build());
    gold().SetValue(kMost - 1);
    Handle<StackItem> taken = LooseCoin({3, 0, 0});
    Handle<StackItem> refused = LooseCoin({0, 0, 3});
    EXPECT_FALSE(owner->GoldFull());
    ASSERT_TRUE(owner->AddGold(taken.get()));
    EXPECT_TRUE(owner->GoldFull()) << "the coin in flight fills the count";
    EXPECT_FALSE(owner->AddGold(refused.get()));
    RunFlight();
    EXPECT_EQ(gold().value(), kMost);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(owner->AddGold(refused.get()));

    for (const auto& [start, added, expected] :
         {std::tuple{kMost - 5, std::int64_t{130}, kMost}, std::tuple{kMost, std::int64_t{1}, kMost},
          std::tuple{10, std::int64_t{5}, 15}, std::tuple{10, std::int64_t{-20}, 0}}) {
        gold().SetValue(start);
        owner->CountGold(added);
        EXPECT_EQ(gold().value(), expected) << start << " + " << added;
    }
}

TEST_F(PlayerGoldTest, TakeGoldPaysOneCoinFromThePlayerUntilTheCountIsZero) {
    ASSERT_NO_FATAL_FAILURE(Build({4, 0, 4}));
    gold().SetValue(1);
    StackItem* coin = owner->TakeGold();
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(gold().value(), 0);
    EXPECT_EQ(coin->transform().parent(), &player->transform());
    EXPECT_EQ(coin->transform().position(), player->transform().position());
    ASSERT_TRUE(coin->data);
    EXPECT_EQ(coin->data->type, "Gold");
    EXPECT_FALSE(coin->data->received);
    EXPECT_FALSE(coin->data->collectableFromGround);
    EXPECT_EQ(owner->TakeGold(), nullptr) << "no gold, no coin";
    EXPECT_EQ(gold().value(), 0);

    // The paying station adds the coin to its own pile: it flies there from the player.
    platform::GameObject& station = engine.CreateObject("UnlockPad");
    station.transform().SetPosition({-4, 0, -4});
    StackController& pile = station.AddComponent<StackController>();
    StackData pileRecord;
    pile.Init(pileRecord);
    ASSERT_TRUE(pile.AddItem(coin));
    RunSeconds(pile.moveDuration.value() + 2 * kFrame);
    ASSERT_EQ(pile.items.size(), 1u);
    EXPECT_EQ(pile.items[0].get(), coin);
    EXPECT_EQ(gold().value(), 0) << "a coin landing elsewhere is not the player's";
}

}  // namespace
