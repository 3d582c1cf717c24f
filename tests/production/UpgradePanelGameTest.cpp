/*
 * Drives the upgrade panel inside the loaded Game scene and follows a purchase to its effects: bag
 * limits, walking speed, the bag's full sign and the saved record. Tests set the gold variable,
 * press buttons found by object name, then read the step variables and the components that depend
 * on them. Restart leaves the scene so that it saves, lets a test edit the stored snapshot, and
 * loads Game again, so steps must come from the save and not from memory. The player and its bag
 * belong to the scene, so tests look them up again after a restart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "characters/PlayerMovementController.h"
#include "content/DataHandlers.h"
#include "content/PlayerTemplate.h"
#include "content/UpgradePanel.h"
#include "core/DataManager.h"
#include "core/SavedCounts.h"
#include "core/SnapShot.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::DataManager;

// The real Game scene, its player and its upgrade panel, driven through the screen's buttons.
class UpgradePanelGameTest : public testing_support::GameWorld {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before the scene is loaded. The one frame lets the scene start before a test looks for its
    // objects.
    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene("Game"));
        RunFrames(1);
    }

    // The cast is to a reference, so an engine running on another kind of store throws here
    // instead of yielding null.
    platform::MemoryKeyValueStore& store() {
        return dynamic_cast<platform::MemoryKeyValueStore&>(engine.store());
    }
    platform::Variable<int>& Step(std::string_view upgrade) {
        return engine.assets().Var<int>(content::UpgradeIndexVariable(upgrade));
    }
    platform::Variable<int>& Gold() { return engine.assets().Var<int>(content::kGoldAmountVariable); }
    // False covers three cases alike: no object of that name, an object without a Button, and a
    // button that did not take the click.
    bool Press(const std::string& name) {
        platform::GameObject* object = engine.Find(name);
        if (object == nullptr) return false;
        auto* button = object->GetComponent<platform::Button>();
        return button != nullptr && button->Click();
    }
    // Opens the panel only if it is not there yet, so several purchases can follow one another. It
    // asserts the click and not the purchase: callers set enough gold first and check the step
    // themselves. A failed ASSERT leaves only this function, hence the ASSERT_NO_FATAL_FAILURE
    // around the calls.
    void Buy(std::string_view upgrade) {
        if (!engine.Find(std::string(content::kUpgradePanel))) {
            ASSERT_TRUE(Press(std::string(content::kUpgradePanelButton)));
        }
        ASSERT_TRUE(Press(content::UpgradeBuyButtonName(upgrade)));
    }
    platform::GameObject& Player() {
        auto* movement = engine.FindObjectOfType<PlayerMovementController>();
        EXPECT_NE(movement, nullptr);
        return movement->gameObject();
    }
    // Looks the bag up on each call, so after a restart it gives the new scene's bag. A reference
    // kept from before the restart must not be used.
    StackController& Bag() {
        return *Player().transform().Find(content::kPlayerBag)->gameObject().GetComponent<StackController>();
    }
    platform::Transform& FullSign() {
        return *Player().transform().Find(content::kPlayerBag)->Find(content::kBagFullSign);
    }
    // Ends the scene (it saves) and starts it again on the stored snapshot, with the steps in memory
    // forgotten the way a new start of the app forgets them; what the store said on stderr.
    std::string Restart(const std::function<void(std::string&)>& editSnapshot = {}) {
        // The save is written as the scene ends, so the frame has to run before the stored
        // snapshot is read or edited.
        EXPECT_TRUE(engine.LoadSceneAsync("Empty"));
        RunFrames(1);
        // 7 lies beyond the range of the bag upgrades (0..4 for PlayerBag, 0..3 for CrewBag), so a
        // step that loading failed to set can't pass for a saved one.
        for (const std::string_view upgrade : content::kUpgradeNames)
            Step(upgrade).SetValue(7);
        // The edit belongs between the two loads: earlier, the ending scene's save would overwrite
        // it; later, Game would already have read the old text.
        if (editSnapshot) {
            std::string text = store().GetString(DataManager::SnapshotKey);
            editSnapshot(text);
            store().SetString(DataManager::SnapshotKey, text);
        }
        // Capturing starts only now, so the returned text holds what loading Game said and nothing
        // from leaving the scene before.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(engine.LoadSceneAsync("Game"));
        RunFrames(1);
        return testing::internal::GetCapturedStderr();
    }
    // The stored snapshot with the upgrade entry replaced (or dropped, for none).
    static void ReplaceUpgradeEntry(std::string& text, const std::string* entry) {
        // Builds a new snapshot from the other entries instead of changing the one read, so the
        // old upgrade entry is gone whether or not a replacement is given. The text is rewritten
        // in place.
        DataManagement::SnapShot read;
        std::vector<DataManagement::SnapShot::DamagedEntry> damaged;
        ASSERT_TRUE(DataManagement::SnapShot::FromText(text, read, damaged, nullptr));
        DataManagement::SnapShot written;
        for (const auto& [name, value] : read.Data.entries()) {
            if (name != "UpgradeDataHandler") written.Data.Add(name, value);
        }
        if (entry != nullptr) written.Data.Add("UpgradeDataHandler", *entry);
        text = written.ToText();
    }
};

TEST_F(UpgradePanelGameTest, TheScreenButtonOpensThePanelAndItsCloseButtonClosesIt) {
    bool opened = false;
    auto subscription =
        engine.assets().Chan<>(content::kOpenUpgradePanelChannel).Subscribe([&] { opened = true; });
    EXPECT_EQ(engine.Find(std::string(content::kUpgradePanel)), nullptr);
    ASSERT_TRUE(Press(std::string(content::kUpgradePanelButton)));
    EXPECT_TRUE(opened);
    EXPECT_NE(engine.Find(std::string(content::kUpgradePanel)), nullptr);
    for (const std::string_view upgrade : content::kUpgradeNames)
        EXPECT_NE(engine.Find(content::UpgradeBuyButtonName(upgrade)), nullptr) << upgrade;
    ASSERT_TRUE(Press(std::string(content::kUpgradePanelClose)));
    EXPECT_EQ(engine.Find(std::string(content::kUpgradePanel)), nullptr);
    EXPECT_TRUE(engine.assets().Var<bool>(content::kCanUpgradeVariable).value()) << "no battle runs";
}

// Coins keep landing while the panel is open; the player must see when a step becomes affordable.
TEST_F(UpgradePanelGameTest, AnOpenPanelsPricesFollowTheGold) {
    ASSERT_TRUE(Press(std::string(content::kUpgradePanelButton)));
    platform::GameObject* buy = engine.Find(content::UpgradeBuyButtonName(content::kWalkingSpeedUpgrade));
    ASSERT_NE(buy, nullptr);
    const platform::Text& price =
        *buy->transform().Find("Price")->gameObject().GetComponent<platform::Text>();
    EXPECT_EQ(price.color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    // Only the variable changes: the test clicks nothing and raises no channel, so the open panel
    // has to notice the gold itself.
    Gold().SetValue(10000);
    EXPECT_EQ(price.color, glm::vec4(1.0f));
}

TEST_F(UpgradePanelGameTest, NothingIsBoughtWhileABattleRuns) {
    platform::Variable<bool>& battleMode = engine.assets().Var<bool>(content::kBattleModeVariable);
    platform::Variable<bool>& canUpgrade = engine.assets().Var<bool>(content::kCanUpgradeVariable);
    // Gold is plentiful from the start, so the battle is the only thing that can stop the
    // purchase.
    Gold().SetValue(10000);
    battleMode.SetValue(true);
    EXPECT_FALSE(canUpgrade.value());
    ASSERT_TRUE(Press(std::string(content::kUpgradePanelButton)));
    // The result of Press is ignored on purpose; an unchanged step and unchanged gold are what
    // count.
    Press(content::UpgradeBuyButtonName(content::kPlayerBagUpgrade));
    EXPECT_EQ(Step(content::kPlayerBagUpgrade).value(), 0);
    EXPECT_EQ(Gold().value(), 10000);
    battleMode.SetValue(false);
    EXPECT_TRUE(canUpgrade.value());
    ASSERT_TRUE(Press(content::UpgradeBuyButtonName(content::kPlayerBagUpgrade)));
    EXPECT_EQ(Step(content::kPlayerBagUpgrade).value(), 1);
}

TEST_F(UpgradePanelGameTest, ABagStepRaisesTheBagLimitAndLeavesTheFullSignBesideTheBag) {
    StackController& bag = Bag();
    const int base = bag.itemLimit.value();
    const float signAt = FullSign().localPosition().y;
    const auto& settings = engine.assets().Object<content::UpgradeSettings>(content::kUpgradeSettingsAsset);
    // The first entry is the price of going from step 0 to step 1. One gold less must buy nothing,
    // and exactly this much must buy the step and leave 0.
    const int price = settings.playerBagPrices[0];

    Gold().SetValue(price - 1);
    Press(std::string(content::kUpgradePanelButton));
    Press(content::UpgradeBuyButtonName(content::kPlayerBagUpgrade));
    EXPECT_EQ(bag.itemLimit.value(), base) << "too little gold";

    Gold().SetValue(price);
    ASSERT_NO_FATAL_FAILURE(Buy(content::kPlayerBagUpgrade));
    EXPECT_EQ(Gold().value(), 0);
    EXPECT_EQ(Step(content::kPlayerBagUpgrade).value(), 1);
    EXPECT_EQ(bag.itemLimit.value(), base + settings.playerBagCapacityPerStep);
    // The sign stays beside the bag, not on top of a pile that grows toward the gold counter.
    EXPECT_NEAR(FullSign().localPosition().y, signAt, 1e-4f);
}

// The sign stands beside a full bag, low and to the side, at every step, whether the step was
// bought in play or came from a save at start: never over the pile, where it read as the sign of
// the station the player stood at.
TEST_F(UpgradePanelGameTest, TheFullSignStandsBesideAFullBagAtEveryStep) {
    // Each price buys one step, so the steps run from 0 up to and including the number of prices:
    // four prices give steps 0 to 4, and the loops below use <= for that reason.
    const auto& settings = engine.assets().Object<content::UpgradeSettings>(content::kUpgradeSettingsAsset);
    const int steps = static_cast<int>(settings.playerBagPrices.size());
    // Tops the bag up to its limit and then measures the sign. Only the missing items are added,
    // so it works on an empty bag, on one left full by the previous step and on one restored from
    // a save. The limit it expects is 12 plus the capacity of the bought steps.
    const auto fillAndMeasure = [&](int step) {
        SCOPED_TRACE("step " + std::to_string(step));
        StackController& bag = Bag();
        EXPECT_EQ(bag.itemLimit.value(), 12 + settings.playerBagCapacityPerStep * step);
        while (!bag.IsFull()) {
            platform::GameObject* wood = engine.Instantiate("Wood");
            ASSERT_NE(wood, nullptr);
            ASSERT_TRUE(bag.AddItem(wood->GetComponent<StackItem>()));
        }
        // Gives the added items time to reach their places and the sign time to appear before
        // positions are compared.
        RunSeconds(1.0);
        ASSERT_EQ(bag.items.size(), static_cast<std::size_t>(bag.itemLimit.value()));
        ASSERT_TRUE(bag.items.back());
        EXPECT_TRUE(FullSign().gameObject().activeSelf());
        const platform::Canvas* canvas = FullSign().gameObject().GetComponent<platform::Canvas>();
        ASSERT_NE(canvas, nullptr);
        const glm::vec3 anchor = canvas->WorldAnchor();
        const glm::vec3 foot = Bag().transform().position();
        // The sign has to be lower than the topmost item, close to its set height above the bag's
        // foot, and at least one unit to the side.
        EXPECT_LT(anchor.y, bag.items.back()->transform().position().y);
        EXPECT_NEAR(anchor.y, foot.y + content::kBagFullSignHeight.y, 0.05f);
        EXPECT_GE(std::abs(anchor.x - foot.x), 1.0f) << "beside the bag, not over it";
    };

    Gold().SetValue(100000);
    // Step 0 is measured without buying. After that each purchase makes room on a bag that is
    // still full from the pass before, so only the extra capacity is filled.
    for (int step = 0; step <= steps; ++step) {
        if (step > 0) {
            ASSERT_NO_FATAL_FAILURE(Buy(content::kPlayerBagUpgrade));
        }
        ASSERT_NO_FATAL_FAILURE(fillAndMeasure(step));
    }
    for (int step = 0; step <= steps; ++step) {
        // Emptied before Restart saves, because the pile may not fit the step written below: the
        // first pass comes from the top step and goes back to step 0, which holds 12.
        Bag().Clear();
        const std::string entry =
            R"({"list":[{"name":"PlayerBag","upgradeIndex":)" + std::to_string(step) + "}]}";
        EXPECT_EQ(Restart([&](std::string& text) { ReplaceUpgradeEntry(text, &entry); }), "");
        RunFrames(1);  // the player takes its record on its first frame
        ASSERT_NO_FATAL_FAILURE(fillAndMeasure(step));
    }
    // The full bag itself comes back from the save, sign and all.
    const std::string said = Restart();
    EXPECT_EQ(said, "");
    RunFrames(1);
    EXPECT_TRUE(Bag().IsFull());
    // The restored bag is already full, so the fill loop adds nothing and the sign is measured
    // against the loaded pile.
    ASSERT_NO_FATAL_FAILURE(fillAndMeasure(steps));
}

TEST_F(UpgradePanelGameTest, TheFullSignShowsOnAFullBagUntilABagStepMakesRoom) {
    StackController& bag = Bag();
    for (int i = 0; i < bag.itemLimit.value(); ++i) {
        platform::GameObject* wood = engine.Instantiate("Wood");
        ASSERT_NE(wood, nullptr);
        ASSERT_TRUE(bag.AddItem(wood->GetComponent<StackItem>()));
    }
    RunSeconds(1.0);
    EXPECT_TRUE(FullSign().gameObject().activeSelf());
    Gold().SetValue(10000);
    // No item leaves the bag; the higher limit alone makes it no longer full, and the sign must go
    // at once, without another frame.
    ASSERT_NO_FATAL_FAILURE(Buy(content::kPlayerBagUpgrade));
    EXPECT_FALSE(bag.IsFull());
    EXPECT_FALSE(FullSign().gameObject().activeSelf());
}

TEST_F(UpgradePanelGameTest, ASpeedStepMakesThePlayerWalkFaster) {
    platform::GameObject& player = Player();
    // Returns the distance covered in one second of holding the input. The distance is taken
    // before the second wait, which brings the player to rest so that the next walk also begins
    // from standing.
    const auto walk = [&] {
        const glm::vec3 from = player.transform().position();
        engine.input().Hold({1.0f, 0.0f});
        RunSeconds(1.0);
        engine.input().Release();
        const float distance = glm::length(player.transform().position() - from);
        RunSeconds(1.0);  // stands still again
        return distance;
    };
    const float before = walk();
    Gold().SetValue(10000);
    ASSERT_NO_FATAL_FAILURE(Buy(content::kWalkingSpeedUpgrade));
    const auto& settings = engine.assets().Object<content::UpgradeSettings>(content::kUpgradeSettingsAsset);
    EXPECT_FLOAT_EQ(Player().GetComponent<PlayerMovementController>()->maxSpeed.value(),
                    PlayerMovementController::kMaxSpeed + settings.walkingSpeedPerStep);
    const float after = walk();
    // A second of walking is nearly all at the top speed.
    const float expected = 1.0f + settings.walkingSpeedPerStep / PlayerMovementController::kMaxSpeed;
    // The two walks are compared as a ratio, so the distance itself need not be known. The
    // tolerance allows for the short time spent speeding up, which keeps the ratio from matching
    // the top speeds exactly.
    EXPECT_NEAR(after / before, expected, 0.02f) << before << " then " << after;
}

TEST_F(UpgradePanelGameTest, TheStepsSurviveARestart) {
    Gold().SetValue(10000);
    ASSERT_NO_FATAL_FAILURE(Buy(content::kPlayerBagUpgrade));
    ASSERT_NO_FATAL_FAILURE(Buy(content::kPlayerBagUpgrade));
    ASSERT_NO_FATAL_FAILURE(Buy(content::kWalkingSpeedUpgrade));
    // Read after both bag steps, so the pile below is larger than the 12 a bag holds without
    // upgrades and would not fit if the load ignored the steps.
    const int limit = Bag().itemLimit.value();
    // A bag filled past its first size is no damage: the limits of a save know the steps.
    for (int i = 0; i < limit; ++i)
        ASSERT_TRUE(Bag().AddItem(engine.Instantiate("Wood")->GetComponent<StackItem>()));
    RunSeconds(1.0);
    const std::string said = Restart();
    RunFrames(1);  // the player takes its record on its first frame
    EXPECT_EQ(said, "");
    EXPECT_EQ(Step(content::kPlayerBagUpgrade).value(), 2);
    EXPECT_EQ(Step(content::kCrewBagUpgrade).value(), 0);
    EXPECT_EQ(Step(content::kWalkingSpeedUpgrade).value(), 1);
    EXPECT_EQ(Bag().itemLimit.value(), limit);
    // The bag's saved record must hold every item, which shows that the pile was not cut down to
    // the smaller first size.
    EXPECT_EQ(Bag().data->itemData.size(), static_cast<std::size_t>(limit));
    EXPECT_TRUE(DataManager::DamagedCopyKeys(store()).empty());
}

TEST_F(UpgradePanelGameTest, ASaveFromBeforeTheUpgradesStartsEveryStepAtZero) {
    Gold().SetValue(10000);
    ASSERT_NO_FATAL_FAILURE(Buy(content::kPlayerBagUpgrade));
    std::string before;
    const std::string said = Restart([&](std::string& text) {
        ReplaceUpgradeEntry(text, nullptr);
        before = text;
    });
    EXPECT_EQ(said, "");
    // Restart left each step at 7, so 0 here shows that a missing entry resets the steps and does
    // not leave them as they were in memory.
    for (const std::string_view upgrade : content::kUpgradeNames)
        EXPECT_EQ(Step(upgrade).value(), 0) << upgrade;
    EXPECT_EQ(Bag().itemLimit.value(), 12);
    EXPECT_TRUE(DataManager::DamagedCopyKeys(store()).empty());
}

// Each case is a well-formed record that breaks one rule: an unknown name, a step below 0, a step
// above the upgrade's own top, or a name listed twice. The top differs by upgrade: 4 is allowed
// for PlayerBag but is one too many for CrewBag.
TEST_F(UpgradePanelGameTest, AnUpgradeTheGameDoesNotHaveOrAStepItCannotReachIsDamage) {
    const struct {
        const char* record;
        const char* said;
    } cases[] = {
        {R"({"list":[{"name":"Jetpack","upgradeIndex":1}]})",
         "list[0].name: \"Jetpack\" is no upgrade the game has"},
        {R"({"list":[{"name":"PlayerBag","upgradeIndex":-1}]})", "list[0].upgradeIndex: -1 is beyond 0..4"},
        {R"({"list":[{"name":"CrewBag","upgradeIndex":4}]})", "list[0].upgradeIndex: 4 is beyond 0..3"},
        {R"({"list":[{"name":"PlayerBag","upgradeIndex":1},{"name":"PlayerBag","upgradeIndex":2}]})",
         "list[1].name: \"PlayerBag\" is listed twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const std::string record = c.record;
        const std::string said = Restart([&](std::string& text) { ReplaceUpgradeEntry(text, &record); });
        // Looks for the message as a part of the output, so the text around it is free to differ.
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // One bad entry costs the whole record: in the last case the first PlayerBag entry is
        // valid by itself, yet its step 1 is not kept.
        for (const std::string_view upgrade : content::kUpgradeNames)
            EXPECT_EQ(Step(upgrade).value(), 0) << upgrade;
    }
    EXPECT_FALSE(DataManager::DamagedCopyKeys(store()).empty());
}

// Any bag can follow a capacity upgrade (the crew's bags follow theirs), one made before a step
// is bought and one made after it alike.
TEST_F(UpgradePanelGameTest, AnyBagFollowsItsCapacityUpgrade) {
    const auto& settings = engine.assets().Object<content::UpgradeSettings>(content::kUpgradeSettingsAsset);
    // Makes a bag with a base limit of 8, set before the upgrade is attached so that the bought
    // capacity is added to it. The frame lets the new component start before its limit is read.
    const auto bagOf = [&](const char* name) -> StackController& {
        platform::GameObject& object = engine.CreateObject(name);
        auto& bag = object.AddComponent<StackController>();
        bag.itemLimit = platform::ValueRef<int>(8);
        content::AddBagCapacityUpgrade(bag, content::kCrewBagUpgrade);
        RunFrames(1);
        return bag;
    };
    StackController& early = bagOf("EarlyBot");
    EXPECT_EQ(early.itemLimit.value(), 8);
    Gold().SetValue(10000);
    ASSERT_NO_FATAL_FAILURE(Buy(content::kCrewBagUpgrade));
    EXPECT_EQ(early.itemLimit.value(), 8 + settings.crewBagCapacityPerStep);
    // Made after the purchase, this bag sees no change of the step, so it has to take the current
    // step into account when it starts.
    StackController& late = bagOf("LateBot");
    EXPECT_EQ(late.itemLimit.value(), 8 + settings.crewBagCapacityPerStep);
    EXPECT_EQ(Bag().itemLimit.value(), 12) << "the player's bag has an upgrade of its own";
}

TEST_F(UpgradePanelGameTest, ABagBoughtBiggerIsNoDamageWhenSaved) {
    // The save limit has to equal the largest bag that can be bought: 12 plus the capacity per
    // step times the number of prices. If prices or capacity change without it, a full bag at the
    // top step would no longer match what a save may hold.
    const auto& limits = engine.assets().Object<DataManagement::SaveLimits>(content::kSaveLimitsAsset);
    const auto& settings = engine.assets().Object<content::UpgradeSettings>(content::kUpgradeSettingsAsset);
    EXPECT_EQ(limits.playerBag,
              12 + settings.playerBagCapacityPerStep * static_cast<int>(settings.playerBagPrices.size()));
}

}  // namespace
