#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/AutoPlayer.h"
#include "app/PlayReport.h"
#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/EnemyInfoHandler.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "battle/SoldierController.h"
#include "characters/OwnerController.h"
#include "content/BattleMap.h"
#include "content/Chapters.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "content/Progression.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/UnlockPointObject.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
#include "progression/UnlockStep.h"
#include "support/GameWorld.h"
#include "support/StoreCopy.h"

namespace {

using app::AutoPlayer;

using DataManagement::Handlers::ChapterDataHandler;

constexpr double kFrame = 1.0 / 60.0;

glm::vec2 Flat(const glm::vec3& v) {
    return {v.x, v.z};
}

// The game's store after the scene has ended (and saved), for a new app to start from.
std::unique_ptr<platform::MemoryKeyValueStore> SavedStore(platform::Engine& engine) {
    auto saved = std::make_unique<platform::MemoryKeyValueStore>();
    testing_support::CopyStore(engine.store(), *saved);
    return saved;
}

// A new app on a saved store, in the Game scene.
std::unique_ptr<platform::Engine> StartFrom(std::unique_ptr<platform::MemoryKeyValueStore> store) {
    platform::Services services = platform::Services::Headless(1);
    services.store = std::move(store);
    auto engine = std::make_unique<platform::Engine>(std::move(services));
    content::ContentError error;
    EXPECT_TRUE(content::Register(*engine, error)) << error.Describe();
    EXPECT_TRUE(engine->LoadScene(content::kGameScene));
    return engine;
}

// The real Game scene with the shipped chapters and the automatic player: a battle on the first
// island, and the stick it holds there read frame by frame. Every case puts the player character
// somewhere, with some health, and looks where the stick points one frame later (the stick is
// read by the frame after the one it is held in).
class AutoPlayerBattleTest : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        RunFrames(1);
    }
    void Autoplay() { player = &engine.System<AutoPlayer>(); }

    BattleManager& battle() { return *BattleManager::Instance; }
    OwnerController& owner() { return *battle().owner; }

    void Recruit(int warriors) {
        auto& records = *engine.assets().Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");
        for (int i = 0; i < warriors; ++i) {
            platform::GameObject* soldier = records.CreateSoldier("Warrior");
            ASSERT_NE(soldier, nullptr);
            soldier->transform().SetPosition({20.0f, 0.0f, -20.0f});
            soldier->GetComponent<SoldierController>()->OnSpawn();
        }
        RunSeconds(20.0);
    }

    // Over to island `number` of the first chapter; when it returns, everybody stands on the
    // island and the lines have had a moment to meet.
    void SailTo(int number) {
        battle().OnBattleStarted(battle().battleMapController->chapterInfos.at(0).islands.at(number));
        auto onIsland = [&](const glm::vec3& at) {
            const platform::Transform* spawn = battle().enemyIslandSpawnPoint;
            return glm::distance(Flat(at), Flat(spawn->position())) < content::kEnemyIslandSize * 0.5f;
        };
        auto over = [&] {
            if (battle().EnemyIsland == nullptr || !onIsland(owner().transform().position())) return false;
            for (const auto& soldier : battle().armyController->soldiers)
                if (soldier->View && !onIsland(soldier->View->transform().position())) return false;
            return true;
        };
        for (int i = 0; i < 600 && !over(); ++i)
            RunFrames(1);
        ASSERT_TRUE(over());
        RunSeconds(1.0);
        ASSERT_EQ(player->task(), AutoPlayer::Task::Fight);
        ASSERT_FALSE(battle().EnemyIsland->isDefeated);
    }

    // The middle of the living army, as a person watching the fight would judge it.
    glm::vec3 ArmyMiddle() {
        glm::vec3 sum(0.0f);
        int count = 0;
        for (const auto& soldier : battle().armyController->soldiers) {
            if (soldier == nullptr || !soldier->View) continue;
            sum += soldier->View->transform().position();
            ++count;
        }
        return count > 0 ? sum / static_cast<float>(count) : owner().transform().position();
    }
    glm::vec3 NearestEnemy() {
        const glm::vec3 at = owner().transform().position();
        glm::vec3 nearest(0.0f);
        float best = std::numeric_limits<float>::max();
        for (const EnemySoldierController* enemy : battle().EnemyIsland->Enemies) {
            if (enemy == nullptr || enemy->health.value() <= 0) continue;
            const float d = glm::distance(Flat(enemy->transform().position()), Flat(at));
            if (d < best) {
                best = d;
                nearest = enemy->transform().position();
            }
        }
        EXPECT_LT(best, std::numeric_limits<float>::max()) << "no enemy left standing";
        return nearest;
    }

    // Puts the player character at `offset` from the army's middle with `share` of its health,
    // and runs the frames it takes the stick to follow; the stick as the game reads it then.
    glm::vec2 StickWith(glm::vec3 offset, double share) { return StickAt(ArmyMiddle() + offset, share); }
    glm::vec2 StickAt(glm::vec3 at, double share) {
        OwnerController& me = owner();
        me.health.SetValue(static_cast<int>(share * me.baseHealth.value()));
        me.transform().SetPosition({at.x, me.transform().position().y, at.z});
        RunFrames(2);
        return engine.input().pointerHeld() ? engine.input().direction() : glm::vec2(0.0f);
    }

    // Cosine of the angle between the stick and the way from the player character to `target`.
    float Toward(glm::vec2 stick, const glm::vec3& target) {
        const glm::vec2 way = Flat(target) - Flat(owner().transform().position());
        if (glm::length(stick) < 1e-3f || glm::length(way) < 1e-3f) return 0.0f;
        return glm::dot(glm::normalize(stick), glm::normalize(way));
    }

    AutoPlayer* player = nullptr;
};

TEST_F(AutoPlayerBattleTest, BesideItsArmyItStaysAwayItWalksBackAndHurtItGoesBehindTheArmy) {
    Recruit(4);
    Autoplay();
    SailTo(3);  // five enemies: the fight lasts while the cases are looked at
    struct Case {
        const char* what;
        glm::vec3 offset;  // from the army's middle
        double health;     // share of the full health
        enum { Still, ToArmy, BehindArmy } expect;
    };
    const Case cases[] = {
        {"whole, beside the army", {1.0f, 0.0f, 0.0f}, 1.0, Case::Still},
        {"a little hurt, beside the army", {0.0f, 0.0f, -1.0f}, 0.6, Case::Still},
        {"whole, strayed to the side", {8.0f, 0.0f, 0.0f}, 1.0, Case::ToArmy},
        {"whole, strayed behind", {0.0f, 0.0f, -6.0f}, 1.0, Case::ToArmy},
        {"badly hurt, in the army's middle", {0.0f, 0.0f, 0.0f}, 0.4, Case::BehindArmy},
        {"badly hurt, strayed to the side", {6.0f, 0.0f, 0.0f}, 0.4, Case::BehindArmy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::vec2 stick = StickWith(c.offset, c.health);
        const glm::vec3 army = ArmyMiddle();
        const glm::vec3 enemy = NearestEnemy();
        switch (c.expect) {
            case Case::Still:
                EXPECT_LT(glm::length(stick), 1e-3f);
                break;
            case Case::ToArmy:
                EXPECT_GT(Toward(stick, army), 0.95f);
                break;
            case Case::BehindArmy: {
                // Away from the nearest enemy, on the far side of the army's middle.
                const glm::vec2 away = glm::normalize(Flat(army) - Flat(enemy));
                const glm::vec3 behind = army + glm::vec3(away.x, 0.0f, away.y) * 3.0f;
                EXPECT_GT(Toward(stick, behind), 0.9f);
                break;
            }
        }
    }
    // Hurt in the army's middle and left to itself for half a second (less than the wait before
    // health refills), it ends up on the far side of the middle from the enemy.
    StickWith({0.0f, 0.0f, 0.0f}, 0.4);
    RunSeconds(0.5);
    ASSERT_FALSE(battle().EnemyIsland->isDefeated);
    ASSERT_LT(owner().health.value(), owner().baseHealth.value() / 2);
    const glm::vec2 army = Flat(ArmyMiddle());
    EXPECT_GT(glm::dot(Flat(owner().transform().position()) - army, army - Flat(NearestEnemy())), 0.0f);
}

// With no soldier left there is nobody to stand behind and no other way to end the battle: it
// goes at the nearest enemy, hurt or not, and not to where the army would have stood.
TEST_F(AutoPlayerBattleTest, WithTheArmyGoneItGoesAtTheNearestEnemyEvenWhenHurt) {
    Autoplay();
    SailTo(0);
    ASSERT_TRUE(battle().armyController->soldiers.empty());
    for (const double health : {1.0, 0.3}) {
        SCOPED_TRACE(health);
        // Beside the nearest enemy, off the line from the army's empty place to it: going to that
        // place would be another way.
        const glm::vec3 enemy = NearestEnemy();
        const glm::vec3 place = battle().formation->position();
        const glm::vec2 line = Flat(enemy) - Flat(place);
        const glm::vec3 beside = enemy + glm::vec3(-line.y, 0.0f, line.x);  // as far aside as the place is
        const glm::vec2 stick = StickAt(beside, health);
        const glm::vec3 target = NearestEnemy();
        ASSERT_LT(
            glm::dot(glm::normalize(Flat(target) - Flat(beside)), glm::normalize(Flat(place) - Flat(beside))),
            0.8f);
        EXPECT_GT(Toward(stick, target), 0.95f);
    }
}

// From a save with a recruited army and the battle trigger standing: the automatic player sails
// out to the easiest island, wins it, walks the treasure into its gold, and the save made on the
// way home keeps the island beaten across a restart.
TEST_F(AutoPlayerBattleTest, FromASaveWithAnArmyItWinsTheFirstIslandAndTheRestartKeepsTheWin) {
    auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
        content::kDataCreationHandlerAsset);
    ASSERT_NE(creation, nullptr);
    // Every station the steps build, up to and with the battle trigger, as play would leave them:
    // the barriers that the stores open stand between a bare island's middle and the trigger.
    const auto* steps =
        engine.assets().Find<std::vector<GameFlow::StepSystem::UnlockStep*>>(content::kStepListAsset);
    ASSERT_NE(steps, nullptr);
    bool trigger = false;
    for (const auto* step : *steps) {
        if (step->unlockObject == nullptr || trigger) continue;
        const UnlockPointData& point = *step->unlockObject->data;
        if (creation->CreateData(point.unlockItemKey.value(), point.slotID))
            trigger = point.unlockItemKey.value() == "BattleTrigger";
    }
    ASSERT_TRUE(trigger);
    Recruit(4);
    ASSERT_TRUE(engine.LoadSceneAsync("Empty"));
    RunFrames(1);

    std::unique_ptr<platform::Engine> later = StartFrom(SavedStore(engine));
    ASSERT_NE(later, nullptr);
    later->System<AutoPlayer>();
    auto& gold = later->assets().Var<int>("goldAmount");
    const EnemyIslandController* island = nullptr;
    auto won = [&] {
        island = BattleManager::Instance != nullptr ? BattleManager::Instance->EnemyIsland : nullptr;
        return island != nullptr && island->isDefeated;
    };
    for (int i = 0; i < 60 * 600 && !won(); ++i)
        later->Tick(kFrame);
    ASSERT_TRUE(won()) << "no island won by " << later->time().time << " s; "
                       << AutoPlayer::TaskName(later->System<AutoPlayer>().task()) << " soldiers "
                       << BattleManager::Instance->armyController->soldiers.size();
    EXPECT_EQ(island->Info.path, "EnemyIslands/1-1");
    const int treasure = island->Info.goldCount;
    ASSERT_GT(treasure, 0);
    const int goldAtVictory = gold.value();
    for (int i = 0; i < 60 * 120 && BattleManager::Instance->isTargetSelected; ++i)
        later->Tick(kFrame);
    ASSERT_FALSE(BattleManager::Instance->isTargetSelected) << "still away";
    EXPECT_EQ(gold.value(), goldAtVictory + treasure);
    EXPECT_EQ(
        later->assets().Find<ChapterDataHandler>("ChapterDataHandler")->chapterStatus.enemyDefeatStatuses,
        (std::vector<bool>{true, false, false, false}));

    // Ended and started again: still beaten, crossed on the map and not tappable, the gold kept.
    const int goldAtHome = gold.value();
    ASSERT_TRUE(later->LoadSceneAsync("Empty"));
    later->Tick(kFrame);
    std::unique_ptr<platform::Engine> again = StartFrom(SavedStore(*later));
    later.reset();
    again->Tick(kFrame);
    EXPECT_EQ(
        again->assets().Find<ChapterDataHandler>("ChapterDataHandler")->chapterStatus.enemyDefeatStatuses,
        (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(again->assets().Var<int>("goldAmount").value(), goldAtHome);
    const auto* map = again->Find(content::kBattleMap)->GetComponent<BattleMapController>();
    ASSERT_FALSE(map->dummyEnemies().empty());
    EXPECT_TRUE(map->dummyEnemies()[0]->IsDefeated());
    EXPECT_FALSE(map->dummyEnemies()[0]->button->IsClickable());
}

}  // namespace

namespace {

using app::PlayReport;

const PlayReport::ProductionEvent* LastOfKind(const PlayReport& report,
                                              PlayReport::ProductionEvent::Kind kind) {
    const auto& events = report.productionEvents();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

// A run that stops with the battle still on writes the battle as left: in the fight (nothing
// brought home), and after the victory with the coins still lying (the save keeps win and pile).
TEST_F(AutoPlayerBattleTest, TheReportNotesABattleTheRunStoppedInAsLeft) {
    Autoplay();
    PlayReport& report = engine.System<PlayReport>();
    Recruit(4);
    SailTo(0);
    const int treasure = battle().EnemyIsland->Info.goldCount;
    ASSERT_GT(treasure, 0);
    for (const bool won : {false, true}) {
        SCOPED_TRACE(won ? "after the victory" : "in the fight");
        if (won) {
            for (EnemySoldierController* enemy :
                 std::vector<EnemySoldierController*>(battle().EnemyIsland->Enemies))
                enemy->health.SetValue(0);
            RunSeconds(BattleManager::kVictoryDelay + 0.1);
            ASSERT_TRUE(battle().isTargetSelected) << "the coins were picked up already";
        }
        RunFrames(1);
        report.Finish();
        const PlayReport::ProductionEvent* left =
            LastOfKind(report, PlayReport::ProductionEvent::Kind::Battle);
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->what, "1-1");
        EXPECT_EQ(left->result, "left");
        EXPECT_EQ(left->value, won ? treasure : 0);
        EXPECT_GT(left->duration, 0.0);
    }
}

// A save with all four islands beaten (the game ended between the last victory and the way home)
// completes the chapter as the next start begins: the report started with that start notes it.
TEST_F(AutoPlayerBattleTest, TheReportNotesAChapterCompletedAsTheGameStarts) {
    auto& chapters = *engine.assets().Find<ChapterDataHandler>("ChapterDataHandler");
    chapters.chapterStatus.enemyDefeatStatuses.assign(ChapterDataHandler::EnemyCount, true);
    ASSERT_TRUE(engine.LoadSceneAsync("Empty"));
    RunFrames(1);

    std::unique_ptr<platform::Engine> later = StartFrom(SavedStore(engine));
    PlayReport& report = later->System<PlayReport>();
    later->Tick(kFrame);
    later->Tick(kFrame);
    EXPECT_EQ(later->assets().Find<ChapterDataHandler>("ChapterDataHandler")->chapterStatus.chapterNumber, 2);
    const PlayReport::ProductionEvent* chapter =
        LastOfKind(report, PlayReport::ProductionEvent::Kind::Chapter);
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->what, "1");
    EXPECT_EQ(chapter->value, 1);
}

}  // namespace
