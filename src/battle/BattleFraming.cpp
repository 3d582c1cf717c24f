#include "battle/BattleFraming.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "characters/CustomCameraFollow.h"
#include "characters/OwnerController.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

glm::vec3 BattleFraming::Wanted() const {
    if (player == nullptr || isBattleMode == nullptr || !isBattleMode->value()) return glm::vec3(0.0f);
    const BattleManager* battle = BattleManager::Instance;
    const EnemyIslandController* island = battle != nullptr ? battle->EnemyIsland : nullptr;
    if (island == nullptr) return glm::vec3(0.0f);
    glm::vec3 sum(0.0f);
    int count = 0;
    for (const EnemySoldierController* enemy : island->Enemies) {
        if (enemy == nullptr) continue;
        sum += enemy->transform().position();
        ++count;
    }
    if (count == 0) return glm::vec3(0.0f);
    const glm::vec3 from = player->transform().position();
    glm::vec3 ahead = (sum / static_cast<float>(count) - from) * kShare;
    ahead.y = 0.0f;
    const float length = glm::length(ahead);
    // Still at home, waiting for the way over: nothing to frame yet.
    if (length > kFarthestFight * kShare) return glm::vec3(0.0f);
    if (length > kMostAhead) ahead *= kMostAhead / length;
    return ahead;
}

void BattleFraming::LateUpdate() {
    if (follow == nullptr) return;
    const glm::vec3 wanted = Wanted();
    const float t = std::clamp(static_cast<float>(engine().time().deltaTime) * kEase, 0.0f, 1.0f);
    follow->offset += (wanted - follow->offset) * t;
}
