/*
 * Drives a store frame by frame through orders, payment, gold pick-up, the hint for unsellable
 * bags and battles, and checks how drop positions are drawn. A test fills the level table, opens
 * the store, which has its first client at once, and moves carriers in and out of the zone by
 * setting their position. Results are read from the order lines, the bags, the pile of coins and
 * two counters fed by channels. The table has to be filled before Init, because the first order is
 * drawn from it. Timing is checked by watching a value after each frame.
 */
#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include "StoreWorld.h"
#include "content/PlayerTemplate.h"
#include "economy/RandomPositionSelector.h"

#include "platform/Animator.h"
#include "platform/ParticleEffect.h"
#include "platform/UiElements.h"

namespace store_testing {
namespace {

using Strings = std::vector<std::string>;

// Distance on the ground, with height left out, so an agent and a marker at different heights
// still compare: (0, 5, 0) and (3, 0, 4) are 5 apart.
float Planar(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Game times at which `value` changed, watched after every frame for `frames` frames.
template <class Read>
std::vector<double> ChangeTimes(platform::Engine& engine, int frames, Read read) {
    // The first read comes before any tick, so a change in the very first frame counts and one
    // made before the call does not. Two changes inside one frame show up as a single time.
    std::vector<double> times;
    auto last = read();
    for (int i = 0; i < frames; ++i) {
        engine.Tick(1.0 / 60.0);
        const auto now = read();
        if (now != last) times.push_back(engine.time().time);
        last = now;
    }
    return times;
}

// n times give n - 1 gaps, so an empty list and a single time both give none. Starting at 1 avoids
// computing size() - 1, which would wrap around on an empty list.
std::vector<double> Gaps(const std::vector<double>& times) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    return gaps;
}

// Lets ElementsAre compare doubles with a tolerance. It is far smaller than a frame, so a pass
// that comes one frame late (0.2167 s instead of 0.2 s) does not match.
MATCHER_P(Near, expected, "") {
    return std::abs(arg - expected) < 1e-6;
}

// --- Clients and their orders ------------------------------------------------------------------

class StoreOrderTest : public StoreWorld {};

TEST_F(StoreOrderTest, OrdersAreDrawnFromTheTableOfTheClientLevel) {
    // Level 0 has ranges: payment 5 to 10, Wood 2 to 4, Stone 0 or 1. Level 1 is fixed, so a
    // single draw is enough to recognise it.
    levels.items = {{5, 10, {{"Wood", 2, 4}, {"Stone", 0, 1}}}, Level(1, {{"Fish", 7}})};
    OpenStore();
    std::set<int> payments, wood, stone;
    for (int i = 0; i < 300; ++i) {
        const auto order = store->CreateClientData();
        ASSERT_EQ(order->orderList.size(), 2u);
        EXPECT_EQ(order->orderList[0]->type, "Wood");
        EXPECT_EQ(order->orderList[1]->type, "Stone");
        payments.insert(order->paymentGold);
        wood.insert(order->orderList[0]->amount);
        stone.insert(order->orderList[1]->amount);
        // Each new order also becomes the record's current one; the comparison is of the object
        // itself, not of equal contents.
        EXPECT_EQ(record->clientData, order);
        EXPECT_TRUE(order->stack.itemData.empty());
    }
    // Comparing whole sets proves two things: nothing outside the range was drawn, and both ends
    // of it were. 300 draws make a missed value among six practically impossible if they are
    // equally likely.
    EXPECT_EQ(payments, (std::set<int>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(wood, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(stone, (std::set<int>{0, 1}));

    // The level is changed with the store already open, so this also shows that it is read at each
    // draw and not kept from Init.
    engine.assets().Var<int>("clientLevel").SetValue(1);
    const auto order = store->CreateClientData();
    EXPECT_EQ(order->paymentGold, 1);
    ASSERT_EQ(order->orderList.size(), 1u);
    EXPECT_EQ(order->orderList[0]->type, "Fish");
    EXPECT_EQ(order->orderList[0]->amount, 7);
}

TEST_F(StoreOrderTest, AClientWalksFromTheSpawnPointToTheDeskAndShowsItsOrder) {
    levels.items = {Level(3, {{"Wood", 2}, {"Stone", 0}})};
    OpenStore();
    ClientController* first = client();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(store->storeCount->value(), 1);
    EXPECT_EQ(record->clientData, first->data);
    EXPECT_EQ(first->data->view.get(), &first->gameObject());
    // No frame has run since the store opened, so the client has had no chance to move.
    EXPECT_LT(Planar(first->transform().position(), store->spawnPoint->position()), 0.01f);
    EXPECT_FALSE(first->IsReachedToTargetPosition());

    // One view for each product of the order, the finished one included, in the order of the
    // table.
    ASSERT_EQ(store->_views.size(), 2u);
    OrderItemView& wood = *store->_views[0];
    OrderItemView& stone = *store->_views[1];
    EXPECT_EQ(wood.Type(), "Wood");
    EXPECT_EQ(wood.iconImage->sprite, "OrderIcons/Wood");
    EXPECT_EQ(wood.amountText->text, "2");
    EXPECT_TRUE(wood.amountText->gameObject().activeInHierarchy());
    EXPECT_FALSE(wood.doneImage->activeInHierarchy());
    // A product of 0 is done from the start: it shows its mark and is never asked for.
    EXPECT_FALSE(stone.amountText->gameObject().activeInHierarchy());
    EXPECT_TRUE(stone.doneImage->activeInHierarchy());

    RunFrames(1);
    EXPECT_TRUE(first->agent->enabled());
    EXPECT_TRUE(first->agent->hasPath());
    ASSERT_TRUE(RunUntilClientStands());
    EXPECT_EQ(client(), first);
    // The agent may stop anywhere within its stopping distance, so the limit is that distance plus
    // 5 cm of slack.
    EXPECT_LT(Planar(first->transform().position(), store->clientStandPoint->position()),
              first->agent->stoppingDistance + 0.05f);
    EXPECT_FALSE(first->agent->enabled());
    RunFrames(2);
    EXPECT_TRUE(first->animator->IsInState("Wave"));
    // The Stone line went at the first completion check; the order waits for its Wood.
    ASSERT_EQ(first->data->orderList.size(), 1u);
    EXPECT_EQ(first->data->orderList[0]->type, "Wood");
    EXPECT_EQ(completedOrders, 0);
}

// The order wants 4 Wood and two carriers bring 5. Each pass takes one from both, so the amount
// goes 4, 2, 0: two changes, not four. The player ends with 3 - 2 = 1 Wood, the bot with 2 - 2 =
// 0, and the client holds 4.
TEST_F(StoreOrderTest, EachPassTakesOneItemFromEveryoneInsideEveryFifthOfASecond) {
    levels.items = {Level(2, {{"Wood", 4}})};
    OpenStore();
    Carrier player = MakeCarrier(true);
    Carrier bot = MakeCarrier(false);
    Fill(player, {"Wood", "Wood", "Wood"});
    Fill(bot, {"Wood", "Wood"});
    ASSERT_TRUE(RunUntilClientStands());
    // The line is held on its own because a finished line leaves the order, and its amount is
    // still read after that.
    const auto wood = client()->data->orderList[0];
    // The client is remembered too, since the store lets go of it once it is paid.
    ClientController* served = client();

    // In the same physics step; the player's collider is the older one and is told first.
    Enter(player);
    Enter(bot);
    RunFrames(1);
    // Checked before the watch starts, as both carriers have to be inside for the first pass. A
    // pass in this one frame would go unseen, and the count of two below would then fail.
    ASSERT_EQ(store->_insideCrews.size(), 2u);
    ASSERT_EQ(store->_insideCrews[0].get(), player.crew);
    const std::vector<double> passes = ChangeTimes(engine, 60, [&] { return wood->amount; });
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_THAT(Gaps(passes), testing::ElementsAre(Near(0.2)));
    EXPECT_EQ(wood->amount, 0);
    EXPECT_EQ(player.BagTypes(), Strings{"Wood"});
    EXPECT_TRUE(bot.BagTypes().empty());
    EXPECT_EQ(served->stack->data->itemData.size(), 4u);
    EXPECT_EQ(completedOrders, 1);
}

TEST_F(StoreOrderTest, AProductNobodyCarriesIsRetriedWhileTheOthersAreServed) {
    levels.items = {Level(2, {{"Wood", 3}, {"Stone", 2}})};
    OpenStore();
    Carrier player = MakeCarrier(true);
    Fill(player, {"Wood", "Wood", "Wood", "Wood"});
    ASSERT_TRUE(RunUntilClientStands());
    const auto wood = client()->data->orderList[0];
    const auto stone = client()->data->orderList[1];

    Enter(player);
    // Only the player's Wood can be used, so the amount goes 3, 2, 1, 0. That makes three changes
    // and two gaps; the Stone line, which finds no carrier, must not stretch them.
    const std::vector<double> passes = ChangeTimes(engine, 120, [&] { return wood->amount; });
    EXPECT_THAT(Gaps(passes), testing::ElementsAre(Near(0.2), Near(0.2)));
    EXPECT_EQ(wood->amount, 0);
    EXPECT_EQ(stone->amount, 2);
    EXPECT_EQ(completedOrders, 0);
    // The views keep their places after the Wood line has left the order, so index 0 is still Wood
    // and index 1 still Stone.
    EXPECT_TRUE(store->_views[0]->doneImage->activeInHierarchy());
    EXPECT_FALSE(store->_views[1]->doneImage->activeInHierarchy());
    EXPECT_EQ(player.BagTypes(), Strings{"Wood"});

    Carrier bot = MakeCarrier(false);
    Fill(bot, {"Stone", "Stone"});
    Enter(bot);
    // Two passes are needed for the Stone, and one second has room for five. The player stays
    // inside meanwhile with a Wood that nobody wants any more.
    RunSeconds(1.0);
    EXPECT_EQ(stone->amount, 0);
    EXPECT_EQ(completedOrders, 1);
}

TEST_F(StoreOrderTest, AnEmptyOrderIsCompleteBeforeTheClientReachesTheDesk) {
    levels.items = {Level(2, {{"Corn", 0}})};
    OpenStore();
    ClientController* first = client();
    // Five frames are 0.083 s, just short of the first look; the sixth makes it 0.1 s.
    RunFrames(5);
    EXPECT_EQ(completedOrders, 0);
    // The order routine's first look, 0.1 s after the store opened.
    RunFrames(1);
    EXPECT_EQ(completedOrders, 1);
    EXPECT_FALSE(first->IsReachedToTargetPosition());
    EXPECT_TRUE(first->data->orderList.empty());
    RunSeconds(0.4);
    // This also holds when there is no client at all, so it only says that the first one has gone,
    // not that another has come.
    EXPECT_NE(client(), first);
    EXPECT_EQ(PileCount(), 2);
}

TEST_F(StoreOrderTest, TheCompleteOrderIsPaidCoinByCoinAndTheClientWalksOff) {
    levels.items = {Level(8, {{"Wood", 1}})};
    // With a spawn interval of 0 the next client is due on the frame after the store lets the paid
    // one go, which is checked below.
    OpenStore(1.0f, 0.0f);
    Carrier bot = MakeCarrier(false);
    Fill(bot, {"Wood"});
    ASSERT_TRUE(RunUntilClientStands());
    ClientController* paying = client();
    // The client is destroyed at the end of its walk. The raw pointer cannot tell when that
    // happens, so the handle is asked before each later use.
    const platform::Handle<ClientController> watched(paying);
    Enter(bot);

    std::vector<double> coins;
    // One frame at a time, so each coin gets its own time; two coins in one frame would leave
    // fewer than eight entries. The limit of 120 frames keeps a stuck payment from hanging the
    // test.
    for (int i = 0; i < 120 && PileCount() < 8; ++i) {
        const int before = PileCount();
        RunFrames(1);
        if (PileCount() != before) coins.push_back(engine.time().time);
    }
    ASSERT_EQ(coins.size(), 8u);
    for (const double gap : Gaps(coins))
        EXPECT_NEAR(gap, 0.05, 1e-6);
    EXPECT_EQ(completedOrders, 1);
    EXPECT_TRUE(paying->orderCompletedEmoji->isPlaying());
    // The last coin has landed, yet the store still keeps the client for that coin's share of the
    // time.
    EXPECT_EQ(client(), paying);

    // The last coin's share of the payment time, then the client is no longer the store's.
    RunSeconds(0.05);
    EXPECT_NE(client(), paying);
    // The record holds no order between two clients, and gets the new client's order on the next
    // frame.
    EXPECT_EQ(record->clientData, nullptr);
    EXPECT_FALSE(paying->agent->enabled());
    RunFrames(1);
    // The next client comes at once, while the paid one still stands at the desk.
    ASSERT_NE(client(), nullptr);
    EXPECT_NE(client(), paying);
    EXPECT_EQ(record->clientData, client()->data);

    RunSeconds(0.3);
    ASSERT_TRUE(watched);
    EXPECT_TRUE(paying->agent->hasPath());
    EXPECT_LT(Planar(paying->agent->destination(), store->leavePoint->position()), 0.05f);
    for (int i = 0; i < 600 && watched; ++i)
        RunFrames(1);
    EXPECT_FALSE(watched);
    // The bot is still in the zone but its only Wood is spent, so the second client's order cannot
    // add coins.
    EXPECT_EQ(PileCount(), 8);
}

// One pile with its limit, the coins already on it and the payment. The expected count is the
// smaller of the limit and the sum: 8 + 5 = 13 coins on a pile of 10 leave 10.
struct PileCase {
    int itemLimit;
    int alreadyThere;
    int payment;
    int expected;

    // GoogleTest finds this by the argument's type and prints the case readably, such as "8 of 10
    // + 5", when a test fails.
    friend void PrintTo(const PileCase& c, std::ostream* out) {
        *out << c.alreadyThere << " of " << c.itemLimit << " + " << c.payment;
    }
};

class StorePileTest : public StoreWorld, public testing::WithParamInterface<PileCase> {};

TEST_P(StorePileTest, CoinsThatDoNotFitTheFullPileAreNotMade) {
    const PileCase& c = GetParam();
    levels.items = {Level(c.payment, {{"Wood", 1}})};
    for (int i = 0; i < c.alreadyThere; ++i)
        record->stack.itemData.push_back(std::make_shared<StackItemData>(StackItemData{"Gold"}));
    MakeStore();
    // The store is built and initialised in two steps here, so that the limit is already set when
    // Init receives the record with its coins. OpenStore would do both at once.
    store->paymentStack->itemLimit = c.itemLimit;
    store->Init(record);
    Carrier bot = MakeCarrier(false);
    Fill(bot, {"Wood"});
    ASSERT_TRUE(RunUntilClientStands());
    ClientController* paying = client();
    Enter(bot);
    RunSeconds(0.9);
    EXPECT_EQ(PileCount(), c.expected);
    // A full pile must not block the sale: the order completes and the client goes even when no
    // coin fits.
    EXPECT_EQ(completedOrders, 1);
    EXPECT_NE(client(), paying);
    // No coin is left hanging at the client.
    std::vector<StackItem*> items;
    paying->gameObject().GetComponentsInChildren(items, true);
    // Only Gold is counted, because the client has also been handed the Wood it bought.
    EXPECT_EQ(
        std::count_if(items.begin(), items.end(), [](StackItem* item) { return item->data->type == "Gold"; }),
        0);
}

// Room for all five coins, room for two of them, and no room at all.
INSTANTIATE_TEST_SUITE_P(Piles, StorePileTest,
                         testing::Values(PileCase{20, 0, 5, 5}, PileCase{10, 8, 5, 10},
                                         PileCase{10, 10, 5, 10}));

// --- Gold for the player -----------------------------------------------------------------------

class StoreGoldTest : public StoreWorld {};

TEST_F(StoreGoldTest, ThePlayerAtTheDeskTakesThePileInItemTransportDuration) {
    levels.items = {Level(1, {{"Fish", 1}})};
    for (int i = 0; i < 10; ++i)
        record->stack.itemData.push_back(std::make_shared<StackItemData>(StackItemData{"Gold"}));
    Carrier player = MakeCarrier(true);
    // The player stands in the zone before the store exists, so the store has to notice someone
    // who is already there. The bag holds no Fish, so no sale adds to the pile.
    Enter(player);
    const double opened = engine.time().time;
    OpenStore(2.0f);
    EXPECT_EQ(PileCount(), 10);

    // Ten coins over 2 s make one each 0.2 s. The first goes at 1.2 s, so the tenth goes at 1.2 +
    // 9 * 0.2 = 3.0 s, which is exactly the last of the 180 frames.
    const std::vector<double> taken = ChangeTimes(engine, 180, [&] { return PileCount(); });
    EXPECT_EQ(store->_insideOwner.get(), player.owner);
    ASSERT_EQ(taken.size(), 10u);
    EXPECT_NEAR(taken[0] - opened, 1.2, 1e-6);
    for (const double gap : Gaps(taken))
        EXPECT_NEAR(gap, 0.2, 1e-6);
    // A coin counts only once the player's gold stack reports it added, and that stack has a move
    // time of 0.1 s. The last coin needs this extra time.
    RunSeconds(0.2);
    EXPECT_EQ(gold().value(), 10);
}

TEST_F(StoreGoldTest, NothingIsHandedOutWhileThePlayerIsAway) {
    levels.items = {Level(1, {{"Fish", 1}})};
    for (int i = 0; i < 4; ++i)
        record->stack.itemData.push_back(std::make_shared<StackItemData>(StackItemData{"Gold"}));
    Carrier player = MakeCarrier(true);
    Carrier bot = MakeCarrier(false);
    OpenStore(1.0f);
    // The bot carries the same tag as the player but has no OwnerController, so its three seconds
    // in the zone must leave the pile alone.
    Enter(bot);
    RunSeconds(3.0);
    EXPECT_EQ(PileCount(), 4);

    Enter(player);
    RunSeconds(1.5);
    EXPECT_LT(PileCount(), 4);
    Leave(player);
    // The zone notices the departure at a physics step, so the count is read only after that has
    // had time to happen.
    RunFrames(2);
    const int left = PileCount();
    RunSeconds(2.0);
    EXPECT_EQ(PileCount(), left);
    Enter(player);
    RunSeconds(3.0);
    EXPECT_EQ(PileCount(), 0);
    // Four coins in the pile became four gold, so the interruption neither lost a coin nor counted
    // one twice.
    EXPECT_EQ(gold().value(), 4);
}

// --- The trash bin hint ------------------------------------------------------------------------

struct CantSellCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    Strings bag;
    int bagLimit;
    bool trashBinUsed;
    // True when the bag has room or holds something the order wants. The method returns its answer
    // in this sense, whatever its name suggests.
    bool canSatisfy;     // IsPlayerCantSatisfyOrder
    int expectedRaises;  // over two visits

    friend void PrintTo(const CantSellCase& c, std::ostream* out) { *out << c.name; }
};

class StoreCantSellTest : public StoreWorld, public testing::WithParamInterface<CantSellCase> {};

TEST_P(StoreCantSellTest, WalkingInWithAFullBagOfUnwantedItems) {
    const CantSellCase& c = GetParam();
    levels.items = {Level(1, {{"Wood", 2}})};
    onBoarding.data.didUsedTrashBin = c.trashBinUsed;
    OpenStore();
    Carrier player = MakeCarrier(true, c.bagLimit);
    Fill(player, c.bag);
    // Asked while the player is still far away: the answer depends on the bag and the order, not
    // on being in the zone.
    EXPECT_EQ(store->IsPlayerCantSatisfyOrder(*player.owner), c.canSatisfy);
    // Each visit lasts several frames, so two raises mean one per visit, neither one per frame nor
    // one for the whole game.
    for (int visit = 0; visit < 2; ++visit) {
        Enter(player);
        RunFrames(3);
        Leave(player);
        RunFrames(3);
    }
    EXPECT_EQ(cantSellRaises, c.expectedRaises);
}

// The first case raises the hint. Each of the others changes one condition: the trash bin is
// already known, one item is wanted, or the bag has a free place.
INSTANTIATE_TEST_SUITE_P(
    Bags, StoreCantSellTest,
    testing::Values(CantSellCase{"FullOfStone", {"Stone", "Stone", "Stone"}, 3, false, false, 2},
                    CantSellCase{
                        "FullOfStoneAfterTheTrashBin", {"Stone", "Stone", "Stone"}, 3, true, false, 0},
                    CantSellCase{"FullWithOneWood", {"Stone", "Wood", "Stone"}, 3, false, true, 0},
                    CantSellCase{"NotFull", {"Stone", "Stone"}, 3, false, true, 0}),
    [](const testing::TestParamInfo<CantSellCase>& info) { return std::string(info.param.name); });

TEST_F(StoreOrderTest, APlayerWithTwoCollidersIsOneVisitorUntilTheLastOneLeaves) {
    levels.items = {Level(1, {{"Wood", 2}})};
    OpenStore();
    Carrier player = MakeCarrier(true, 3);
    Fill(player, {"Stone", "Stone", "Stone"});
    auto& second = player.object->AddComponent<platform::SphereCollider>();
    second.isTrigger = true;
    // Larger than the first collider's 0.4, so the two may touch the zone at different steps;
    // neither the second entry nor the first exit may count as a visit of its own.
    second.SetRadius(0.8f);
    Enter(player);
    RunFrames(3);
    EXPECT_EQ(cantSellRaises, 1) << "one complaint per visit, not one per collider";
    ASSERT_EQ(store->_insideCrews.size(), 1u);

    second.SetEnabled(false);
    EXPECT_EQ(store->_insideCrews.size(), 1u) << "its first collider is still in the zone";
    EXPECT_EQ(store->_insideOwner.get(), player.owner);
    Leave(player);
    RunFrames(2);
    EXPECT_TRUE(store->_insideCrews.empty());
    EXPECT_EQ(store->_insideOwner.get(), nullptr);
}

TEST_F(StoreOrderTest, WithoutAClientNothingIsUnsellable) {
    levels.items = {Level(1, {{"Wood", 2}})};
    // Built without Init, so there is no client. The bag is full with its one Stone, which would
    // count as unsellable if an order for Wood were waiting.
    MakeStore();
    Carrier player = MakeCarrier(true, 1);
    Fill(player, {"Stone"});
    EXPECT_TRUE(store->IsPlayerCantSatisfyOrder(*player.owner));
}

// --- Battles -----------------------------------------------------------------------------------

TEST_F(StoreOrderTest, ABattlePausesTheStoreWithItsClientAndOrder) {
    levels.items = {Level(3, {{"Wood", 2}})};
    OpenStore();
    Carrier bot = MakeCarrier(false);
    Fill(bot, {"Wood", "Wood"});
    ASSERT_TRUE(RunUntilClientStands());
    ClientController* waiting = client();
    // Hidden by hand so that the end of the battle visibly has to bring it back.
    store->deskMesh->SetActive(false);

    engine.assets().Chan<>(content::kBattleStartedChannel).Raise();
    Enter(bot);
    // Long enough for ten passes, with a bot in the zone that could fill the whole order.
    RunSeconds(2.0);
    EXPECT_EQ(client(), waiting);
    EXPECT_EQ(waiting->data->orderList[0]->amount, 2);
    EXPECT_EQ(bot.BagTypes().size(), 2u);

    engine.assets().Chan<>(content::kBattleEndedChannel).Raise();
    // Checked with no frame in between: the store comes back during the Raise itself.
    EXPECT_TRUE(store->deskMesh->activeSelf());
    RunSeconds(1.0);
    EXPECT_EQ(completedOrders, 1);
    EXPECT_EQ(PileCount(), 3);
}

// A battle may cut a payment short: the coins not yet on the pile go, the rest is paid when the
// store comes back (not the whole payment again), and a client already paid leaves at once
// instead of standing at the desk through the battle.
TEST_F(StoreOrderTest, ABattleDuringThePaymentNeitherLosesNorDoublesCoins) {
    levels.items = {Level(8, {{"Wood", 1}})};
    // The long spawn interval keeps a new client from turning up while the paid one is still being
    // watched.
    OpenStore(1.0f, 5.0f);
    Carrier bot = MakeCarrier(false);
    Fill(bot, {"Wood"});
    ASSERT_TRUE(RunUntilClientStands());
    ClientController* paying = client();
    Enter(bot);
    for (int i = 0; i < 120 && PileCount() < 3; ++i)
        RunFrames(1);
    ASSERT_EQ(PileCount(), 3);

    platform::Channel<>& battleStarted = engine.assets().Chan<>(content::kBattleStartedChannel);
    platform::Channel<>& battleEnded = engine.assets().Chan<>(content::kBattleEndedChannel);
    battleStarted.Raise();
    RunSeconds(1.0);
    EXPECT_EQ(PileCount(), 3);
    EXPECT_EQ(client(), paying);
    // The amount owed drops with each coin that lands, 8 - 3 = 5. This is what lets the store go
    // on from there after the battle.
    EXPECT_EQ(paying->data->paymentGold, 5);
    std::vector<StackItem*> items;
    paying->gameObject().GetComponentsInChildren(items, true);
    EXPECT_EQ(
        std::count_if(items.begin(), items.end(), [](StackItem* item) { return item->data->type == "Gold"; }),
        0);

    battleEnded.Raise();
    for (int i = 0; i < 120 && client() == paying; ++i)
        RunFrames(1);
    // 3 + 5 = 8 coins; starting the payment afresh would have made 3 + 8 = 11.
    EXPECT_EQ(PileCount(), 8);
    ASSERT_NE(client(), paying);
    // The paid client has not set off yet, so the second battle finds it still standing at the
    // desk.
    EXPECT_FALSE(paying->agent->enabled());

    battleStarted.Raise();
    EXPECT_TRUE(paying->agent->hasPath());
    EXPECT_LT(Planar(paying->agent->destination(), store->leavePoint->position()), 0.05f);
}

// --- Delivery points ---------------------------------------------------------------------------

TEST_F(StoreOrderTest, DeliveryPointsAreDrawnAroundTheSelectorInTheirOrder) {
    platform::GameObject& object = engine.CreateObject("DropArea");
    object.transform().SetPosition({10.0f, 2.0f, -4.0f});
    auto& selector = object.AddComponent<RandomPositionSelector>();
    EXPECT_EQ(selector.Position(), glm::vec3(10.0f, 2.0f, -4.0f));

    selector.shape = RandomPositionSelector::Shape::Circle;
    selector.radius = 1.5f;
    // A second generator with the same seed repeats the draws, so the result can be compared
    // exactly. That works only if both sides draw the same ranges in the same order: here x, then
    // z, with the height left alone.
    engine.random().Reseed(7);
    const glm::vec3 circle = selector.GetPosition();
    platform::Random expected(7);
    const float a = expected.Range(-1.5f, 1.5f);
    const float b = expected.Range(-1.5f, 1.5f);
    EXPECT_EQ(circle, glm::vec3(10.0f + a, 2.0f, -4.0f + b));

    selector.shape = RandomPositionSelector::Shape::Rectangle;
    // The scale is the full size, so each axis reaches half of it either way: 2, 0.5 and 1.
    selector.scale = {4.0f, 1.0f, 2.0f};
    engine.random().Reseed(9);
    const glm::vec3 rectangle = selector.GetPosition();
    expected.Reseed(9);
    // The draws go x, z, y. Taking them in x, y, z order would hand the second number to the wrong
    // axis.
    const float x = expected.Range(-2.0f, 2.0f);
    const float z = expected.Range(-1.0f, 1.0f);
    const float y = expected.Range(-0.5f, 0.5f);
    EXPECT_EQ(rectangle, glm::vec3(10.0f + x, 2.0f + y, -4.0f + z));
}

}  // namespace
}  // namespace store_testing
