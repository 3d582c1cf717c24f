#include "battle/BattleFraming.h"

#include <algorithm>

#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "characters/CustomCameraFollow.h"
#include "characters/OwnerController.h"
#include "core/PlayerRecords.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

BattleFraming::Framing BattleFraming::Wanted() const {
    if (player == nullptr || isBattleMode == nullptr || !isBattleMode->value()) return {};
    const BattleManager* battle = BattleManager::Instance;
    const EnemyIslandController* island = battle != nullptr ? battle->EnemyIsland : nullptr;
    if (island == nullptr) return {};
    const glm::vec3 from = player->transform().position();
    glm::vec2 low(from.x, from.z);
    glm::vec2 high = low;
    int enemies = 0;
    auto take = [&](const glm::vec3& at) {
        // Still at home, waiting for the way over: nothing to frame yet.
        if (glm::length(glm::vec2(at.x - from.x, at.z - from.z)) > kFarthestFight) return false;
        low = glm::min(low, glm::vec2(at.x, at.z));
        high = glm::max(high, glm::vec2(at.x, at.z));
        return true;
    };
    for (const EnemySoldierController* enemy : island->Enemies) {
        if (enemy == nullptr || enemy->health.value() <= 0) continue;
        if (take(enemy->transform().position())) ++enemies;
    }
    if (enemies == 0) return {};
    if (battle->armyController != nullptr) {
        for (const auto& soldier : battle->armyController->soldiers) {
            if (soldier != nullptr && soldier->View) take(soldier->View->transform().position());
        }
    }
    // The view looks up the screen along +z. The fight's depth fits when it is drawn back so far
    // that both its near and its far end are inside the clear band; the aim then sits where the
    // band's two ends leave the same share of room.
    const glm::vec2 size = high - low;
    Framing framing;
    framing.zoom = std::clamp(std::max(size.y / (kClearAhead + kClearBehind), size.x / (2.0f * kClearSide)),
                              1.0f, kMostZoom);
    const float middleX = (low.x + high.x) * 0.5f;
    const float middleZ = (low.y + high.y) * 0.5f + (kClearBehind - kClearAhead) * 0.5f * framing.zoom;
    glm::vec3 ahead(middleX - from.x, 0.0f, middleZ - from.z);
    const float length = glm::length(ahead);
    if (length > kMostAhead) ahead *= kMostAhead / length;
    framing.ahead = ahead;
    return framing;
}

void BattleFraming::LateUpdate() {
    if (follow == nullptr) return;
    const Framing wanted = Wanted();
    const float t = std::clamp(static_cast<float>(engine().time().deltaTime) * kEase, 0.0f, 1.0f);
    follow->offset += (wanted.ahead - follow->offset) * t;
    zoom_ += (wanted.zoom - zoom_) * t;
    if (view != nullptr) view->SetLocalPosition(viewOffset * zoom_);
}
