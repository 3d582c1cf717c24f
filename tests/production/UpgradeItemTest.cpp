/*
 * Checks a single upgrade row apart from the game: what it shows, when a click buys, and how it
 * follows its variables and channels. Build creates the row with its child widgets, wires it to
 * the fixture's own price list, variables and channels, then initialises it and raises opened as
 * if the panel had just appeared. A test then changes gold, index or canUpgrade, clicks or raises
 * a channel, and reads the widgets back. A new index alone leaves the level text as it was, so
 * tests raise a channel before expecting a redraw.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
#include "platform/ValueList.h"
#include "production/UpgradeItem.h"
#include "support/TestWorld.h"

namespace {

const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// One row with its own price list [0, 50, 100], wired the way the panel wires its rows.
class UpgradeItemTest : public testing_support::TestWorld {
protected:
    // The index selects the price of the next step: 0 is free, 1 costs 50, 2 costs 100. Index 3
    // equals the list's size, so nothing is left to sell and the row is at max.
    platform::ValueList<int> prices{"prices", {0, 50, 100}};
    platform::Variable<int> index{"index", 0};
    platform::Variable<int> gold{"gold", 0};
    platform::Variable<bool> canUpgrade{"canUpgrade", true};
    platform::Channel<> opened;
    platform::Channel<> upgraded;
    // These pointers stay null until Build fills them, so a test must call Build before it touches
    // the row or a widget.
    Production::UpgradeItem* row = nullptr;
    platform::Button* button = nullptr;
    platform::Text* level = nullptr;
    platform::Text* price = nullptr;
    platform::GameObject* freeInfo = nullptr;
    platform::GameObject* maxInfo = nullptr;
    platform::GameObject* lock = nullptr;

    platform::GameObject& Child(platform::GameObject& parent, const char* name) {
        return engine.CreateObject(name, &parent.transform());
    }

    // Whatever index, gold and canUpgrade hold at the call is what the row draws first, so a test
    // sets its starting state before it. Calling Build again makes another row on the same
    // variables and moves the pointers to the new one.
    void Build() {
        platform::GameObject& root = engine.CreateObject("Row");
        button = &Child(root, "Buy").AddComponent<platform::Button>();
        level = &Child(root, "Level").AddComponent<platform::Text>();
        price = &Child(root, "Price").AddComponent<platform::Text>();
        freeInfo = &Child(root, "Free");
        maxInfo = &Child(root, "Max");
        lock = &Child(root, "Lock");
        row = &root.AddComponent<Production::UpgradeItem>();
        row->prizeConfig = &prices;
        row->upgradeIndex = &index;
        row->goldVariable = &gold;
        row->upgradeButton = button;
        row->levelText = level;
        row->priceText = price;
        row->freeInfo = freeInfo;
        row->maxInfo = maxInfo;
        row->openUpgradePanelEvent = &opened;
        row->upgradeItemEvent = &upgraded;
        row->canUpgrade = &canUpgrade;
        row->lockObject = lock;
        // Init comes after the last pointer is assigned, and opened is raised after Init, so the
        // first refresh runs on a fully wired row.
        row->Init();
        opened.Raise();
    }
    // Goes by the object's own active flag and not by the string, which a hidden text can still
    // hold.
    bool Shows(const platform::Text* text) const { return text->gameObject().activeSelf(); }
};

TEST_F(UpgradeItemTest, FreeThenPricedInRedOrWhiteThenMax) {
    Build();
    EXPECT_TRUE(freeInfo->activeSelf());
    EXPECT_FALSE(Shows(price));
    EXPECT_FALSE(maxInfo->activeSelf());
    // The level shown is the index plus one, so index 0 reads as LEVEL 1 and max, index 3, as
    // LEVEL 4.
    EXPECT_EQ(level->text, "LEVEL 1");

    gold.SetValue(30);
    EXPECT_TRUE(button->Click()) << "the free step needs no gold";
    EXPECT_EQ(index.value(), 1);
    EXPECT_EQ(gold.value(), 30);
    EXPECT_FALSE(freeInfo->activeSelf());
    ASSERT_TRUE(Shows(price));
    EXPECT_EQ(price->text, "50");
    EXPECT_EQ(price->color, kRed);
    EXPECT_EQ(level->text, "LEVEL 2");

    // The result of Click is not checked here; index and gold staying as they were is the proof
    // that nothing was bought.
    button->Click();
    EXPECT_EQ(index.value(), 1) << "30 gold does not buy a step of 50";
    EXPECT_EQ(gold.value(), 30);

    // 160 pays for both remaining steps: 160 - 50 leaves 110, which still covers 100, so the next
    // price is white; 110 - 100 leaves 10.
    gold.SetValue(160);
    opened.Raise();
    EXPECT_EQ(price->color, kWhite);
    button->Click();
    EXPECT_EQ(gold.value(), 110) << "the price comes straight off the gold count";
    EXPECT_EQ(price->text, "100");
    EXPECT_EQ(price->color, kWhite);
    EXPECT_EQ(level->text, "LEVEL 3");

    button->Click();
    EXPECT_EQ(index.value(), 3);
    EXPECT_EQ(gold.value(), 10);
    EXPECT_TRUE(row->IsMax());
    EXPECT_TRUE(maxInfo->activeSelf());
    EXPECT_FALSE(freeInfo->activeSelf());
    EXPECT_FALSE(Shows(price));
    EXPECT_FALSE(button->interactable);
    EXPECT_FALSE(button->IsClickable());
    EXPECT_EQ(level->text, "LEVEL 4");
    // The button no longer takes clicks at max, so ButtonClick is called directly to show that the
    // row itself refuses. 1000 gold rules out a lack of money as the reason.
    gold.SetValue(1000);
    row->ButtonClick();
    EXPECT_EQ(index.value(), 3) << "nothing past the last step";
    EXPECT_EQ(gold.value(), 1000);
}

TEST_F(UpgradeItemTest, APurchaseRefreshesEveryRowThroughTheChannel) {
    Build();
    // Index 1 costs 50 and 60 gold covers it, so the price must turn white once the channel is
    // raised.
    index.SetValue(1);
    gold.SetValue(60);
    EXPECT_EQ(level->text, "LEVEL 1") << "a row refreshes when the panel opens or a row buys";
    upgraded.Raise();
    EXPECT_EQ(level->text, "LEVEL 2");
    EXPECT_EQ(price->color, kWhite);
}

TEST_F(UpgradeItemTest, TheLevelTextPulsesAndSettlesInHalfASecond) {
    Build();
    button->Click();
    EXPECT_FLOAT_EQ(level->transform().localScale().x, 1.5f);
    RunSeconds(0.25);
    const float halfway = level->transform().localScale().x;
    EXPECT_GT(halfway, 1.0f);
    EXPECT_LT(halfway, 1.5f);
    // 0.25 + 0.3 makes 0.55 seconds, just past the half second, so the scale must be back at
    // exactly 1.
    RunSeconds(0.3);
    EXPECT_FLOAT_EQ(level->transform().localScale().x, 1.0f);
}

TEST_F(UpgradeItemTest, LockedWhileUpgradesAreNotAllowed) {
    canUpgrade.SetValue(false);
    gold.SetValue(500);
    Build();
    EXPECT_TRUE(lock->activeSelf());
    button->Click();
    EXPECT_EQ(index.value(), 0) << "not even the free step";
    // The free step costs 0 and there is 500 gold, yet the answer is false: the lock counts in the
    // affordability check too, not just in the click.
    EXPECT_FALSE(row->IsEnoughGold());

    // No channel is raised after this, so the row has to follow canUpgrade by itself.
    canUpgrade.SetValue(true);
    EXPECT_FALSE(lock->activeSelf());
    button->Click();
    EXPECT_EQ(index.value(), 1);

    // Becoming false again shows the lock at once and the price turns red; buying stops.
    EXPECT_EQ(price->color, kWhite);
    canUpgrade.SetValue(false);
    EXPECT_TRUE(lock->activeSelf());
    EXPECT_EQ(price->color, kRed);
    button->Click();
    EXPECT_EQ(index.value(), 1);
    EXPECT_EQ(gold.value(), 500);
    // And back: the lock goes and the price is white again without the panel reopening.
    canUpgrade.SetValue(true);
    EXPECT_FALSE(lock->activeSelf());
    EXPECT_EQ(price->color, kWhite);
}

// A row that reached max and then has a step to sell again (its index set back by a new game)
// must take clicks again.
TEST_F(UpgradeItemTest, TheButtonWorksAgainOnceTheRowIsNoLongerAtMax) {
    index.SetValue(3);
    Build();
    EXPECT_FALSE(button->interactable);
    // Each pass returns to max first, so the priced step 1 and the free step 0 are both reached
    // from a disabled button.
    for (const int step : {1, 0}) {
        SCOPED_TRACE(step);
        index.SetValue(3);
        opened.Raise();
        ASSERT_FALSE(button->interactable);
        index.SetValue(step);
        opened.Raise();
        // Gold is still 0, so step 1 with its price of 50 can't be paid, yet the button is
        // interactable: lack of gold does not disable it as max does.
        EXPECT_TRUE(button->interactable);
        EXPECT_TRUE(button->IsClickable());
    }
}

// A row without a price list, or with an index no caller should set, reads soundly.
TEST_F(UpgradeItemTest, NoPriceListOrANegativeIndexReadsSoundly) {
    const struct {
        bool withList;
        int index;
        bool max;
        const char* priceShown;  // null: no price text
    } cases[] = {
        {false, -1, true, nullptr},
        {false, 0, true, nullptr},
        {true, -1, false, nullptr},  // reads as the free first step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.withList << " " << c.index);
        index.SetValue(c.index);
        gold.SetValue(500);
        Build();
        // Build wires the list each time, so the case without one takes it away afterwards, and
        // the raise below makes the row read its state again.
        if (!c.withList) row->prizeConfig = nullptr;
        opened.Raise();
        EXPECT_EQ(row->IsMax(), c.max);
        EXPECT_EQ(maxInfo->activeSelf(), c.max);
        EXPECT_EQ(Shows(price), c.priceShown != nullptr);
        // Only a row at max must ignore a direct click. With a list, index -1 reads as the free
        // step, where a click may buy, so that case is left out.
        if (c.max) {
            row->ButtonClick();
            EXPECT_EQ(index.value(), c.index);
            EXPECT_EQ(gold.value(), 500);
        }
    }
}

}  // namespace
