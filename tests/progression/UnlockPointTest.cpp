/*
 * Runs paid unlock points through whole engine frames and checks coins, label, gauge, cameras,
 * events and saves at known times. The main fixture builds a scene with four slots, describes one
 * point on slot 2 and starts the game. A test then sets the gold, moves the player onto the slot
 * and creates the pad, which takes one gold per interval until the price is met. Starting the game
 * a second time acts as a restart, so object pointers from before it are stale. The second fixture
 * has no scene and checks how the pad's data file is loaded or refused.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "characters/OwnerController.h"
#include "content/DataHandlers.h"
#include "content/ItemTemplates.h"
#include "content/PlayerTemplate.h"
#include "content/Progression.h"
#include "content/UnlockPointTemplate.h"
#include "core/DataManager.h"
#include "core/GameManager.h"
#include "core/IslandInformation.h"
#include "core/IslandSlots.h"
#include "core/SnapShot.h"
#include "core/StoreDataHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "core/UnlockPointObject.h"
#include "platform/Cameras.h"
#include "platform/Engine.h"
#include "platform/ParticleEffect.h"
#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"
#include "progression/ParticleManager.h"
#include "progression/PaymentController.h"
#include "progression/UnlockPoint.h"
#include "stack/StackController.h"
#include "support/TestWorld.h"

namespace {

using Game::Script::UnlockPoints::ParticleManager;
using Game::Script::UnlockPoints::PaymentController;
using Game::Script::UnlockPoints::UnlockPoint;
using platform::GameObject;

constexpr const char* kScene = "PadIsland";
constexpr int kSlotCount = 4;
constexpr int kSlot = 2;
const glm::vec3 kPlayerStart{0.0f, 0.0f, -12.0f};
const glm::vec3 kAway{0.0f, 0.0f, -20.0f};
// Frames of 1/60 s in one payment interval of price 10 and itemDeliveryDelay 2, and in the half
// second between the last coin and the unlock.
constexpr int kCoinFrames = 12;
// The interval is the delay divided by the price: 2 s / 10 coins = 0.2 s, or 12 frames. The wait
// after the last coin is 0.5 s, or 30 frames. A new price or delay in SetUp means working out
// kCoinFrames again.
constexpr int kUnlockFrames = 30;

glm::vec3 SlotPosition(int slot) {
    return {-12.0f + 8.0f * static_cast<float>(slot), 0.0f, 8.0f};
}

// A small game scene of its own (slots, the bootstrap with the real snapshot store, the player,
// the burst player), so that the pads here meet nothing but what they need: the island's own
// progression would offer pads of its own.
class UnlockPointTest : public testing_support::TestWorld {
protected:
    UnlockPointObject point;
    GameObject* player = nullptr;
    OwnerController* owner = nullptr;

    // Templates, data handlers and the scene builder are registered before StartGame, because
    // loading the scene and building the player draw on them. The point gets its defaults here
    // too, and a test may still change them before it creates the pad.
    void SetUp() override {
        content::ContentError error;
        content::RegisterItemTemplates(engine);
        ASSERT_NE(content::BuildDataHandlers(engine, error), nullptr) << error.Describe();
        ASSERT_TRUE(content::RegisterPlayer(engine, error)) << error.Describe();
        ASSERT_TRUE(content::RegisterUnlockPoints(engine, error)) << error.Describe();
        engine.RegisterScene(kScene, [](platform::Engine& e) { BuildIsland(e); });

        engine.assets().Var<std::string>("storeKey").SetValue("Store");
        deliveryDelay().SetValue(2.0f);
        point.data->slotID = kSlot;
        point.data->unlockGoldAmount = 10;
        point.data->unlockItemKey.variable = engine.assets().FindVar<std::string>("storeKey");
        point.data->name = "FirstStore";
        StartGame();
    }

    // Static, since the builder runs at each load and must depend on nothing but the engine it is
    // given. Slots are created in index order under one parent, so child i is slot i.
    static void BuildIsland(platform::Engine& e) {
        platform::Assets& assets = e.assets();
        GameObject& slots = e.CreateObject("Slots");
        for (int i = 0; i < kSlotCount; ++i) {
            e.CreateObject("Slot " + std::to_string(i), &slots.transform())
                .transform()
                .SetPosition(SlotPosition(i));
        }
        GameObject& spawns = e.CreateObject("CrewSpawnPoints");
        e.CreateObject("CrewSpawnPoint 0", &spawns.transform());
        GameObject& bootstrap = e.CreateObject("GameManager");
        auto& information = bootstrap.AddComponent<IslandInformation>();
        information.slots = &slots.transform();
        information.crewSpawnPoints = &spawns.transform();
        auto& manager = bootstrap.AddComponent<GameManager>();
        manager.islandInformation = &information;
        manager.dataManager = assets.Find<DataManagement::DataManager>(content::kDataManagerAsset);
        manager.islandSlots = assets.Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
        manager.countingVariables.push_back(&assets.Var<int>(content::kUnlockPointCountVariable, 0));
    }

    // Loads the scene, or loads it again as a restart would: the ending scene saves, the new one
    // restores the open points from the save.
    void StartGame() {
        ASSERT_TRUE(engine.LoadScene(kScene));
        // Made after the load so that the player lives in the new scene; player and owner are set
        // again on each start.
        player = content::BuildPlayerInGame(engine, kPlayerStart);
        ASSERT_NE(player, nullptr);
        owner = player->GetComponent<OwnerController>();
        content::BuildUnlockPointsInGame(engine);
        RunFrames(1);  // the player's Start puts it on its spawn point
    }

    // Offers the point as a progression step would.
    GameObject* CreatePad() { return points().CreateUnlockPoint(point); }
    // Finds the pad as the slot's first child, or gives null when the slot is empty. After a
    // restart this is how a test reaches the pad, because CreatePad did not return the restored
    // one.
    GameObject* PadOnSlot() {
        platform::Transform* slot = GameManager::Instance->slots[kSlot];
        return slot->childCount() > 0 ? &slot->GetChild(0)->gameObject() : nullptr;
    }

    void StandOnPad() { player->transform().SetPosition(SlotPosition(kSlot)); }
    void Leave() { player->transform().SetPosition(kAway); }
    // Stops on the very frame on which the wanted coin is paid. The cap of 600 frames is 10 s,
    // room for 50 coins at 12 frames each, and turns a pad that takes nothing into a failure
    // instead of an endless loop. The exact comparison also catches a payment that jumps past the
    // target.
    void RunUntilPaid(const PaymentController& payment, int coins) {
        for (int frame = 0; frame < 600 && payment.data->paidAmount < coins; ++frame)
            RunFrames(1);
        ASSERT_EQ(payment.data->paidAmount, coins);
    }

    DataManagement::Handlers::UnlockPointDataHandler& points() {
        return *engine.assets().Find<DataManagement::Handlers::UnlockPointDataHandler>(
            "UnlockPointDataHandler");
    }
    platform::Variable<int>& gold() { return engine.assets().Var<int>(content::kGoldAmountVariable); }
    platform::Variable<int>& unlockPointCount() {
        return engine.assets().Var<int>(content::kUnlockPointCountVariable);
    }
    platform::Variable<float>& deliveryDelay() {
        return engine.assets().Var<float>(content::kItemDeliveryDelayVariable);
    }
    platform::Channel<>& channel(std::string_view name) { return engine.assets().Chan<>(name); }
    // The cast is unchecked and needs the test engine to run with the recording analytics. Other
    // kinds of event are dropped, so tests can compare the whole list.
    std::vector<platform::AnalyticsEvent> designEvents() {
        std::vector<platform::AnalyticsEvent> design;
        for (const auto& event : static_cast<platform::AnalyticsRecorder&>(engine.analytics()).events()) {
            if (event.kind == platform::AnalyticsEventKind::Design) design.push_back(event);
        }
        return design;
    }

    // The remaining price as the player sees it. It follows coins that have landed, so it can lag
    // behind paidAmount while coins are in flight.
    static const platform::Text& Label(GameObject& pad) {
        return *pad.transform()
                    .Find(content::kPadCanvas)
                    ->Find(content::kPadLabel)
                    ->Find(content::kPadResourcesText)
                    ->gameObject()
                    .GetComponent<platform::Text>();
    }
    // Gauge level, the paid share of the price: 3 of 10 settles at 0.3. It climbs over time, so a
    // value read right after a change can be lower than the final one.
    static float Fill(GameObject& pad) {
        return pad.transform()
            .Find(content::kPadCanvas)
            ->Find(content::kPadGauge)
            ->Find(content::kPadFill)
            ->gameObject()
            .GetComponent<platform::Image>()
            ->fillAmount;
    }
    static StackController& Pile(GameObject& pad) {
        return *pad.transform().Find(content::kPadPile)->gameObject().GetComponent<StackController>();
    }
};

TEST_F(UnlockPointTest, APadNamesTheStationItBuildsWithItsIcon) {
    const platform::Handle<GameObject> pad = CreatePad();
    ASSERT_TRUE(pad);
    RunFrames(1);
    platform::Transform* station = pad->transform().Find(content::kPadCanvas)->Find(content::kPadStation);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->Find(content::kPadStationName)->gameObject().GetComponent<platform::Text>()->text,
              "Store");
    EXPECT_EQ(station->Find(content::kPadStationIcon)->gameObject().GetComponent<platform::Image>()->sprite,
              "Icons/Store");
    // Goes through the whole key list, so a key added there without a name or an icon fails here.
    for (const std::string_view key : content::kUnlockKeys) {
        EXPECT_FALSE(content::StationTitleOf(key).icon.empty()) << key;
        EXPECT_FALSE(content::StationTitleOf(key).name.empty()) << key;
    }
    EXPECT_EQ(content::StationTitleOf("Lighthouse").name, "Lighthouse") << "an unknown key shows itself";
    EXPECT_TRUE(content::StationTitleOf("Lighthouse").icon.empty());
}

// Coins are due on frames 12, 24 and so on up to 120, and the unlock on frame 150. The player is
// in place before the pad exists, so the first interval starts with the pad and the frame numbers
// come out exact.
TEST_F(UnlockPointTest, PaysOneCoinPerIntervalAndUnlocksHalfASecondAfterTheLast) {
    gold().SetValue(20);
    StandOnPad();
    const std::uint64_t start = engine.time().frameCount;
    const platform::Handle<GameObject> pad = CreatePad();
    ASSERT_TRUE(pad);
    EXPECT_EQ(Label(*pad).text, "10");
    EXPECT_EQ(unlockPointCount().value(), 1);

    std::vector<std::uint64_t> coinFrames;
    const platform::Subscription watch =
        gold().ChangedWithHistory.Subscribe([&](const int& now, const int& before) {
            // Only a drop in gold counts as a coin. The frame is stored relative to start, which
            // was read just before the pad was created.
            if (now < before) coinFrames.push_back(engine.time().frameCount - start);
        });
    RunFrames(10 * kCoinFrames + kUnlockFrames - 1);
    std::vector<std::uint64_t> expected;
    for (int coin = 1; coin <= 10; ++coin)
        expected.push_back(coin * kCoinFrames);
    EXPECT_EQ(coinFrames, expected);
    EXPECT_EQ(gold().value(), 10);
    EXPECT_EQ(Label(*pad).text, "0") << "every coin has landed";
    EXPECT_TRUE(pad) << "still waiting for the half second";
    EXPECT_TRUE(designEvents().empty());

    RunFrames(1);
    EXPECT_FALSE(pad);
    // The event name ends in the record's name, FirstStore. Comparing the whole list also rules
    // out a second event.
    const std::vector<platform::AnalyticsEvent> unlocked{
        {platform::AnalyticsEventKind::Design, "unlocked_FirstStore", 0.0f}};
    EXPECT_EQ(designEvents(), unlocked);
    EXPECT_EQ(gold().value(), 10) << "nothing is taken once the price is paid";
}

TEST_F(UnlockPointTest, UnlockingBuildsTheStationForgetsThePointAndSaves) {
    gold().SetValue(10);
    StandOnPad();
    CreatePad();
    std::vector<int> unlockedSlots;
    const platform::Subscription watch =
        engine.assets().Chan<int>(content::kOnUnlockChannel).Subscribe([&](const int& slot) {
            unlockedSlots.push_back(slot);
        });
    // 2.5 s is 150 frames: 120 for the ten coins and 30 for the wait, so the run ends on the
    // unlock frame.
    RunSeconds(2.5);

    EXPECT_EQ(unlockedSlots, std::vector<int>{kSlot});
    EXPECT_EQ(unlockPointCount().value(), 0);
    EXPECT_TRUE(points().container.list.empty());
    auto& stores = *engine.assets().Find<DataManagement::Handlers::StoreDataHandler>("StoreDataHandler");
    ASSERT_EQ(stores.container.list.size(), 1u);
    EXPECT_EQ(stores.container.list[0]->slotID, kSlot);
    EXPECT_EQ(point.data->paidAmount, 10) << "the designer's record is the one paid into";

    // The save at completion already holds the station and no longer the point.
    DataManagement::SnapShot saved;
    std::vector<DataManagement::SnapShot::DamagedEntry> damaged;
    ASSERT_TRUE(DataManagement::SnapShot::FromText(
        engine.store().GetString(DataManagement::DataManager::SnapshotKey), saved, damaged, nullptr));
    ASSERT_NE(saved.Data.Find("StoreDataHandler"), nullptr);
    // rfind at position 0 tests for a prefix. Just the start of the list and the slot are pinned,
    // so the store's other fields may change without breaking this.
    EXPECT_EQ(saved.Data.Find("StoreDataHandler")->rfind(R"({"list":[{"slotID":2,)", 0), 0u)
        << *saved.Data.Find("StoreDataHandler");
    ASSERT_NE(saved.Data.Find("UnlockPointDataHandler"), nullptr);
    EXPECT_EQ(*saved.Data.Find("UnlockPointDataHandler"), R"({"list":[]})");

    // The burst stands over the slot, on its own rather than under the new station.
    RunFrames(1);
    const auto& bursts = engine.FindObjectsOfType<platform::ParticleEffect>();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->transform().parent(), nullptr);
    const glm::vec3 where = bursts[0]->transform().position();
    EXPECT_FLOAT_EQ(where.x, SlotPosition(kSlot).x);
    EXPECT_FLOAT_EQ(where.y, SlotPosition(kSlot).y + ParticleManager::kHeight);
    EXPECT_FLOAT_EQ(where.z, SlotPosition(kSlot).z);
}

// Three coins are paid, the player is away for 1 s, and the count goes on at four. Five more coins
// would have gone in that second at 0.2 s each, so 3 paid and 17 gold show that payment stopped.
TEST_F(UnlockPointTest, LeavingKeepsThePaymentAndComingBackGoesOnFromTheNextCoin) {
    gold().SetValue(20);
    StandOnPad();
    GameObject* pad = CreatePad();
    auto& payment = *pad->GetComponent<PaymentController>();
    RunUntilPaid(payment, 3);
    EXPECT_GT(std::stoi(Label(*pad).text), 7) << "the last coins are still in the air";
    Leave();

    RunSeconds(1.0);
    EXPECT_EQ(point.data->paidAmount, 3);
    EXPECT_EQ(gold().value(), 17);
    EXPECT_EQ(Label(*pad).text, "7");
    for (platform::Transform* background : payment.backgroundImages) {
        EXPECT_EQ(background->localScale(), glm::vec3(PaymentController::kRestScale));
    }

    StandOnPad();
    RunUntilPaid(payment, 4);
    EXPECT_EQ(gold().value(), 16);
    // Gives the backgrounds time to reach targetScale. Payment runs on meanwhile, so gold and
    // paidAmount are not checked again after it.
    RunSeconds(0.5);
    for (platform::Transform* background : payment.backgroundImages) {
        EXPECT_EQ(background->localScale(), payment.targetScale);
    }
}

TEST_F(UnlockPointTest, ARestartBringsAHalfPaidPointBackWithItsPaymentAndAnEmptyPile) {
    gold().SetValue(20);
    StandOnPad();
    // This reference belongs to the first scene's pad and must not be used once StartGame has run
    // below, hence the separate one named restored.
    auto& payment = *CreatePad()->GetComponent<PaymentController>();
    RunUntilPaid(payment, 3);
    Leave();
    RunSeconds(1.0);

    StartGame();
    GameObject* pad = PadOnSlot();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(unlockPointCount().value(), 1) << "counted once, in this scene";
    auto& restored = *pad->GetComponent<PaymentController>();
    EXPECT_EQ(restored.data->paidAmount, 3);
    EXPECT_EQ(Label(*pad).text, "7");
    // The three coins are already counted in paidAmount, so the pile must come back with neither
    // records nor items for them.
    EXPECT_TRUE(Pile(*pad).data->itemData.empty());
    EXPECT_TRUE(Pile(*pad).items.empty());
    EXPECT_LT(Fill(*pad), 0.3f) << "the gauge climbs rather than jumps";
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(Fill(*pad), 0.3f);
}

// With nothing to pay, the wait begins at once: the pad is there after 29 frames and gone after
// 30.
TEST_F(UnlockPointTest, APriceOfZeroUnlocksHalfASecondAfterInitWithoutACoin) {
    gold().SetValue(5);
    StandOnPad();
    point.data->unlockGoldAmount = 0;
    const platform::Handle<GameObject> pad = CreatePad();
    auto& payment = *pad->GetComponent<PaymentController>();
    const platform::Handle<platform::VirtualCamera> focus = payment.focusCamera;
    EXPECT_EQ(engine.System<platform::Cameras>().liveCamera(), focus.get());

    // Starts as true so that the check below also fails if the unlock channel is not raised. The
    // value is read inside the callback, while the payment component still exists.
    bool cameraCallPendingAtUnlock = true;
    const platform::Subscription watch =
        engine.assets().Chan<int>(content::kOnUnlockChannel).Subscribe([&](const int&) {
            cameraCallPendingAtUnlock = payment._cameraTween.IsPending();
        });
    RunFrames(kUnlockFrames - 1);
    EXPECT_TRUE(pad);
    RunFrames(1);
    EXPECT_FALSE(pad);
    EXPECT_EQ(gold().value(), 5);
    // Inside the first second: the switch-off is cancelled, and the view goes with the pad.
    EXPECT_FALSE(cameraCallPendingAtUnlock);
    EXPECT_FALSE(focus);
    EXPECT_NE(engine.System<platform::Cameras>().liveCamera(), nullptr);
}

// A record that a load refuses can still reach a pad through code: what is left to pay is worked
// out without overflowing.
TEST_F(UnlockPointTest, APaymentFarBelowZeroShowsTheLargestNumberInsteadOfOverflowing) {
    // The rest to pay is 5 - (-2147483648) = 2147483653, which is 6 above the largest int,
    // 2147483647. The label has to stop at that largest value.
    point.data->paidAmount = std::numeric_limits<int>::min();
    point.data->unlockGoldAmount = 5;
    const platform::Handle<GameObject> pad = CreatePad();
    ASSERT_TRUE(pad);
    EXPECT_EQ(Label(*pad).text, std::to_string(std::numeric_limits<int>::max()));
}

// At half speed, 60 frames are 1 s of real time but 0.5 s of game time. A switch-off timed in game
// time would come after 120 frames, so the change at frame 60 shows which clock is used.
TEST_F(UnlockPointTest, TheFocusCameraHoldsTheViewForOneSecondOfRealTime) {
    engine.SetTimeScale(0.5);
    GameObject* pad = CreatePad();
    platform::VirtualCamera* focus = pad->GetComponent<PaymentController>()->focusCamera;
    platform::Cameras& cameras = engine.System<platform::Cameras>();
    RunFrames(59);
    EXPECT_EQ(cameras.liveCamera(), focus);
    RunFrames(1);
    EXPECT_FALSE(focus->gameObject().activeSelf());
    EXPECT_NE(cameras.liveCamera(), focus);
    EXPECT_NE(cameras.liveCamera(), nullptr) << "the view is back with the player";
}

// Being on the pad and being able to pay are separate: the owner is recorded and the trigger
// channel is raised once, not once per frame, while payment and background scale stay at rest.
TEST_F(UnlockPointTest, APlayerWithoutGoldIsOnThePadButPaysNothingUntilItHasGold) {
    int ticks = 0;
    const platform::Subscription watch = channel(content::kOwnerTriggerChannel).Subscribe([&] { ++ticks; });
    GameObject* pad = CreatePad();
    auto& payment = *pad->GetComponent<PaymentController>();
    StandOnPad();
    RunSeconds(1.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(payment._owner.get(), owner);
    EXPECT_EQ(point.data->paidAmount, 0);
    for (platform::Transform* background : payment.backgroundImages) {
        EXPECT_EQ(background->localScale(), glm::vec3(PaymentController::kRestScale));
    }

    // Gold that arrives while the player stands there is enough to start paying, without stepping
    // onto the pad again. 0.2 s is one interval, so the single coin goes within it.
    gold().SetValue(1);
    RunSeconds(0.2);
    EXPECT_EQ(point.data->paidAmount, 1);
    EXPECT_EQ(gold().value(), 0);
}

TEST_F(UnlockPointTest, ABattlePausesThePadAndItsEndLeavesOneRoutineOfEachKind) {
    gold().SetValue(20);
    StandOnPad();
    GameObject* pad = CreatePad();
    auto& payment = *pad->GetComponent<PaymentController>();
    auto& canvas = *pad->GetComponent<UnlockPoint>()->canvas;
    RunUntilPaid(payment, 2);
    // Baseline with the paying and filling routines both active. A battle must take exactly these
    // two away, and its end must bring back exactly two.
    const std::size_t running = engine.routines().runningCount();

    channel(content::kUnlockBattleStartedChannel).Raise();
    EXPECT_FALSE(canvas.visible());
    EXPECT_EQ(engine.routines().runningCount(), running - 2);
    RunSeconds(1.0);
    EXPECT_EQ(point.data->paidAmount, 2);

    // Even an end without a start of its own must not double the payment.
    channel(content::kUnlockBattleEndedChannel).Raise();
    // The second end finds both routines running and must leave them alone; starting them again
    // would raise the count and take two coins per interval. The 1 s run below holds five
    // intervals, so 2 + 5 = 7.
    channel(content::kUnlockBattleEndedChannel).Raise();
    EXPECT_TRUE(canvas.visible());
    EXPECT_TRUE(payment.IsPaying());
    EXPECT_TRUE(payment.IsFilling());
    EXPECT_EQ(engine.routines().runningCount(), running);
    RunSeconds(1.0);
    EXPECT_EQ(point.data->paidAmount, 7) << "one coin per interval again";
}

// The battle is on before the pad is created, so there is no start event for the pad to hear. It
// has to go by the mode variable to hide its canvas and hold back payment.
TEST_F(UnlockPointTest, APadOfferedDuringABattleWaitsForItsEnd) {
    gold().SetValue(20);
    StandOnPad();
    engine.assets().Var<bool>(content::kUnlockBattleModeVariable).SetValue(true);
    GameObject* pad = CreatePad();
    EXPECT_FALSE(pad->GetComponent<UnlockPoint>()->canvas->visible());
    RunSeconds(1.0);
    EXPECT_EQ(point.data->paidAmount, 0);

    // The mode goes off before the end is raised, so a pad that reads the variable in its handler
    // finds the battle over.
    engine.assets().Var<bool>(content::kUnlockBattleModeVariable).SetValue(false);
    channel(content::kUnlockBattleEndedChannel).Raise();
    RunSeconds(0.2);
    EXPECT_EQ(point.data->paidAmount, 1);
}

// --- Designer data ------------------------------------------------------------------------------

class UnlockPadContentTest : public testing_support::TestWorld {};

TEST_F(UnlockPadContentTest, TheShippedFileLoads) {
    content::ContentError error;
    EXPECT_TRUE(content::RegisterUnlockPoints(engine, error)) << error.Describe();
    EXPECT_TRUE(engine.templates().Has(content::kUnlockPointTemplate));
    EXPECT_TRUE(engine.templates().Has(content::kUnlockParticleTemplate));
}

TEST_F(UnlockPadContentTest, BadValuesNameTheFieldAndRegisterNothing) {
    content::ContentError read;
    // Each case starts from the shipped content and breaks one value, so the reported field and
    // reason come from that change.
    const auto shipped = content::ReadAssetFile(content::kUnlockPadFile, read);
    ASSERT_TRUE(shipped) << read.Describe();

    // pointer is the place to overwrite, as a JSON pointer; field is the name expected in the
    // report, dotted for nested values; reason is a part of the expected message.
    struct Case {
        const char* pointer;
        platform::Json value;
        const char* field;
        const char* reason;
    };
    // Array elements are reported under the field that holds them: /targetScale/1 gives
    // targetScale. The last case writes to a name the loader does not know, which adds it to the
    // content, and the loader must refuse it.
    const Case cases[] = {
        {"/itemDeliveryDelay", -1, "itemDeliveryDelay", "must not be negative"},
        {"/fillAmount", 0, "fillAmount", "never climb"},
        {"/initialFill", 1.5, "initialFill", "between 0 and 1"},
        {"/targetScale", platform::Json::array({1, 1}), "targetScale", "array of 3 numbers"},
        {"/targetScale/1", 0, "targetScale", "greater than 0"},
        {"/padSize", "big", "padSize", "array of 2 numbers"},
        {"/pile/itemLimit", 2.5, "pile.itemLimit", "whole number"},
        {"/pile/groundSize/0", 0, "pile.groundSize", "at least 1"},
        {"/focusCamera/offset", platform::Json::array({0, 0, 0}), "focusCamera.offset", "must not be zero"},
        {"/focusCamera/fieldOfView", 180, "focusCamera.fieldOfView", "below 180"},
        {"/burst/color/3", 2, "burst.color", "between 0 and 1"},
        {"/burst/spreadAngle", 270, "burst.spreadAngle", "between 0 and 180"},
        {"/fillIntervall", 0.1, "fillIntervall", "unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        platform::Json content = *shipped;
        content[platform::Json::json_pointer(c.pointer)] = c.value;
        content::ContentError error;
        EXPECT_FALSE(content::RegisterUnlockPoints(engine, content, "unlock_pad.json", error));
        EXPECT_EQ(error.file, "unlock_pad.json");
        EXPECT_EQ(error.field, c.field);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    }
    // Checked after all the failed attempts on the same engine, so a refusal that had already
    // registered a template or the settings would show here.
    EXPECT_FALSE(engine.templates().Has(content::kUnlockPointTemplate));
    EXPECT_EQ(engine.assets().Find<content::UnlockPadSettings>(content::kUnlockPadSettingsAsset), nullptr);

    // A field left out is refused as well, under its full dotted name, instead of falling back to
    // a default.
    platform::Json missing = *shipped;
    missing["pile"].erase("moveDuration");
    content::ContentError error;
    EXPECT_FALSE(content::RegisterUnlockPoints(engine, missing, "unlock_pad.json", error));
    EXPECT_EQ(error.field, "pile.moveDuration");
    EXPECT_EQ(error.reason, "missing");
}

}  // namespace
