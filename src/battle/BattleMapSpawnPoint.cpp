/*
 * Moves an island place to the offset listed for a raft level: Awake does it once for the level as
 * it stands, and the subscription repeats it through the same Place at each change.
 */
#include "battle/BattleMapSpawnPoint.h"

#include <algorithm>
#include <cmath>

#include "platform/Transform.h"
#include "platform/UiElements.h"

void BattleMapSpawnPoint::Awake() {
    Place(shipLevel.value());
    if (platform::Variable<int>* level = shipLevel.variable())
        levelSubscription_ = level->Changed.Subscribe([this](const int& now) { Place(now); });
}

void BattleMapSpawnPoint::OnDestroy() {
    levelSubscription_.Reset();
}

void BattleMapSpawnPoint::Place(int level) {
    if (spawnOffsetData.empty()) return;
    const auto last = static_cast<int>(spawnOffsetData.size()) - 1;
    // With two offsets, level 3 takes entry 1 and level -1 takes entry 0; the empty check above
    // keeps the upper bound from being -1.
    const SpawnOffsetData& d = spawnOffsetData[static_cast<std::size_t>(std::clamp(level, 0, last))];
    glm::vec3 position{0.0f, transform().position().y, 0.0f};
    // The sign comes from the direction alone: -3 with Right still gives x = 3.
    const float across = std::abs(d.horizontalOffset);
    const float along = std::abs(d.verticalOffset);
    position.x += d.horizontalDirection == SpawnOffsetData::HorizontalDirection::Right ? across : -across;
    position.z += d.verticalDirection == SpawnOffsetData::VerticalDirection::Up ? along : -along;
    transform().SetPosition(position);
    // The overlay's y is the negated z: at 100 units per metre, x 2 and z 3 give (200, -300).
    if (mapRect != nullptr) mapRect->anchoredPosition = glm::vec2(position.x, -position.z) * mapUnitsPerMetre;
}
