/*
 * Checks the weapon generator's rules and timing in a small world with recipes and prices chosen
 * by each test. A test registers them, may fill the saved record as if a game had been stored, and
 * then opens the generator, which builds its piles, sign and pad from that record. After that it
 * moves carriers into a zone or runs time, and compares what has landed, the gold and the record.
 * Record contents meant as saved state must therefore be in place before Open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WeaponGeneratorWorld.h"
#include "platform/MeshRenderer.h"
#include "platform/UiElements.h"

namespace {

using production_testing::WeaponGeneratorWorld;

// Gives the plain tests their own suite name, apart from the parameterized suite on the same
// world.
class WeaponGeneratorTest : public WeaponGeneratorWorld {};

TEST_F(WeaponGeneratorTest, OneOfEachLineMovesPerPassAndTheCycleWaitsForTheMissingStone) {
    Register({Recipe({{"Wood", 3}, {"Stone", 2}})}, {});
    Open();
    Carrier player = MakeCarrier(true);
    Fill(player, "Wood", 5);
    Fill(player, "Stone", 1);
    RunFrames(1);
    MoveTo(player, kInZone);

    // Each pass moves one of each line: the Wood and Stone piles grow in the same frame, then
    // every 0.6 s (and a frame) after.
    std::vector<double> woodTimes;
    // Negative until a stone lands, so a stone that stayed out could not match the first wood
    // time.
    double stoneTime = -1.0;
    const double start = engine.time().time;
    for (int frame = 0; frame < 60 * 4; ++frame) {
        // Counts are taken on both sides of a single frame, so each landing gets the time of the
        // frame it happened in.
        const int wood = Landed(Input(0));
        const int stone = Landed(Input(1));
        RunFrames(1);
        if (Landed(Input(0)) > wood) woodTimes.push_back(engine.time().time - start);
        if (Landed(Input(1)) > stone) stoneTime = engine.time().time - start;
    }
    // Five passes need four gaps of about 0.617 s, some 2.5 s in all, so the 4 s loop leaves room
    // to spare.
    ASSERT_EQ(woodTimes.size(), 5u) << "all five logs went in";
    EXPECT_DOUBLE_EQ(stoneTime, woodTimes[0]) << "the first pass carried both lines";
    for (std::size_t i = 1; i < woodTimes.size(); ++i)
        EXPECT_NEAR(woodTimes[i] - woodTimes[i - 1], 0.6 + 1.0 / 60.0, 1e-6) << "pass " << i;
    EXPECT_EQ(player.Count("Wood"), 0);

    // One Stone short: nothing is used however long it waits.
    RunSeconds(10.0);
    EXPECT_EQ(Landed(Input(0)), 5);
    EXPECT_EQ(Landed(Input(1)), 1);
    EXPECT_TRUE(events.empty());

    // The second Stone lands; the next 2-second check uses the recipe up and the animation
    // drops a box between its start and end.
    Fill(player, "Stone", 1);
    // SecondsUntil gives a negative number when the time runs out, which the ASSERT_GE after each
    // call catches.
    const double landed = SecondsUntil([&] { return Landed(Input(1)) == 2; }, 2.0);
    ASSERT_GE(landed, 0.0);
    const double used = SecondsUntil([&] { return Landed(Input(1)) == 0; }, 3.0);
    ASSERT_GE(used, 0.0);
    EXPECT_LE(used, 2.0 + 1e-6) << "checked at most every 2 s";
    EXPECT_EQ(Landed(Input(0)), 2) << "three logs used, two left";
    ASSERT_GE(SecondsUntil([&] { return Landed(Output()) == 1; }, 3.0), 0.0);
    // The box drops before the animation is over; this lets the end event arrive before the list
    // is compared.
    RunSeconds(0.5);
    // Comparing the whole list also shows that one cycle ran, since it was still empty before the
    // second stone.
    EXPECT_EQ(events, (std::vector<std::string>{"ItemGenerateProcessStarted", "SpawnItem",
                                                "ItemGenerateProcessEnded"}));
    EXPECT_EQ(Output().items[0]->data->type, "WeaponBox");
    EXPECT_EQ(record->generatedItemStack.itemData.size(), 1u) << "the box is in the record";
    EXPECT_TRUE(record->receivedItemStacks[1]->itemData.empty());
}

TEST_F(WeaponGeneratorTest, UsedIngredientsLeaveTheScene) {
    Register({Recipe({{"Wood", 1}})}, {});
    // The saved pile has to be created first; emplace_back returns the new pointer, so it can be
    // filled in the same line.
    Put(*record->receivedItemStacks.emplace_back(std::make_shared<StackData>()), "Wood", 1);
    Open();
    StackItem* log = Input(0).items.at(0).get();
    ASSERT_NE(log, nullptr);
    // The handle turns false once the item is destroyed, which the raw pointer cannot show. It has
    // to be made while the log still exists.
    const platform::Handle<StackItem> watched(log);
    RunSeconds(3.0);
    EXPECT_FALSE(watched) << "a used log does not lie on in the machine";
}

TEST_F(WeaponGeneratorTest, EachCharacterHandsOverOnePerLineAndAPileTakesNoMoreThanItsRoom) {
    Register({Recipe({{"Wood", 3}, {"Stone", 2}})}, {});
    Open();
    // Set after Open, because the pile itself does not exist before it.
    Input(0).itemLimit = 1;  // one free place for Wood
    Carrier first = MakeCarrier(true);
    Carrier second = MakeCarrier(false);
    // Both stand in the zone, the first one first, before their bags fill up at once.
    MoveTo(first, kInZone);
    // The bags are still empty, so these frames settle who came first without moving anything.
    RunFrames(2);
    MoveTo(second, kInZone + glm::vec3(0.6f, 0.0f, 0.0f));
    RunFrames(2);
    // No frame runs between the two fills, so both carriers are ready for the same pass.
    for (const Carrier* c : {&first, &second}) {
        Fill(*c, "Wood", 2);
        Fill(*c, "Stone", 2);
    }
    ASSERT_GE(SecondsUntil([&] { return Landed(Input(1)) > 0; }, 2.0), 0.0);
    // Two frames let the second carrier's stone land too, yet stay far below the 0.6 s to the next
    // pass, so the counts below belong to one pass.
    RunFrames(2);
    EXPECT_EQ(Landed(Input(0)), 1);
    EXPECT_EQ(first.Count("Wood"), 1) << "the first one in fills the one free place";
    // The second carrier keeps both logs but still hands over a stone: a full pile blocks its own
    // line, not the other one.
    EXPECT_EQ(second.Count("Wood"), 2);
    EXPECT_EQ(Landed(Input(1)), 2) << "one Stone from each";
    EXPECT_EQ(first.Count("Stone"), 1);
    EXPECT_EQ(second.Count("Stone"), 1);
}

TEST_F(WeaponGeneratorTest, AFullOutputPileHoldsTheIngredientsUntilABoxIsTaken) {
    // With the final 1, the single box put in next already fills the output pile.
    Register({Recipe({{"Wood", 3}, {"Stone", 2}})}, {}, 8, 1);
    Put(record->generatedItemStack, "WeaponBox", 1);
    record->receivedItemStacks = {std::make_shared<StackData>(), std::make_shared<StackData>()};
    Put(*record->receivedItemStacks[0], "Wood", 3);
    Put(*record->receivedItemStacks[1], "Stone", 2);
    Open();
    // Long enough for several 2-second looks, so the full pile is what holds the ingredients back
    // and not the timing.
    RunSeconds(8.0);
    EXPECT_EQ(Landed(Input(0)), 3);
    EXPECT_EQ(Landed(Input(1)), 2);

    StackItem* box = Output().TakeLastItem();
    ASSERT_NE(box, nullptr);
    engine.Destroy(&box->gameObject());
    // 0.5 s until the cycle starts, then its 2-second look at the piles.
    const double used = SecondsUntil([&] { return Landed(Input(1)) == 0; }, 4.0);
    // The margin of three frames covers waits that end on a frame boundary.
    EXPECT_NEAR(used, 0.5 + 2.0, 3.0 / 60.0);
}

// One recipe and the look it should give. The name becomes the test's suffix, so it must be unique
// and made of letters, digits or underscores.
struct RecipeLook {
    const char* name;
    // Order matters: the first line belongs to icon 0 and pile 0, the second to icon 1 and pile 1.
    std::vector<std::pair<std::string, int>> lines;
    bool secondShown;
    bool plusShown;
};

class RecipeLookTest : public WeaponGeneratorWorld, public testing::WithParamInterface<RecipeLook> {};

TEST_P(RecipeLookTest, TheSignAndThePilesShowTheRecipesLines) {
    Register({Recipe(GetParam().lines)}, {});
    Open();
    const auto& icons = generator->recipeItemIcons;
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_TRUE(icons[0]->gameObject().activeSelf());
    EXPECT_EQ(icons[0]->sprite, "OrderIcons/" + GetParam().lines[0].first);
    EXPECT_TRUE(Input(0).gameObject().activeSelf());
    // A recipe with one line must hide the second pile along with its icon, while both objects
    // still exist.
    EXPECT_EQ(icons[1]->gameObject().activeSelf(), GetParam().secondShown);
    EXPECT_EQ(Input(1).gameObject().activeSelf(), GetParam().secondShown);
    EXPECT_EQ(generator->plusIcon->activeSelf(), GetParam().plusShown);
    EXPECT_EQ(generator->levelInfoText->text, "L.1");
}

INSTANTIATE_TEST_SUITE_P(Recipes, RecipeLookTest,
                         testing::Values(RecipeLook{"OneLine", {{"Corn", 4}}, false, false},
                                         RecipeLook{"TwoLines", {{"Wood", 3}, {"Stone", 2}}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponGeneratorTest, LevelPricesArePaidCoinByCoinAndEachLevelAddsAPaymentRoutine) {
    Register(
        {Recipe({{"Wood", 3}, {"Stone", 2}}), Recipe({{"Wood", 3}, {"Corn", 2}}), Recipe({{"Stone", 3}})},
        {40, 60});
    // The record holds what is still to pay, not what has been paid, so it starts at the full
    // first price and counts down to 0.
    record->unlockGoldAmount = 40;
    Open();
    EXPECT_EQ(generator->upgradeController->amountText->text, "40");
    Carrier player = MakeCarrier(true);
    gold().SetValue(1000);
    MoveTo(player, kOnPad);

    // One coin a frame: each wait of 0.5 / 40 s is shorter than a frame.
    std::vector<int> paidPerFrame;
    // Stops at the level-up, before the next price is set, which would otherwise be recorded as a
    // negative payment. The limit of 45 leaves five frames beyond the forty coins.
    for (int frame = 0; frame < 45 && record->level == 0; ++frame) {
        const int before = record->unlockGoldAmount;
        RunFrames(1);
        // Frames without a payment are left out, so the delay before the first coin does not spoil
        // the comparison.
        if (before != record->unlockGoldAmount) paidPerFrame.push_back(before - record->unlockGoldAmount);
    }
    EXPECT_EQ(record->level, 1);
    EXPECT_EQ(paidPerFrame, std::vector<int>(40, 1));
    EXPECT_EQ(gold().value(), 960);

    // A second later the pad comes back with the next price and a second routine beside the first.
    MoveTo(player, kAway);
    RunSeconds(1.5);
    EXPECT_EQ(record->unlockGoldAmount, 60);
    EXPECT_EQ(generator->upgradeController->amountText->text, "60");
    MoveTo(player, kOnPad);
    paidPerFrame.clear();
    for (int frame = 0; frame < 60 && record->level == 1; ++frame) {
        const int before = record->unlockGoldAmount;
        RunFrames(1);
        if (before != record->unlockGoldAmount) paidPerFrame.push_back(before - record->unlockGoldAmount);
    }
    EXPECT_EQ(record->level, 2);
    // Two routines each take a coin a frame: 60 coins in 30 frames of 2. Gold falls from 960 to
    // 900.
    EXPECT_EQ(paidPerFrame, std::vector<int>(30, 2));
    EXPECT_EQ(gold().value(), 900);
}

TEST_F(WeaponGeneratorTest, ALevelUpClearsThePilesASecondLaterAndShowsTheNextRecipe) {
    Register({Recipe({{"Wood", 3}, {"Stone", 2}}), Recipe({{"Corn", 2}})}, {40});
    Put(record->generatedItemStack, "WeaponBox", 2);
    record->receivedItemStacks = {std::make_shared<StackData>(), std::make_shared<StackData>()};
    Put(*record->receivedItemStacks[0], "Wood", 1);
    Open();
    const platform::Material* firstLook = generator->bodyMesh->material();
    EXPECT_FALSE(generator->level2Part->activeSelf());

    // Called directly, without gold or a carrier, so the one-second delay is measured from a known
    // moment.
    generator->OnLevelUp();
    EXPECT_EQ(record->level, 1);
    EXPECT_NE(generator->bodyMesh->material(), firstLook);
    EXPECT_TRUE(generator->level2Part->activeSelf());
    EXPECT_FALSE(generator->level3Part->activeSelf());
    // 0.9 s and then 1.1 s in total stand on either side of the one-second delay.
    RunSeconds(0.9);
    EXPECT_EQ(Landed(Output()), 2) << "still there within the second";
    RunSeconds(0.2);
    EXPECT_EQ(Landed(Output()), 0);
    EXPECT_TRUE(record->generatedItemStack.itemData.empty());
    EXPECT_TRUE(record->receivedItemStacks[0]->itemData.empty());
    EXPECT_EQ(generator->levelInfoText->text, "L.2");
    EXPECT_EQ(generator->recipeItemIcons[0]->sprite, "OrderIcons/Corn");
    // The new recipe has one line, so the icon that showed stone has to go.
    EXPECT_FALSE(generator->recipeItemIcons[1]->gameObject().activeSelf());
    EXPECT_FALSE(generator->upgradeController->gameObject().activeSelf())
        << "one price only: level 1 is the top";
}

TEST_F(WeaponGeneratorTest, AtTheTopLevelThePadIsGoneAndTheLastPartShows) {
    Register({Recipe({{"Wood", 3}}), Recipe({{"Wood", 3}}), Recipe({{"Stone", 3}})}, {40, 60});
    // Levels count from zero: with two prices, level 2 is the top, uses the third recipe and reads
    // "L.3". The level 2 part stays on beside the level 3 part.
    record->level = 2;
    Open();
    EXPECT_FALSE(generator->upgradeController->gameObject().activeSelf());
    EXPECT_TRUE(generator->level2Part->activeSelf());
    EXPECT_TRUE(generator->level3Part->activeSelf());
    EXPECT_EQ(generator->levelInfoText->text, "L.3");
    EXPECT_EQ(generator->recipeItemIcons[0]->sprite, "OrderIcons/Stone");
}

TEST_F(WeaponGeneratorTest, AHalfPaidPriceShowsWhatIsLeftAndIsPaidAtItsOwnPace) {
    Register({Recipe({{"Wood", 3}}), Recipe({{"Wood", 3}})}, {40});
    record->unlockGoldAmount = 15;  // 25 of 40 paid before the restart
    Open();
    EXPECT_EQ(generator->upgradeController->amountText->text, "15");
    // The pace comes from the remainder: 0.5 / 15 s is two frames a coin, about 0.5 s in all.
    // Worked out from the full price of 40 it would be a coin a frame, 0.25 s, which the lower
    // bound below rejects.
    EXPECT_EQ(generator->upgradeController->upgradeCost, 15);
    Carrier player = MakeCarrier(true);
    gold().SetValue(100);
    MoveTo(player, kOnPad);
    const double paid = SecondsUntil([&] { return record->level == 1; }, 3.0);
    EXPECT_GT(paid, 0.5 - 0.05) << "0.5 / 15 s a coin";
    EXPECT_LT(paid, 0.5 + 0.1);
    EXPECT_EQ(gold().value(), 85);
}

// Saved in the second after a level's last coin, before the next price was set.
TEST_F(WeaponGeneratorTest, ALevelSavedBeforeItsPriceCameGetsThatPrice) {
    Register({Recipe({{"Wood", 3}}), Recipe({{"Wood", 3}}), Recipe({{"Wood", 3}})}, {40, 60});
    record->level = 1;
    // Zero at a level below the top means that the price is still to be set. Level 1 takes the
    // second price, 60; left at zero, the pad would have nothing to charge.
    record->unlockGoldAmount = 0;
    Open();
    EXPECT_EQ(record->unlockGoldAmount, 60);
    EXPECT_EQ(generator->upgradeController->amountText->text, "60");
}

// Saved in the second between a level-up and the clearing of its piles: the old recipe's
// ingredients must not make a box of the new one, while ingredients of the new one stay.
TEST_F(WeaponGeneratorTest, IngredientsOfTheOldRecipeDoNotCountForTheNewOne) {
    Register({Recipe({{"Wood", 3}, {"Stone", 2}}), Recipe({{"Wood", 2}, {"Corn", 2}})}, {40});
    record->level = 1;
    record->receivedItemStacks = {std::make_shared<StackData>(), std::make_shared<StackData>()};
    Put(*record->receivedItemStacks[0], "Wood", 3);
    Put(*record->receivedItemStacks[1], "Stone", 2);
    Open();
    // Checked before any frame runs, so the sorting out is part of Open. Each pile is judged
    // against its own line: pile 0 wants wood in both recipes and keeps all three logs, while pile
    // 1 now wants corn.
    EXPECT_EQ(record->receivedItemStacks[0]->itemData.size(), 3u) << "wood is still wanted first";
    EXPECT_TRUE(record->receivedItemStacks[1]->itemData.empty()) << "stone is no longer wanted";
    // Longer than the 0.5 s start plus the 2-second look, so a cycle that miscounted the old
    // ingredients would have begun by now.
    RunSeconds(4.0);
    EXPECT_EQ(Landed(Output()), 0) << "no box without corn";
}

TEST_F(WeaponGeneratorTest, ThePlayerAtTheOutputPileGetsTheBoxesIntoTheBag) {
    Register({Recipe({{"Wood", 3}})}, {});
    Put(record->generatedItemStack, "WeaponBox", 3);
    Open();
    // The 2 is the room in the bag, one less than the boxes on the pile, so a box has to stay
    // behind.
    Carrier player = MakeCarrier(true, 2);
    Carrier bot = MakeCarrier(false);
    // The bot goes first and alone, so a box it took could not be mistaken for one the player
    // took.
    MoveTo(bot, kAtOutput);
    RunSeconds(1.0);
    EXPECT_EQ(bot.Count("WeaponBox"), 0) << "bots do not take boxes";
    MoveTo(player, kAtOutput);
    RunSeconds(1.5);
    EXPECT_EQ(player.Count("WeaponBox"), 2) << "as many as the bag holds";
    EXPECT_EQ(Landed(Output()), 1);
    // The record follows the pile: 3 boxes less the 2 taken leaves 1 to be saved.
    EXPECT_EQ(record->generatedItemStack.itemData.size(), 1u);
}

}  // namespace
