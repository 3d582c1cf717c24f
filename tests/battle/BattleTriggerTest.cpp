#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/BattleMessage.h"
#include "battle/BattleTrigger.h"
#include "battle/CloudController.h"
#include "battle/CombatReactors.h"
#include "battle/ShipUpgradeSequence.h"
#include "battle/SoldierController.h"
#include "characters/OwnerController.h"
#include "content/BattleTriggerTemplate.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "content/PlayerTemplate.h"
#include "content/UpgradePanel.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/IslandSlots.h"
#include "platform/Animator.h"
#include "platform/BoxCollider.h"
#include "platform/Cameras.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"
#include "support/GameWorld.h"

namespace {

using DataManagement::Handlers::ArmyDataHandler;

constexpr int kBattleTriggerSlot = 13;  // where the island's unlock point builds it
constexpr glm::vec3 kAway{0.0f, 0.0f, -20.0f};
// Past every fade and scale of the zone, with a frame to spare.
constexpr double kAfterFade = BattleTrigger::AnimationDuration + 0.05;

// The real "Game" scene with the battle trigger bought on its slot and the scene's own player
// walking into its zone and out again.
class BattleTriggerTest : public testing_support::GameWorld {
protected:
    OwnerController* player = nullptr;
    BattleTrigger* trigger = nullptr;

    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        RunFrames(1);
        BuildStation();
    }
    void BuildStation() {
        auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        ASSERT_NE(creation, nullptr);
        ASSERT_TRUE(creation->CreateData("BattleTrigger", kBattleTriggerSlot));
        auto* slots = engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
        ASSERT_NE(slots, nullptr);
        trigger = slots->Slot(kBattleTriggerSlot)->gameObject().GetComponentInChildren<BattleTrigger>(true);
        player = engine.FindObjectOfType<OwnerController>();
        ASSERT_NE(trigger, nullptr);
        ASSERT_NE(player, nullptr);
    }
    void Enter() {
        const auto* zone = trigger->GetComponent<platform::BoxCollider>();
        player->transform().SetPosition(trigger->transform().TransformPoint(zone->center()));
    }
    void Leave() { player->transform().SetPosition(kAway); }

    ArmyDataHandler& records() { return *engine.assets().Find<ArmyDataHandler>("ArmyDataHandler"); }
    void Recruit(const std::string& type, int count) {
        for (int i = 0; i < count; ++i) {
            platform::GameObject* soldier = records().CreateSoldier(type);
            ASSERT_NE(soldier, nullptr);
            soldier->GetComponent<SoldierController>()->OnSpawn();
        }
    }
    platform::Variable<bool>& inZone() {
        return engine.assets().Var<bool>(content::kInBattleTriggerVariable);
    }
    platform::Variable<int>& shipLevel() { return engine.assets().Var<int>(content::kShipLevelVariable); }
    platform::GameObject& panel() { return trigger->battleTriggerCanvas->gameObject(); }
    bool PlayerArmourOn() {
        const ArmorHandler* armour = player->GetComponent<ArmorHandler>();
        return armour != nullptr && !armour->armor.empty() && armour->armor.front()->activeSelf();
    }
    glm::vec4 Marking() { return trigger->battleAreaBackground->color; }
};

// The panel that opens in the zone says what the player can do: sail out with an army, or
// recruit first. Only with an army does its button open the map.
TEST_F(BattleTriggerTest, ThePanelOffersTheBattleOnlyToAPlayerWithSoldiers) {
    const struct Case {
        const char* name;
        int soldiers;
    } cases[] = {{"no soldiers", 0}, {"two soldiers", 2}};
    int mapsOpened = 0;
    platform::Subscription opened =
        engine.assets().Chan<>(content::kOpenBattleMapChannel).Subscribe([&mapsOpened] { ++mapsOpened; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recruit("Warrior", c.soldiers - static_cast<int>(records().container.list.size()));
        ASSERT_EQ(static_cast<int>(records().container.list.size()), c.soldiers);
        const bool army = c.soldiers > 0;
        mapsOpened = 0;

        ASSERT_FALSE(panel().activeSelf());
        Enter();
        RunFrames(4);
        EXPECT_TRUE(inZone().value());
        EXPECT_TRUE(panel().activeSelf());
        EXPECT_GT(trigger->battleTriggerCanvas->alpha, 0.0f);
        EXPECT_LT(trigger->battleTriggerCanvas->alpha, 1.0f) << "it fades in";
        RunSeconds(kAfterFade);
        EXPECT_FLOAT_EQ(trigger->battleTriggerCanvas->alpha, 1.0f);
        EXPECT_EQ(Marking(), trigger->battleAreaOnEnterColor);
        EXPECT_EQ(trigger->transform().localScale(), BattleTrigger::TargetScale);
        EXPECT_EQ(trigger->needCrewInfo->activeSelf(), !army);
        EXPECT_EQ(trigger->battleButton->IsClickable(), army);
        EXPECT_EQ(trigger->battleButton->Click(), army);
        EXPECT_EQ(mapsOpened, army ? 1 : 0);
        EXPECT_TRUE(PlayerArmourOn()) << "the zone is where the armour goes on";

        Leave();
        RunFrames(4);
        EXPECT_FALSE(inZone().value());
        EXPECT_TRUE(panel().activeSelf()) << "still fading out";
        RunSeconds(kAfterFade);
        EXPECT_FALSE(panel().activeSelf());
        EXPECT_FLOAT_EQ(trigger->battleTriggerCanvas->alpha, 0.0f);
        EXPECT_EQ(Marking(), trigger->battleAreaDefaultColor);
        EXPECT_EQ(trigger->transform().localScale(), glm::vec3(1.0f));
        EXPECT_FALSE(PlayerArmourOn());
    }
}

// While an island is chosen or fought over the panel stays shut, so no second battle can be asked
// for; the zone is off during the battle and back once it has ended.
TEST_F(BattleTriggerTest, NoPanelWhileABattleIsChosenOrRunning) {
    Recruit("Archer", 1);
    ASSERT_NE(BattleManager::Instance, nullptr);
    BattleManager::Instance->isTargetSelected = true;
    Enter();
    RunSeconds(kAfterFade);
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_FALSE(inZone().value());
    EXPECT_EQ(Marking(), trigger->battleAreaDefaultColor);

    // Chosen while standing in the zone: the battle's start closes the panel and the zone.
    BattleManager::Instance->isTargetSelected = false;
    Leave();
    RunFrames(2);
    Enter();
    RunSeconds(kAfterFade);
    ASSERT_TRUE(panel().activeSelf());
    BattleManager::Instance->isTargetSelected = true;
    engine.assets().Var<bool>(content::kBattleModeVariable).SetValue(true);
    engine.assets().Chan<>(content::kBattleStartedChannel).Raise();
    EXPECT_FALSE(inZone().value());
    EXPECT_FALSE(trigger->triggerCollider->enabled());
    RunSeconds(kAfterFade);
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_TRUE(PlayerArmourOn()) << "sailing off keeps the armour on";

    BattleManager::Instance->isTargetSelected = false;
    engine.assets().Var<bool>(content::kBattleModeVariable).SetValue(false);
    engine.assets().Chan<>(content::kBattleEndedChannel).Raise();
    EXPECT_TRUE(trigger->triggerCollider->enabled());
    Leave();
    RunFrames(2);
    Enter();
    RunSeconds(kAfterFade);
    EXPECT_TRUE(panel().activeSelf()) << "home again, the zone works as before";
}

// The raft carries the sail of its level, from the start and whenever the level changes.
TEST_F(BattleTriggerTest, TheSailsFollowTheShipLevel) {
    const struct Case {
        int level;
        bool first;
        bool second;
    } cases[] = {{0, true, false}, {1, false, true}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        shipLevel().SetValue(c.level);
        EXPECT_EQ(trigger->level1Sail->activeSelf(), c.first);
        EXPECT_EQ(trigger->level2Sail->activeSelf(), c.second);
    }

    // A station built on a level-1 island (a restart past the first chapter) shows the second
    // sail at once.
    auto* chapters = engine.assets().Find<DataManagement::Handlers::ChapterDataHandler>("ChapterDataHandler");
    ASSERT_NE(chapters, nullptr);
    chapters->chapterStatus.chapterNumber = 2;
    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    testing::internal::CaptureStderr();
    RunFrames(2);
    testing::internal::GetCapturedStderr();
    auto* slots = engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
    trigger = slots->Slot(kBattleTriggerSlot)->gameObject().GetComponentInChildren<BattleTrigger>(true);
    ASSERT_NE(trigger, nullptr);
    EXPECT_FALSE(trigger->level1Sail->activeSelf());
    EXPECT_TRUE(trigger->level2Sail->activeSelf());
}

// The overlays around a battle, on their channels with the timings the routine relies on.
class BattleOverlaysTest : public BattleTriggerTest {
protected:
    platform::Cameras& cameras() { return engine.System<platform::Cameras>(); }
    platform::GameObject& Named(std::string_view name) {
        platform::GameObject* object = engine.Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
};

TEST_F(BattleOverlaysTest, CloudsCoverTheTripOutAndTheTripHome) {
    platform::GameObject& clouds = Named(content::kCloudOverlay);
    auto* canvas = clouds.GetComponent<platform::Canvas>();
    auto* animator = clouds.GetComponent<platform::Animator>();
    auto* islandView = Named(content::kEnemyIslandCamera).GetComponent<platform::VirtualCamera>();
    platform::Variable<bool>& shown = engine.assets().Var<bool>(content::kBattleCloudsShownVariable);
    constexpr double kShut = CloudController::kCloseSeconds + CloudController::kCoveredSeconds;
    ASSERT_FALSE(canvas->visible());
    ASSERT_FALSE(shown.value());

    engine.assets().Chan<>(content::kBattleStartedChannel).Raise();
    RunFrames(1);
    EXPECT_TRUE(canvas->visible());
    EXPECT_TRUE(shown.value());
    EXPECT_TRUE(animator->IsInState("Close"));
    RunSeconds(CloudController::kCloseSeconds);
    EXPECT_TRUE(animator->IsInState("Covered")) << "shut while the trip is made";
    RunSeconds(CloudController::kCoveredSeconds);
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_TRUE(canvas->visible());
    RunSeconds(CloudController::kOpenSeconds);
    EXPECT_FALSE(canvas->visible());
    EXPECT_FALSE(shown.value());
    EXPECT_FALSE(animator->enabled());
    EXPECT_NE(cameras().liveCamera(), islandView) << "the trip out needs no held view";

    // Home: the view holds where the battle was seen from while the player is moved back.
    const glm::vec3 seenFrom = cameras().steadyPose().position;
    engine.assets().Chan<>(content::kBattleEndedChannel).Raise();
    EXPECT_EQ(cameras().liveCamera(), islandView);
    RunFrames(1);
    EXPECT_TRUE(canvas->visible());
    EXPECT_TRUE(animator->IsInState("Close"));
    player->transform().SetPosition({0.0f, 0.0f, -20.0f});
    RunFrames(1);
    EXPECT_LT(glm::length(cameras().steadyPose().position - seenFrom), 1e-3f);
    RunSeconds(kShut);
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_NE(cameras().liveCamera(), islandView);
    EXPECT_TRUE(shown.value());
    RunSeconds(CloudController::kOpenSeconds);
    EXPECT_FALSE(canvas->visible());
    EXPECT_FALSE(shown.value());
}

// The raft's upgrade asked for at a battle's end plays once the clouds of the way home are gone:
// the view goes to the raft with its old sails, clouds of its own close over it, the sails
// change under them, and the raft stays in view with the new ones before the view comes back.
TEST_F(BattleOverlaysTest, TheRaftUpgradeWaitsForTheWayHomeAndChangesTheSailsUnderItsOwnClouds) {
    platform::GameObject& station = trigger->transform().parent()->gameObject();
    auto* raftView =
        station.transform().Find(content::kRaftCamera)->gameObject().GetComponent<platform::VirtualCamera>();
    auto* clouds = station.transform().Find("UpgradeClouds")->gameObject().GetComponent<platform::Canvas>();
    auto* islandView = Named(content::kEnemyIslandCamera).GetComponent<platform::VirtualCamera>();
    auto* sequence = station.GetComponent<ShipUpgradeSequence>();
    ASSERT_NE(raftView, nullptr);
    ASSERT_NE(clouds, nullptr);
    ASSERT_NE(sequence, nullptr);
    RunFrames(1);  // the station starts listening on its first frame
    ASSERT_EQ(shipLevel().value(), 0);
    const auto oldSails = [&] {
        return trigger->level1Sail->activeSelf() && !trigger->level2Sail->activeSelf();
    };

    // As the battle map does at the end of the chapter's last battle.
    engine.assets().Chan<>(content::kBattleEndedChannel).Raise();
    engine.assets().Chan<>(content::kStartUpgradeSequenceChannel).Raise();
    const double home =
        CloudController::kCloseSeconds + CloudController::kCoveredSeconds + CloudController::kOpenSeconds;
    RunSeconds(home - 0.05);
    EXPECT_NE(cameras().liveCamera(), raftView) << "not under the clouds of the way home";
    EXPECT_FALSE(clouds->visible());
    EXPECT_TRUE(oldSails());
    RunSeconds(0.1);
    ASSERT_EQ(cameras().liveCamera(), raftView);
    const double start = engine.time().time;
    const auto at = [&](double seconds) { RunSeconds(start + seconds - engine.time().time); };

    // Even a view held on (the enemy island's) gives way to the raft.
    islandView->SetEnabled(true);
    EXPECT_EQ(cameras().liveCamera(), raftView);
    islandView->SetEnabled(false);

    // Checked in the middle of each part of the show.
    double part = ShipUpgradeSequence::kBeforeSeconds;
    at(part * 0.5);
    EXPECT_FALSE(clouds->visible());
    EXPECT_TRUE(oldSails()) << "the raft as it was";
    at(part + ShipUpgradeSequence::kCloseSeconds * 0.5);
    EXPECT_TRUE(clouds->visible());
    EXPECT_TRUE(oldSails()) << "the clouds are still closing";
    part += ShipUpgradeSequence::kCloseSeconds;
    at(part + ShipUpgradeSequence::kCoveredSeconds * 0.5);
    EXPECT_EQ(shipLevel().value(), 1);
    EXPECT_FALSE(trigger->level1Sail->activeSelf());
    EXPECT_TRUE(trigger->level2Sail->activeSelf());
    part += ShipUpgradeSequence::kCoveredSeconds + ShipUpgradeSequence::kOpenSeconds;
    at(part + ShipUpgradeSequence::kAfterSeconds * 0.5);
    EXPECT_FALSE(clouds->visible());
    EXPECT_EQ(cameras().liveCamera(), raftView) << "the new sails in view";
    at(part + ShipUpgradeSequence::kAfterSeconds + 0.1);
    EXPECT_NE(cameras().liveCamera(), raftView);
    EXPECT_FALSE(sequence->IsPlaying());
}

// A battle that starts while the raft is in view takes the view at once; the raft keeps its new
// sails.
TEST_F(BattleOverlaysTest, ABattleStartingDuringTheRaftUpgradeEndsIt) {
    platform::GameObject& station = trigger->transform().parent()->gameObject();
    auto* raftView =
        station.transform().Find(content::kRaftCamera)->gameObject().GetComponent<platform::VirtualCamera>();
    RunFrames(1);
    engine.assets().Chan<>(content::kStartUpgradeSequenceChannel).Raise();
    RunSeconds(ShipUpgradeSequence::kBeforeSeconds + 0.1);
    ASSERT_EQ(cameras().liveCamera(), raftView);
    engine.assets().Chan<>(content::kBattleStartedChannel).Raise();
    RunFrames(2);
    EXPECT_NE(cameras().liveCamera(), raftView);
    EXPECT_EQ(shipLevel().value(), 1);
    EXPECT_TRUE(trigger->level2Sail->activeSelf());
}

// The messages of a battle's outcome: "Defeat" at once, a chapter's completion once everybody is
// home and the view is clear; each fades in, stays and fades out.
TEST_F(BattleOverlaysTest, DefeatAndAFinishedChapterPutUpAMessageThatFades) {
    auto* message = Named(content::kBattleMessage).GetComponent<BattleMessage>();
    ASSERT_NE(message, nullptr);
    platform::GameObject& shown = message->group->gameObject();
    RunFrames(1);
    ASSERT_FALSE(shown.activeSelf());
    constexpr double kWhole =
        BattleMessage::kFadeInSeconds + BattleMessage::kHoldSeconds + BattleMessage::kFadeOutSeconds;

    engine.assets().Chan<>(content::kDefeatChannel).Raise();
    RunFrames(2);
    EXPECT_TRUE(shown.activeSelf());
    EXPECT_EQ(message->text->text, "Defeat");
    EXPECT_GT(message->group->alpha, 0.0f);
    EXPECT_LT(message->group->alpha, 1.0f) << "it fades in";
    RunSeconds(BattleMessage::kFadeInSeconds + 0.1);
    EXPECT_FLOAT_EQ(message->group->alpha, 1.0f);
    RunSeconds(BattleMessage::kHoldSeconds);
    EXPECT_LT(message->group->alpha, 1.0f) << "it fades out";
    EXPECT_TRUE(shown.activeSelf());
    RunSeconds(BattleMessage::kFadeOutSeconds);
    EXPECT_FALSE(shown.activeSelf());

    // The last island of chapter 1 beaten: the battle's end completes the chapter.
    auto* chapters = engine.assets().Find<DataManagement::Handlers::ChapterDataHandler>("ChapterDataHandler");
    chapters->chapterStatus.enemyDefeatStatuses = {true, true, true, true};
    engine.assets().Chan<>(content::kBattleEndedChannel).Raise();
    RunSeconds(CloudController::kCloseSeconds + CloudController::kCoveredSeconds +
               CloudController::kOpenSeconds - 0.05);
    EXPECT_FALSE(shown.activeSelf()) << "not under the clouds of the way home";
    RunSeconds(0.1);
    EXPECT_TRUE(shown.activeSelf());
    EXPECT_EQ(message->text->text, "Chapter 1 complete!");
    RunSeconds(kWhole);
    EXPECT_FALSE(shown.activeSelf());
}

TEST_F(BattleOverlaysTest, TheDeathViewReplacesTheOverlayUntilThePlayerIsReborn) {
    auto* counter = Named(content::kGoldCounter).GetComponent<platform::Canvas>();
    auto* deathView = Named(content::kDeathCamera).GetComponent<platform::VirtualCamera>();
    ASSERT_TRUE(counter->visible());
    engine.assets().Chan<>(content::kDeadChannel).Raise();
    EXPECT_FALSE(counter->visible());
    EXPECT_EQ(cameras().liveCamera(), deathView);
    RunSeconds(1.0);
    EXPECT_LT(glm::length(deathView->pose().position - player->transform().position()), 10.0f)
        << "it looks at the fallen character";
    engine.assets().Chan<>(content::kRebornChannel).Raise();
    EXPECT_TRUE(counter->visible());
    EXPECT_NE(cameras().liveCamera(), deathView);
}

}  // namespace
