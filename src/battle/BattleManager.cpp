#include "battle/BattleManager.h"

#include <algorithm>
#include <cstdio>

#include "battle/ArmyController.h"
#include "battle/BattleMapController.h"
#include "battle/EnemyIslandController.h"
#include "battle/SoldierController.h"
#include "characters/OwnerController.h"
#include "core/ChapterDataHandler.h"
#include "core/GameManager.h"
#include "core/PlayerDataHandler.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Rigidbody.h"
#include "platform/Transform.h"
#include "stack/StackController.h"

BattleManager* BattleManager::Instance = nullptr;

void BattleManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        engine().Destroy(&gameObject());
        return;
    }
    Instance = this;
    // The bootstrap has restored the chapter record by now: the map must find the chapter it is
    // in and the one it moves on to.
    if (ensureChapter && chapterDataHandler != nullptr)
        ensureChapter(chapterDataHandler->chapterStatus.chapterNumber + 1);
}

void BattleManager::OnDestroy() {
    if (Instance != this) return;
    Instance = nullptr;
    // The treasure's hold on the save stays until the island itself goes: the save at the scene's
    // end may come after this.
    // The flag outlives the scene: the next one must not start in a battle that is gone.
    if (isBattleMode != nullptr) isBattleMode->SetValue(false);
}

void BattleManager::OnBattleStarted(const IslandInfo& islandInfo) {
    // isTargetSelected is cleared as the battle stops, a second before the last one's island is
    // gone; a battle started in that second would lose its island to the old routine's end.
    if (isTargetSelected || battleRunning_) return;
    isTargetSelected = true;
    battleRunning_ = true;
    StartRoutine(PrepareBattleRoutine(islandInfo));
}

glm::vec3 BattleManager::FormationSlotPosition(int index) const {
    if (formation == nullptr) return glm::vec3(0.0f);
    const int slots = formation->childCount();
    if (slots == 0 || index < 0) return formation->position();
    if (index < slots) return formation->GetChild(index)->position();
    // The block's depth along the formation's forward, and the nearest neighbour of the first
    // slot as the spacing between rows.
    const glm::vec3 first = formation->GetChild(0)->localPosition();
    float front = first.z;
    float back = first.z;
    float spacing = 0.0f;
    for (int i = 1; i < slots; ++i) {
        const glm::vec3 at = formation->GetChild(i)->localPosition();
        front = std::max(front, at.z);
        back = std::min(back, at.z);
        const float apart = glm::distance(at, first);
        if (apart > 1e-4f && (spacing == 0.0f || apart < spacing)) spacing = apart;
    }
    if (spacing == 0.0f) spacing = kLoneSlotSpacing;
    const int repeat = index / slots;
    const glm::vec3 local = formation->GetChild(index % slots)->localPosition() -
                            glm::vec3(0.0f, 0.0f, static_cast<float>(repeat) * (front - back + spacing));
    return formation->TransformPoint(local);
}

glm::quat BattleManager::FormationSlotRotation(int index) const {
    if (formation == nullptr) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const int slots = formation->childCount();
    if (slots == 0 || index < 0) return formation->rotation();
    return formation->GetChild(index % slots)->rotation();
}

void BattleManager::SendDesignEvent(const char* kind, int chapter, int island) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_chapter%d_%d", kind, chapter, island);
    engine().analytics().DesignEvent(name, 0.0f);
}

int BattleManager::IslandNumber(int chapter, const IslandInfo& info) const {
    if (battleMapController == nullptr || chapter < 0 ||
        chapter >= static_cast<int>(battleMapController->chapterInfos.size()))
        return -1;
    const auto& islands = battleMapController->chapterInfos[static_cast<std::size_t>(chapter)].islands;
    for (std::size_t i = 0; i < islands.size(); ++i) {
        const IslandInfo& other = islands[i];
        if (other.path == info.path && other.enemyCount == info.enemyCount &&
            other.goldCount == info.goldCount)
            return static_cast<int>(i);
    }
    return -1;
}

void BattleManager::ForgetTreasure() {
    if (playerDataHandler != nullptr) playerDataHandler->treasureToCollect.reset();
}

void BattleManager::RecordVictory(EnemyIslandController& island, int number) {
    if (chapterDataHandler != nullptr && number >= 0) {
        auto& flags = chapterDataHandler->chapterStatus.enemyDefeatStatuses;
        if (number < static_cast<int>(flags.size())) flags[static_cast<std::size_t>(number)] = true;
    }
    // Until the last coin is picked up, every save counts the pile as the player's gold: the
    // island is beaten in that save, so the treasure must be in it too, and only once.
    if (playerDataHandler != nullptr && island.treasureStack != nullptr)
        playerDataHandler->treasureToCollect = island.treasureRecord();
    // A game that dies now (killed, the power gone) must not lose the win. The records know
    // nothing of where anybody stands, so a restart from here has everybody home.
    if (GameManager::Instance != nullptr) GameManager::Instance->Save();
}

platform::Routine BattleManager::PrepareBattleRoutine(IslandInfo islandInfo) {
    const platform::Template* source = engine().templates().Load(islandInfo.path);
    platform::GameObject* made =
        source != nullptr ? engine().Instantiate(*source, enemyIslandSpawnPoint) : nullptr;
    EnemyIslandController* island = made != nullptr ? made->GetComponent<EnemyIslandController>() : nullptr;
    if (island == nullptr) {
        // Not an island: no battle, and the trigger may offer the map again.
        if (made != nullptr) engine().Destroy(made);
        isTargetSelected = false;
        battleRunning_ = false;
        co_return;
    }
    EnemyIsland = island;
    island->Init(islandInfo);
    const platform::Handle<platform::GameObject> islandObject(made);
    // The enemy soldiers start and subscribe.
    co_await platform::NextFrame();

    if (isBattleMode != nullptr) isBattleMode->SetValue(true);
    if (battleStartedEvent != nullptr) battleStartedEvent->Raise();
    co_await platform::WaitSeconds(kStartDelay);

    if (owner != nullptr && island->playerStandPosition != nullptr) {
        owner->transform().SetPositionAndRotation(island->playerStandPosition->position(),
                                                  island->playerStandPosition->rotation());
        if (auto* body = owner->GetComponent<platform::Rigidbody>()) body->SetVelocity(glm::vec3(0.0f));
    }
    if (formation != nullptr && island->armyStandPosition != nullptr) {
        formationHome_ = {formation->position(), formation->rotation()};
        formationAway_ = true;
        formation->SetPositionAndRotation(island->armyStandPosition->position(),
                                          island->armyStandPosition->rotation());
    }
    if (armyController != nullptr && formation != nullptr) {
        // A copy: a soldier that dies as it lands leaves the roster at once.
        const auto soldiers = armyController->soldiers;
        for (std::size_t i = 0; i < soldiers.size(); ++i) {
            if (soldiers[i] == nullptr || !soldiers[i]->View) continue;
            auto* soldier = soldiers[i]->View->GetComponent<SoldierController>();
            if (soldier == nullptr) continue;
            soldier->OnBattleStarted(FormationSlotPosition(static_cast<int>(i)));
        }
    }
    const int chapter =
        chapterDataHandler != nullptr ? chapterDataHandler->chapterStatus.chapterNumber - 1 : 0;
    const int number = IslandNumber(chapter, island->Info);
    SendDesignEvent("started", chapter, number);
    co_await platform::NextFrame();

    bool won = false;
    while (true) {
        // Before the island's state: a player down in the frame the last enemy fell has lost.
        if (owner != nullptr && owner->health.value() <= 0) {
            SendDesignEvent("lose", chapter, number);
            if (defeatEvent != nullptr) defeatEvent->Raise();
            co_await platform::WaitSeconds(kAfterLossDelay);
            break;
        }
        if (island->isDefeated) {
            // Decided: nothing undoes the win now, and the coins can be picked up from here on.
            RecordVictory(*island, number);
            co_await platform::WaitSeconds(kVictoryDelay);
            won = true;
            break;
        }
        co_await platform::NextFrame();
    }

    if (won) {
        if (victoryEvent != nullptr) victoryEvent->Raise();
        SendDesignEvent("win", chapter, number);
        if (StackController* treasure = island->treasureStack) {
            // A player character felled after the last enemy (an arrow still in the air) can
            // never pick the coins up: they count as picked up, as when the game ends here.
            auto down = [this] { return owner != nullptr && owner->health.value() <= 0; };
            // A count at the largest the save holds takes no more coins: the rest go with the island.
            auto full = [this] { return owner != nullptr && owner->GoldFull(); };
            co_await platform::WaitUntil(
                [treasure, down, full] { return treasure->data->itemData.empty() || down() || full(); });
            if (const int left = static_cast<int>(treasure->data->itemData.size()); left > 0) {
                while (StackItem* coin = treasure->TakeLastItem("Gold"))
                    engine().Destroy(&coin->gameObject());
                if (owner != nullptr) owner->CountGold(left);
            }
            ForgetTreasure();
        }
        co_await platform::WaitSeconds(kAfterTreasureDelay);
    }

    SendDesignEvent("completed", chapter, number);
    co_await StopBattle(islandObject);
    battleRunning_ = false;
}

platform::Routine BattleManager::StopBattle(platform::Handle<platform::GameObject> island) {
    // A chapter this battle completes moves the map on at the battle's end.
    if (ensureChapter && chapterDataHandler != nullptr)
        ensureChapter(chapterDataHandler->chapterStatus.chapterNumber + 1);
    isTargetSelected = false;
    // The slots wait beside the army again until the next battle.
    if (formation != nullptr && formationAway_) {
        formation->SetPositionAndRotation(formationHome_.first, formationHome_.second);
        formationAway_ = false;
    }
    if (isBattleMode != nullptr) isBattleMode->SetValue(false);
    if (battleEndedEvent != nullptr) battleEndedEvent->Raise();
    co_await platform::WaitSeconds(kRemoveIslandDelay);
    // Cleared before the island goes, so that nobody reads it once it is destroyed.
    if (island && EnemyIsland == island->GetComponent<EnemyIslandController>()) EnemyIsland = nullptr;
    if (island) engine().Destroy(island.get());
    co_await platform::NextFrame();
}
