#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"

class EnemyIslandController;

// An enemy island's soldier: tells its island when it dies, and is gone two seconds later. One
// removed while alive leaves its island's list too.
class EnemySoldierController : public platform::Component {
public:
    static constexpr double kRemoveDelay = 2.0;

    platform::ValueRef<int> health;
    platform::Channel<>* enemyDeathEvent = nullptr;

    EnemyIslandController* parentIsland() const { return _parentIsland.get(); }

    void Start() override;
    void OnDestroy() override;

private:
    void OnHealthChange(int value);

    platform::Handle<EnemyIslandController> _parentIsland;
    platform::Subscription subscription_;
    bool dead_ = false;
};
