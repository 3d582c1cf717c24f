#pragma once

#include <string_view>
#include <vector>

#include "battle/ChapterInfo.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/DelayedCalls.h"
#include "platform/Variable.h"

namespace platform {
class Transform;
}
namespace DataManagement::Handlers {
class ArmyDataHandler;
class ChapterDataHandler;
}  // namespace DataManagement::Handlers
class EnemyInfoHandler;

// The battle map: the islands of the current chapter on the map's places, and the chapter's
// progress in the chapter record. A chapter whose every island is beaten moves the map on to the
// next one at the end of the battle that beat the last island.
class BattleMapController : public platform::Component {
public:
    static constexpr std::string_view IslandTemplate = "Island/DummyIsland";
    // Hidden places go a little after the map starts fading out, so they fade with it.
    static constexpr double HideDelay = 0.5;

    platform::Channel<>* battleEndEvent = nullptr;
    DataManagement::Handlers::ChapterDataHandler* chapterDataHandler = nullptr;
    std::vector<platform::Transform*> enemyUnitSpawnPoints;  // the map's places, in place order
    std::vector<ChapterInfo> chapterInfos;                   // chapter number n is chapterInfos[n - 1]
    // The farthest chapter the counter goes to, the most a save may hold: completing it plays it
    // again. 0: no end.
    int lastChapter = 0;
    // The raft grows once the first chapter is done: at a battle's end the upgrade sequence is
    // asked for, which raises the level from 0 to 1 where the player sees it; a chapter found done
    // as the scene starts raises it at once.
    platform::Variable<int>* shipLevel = nullptr;
    platform::Channel<>* startUpgradeSequenceEvent = nullptr;
    // Raised with the number of the chapter just completed.
    platform::Channel<int>* chapterCompletedEvent = nullptr;
    // Raised with the number of every chapter completed, one found done as the scene starts too.
    platform::Channel<int>* chapterMovedOnEvent = nullptr;
    // The saved army: with nobody to sail with the map stays shut. None: no such check.
    DataManagement::Handlers::ArmyDataHandler* armyDataHandler = nullptr;

    // Before the places take their spots: they follow the raft level, which comes from the
    // restored chapter record (the level is not saved of its own).
    int ExecutionOrder() const override { return -500; }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SpawnNewSetOfEnemies();
    void SetEnemyInfos();
    void SetMapActive(bool isActive);
    void OnBattleEnd();
    void CheckIfChapterCompleted();
    // Whether the map may open now: soldiers to sail with, and no battle chosen or running.
    // Asked wherever the map is opened from, so that no way round the battle button skips it.
    bool CanOpen() const;

    // The chapter shown: past the last one there is, the last one again.
    const ChapterInfo* CurrentChapter() const;
    int currentChapterIndex() const { return _currentChapterIndex; }
    const std::vector<EnemyInfoHandler*>& dummyEnemies() const { return _dummyEnemies; }

private:
    void Save();
    // The chapter moved on when every island of it is beaten; whether it was. Saves nothing.
    bool MoveOnIfChapterCompleted();

    std::vector<EnemyInfoHandler*> _dummyEnemies;
    int _currentChapterIndex = 0;
    bool started_ = false;  // past Start: a chapter completed from here on was seen being won
    platform::Subscription battleEndSubscription_;
    std::vector<platform::DelayedCall> pendingHides_;
};
