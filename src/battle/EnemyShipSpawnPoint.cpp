/*
 * Puts the ship at the offset for the raft level, at the start and on each change of level, and
 * moves its overlay marker along with it.
 */
#include "battle/EnemyShipSpawnPoint.h"

#include <algorithm>

#include "platform/Transform.h"
#include "platform/UiElements.h"

void EnemyShipSpawnPoint::Start() {
    Place(shipLevel.value());
    // The raft grows in the middle of the scene (the first chapter done).
    if (platform::Variable<int>* level = shipLevel.variable())
        levelSubscription_ = level->Changed.Subscribe([this](const int& now) { Place(now); });
}

void EnemyShipSpawnPoint::OnDestroy() {
    levelSubscription_.Reset();
}

void EnemyShipSpawnPoint::Place(int level) {
    if (offset.empty()) return;
    const auto last = static_cast<int>(offset.size()) - 1;
    // With 3 offsets, level 5 takes the one at 2 and level -1 the one at 0.
    const glm::vec2 by = offset[static_cast<std::size_t>(std::clamp(level, 0, last))];
    const glm::vec3 position{by.x, transform().position().y, by.y};
    transform().SetPosition(position);
    // The marker's vertical axis runs against z: an offset of (2, 3) at 100 units per metre gives
    // (200, -300).
    if (mapRect != nullptr) mapRect->anchoredPosition = glm::vec2(position.x, -position.z) * mapUnitsPerMetre;
}
