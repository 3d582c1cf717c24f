#pragma once

#include <memory>
#include <vector>

#include "battle/ChapterInfo.h"
#include "platform/CallbackList.h"
#include "platform/Component.h"
#include "stack/StackData.h"

namespace platform {
class Collider;
class Transform;
}  // namespace platform
class EnemySoldierController;
class StackController;

// The enemy island of one battle: its living soldiers and its treasure. Beaten when the last of
// them has died; the treasure's pickup zone opens then.
class EnemyIslandController : public platform::Component {
public:
    std::vector<EnemySoldierController*> Enemies;
    // The treasure pile; its record is the island's own, filled by Init.
    StackController* treasureStack = nullptr;
    // The pile's pickup zone, off until the island is beaten.
    platform::Collider* treasureCollider = nullptr;
    // Where the player character is put at the battle start.
    platform::Transform* playerStandPosition = nullptr;
    // Where the army's battle formation is put at the battle start (its slots follow it).
    platform::Transform* armyStandPosition = nullptr;
    bool isDefeated = false;
    IslandInfo Info;
    // Invoked once, the moment the island is beaten: the designer's hook for the island going
    // down (its sinking feedback).
    platform::CallbackList<> onDefeated;

    // Keeps the description, collects the enemies and lays out a treasure of info.goldCount coins.
    // An island with no enemy at all is beaten from the start.
    void Init(const IslandInfo& info);
    // Every enemy soldier in the island's hierarchy, in hierarchy order.
    void CollectEnemies();
    void OnSoldierDied(EnemySoldierController* soldier);
    // A soldier removed while alive: out of the list, but the island is not beaten by it.
    void OnSoldierRemoved(EnemySoldierController* soldier);
    // The treasure's record, for as long as the island lives.
    std::shared_ptr<const StackData> treasureRecord() const { return treasureData_; }

private:
    void Defeated();

    std::shared_ptr<StackData> treasureData_ = std::make_shared<StackData>();
};
