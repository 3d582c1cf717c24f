#pragma once

#include "battle/ChapterInfo.h"
#include "platform/Component.h"

namespace platform {
class Transform;
}
class OwnerController;
class EnemyIslandController;
class BattleMapController;

// The battle of the game scene, reachable as Instance. For now it holds what the army and the
// combat read; the battle routine that takes the army over to an enemy island builds on it.
class BattleManager : public platform::Component {
public:
    static BattleManager* Instance;

    OwnerController* owner = nullptr;              // the player character
    platform::Transform* formation = nullptr;      // child i is the battle slot of soldier index i
    EnemyIslandController* EnemyIsland = nullptr;  // the island being fought, or none
    bool isTargetSelected = false;                 // from the island's choice until the battle stops

    BattleMapController* battleMapController = nullptr;  // its chapterInfos list the chapters

    // Starts a battle on that island (the battle map calls it when an island is tapped).
    void OnBattleStarted(const IslandInfo& islandInfo);

    // A second battle manager in a scene removes itself; the first one stays the instance.
    void Awake() override;
    void OnDestroy() override;
};
