/*
 * Checks the stack transfer components one by one in a small world built by hand. The fixture's
 * helpers make characters, receivers and piles; a test places them within or out of reach, runs a
 * counted number of frames and reads the stacks' records, which change as soon as an item is
 * taken, while the item itself may still be flying. The expected frame numbers rest on 60 frames a
 * second. Gold is counted when a coin lands in the player's gold stack, so the gold checks first
 * leave time for the flight.
 */
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Near.h"
#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/ItemTemplates.h"
#include "content/TransferTemplates.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "stack/BagStackVisibility.h"
#include "stack/CalculateMaxSignPosition.h"
#include "stack/FreeStackController.h"
#include "stack/GenerateItem.h"
#include "stack/GenerateStack.h"
#include "stack/ItemCollector.h"
#include "stack/ItemGenerator.h"
#include "stack/ItemReceiver.h"
#include "stack/MaxSign.h"
#include "stack/StackController.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;

using stack_testing::Near;

// A character as the stations see it: tagged "Player", a body with a collider, a crew part with
// a bag whose items land at once, and for the player a gold stack that counts every landed coin
// into "goldAmount".
struct Character {
    // The engine owns everything these point to. For a bot, owner and goldStack stay null.
    GameObject* object = nullptr;
    CrewController* crew = nullptr;
    StackController* bag = nullptr;
    OwnerController* owner = nullptr;
    StackController* goldStack = nullptr;
};

class TransferTest : public testing_support::TestWorld {
protected:
    // A bot's bag record lives with its owner; here, with the test.
    std::deque<CrewData> botRecords;
    // Shared by the player's owner part and the checks, and starts at 0.
    platform::Variable<int>& gold = engine.assets().Var<int>("goldAmount", 0);

    // MakeItem instantiates items by type name, which needs these templates in place.
    void SetUp() override { content::RegisterItemTemplates(engine); }

    // Builds the whole character between BeginBuild and EndBuild so that its parts are wired to
    // each other before they start, then runs one frame. Time measured by a test therefore has to
    // be counted from after this call.
    Character MakeCharacter(const glm::vec3& at, bool isPlayer) {
        Character c;
        engine.BeginBuild();
        GameObject& root = engine.CreateObject(isPlayer ? "Player" : "Bot");
        // Bots carry the player's tag too, so a station cannot tell the two apart by the tag.
        root.SetTag("Player");
        root.transform().SetPosition(at);
        root.AddComponent<platform::Rigidbody>().isKinematic = true;
        root.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
        GameObject& bagObject = engine.CreateObject("Bag", &root.transform());
        bagObject.transform().SetLocalPosition({0, 1, -0.4f});
        c.bag = &bagObject.AddComponent<StackController>();
        c.bag->moveDuration = 0.0f;
        c.bag->itemLimit = 20;
        c.bag->shouldScaleTheAddedItem = false;
        c.crew = &root.AddComponent<CrewController>();
        c.crew->bagStack = c.bag;
        if (isPlayer) {
            GameObject& goldObject = engine.CreateObject("GoldStack", &root.transform());
            c.goldStack = &goldObject.AddComponent<StackController>();
            c.goldStack->moveDuration = 0.1f;
            c.goldStack->itemLimit = 50;
            c.goldStack->shouldScaleTheAddedItem = false;
            c.owner = &root.AddComponent<OwnerController>();
            c.owner->goldStack = c.goldStack;
            c.owner->crewController = c.crew;
            c.owner->gold = &gold;
            // The handler captures this copy of the pointer, not c, which is a local and gone once
            // the function returns.
            OwnerController* owner = c.owner;
            c.goldStack->onAddItem.Add([owner](StackItem* coin) { owner->OnGoldAdded(coin); });
        }
        engine.EndBuild();
        c.object = &root;
        // A deque does not move its elements when it grows at the end, so the record given to an
        // earlier bot stays where it is when another bot is made.
        if (!isPlayer) c.crew->Init(botRecords.emplace_back(), false);
        RunFrames(1);  // the player binds its bag and gold stack when it starts
        return c;
    }

    // Puts items into the bag, bottom first, and lets them land.
    void FillBag(const Character& c, std::initializer_list<const char*> types) {
        for (const char* type : types)
            ASSERT_TRUE(c.bag->AddItem(MakeItem(type, c.object->transform().position())));
        RunFrames(1);
        // UpdateItems holds the items still in flight, so an empty list means that all have
        // landed.
        ASSERT_TRUE(c.bag->UpdateItems.empty());
    }

    // Sets the collectable flag explicitly either way, so a test does not depend on what the
    // template holds. By default a collector leaves the item alone.
    StackItem* MakeItem(const char* type, const glm::vec3& at, bool collectable = false) {
        GameObject* object = engine.Instantiate(type);
        object->transform().SetPosition(at);
        StackItem* item = object->GetComponent<StackItem>();
        item->data->collectableFromGround = collectable;
        return item;
    }

    // The trigger zone has a radius of 1.5: a character at 0.5 from the centre is well inside, and
    // one at 10 is clear of it. An item takes 0.2 seconds to fly into the stack.
    ItemReceiver& MakeReceiver(const glm::vec3& at, int itemLimit = 20) {
        engine.BeginBuild();
        GameObject& root = engine.CreateObject("Receiver");
        root.transform().SetPosition(at);
        auto& zone = root.AddComponent<platform::SphereCollider>();
        zone.isTrigger = true;
        zone.SetRadius(1.5f);
        auto& stack = root.AddComponent<StackController>();
        stack.moveDuration = 0.2f;
        stack.itemLimit = itemLimit;
        auto& receiver = root.AddComponent<ItemReceiver>();
        receiver.stack = &stack;
        engine.EndBuild();
        return receiver;
    }

    // A pile at `at` holding `coins` landed coins, its record kept by the test.
    FreeStackController& MakePile(const glm::vec3& at, StackData& record, int coins) {
        // The coins exist only as records at this point; the stack gets them through Init below.
        for (int i = 0; i < coins; ++i)
            record.itemData.push_back(std::make_shared<StackItemData>(StackItemData{"Gold"}));
        engine.BeginBuild();
        GameObject& root = engine.CreateObject("Pile");
        root.transform().SetPosition(at);
        auto& zone = root.AddComponent<platform::SphereCollider>();
        zone.isTrigger = true;
        zone.SetRadius(1.5f);
        auto& stack = root.AddComponent<StackController>();
        stack.moveDuration = 0.0f;
        stack.itemLimit = 40;
        auto& pile = root.AddComponent<FreeStackController>();
        pile.stack = &stack;
        engine.EndBuild();
        // Ties the stack to the caller's record, which is why tests can read the pile's size from
        // record.itemData.
        stack.Init(record);
        return pile;
    }

    // The frames (counted from now) in which `count` went down, over `frames` frames.
    template <class Count>
    std::vector<int> FramesWhenItDrops(int frames, Count count) {
        // Compares the count before and after each frame and notes the frame once per item lost: a
        // fall from 5 to 3 in frame 4 adds 4 twice. A rise adds nothing but becomes the new
        // starting point. An item gained and another lost in the same frame cancel out and go
        // unseen.
        std::vector<int> drops;
        std::size_t last = count();
        for (int frame = 1; frame <= frames; ++frame) {
            RunFrames(1);
            const std::size_t now = count();
            for (std::size_t i = now; i < last; ++i)
                drops.push_back(frame);
            last = now;
        }
        return drops;
    }
};

// --- ItemReceiver -----------------------------------------------------------------------------

TEST_F(TransferTest, AReceiverTakesThePlayersBagTopFirstOneItemEveryFifthOfASecond) {
    const Character player = MakeCharacter({0.5f, 0, 0}, true);
    FillBag(player, {"Wood", "Stone", "Wood"});
    // A copy of the list taken before the receiver exists; the pointers in it still lead to the
    // same records.
    const std::vector<std::shared_ptr<StackItemData>> bag = player.bag->data->itemData;

    ItemReceiver& receiver = MakeReceiver({0, 0, 0});
    // A fifth of a second is 12 frames, so three items leave in frames 12, 24 and 36. The third
    // would not land before frame 48, yet the check after frame 40 finds it in the receiver: the
    // record moves when the item is taken. Comparing pointers also shows that the records are
    // handed over, not copied.
    EXPECT_EQ(FramesWhenItDrops(40, [&] { return player.bag->data->itemData.size(); }),
              (std::vector<int>{12, 24, 36}));
    // Any type goes, the top one first.
    EXPECT_EQ(receiver.stack->data->itemData,
              (std::vector<std::shared_ptr<StackItemData>>{bag[2], bag[1], bag[0]}));
    EXPECT_TRUE(player.bag->items.empty());
}

TEST_F(TransferTest, AReceiverServesOnlyThePlayerAndStopsWhenFull) {
    const Character player = MakeCharacter({0.5f, 0, 0}, true);
    const Character bot = MakeCharacter({-0.5f, 0, 0}, false);
    FillBag(player, {"Wood", "Wood", "Wood"});
    FillBag(bot, {"Corn", "Corn"});

    ItemReceiver& receiver = MakeReceiver({0, 0, 0}, 2);
    // Time enough for five items, so what remains in the bag is there because of the limit.
    RunSeconds(1.0);
    // The bot is registered as inside like the player; it is just not served.
    EXPECT_EQ(receiver._insideCrews.size(), 2u);
    EXPECT_EQ(bot.bag->items.size(), 2u);
    // Full after two: the third stays in the bag.
    EXPECT_EQ(player.bag->items.size(), 1u);
    EXPECT_EQ(receiver.stack->data->itemData.size(), 2u);
}

TEST_F(TransferTest, ACharacterWithTwoCollidersIsServedOnceAndLeavesWithTheLastOne) {
    const Character player = MakeCharacter({0.5f, 0, 0}, true);
    // A second collider on the same body also enters the zone, which gives the receiver two
    // contacts for one character.
    auto& second = player.object->AddComponent<platform::SphereCollider>();
    second.isTrigger = true;
    second.SetRadius(0.8f);
    FillBag(player, {"Wood", "Wood", "Wood"});

    ItemReceiver& receiver = MakeReceiver({0, 0, 0});
    // Exactly one interval, so one item must be gone and not two.
    RunFrames(12);
    EXPECT_EQ(player.bag->items.size(), 2u);

    // One collider is still inside, so the character must stay registered.
    second.SetEnabled(false);
    EXPECT_EQ(receiver._insideCrews.size(), 1u);
    // Switching the object off ends the last contact. No frame is run in between, so the receiver
    // has to hear of it at once.
    player.object->SetActive(false);
    EXPECT_TRUE(receiver._insideCrews.empty());
}

TEST_F(TransferTest, AReceiverStopsTakingWhenThePlayerWalksOut) {
    const Character player = MakeCharacter({0.5f, 0, 0}, true);
    FillBag(player, {"Wood", "Wood", "Wood"});
    ItemReceiver& receiver = MakeReceiver({0, 0, 0});
    RunFrames(12);
    ASSERT_EQ(player.bag->items.size(), 2u);

    player.object->transform().SetPosition({10, 0, 0});
    RunFrames(2);  // the next physics step sees it leave
    EXPECT_TRUE(receiver._insideCrews.empty());
    // Five more intervals pass, so an unchanged bag means that the receiver really stopped.
    RunSeconds(1.0);
    EXPECT_EQ(player.bag->items.size(), 2u);
}

// --- ItemCollector ----------------------------------------------------------------------------

TEST_F(TransferTest, ACollectorPicksUpOnlyLooseItemsOfItsTypeInRangeEveryTenthOfASecond) {
    // With a detection range of 2, the items at distances 1, 1.5 and 0.5 are within reach and the
    // one at 5 is not. The wood is the nearest, so it would go first if the type were ignored.
    StackItem* fish = MakeItem("Fish", {1, 0, 0}, true);
    StackItem* secondFish = MakeItem("Fish", {0, 0, 1.5f}, true);
    StackItem* wood = MakeItem("Wood", {0.5f, 0, 0}, true);
    StackItem* farFish = MakeItem("Fish", {5, 0, 0}, true);
    // Lying in range, but held by a bag: not on the ground.
    const Character bot = MakeCharacter({-1, 0, 0}, false);
    // The bag sits at (-1, 1, -0.4), about 1.47 from the collector, so distance alone does not
    // rule this fish out.
    FillBag(bot, {"Fish"});

    StackData record;
    engine.BeginBuild();
    GameObject& root = engine.CreateObject("Collector");
    auto& stack = root.AddComponent<StackController>();
    // Room for one item, so the second fish must be left behind.
    stack.itemLimit = 1;
    auto& collector = root.AddComponent<ItemCollector>();
    collector.type = "Fish";
    collector.stack = &stack;
    collector.detectionRange = 2.0f;
    engine.EndBuild();
    stack.Init(record);

    // A tenth of a second is 6 frames: nothing may happen in the first five, and the sixth brings
    // the pickup.
    RunFrames(5);
    EXPECT_TRUE(record.itemData.empty());
    RunFrames(1);
    ASSERT_EQ(record.itemData.size(), 1u);
    EXPECT_EQ(record.itemData[0], fish->data);
    // The pickup clears the flag, so the fish no longer counts as lying loose.
    EXPECT_FALSE(fish->data->collectableFromGround);

    RunSeconds(1.0);
    // The full stack left the second fish where it lies, still collectable.
    EXPECT_EQ(record.itemData.size(), 1u);
    EXPECT_TRUE(secondFish->data->collectableFromGround);
    EXPECT_TRUE(wood->data->collectableFromGround);
    EXPECT_TRUE(farFish->data->collectableFromGround);
    EXPECT_EQ(bot.bag->items.size(), 1u);
}

// --- FreeStackController ----------------------------------------------------------------------

TEST_F(TransferTest, AFreePileHandsOutACoinEveryTwoFramesThenRestsOneSecondAfterTheLast) {
    StackData record;
    FreeStackController& pile = MakePile({0, 0, 0}, record, 5);
    const Character player = MakeCharacter({0.5f, 0, 0}, true);
    StackController& stack = *pile.stack;

    // Five coins at one every two frames are gone well within 30 frames, which leaves the pile
    // resting at the end of the count.
    std::vector<int> drops = FramesWhenItDrops(30, [&] { return record.itemData.size(); });
    ASSERT_EQ(drops.size(), 5u);
    for (std::size_t i = 1; i < drops.size(); ++i)
        EXPECT_EQ(drops[i] - drops[i - 1], 2) << "coin " << i;
    // Frames already spent resting, needed because the next count starts again from 1.
    const int sinceLast = 30 - drops.back();

    // A coin laid on the pile right after the last one left waits out the second.
    ASSERT_TRUE(stack.AddItem(MakeItem("Gold", {0, 0, 0})));
    drops = FramesWhenItDrops(70, [&] { return record.itemData.size(); });
    ASSERT_EQ(drops.size(), 1u);
    // The rest is 60 frames and the coin leaves in the one after. Had the last coin left in frame
    // 10, 20 frames would have passed already, and the new one would go in frame 41: 41 + 20 = 61.
    EXPECT_EQ(drops[0] + sinceLast, 61);

    RunSeconds(0.5);
    // The five coins of the pile and the one added later.
    EXPECT_EQ(gold.value(), 6);
    // A counted coin does not stay in the gold stack, so its limit is not used up by coins already
    // counted.
    EXPECT_TRUE(player.goldStack->items.empty());
}

TEST_F(TransferTest, AFreePileStopsWhileThePlayerIsAwayAndIgnoresBots) {
    StackData record;
    FreeStackController& pile = MakePile({0, 0, 0}, record, 10);
    const Character bot = MakeCharacter({-0.5f, 0, 0}, false);
    // The bot stands in the zone alone first, long enough for the whole pile to go if it were
    // served.
    RunSeconds(0.5);
    EXPECT_EQ(record.itemData.size(), 10u);

    const Character player = MakeCharacter({0.5f, 0, 0}, true);
    // At one coin every two frames, six frames start the hand-out but cannot finish ten coins, so
    // some are left to test the pause with.
    RunFrames(6);
    ASSERT_LT(record.itemData.size(), 10u);
    player.object->transform().SetPosition({10, 0, 0});
    RunFrames(2);
    // The pile lets go of the player on leaving, and takes it up again when it returns below.
    EXPECT_FALSE(pile._owner);
    const std::size_t left = record.itemData.size();
    RunSeconds(1.0);
    EXPECT_EQ(record.itemData.size(), left);

    player.object->transform().SetPosition({0.5f, 0, 0});
    RunSeconds(1.0);
    EXPECT_TRUE(record.itemData.empty());
    RunSeconds(0.5);
    EXPECT_EQ(gold.value(), 10);
    EXPECT_EQ(bot.bag->items.size(), 0u);
}

TEST_F(TransferTest, ACoinTheGoldStackRefusesGoesBackOntoThePile) {
    const Character player = MakeCharacter({0.5f, 0, 0}, true);
    // A limit of 0 makes the gold stack refuse every coin.
    player.goldStack->itemLimit = 0;
    StackData record;
    MakePile({0, 0, 0}, record, 3);
    RunSeconds(1.0);
    // Still exactly three after a second of attempts: a refused coin is neither lost nor doubled.
    EXPECT_EQ(record.itemData.size(), 3u);
    EXPECT_EQ(gold.value(), 0);
}

// --- Generators -------------------------------------------------------------------------------

TEST_F(TransferTest, AnItemGeneratorGivesThePlayerAnItemHoldingItsOwnRecord) {
    GameObject& root = engine.CreateObject("Generator");
    auto& generator = root.AddComponent<ItemGenerator>();
    generator.itemData->type = "Gold";
    // Taken after the generator's own object is made, so a difference could come only from
    // GenerateItem.
    const std::size_t objects = engine.objectCount();
    generator.GenerateItem();
    EXPECT_EQ(engine.objectCount(), objects);  // no player: nothing made

    const Character player = MakeCharacter({3, 0, 0}, true);
    generator.GenerateItem();
    // The coin takes 0.1 seconds to reach the gold stack, so right after the call it is still
    // listed as in flight.
    ASSERT_EQ(player.goldStack->UpdateItems.size(), 1u);
    // The same record by pointer, not an equal copy, unlike GenerateItem in the next test.
    EXPECT_EQ(player.goldStack->UpdateItems[0].Item->data, generator.itemData);
    RunSeconds(0.2);
    EXPECT_EQ(gold.value(), 1);
}

TEST_F(TransferTest, GenerateItemDropsALooseCopyThatACollectorOfItsTypePicksUp) {
    GameObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({2, 0, 3});
    GameObject& parent = engine.CreateObject("Drops");
    auto& drop = engine.CreateObject("Dropper").AddComponent<GenerateItem>();
    drop.itemData = {"Fish", false, true};
    drop.parent = &parent.transform();

    StackItem* fish = drop.Do(&target.transform());
    ASSERT_NE(fish, nullptr);
    // The copy appears 0.2 above the target.
    EXPECT_TRUE(Near(fish->transform().position(), {2, 0.2f, 3}));
    EXPECT_EQ(fish->transform().parent(), &parent.transform());
    EXPECT_EQ(fish->data->type, "Fish");
    EXPECT_TRUE(fish->data->collectableFromGround);
    drop.itemData.collectableFromGround = false;  // a copy: the template can change
    EXPECT_TRUE(fish->data->collectableFromGround);

    StackData record;
    engine.BeginBuild();
    GameObject& root = engine.CreateObject("Collector");
    // The fish lies at (2, 0.2, 3), about 1.02 from here and so inside the range of 1.5.
    root.transform().SetPosition({2, 0, 2});
    auto& stack = root.AddComponent<StackController>();
    auto& collector = root.AddComponent<ItemCollector>();
    collector.type = "Fish";
    collector.stack = &stack;
    collector.detectionRange = 1.5f;
    engine.EndBuild();
    stack.Init(record);
    // One pickup interval.
    RunSeconds(0.1);
    ASSERT_EQ(record.itemData.size(), 1u);
    EXPECT_EQ(record.itemData[0], fish->data);
}

TEST_F(TransferTest, GenerateStackLaysAPileWhoseItemsFlyFromTheTargetIntoTheirSlots) {
    content::ContentError error;
    // The loose pile's template and its layout settings come from this registration, which the
    // fixture does not do.
    ASSERT_TRUE(content::RegisterTransfer(engine, error)) << error.Describe();
    GameObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({4, 0, -2});
    auto& generator = engine.CreateObject("Treasure").AddComponent<GenerateStack>();
    generator.itemData = {"Gold", false, false};
    generator.itemStackTemplate = engine.templates().Load(content::kLoosePileTemplate);
    generator.itemAmount = 4;

    StackController* pile = generator.Do(&target.transform());
    ASSERT_NE(pile, nullptr);
    // Both the pile and the flights of its items start 0.2 above the target.
    const glm::vec3 start{4, 0.2f, -2};
    EXPECT_TRUE(Near(pile->transform().position(), start));
    // All four records are in the pile at once, although the items themselves are still in flight.
    ASSERT_EQ(pile->data->itemData.size(), 4u);
    ASSERT_EQ(pile->UpdateItems.size(), 4u);
    for (const StackUpdateItem& flight : pile->UpdateItems)
        EXPECT_TRUE(Near(flight.StartPosition, start));

    RunSeconds(content::TransferSettingsOf(engine).loosePile.layout.moveDuration);
    ASSERT_EQ(pile->items.size(), 4u);
    // The slots are asked of the pile itself, so the check holds for whatever layout the settings
    // give.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(pile->items[i]->transform().position(), pile->GetItemTargetPosition(i)))
            << "slot " << i;

    // The pile hands its coins to the player like any loose pile.
    MakeCharacter({4, 0, -2.5f}, true);
    RunSeconds(1.0);
    EXPECT_EQ(gold.value(), 4);
}

// --- Signs and visibility ---------------------------------------------------------------------

TEST_F(TransferTest, AMaxSignShowsWhileItsStackIsFull) {
    StackData record;
    engine.BeginBuild();
    GameObject& root = engine.CreateObject("Pile");
    GameObject& sign = engine.CreateObject("Sign", &root.transform());
    auto& stack = root.AddComponent<StackController>();
    stack.itemLimit = 2;
    stack.moveDuration = 0.0f;
    auto& max = root.AddComponent<MaxSign>();
    max.stack = &stack;
    max.signObject = &sign;
    engine.EndBuild();
    stack.Init(record);
    // The sign is brought up to date by Refresh, so the test calls it whenever an item is added or
    // removed.
    stack.onAddItem.Add([&max](StackItem*) { max.Refresh(); });
    stack.onRemoveItem.Add([&max](StackItem*) { max.Refresh(); });
    // No event has fired yet, so the first state needs a call of its own.
    max.Refresh();
    EXPECT_FALSE(sign.activeSelf());

    stack.AddItem(MakeItem("Stone", {}));
    stack.AddItem(MakeItem("Stone", {}));
    // Even without flight time the items need a frame to land, and the add event that refreshes
    // the sign comes with the landing.
    RunFrames(1);
    EXPECT_TRUE(sign.activeSelf());
    stack.TakeLastItem();
    // Removal reports at once, so no frame is needed here.
    EXPECT_FALSE(sign.activeSelf());
}

TEST_F(TransferTest, AMaxSignRisesByItsStepPerUpgradeLevel) {
    platform::Variable<int> level("upgrade", 0);
    engine.BeginBuild();
    GameObject& root = engine.CreateObject("Generator");
    GameObject& sign = engine.CreateObject("Sign", &root.transform());
    // The height the steps are added to. At level 0 it must stay as placed.
    sign.transform().SetLocalPosition({1, 2, 0});
    auto& placer = root.AddComponent<CalculateMaxSignPosition>();
    placer.target = &sign.transform();
    placer.upgradeIndex = &level;
    placer.stepOffset = 0.5f;
    engine.EndBuild();
    EXPECT_TRUE(Near(sign.transform().localPosition(), {1, 2, 0}));

    level.SetValue(3);
    // Three levels at 0.5 each: 2 + 3 * 0.5 = 3.5. Setting the variable is enough to move the
    // sign.
    EXPECT_TRUE(Near(sign.transform().localPosition(), {1, 3.5f, 0}));
    // The level comes from the variable, whatever the handler is told.
    placer.OnUpgradeStackIndex(7);
    // Using the argument would have given 2 + 7 * 0.5 = 5.5. Adding to the present height instead
    // of the starting one would also show here, as a sign that climbs with each call.
    EXPECT_TRUE(Near(sign.transform().localPosition(), {1, 3.5f, 0}));
}

TEST_F(TransferTest, TheBagHidesDuringABattleUntilItsWatcherIsSwitchedOff) {
    platform::Channel<> battleStart;
    platform::Channel<> battleEnd;
    engine.BeginBuild();
    GameObject& player = engine.CreateObject("Player");
    GameObject& bag = engine.CreateObject("Bag", &player.transform());
    // The watcher sits beside the bag and not on it or under it. Hiding the bag therefore leaves
    // the watcher active, and it can still hear the battle end.
    GameObject& watcher = engine.CreateObject("BagWatcher", &player.transform());
    auto& visibility = watcher.AddComponent<BagStackVisibility>();
    visibility.bag = &bag;
    visibility.battleStart = &battleStart;
    visibility.battleEnd = &battleEnd;
    engine.EndBuild();

    battleStart.Raise();
    EXPECT_FALSE(bag.activeSelf());
    battleEnd.Raise();
    EXPECT_TRUE(bag.activeSelf());

    // Switching the watcher off ends its listening, and switching it back on does not resume it,
    // so the next battle leaves the bag visible.
    watcher.SetActive(false);
    watcher.SetActive(true);
    battleStart.Raise();
    EXPECT_TRUE(bag.activeSelf());
}

}  // namespace
