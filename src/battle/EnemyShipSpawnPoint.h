#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/ValueRef.h"

namespace platform {
class UiRect;
}

// An enemy ship's place on the battle map: from the map's centre (its height kept) by the
// offset of the raft level, x across and y along the sea.
class EnemyShipSpawnPoint : public platform::Component {
public:
    std::vector<glm::vec2> offset;  // by raft level
    platform::ValueRef<int> shipLevel;

    // The ship's marker on the overlay, as BattleMapSpawnPoint's.
    platform::UiRect* mapRect = nullptr;
    float mapUnitsPerMetre = 100.0f;

    void Start() override;
    void OnDestroy() override;
    // A level without an offset takes the highest one there is; without any the ship stays put.
    void Place(int level);

private:
    platform::Subscription levelSubscription_;
};
