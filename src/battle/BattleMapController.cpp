/*
 * Drives the battle map: one island object per spawn place, filled from the current chapter's
 * list, and the move to the next chapter once its islands are beaten. Start takes the chapter
 * index from the saved record, settles a chapter that was already complete, and only then makes
 * the islands, so they show the right chapter from the outset. After that the battle-end channel
 * repeats the cycle of checking, refilling and saving. The saved chapterNumber counts from 1,
 * while _currentChapterIndex counts from 0 and has to follow each change to it.
 */
#include "battle/BattleMapController.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "battle/EnemyInfoHandler.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/GameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

using DataManagement::Handlers::ChapterDataHandler;

void BattleMapController::Awake() {
    if (shipLevel != nullptr && chapterDataHandler != nullptr)
        shipLevel->SetValue(chapterDataHandler->chapterStatus.chapterNumber > 1 ? 1 : 0);
}

void BattleMapController::Start() {
    if (battleEndEvent != nullptr)
        battleEndSubscription_ = battleEndEvent->Subscribe([this] { OnBattleEnd(); });
    _currentChapterIndex =
        chapterDataHandler != nullptr ? chapterDataHandler->chapterStatus.chapterNumber - 1 : 0;
    // A game that ended between the victory over a chapter's last island and the battle's end
    // saved four beaten islands; with none left to tap, the chapter must move on here.
    CheckIfChapterCompleted();
    // Set only after the check above, so a chapter completed at load raises no
    // chapterCompletedEvent and sets the ship level directly instead of starting the upgrade
    // sequence.
    started_ = true;
    SpawnNewSetOfEnemies();
    SetMapActive(false);
}

void BattleMapController::OnDestroy() {
    battleEndSubscription_.Reset();
    for (platform::DelayedCall& hide : pendingHides_)
        hide.Cancel();
}

void BattleMapController::SpawnNewSetOfEnemies() {
    const platform::Template* source = engine().templates().Load(IslandTemplate);
    if (source == nullptr) return;
    for (std::size_t i = 0; i < enemyUnitSpawnPoints.size(); ++i) {
        platform::Transform* place = enemyUnitSpawnPoints[i];
        if (place == nullptr) continue;
        platform::GameObject* island = engine().Instantiate(*source, place);
        if (island == nullptr) continue;
        island->transform().SetPosition(place->position());
        auto* handler = island->GetComponent<EnemyInfoHandler>();
        if (handler == nullptr) continue;
        // The number of the spawn place, not of the entry in _dummyEnemies: with place 1 null, the
        // second entry still carries index 2 and so shows the chapter's third island.
        handler->index = static_cast<int>(i);
        _dummyEnemies.push_back(handler);
    }
    SetEnemyInfos();
}

// Past the end of the list the last chapter stands in: index 5 with three chapters gives
// chapterInfos[2]. Null when the list is empty or the index negative.
const ChapterInfo* BattleMapController::CurrentChapter() const {
    if (chapterInfos.empty() || _currentChapterIndex < 0) return nullptr;
    const std::size_t last = chapterInfos.size() - 1;
    return &chapterInfos[std::min(static_cast<std::size_t>(_currentChapterIndex), last)];
}

void BattleMapController::SetEnemyInfos() {
    const ChapterInfo* chapter = CurrentChapter();
    for (EnemyInfoHandler* island : _dummyEnemies) {
        const auto place = static_cast<std::size_t>(island->index);
        // A place the chapter has no island for shows none.
        const bool shown = chapter != nullptr && place < chapter->islands.size();
        island->gameObject().SetActive(shown);
        if (shown) island->SetInfo(chapter->islands[place]);
    }
}

// Showing is immediate, hiding waits HideDelay. Pending hides are cancelled first, or a map
// reopened within the delay would be switched off by the earlier call.
void BattleMapController::SetMapActive(bool isActive) {
    for (platform::DelayedCall& hide : pendingHides_)
        hide.Cancel();
    pendingHides_.clear();
    for (platform::Transform* place : enemyUnitSpawnPoints) {
        if (place == nullptr) continue;
        platform::GameObject* object = &place->gameObject();
        if (isActive) {
            object->SetActive(true);
        } else {
            pendingHides_.push_back(engine().After(
                HideDelay, [object] { object->SetActive(false); }, platform::Clock::Game, object));
        }
    }
}

void BattleMapController::OnBattleEnd() {
    // One save covers both the battle and a chapter it completed.
    MoveOnIfChapterCompleted();
    // After the move, since it reads the chapter index that the move may have changed.
    SetEnemyInfos();
    Save();
}

void BattleMapController::CheckIfChapterCompleted() {
    if (MoveOnIfChapterCompleted()) Save();
}

// Returns true only if the chapter moved on; saving is left to the caller. A missing flag counts
// as an unbeaten island. With lastChapter 5, chapter 4 becomes 5 and 5 stays 5; a lastChapter of 0
// or less sets no limit.
bool BattleMapController::MoveOnIfChapterCompleted() {
    if (chapterDataHandler == nullptr) return false;
    ChapterStatus& status = chapterDataHandler->chapterStatus;
    for (int i = 0; i < ChapterDataHandler::EnemyCount; ++i) {
        if (static_cast<std::size_t>(i) >= status.enemyDefeatStatuses.size() ||
            !status.enemyDefeatStatuses[static_cast<std::size_t>(i)])
            return false;
    }
    const int completed = status.chapterNumber;
    // The last chapter there is starts again with every island open.
    if (lastChapter <= 0 || status.chapterNumber < lastChapter) status.chapterNumber += 1;
    _currentChapterIndex = status.chapterNumber - 1;
    chapterDataHandler->ClearDefeatStatus();
    if (chapterMovedOnEvent != nullptr) chapterMovedOnEvent->Raise(completed);
    if (started_ && chapterCompletedEvent != nullptr) chapterCompletedEvent->Raise(completed);
    if (completed == 1 && shipLevel != nullptr && shipLevel->value() < 1) {
        if (started_ && startUpgradeSequenceEvent != nullptr)
            startUpgradeSequenceEvent->Raise();
        else
            shipLevel->SetValue(1);
    }
    return true;
}

// Both battle flags are needed: isTargetSelected clears as the battle stops, while BattleRunning
// holds until the old island has been removed.
bool BattleMapController::CanOpen() const {
    if (armyDataHandler != nullptr && armyDataHandler->container.list.empty()) return false;
    const BattleManager* const battle = BattleManager::Instance;
    return battle == nullptr || (!battle->isTargetSelected && !battle->BattleRunning());
}

void BattleMapController::Save() {
    if (GameManager::Instance != nullptr) GameManager::Instance->Save();
}
