#pragma once

#include <vector>

#include "platform/Component.h"

class EnemySoldierController;

// The enemy island of one battle: its living soldiers. Beaten when the last of them has died.
class EnemyIslandController : public platform::Component {
public:
    std::vector<EnemySoldierController*> Enemies;
    bool isDefeated = false;

    // Every enemy soldier in the island's hierarchy, in hierarchy order.
    void CollectEnemies();
    void OnSoldierDied(EnemySoldierController* soldier);
    // A soldier removed while alive: out of the list, but the island is not beaten by it.
    void OnSoldierRemoved(EnemySoldierController* soldier);
};
