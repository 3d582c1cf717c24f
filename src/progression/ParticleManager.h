#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

namespace platform {
struct Template;
}

namespace Game::Script::UnlockPoints {

// Plays the unlock burst over a slot that has just turned into a station.
class ParticleManager : public platform::Component {
public:
    // How far above the slot the burst starts.
    static constexpr float kHeight = 1.0f;

    const platform::Template* unlockParticle = nullptr;

    // Bound to the slot-unlocked channel. Nothing happens for a slot the island does not have.
    void PlayUnlockParticle(int slotID);

private:
    platform::Routine PlayUnlockParticleRoutine(int slotID);
};

}  // namespace Game::Script::UnlockPoints
