/*
 * The victory event only sets watching_; LateUpdate then looks the pile up again every frame and
 * places, hides or shows the marker. A frame without a pile ends the watch, so the island must be
 * marked defeated and its pile filled by the first LateUpdate after the event.
 */
#include "battle/TreasurePointer.h"

#include <cmath>

#include "battle/BattleManager.h"
#include "battle/EnemyIslandController.h"
#include "characters/OwnerController.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "stack/StackController.h"

namespace {

// The pile still to be picked up, or none.
StackController* Treasure() {
    BattleManager* battle = BattleManager::Instance;
    EnemyIslandController* island = battle != nullptr ? battle->EnemyIsland : nullptr;
    if (island == nullptr || !island->isDefeated) return nullptr;
    StackController* pile = island->treasureStack;
    if (pile == nullptr || pile->data == nullptr || pile->data->itemData.empty()) return nullptr;
    return pile;
}

}  // namespace

void TreasurePointer::Start() {
    if (victoryEvent != nullptr) victorySubscription_ = victoryEvent->Subscribe([this] { watching_ = true; });
    if (marker != nullptr) marker->SetActive(false);
}

void TreasurePointer::OnDestroy() {
    victorySubscription_.Reset();
}

bool TreasurePointer::IsShown() const {
    return marker != nullptr && marker->activeSelf();
}

void TreasurePointer::LateUpdate() {
    if (marker == nullptr) return;
    StackController* pile = watching_ ? Treasure() : nullptr;
    // The victory's pile only: a lost battle never points at one, and once the last coin has
    // gone (or the island with it) it waits for the next victory.
    if (pile == nullptr) {
        watching_ = false;
        if (marker->activeSelf()) marker->SetActive(false);
        return;
    }
    // Instance needs no null check here: Treasure() found the pile through it in this same call.
    if (const OwnerController* player = BattleManager::Instance->owner) {
        const glm::vec3 d = player->transform().position() - pile->transform().position();
        // Height is left out, so a pile above or below the player's feet still counts as reached.
        // watching_ stays set, and the marker returns when the player walks off.
        if (glm::length(glm::vec2(d.x, d.z)) < kAtPile) {
            if (marker->activeSelf()) marker->SetActive(false);
            return;
        }
    }
    const float phase = static_cast<float>(engine().time().time) * kBobsPerSecond * 6.2831853f;
    // The sine's -1 to 1 becomes 0 to 0.25, so the marker moves between 1.4 and 1.65 above the
    // pile and never dips below kHeight.
    const float bob = kBob * 0.5f * (1.0f + std::sin(phase));
    marker->transform().SetPosition(pile->transform().position() + kHeight + glm::vec3(0.0f, bob, 0.0f));
    // Shown only after it has been placed, so it does not appear where it last stood.
    if (!marker->activeSelf()) marker->SetActive(true);
}
