#pragma once

#include <vector>

#include "battle/SpawnOffsetData.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/ValueRef.h"

namespace platform {
class UiRect;
}

// One island place of the battle map. A bigger raft needs more sea around it, so the place's
// spot depends on the raft level: from the map's centre (its height kept), by the offset of that
// level, moved again when the raft grows.
class BattleMapSpawnPoint : public platform::Component {
public:
    std::vector<SpawnOffsetData> spawnOffsetData;  // by raft level
    platform::ValueRef<int> shipLevel;

    // The map is drawn as an overlay: the place's marker there follows the place, at this many
    // overlay units per metre, x to the right and z up the screen.
    platform::UiRect* mapRect = nullptr;
    float mapUnitsPerMetre = 100.0f;

    void Awake() override;
    void OnDestroy() override;
    // Puts the place where `level` wants it. A level without an offset of its own takes the
    // highest one there is; without any offset the place stays put.
    void Place(int level);

private:
    platform::Subscription levelSubscription_;
};
