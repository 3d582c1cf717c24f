/*
 * Turns a slot number into a world position and spawns the unlock burst there, in a routine
 * started per call.
 */
#include "progression/ParticleManager.h"

#include <glm/glm.hpp>

#include "core/GameManager.h"
#include "platform/Engine.h"

namespace Game::Script::UnlockPoints {

void ParticleManager::PlayUnlockParticle(int slotID) {
    StartRoutine(PlayUnlockParticleRoutine(slotID));
}

platform::Routine ParticleManager::PlayUnlockParticleRoutine(int slotID) {
    const GameManager* const manager = GameManager::Instance;
    // The range is tested before the indexing: with three slots, 3 or -1 ends the routine before
    // slots is read, and a null entry ends it too.
    if (unlockParticle == nullptr || manager == nullptr || slotID < 0 ||
        slotID >= static_cast<int>(manager->slots.size()) || manager->slots[slotID] == nullptr) {
        co_return;
    }
    const glm::vec3 position = manager->slots[slotID]->position() + glm::vec3(0.0f, kHeight, 0.0f);
    // Not under the slot: the station that now stands there owns the slot's children.
    engine().Instantiate(*unlockParticle, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    co_await platform::NextFrame();
}

}  // namespace Game::Script::UnlockPoints
