#pragma once

#include <functional>
#include <string>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "battle/ChapterInfo.h"
#include "battle/CloudController.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/Variable.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform
namespace DataManagement::Handlers {
class ChapterDataHandler;
class PlayerDataHandler;
}  // namespace DataManagement::Handlers
class OwnerController;
class EnemyIslandController;
class BattleMapController;
class ArmyController;

// The battle of the game scene, reachable as Instance: takes the player character and the army
// over to one enemy island, lets them fight until either side is down, waits for the treasure to
// be picked up after a victory and brings everybody home through the battle-ended channel.
class BattleManager : public platform::Component {
public:
    static BattleManager* Instance;

    // After the island is made, after the battle starts, after a won fight; then the treasure and
    // the pause after it; from a lost fight to the way home; from the battle's end to the
    // island's removal. The way out is taken once the clouds raised with the battle's start have
    // met, the way home comes as late after its end (the soldiers' and the player's own waits).
    static constexpr double kStartDelay = CloudController::kCloseSeconds;
    static constexpr double kVictoryDelay = 0.5;
    static constexpr double kAfterTreasureDelay = 2.0;
    static constexpr double kAfterLossDelay = 2.0;
    static constexpr double kRemoveIslandDelay = 1.0;

    OwnerController* owner = nullptr;              // the player character
    platform::Transform* formation = nullptr;      // child i is the battle slot of soldier index i
    EnemyIslandController* EnemyIsland = nullptr;  // the island being fought, or none
    bool isTargetSelected = false;                 // from the island's choice until the battle stops

    // From the choice of an island until the island of that battle is gone.
    bool BattleRunning() const { return battleRunning_; }

    BattleMapController* battleMapController = nullptr;  // its chapterInfos list the chapters
    ArmyController* armyController = nullptr;
    DataManagement::Handlers::ChapterDataHandler* chapterDataHandler = nullptr;
    // Its saves count the treasure still lying on a beaten island as the player's: the island
    // stays beaten, so a scene ending before the last coin is picked up must not lose the rest.
    DataManagement::Handlers::PlayerDataHandler* playerDataHandler = nullptr;
    // Parent of the enemy island while a battle runs.
    platform::Transform* enemyIslandSpawnPoint = nullptr;

    platform::Variable<bool>* isBattleMode = nullptr;
    platform::Channel<>* battleStartedEvent = nullptr;
    platform::Channel<>* battleEndedEvent = nullptr;
    platform::Channel<>* victoryEvent = nullptr;
    // Raised when the player character has fallen and the battle is lost, for the message that
    // tells so.
    platform::Channel<>* defeatEvent = nullptr;
    // Asked before the battle ends for the chapters up to that number to be in chapterInfos, so
    // that a chapter completed by this battle finds the next one there. Unset: the list is fixed.
    std::function<void(int chapterNumber)> ensureChapter;

    // Where soldier `index` stands in the battle formation: on child `index`, and beyond the last
    // child the block of slots again, behind the last row by the slots' own spacing, as often as it
    // takes, so that no two soldiers share a place. The slots face the formation's forward; spare
    // rows go the other way. A formation without slots puts everybody on its own position.
    glm::vec3 FormationSlotPosition(int index) const;
    glm::quat FormationSlotRotation(int index) const;
    // Between spare rows behind a formation of a single slot, which has no spacing of its own.
    static constexpr float kLoneSlotSpacing = 1.5f;

    // Starts a battle on that island (the battle map calls it when an island is tapped). Ignored
    // while a battle is chosen or running: there is one at a time.
    void OnBattleStarted(const IslandInfo& islandInfo);

    platform::Routine PrepareBattleRoutine(IslandInfo islandInfo);
    platform::Routine StopBattle(platform::Handle<platform::GameObject> island);

    // A second battle manager in a scene removes itself; the first one stays the instance.
    void Awake() override;
    void OnDestroy() override;

private:
    void SendDesignEvent(const char* kind, int chapter, int island);
    // The island's place in the chapter's list, or -1.
    int IslandNumber(int chapter, const IslandInfo& info) const;
    void ForgetTreasure();
    // The island beaten in the chapter record, its treasure held for the player, and the game
    // saved: the moment the fight is decided.
    void RecordVictory(EnemyIslandController& island, int number);

    std::pair<glm::vec3, glm::quat> formationHome_{glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    bool formationAway_ = false;
    bool battleRunning_ = false;  // from the choice of an island until its routine has ended
};
