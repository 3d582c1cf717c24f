#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Random.h"

namespace platform {

// One particle in world space. `born` is the game time it left the effect.
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;
    glm::vec4 color{1.0f};
    double born = 0.0;
};

// A burst of particles, simulated as state (the front end draws them, tests count them). Play
// sends out a burst of `burstCount` from the object at the next simulation step, so an effect
// moved right after Play bursts where it was moved to; every Play sends a new burst. Particles fly
// in a cone around the object's `direction`, fall with `gravity` and die `lifetime` seconds after
// they left (the engine's wait rule). A looping effect also emits `emissionRate` per second until
// Stop; any other stops by itself once its last particle has died. The simulation runs in
// LateUpdate on the game clock. Every effect has a generator of its own, seeded from the engine's
// seed and the effect's number: a run is the same for a seed, and effects never take numbers from
// the game's own sequence.
class ParticleEffect : public Component {
public:
    int burstCount = 10;
    float speed = 3.0f;     // metres per second as they leave
    float lifetime = 1.0f;  // seconds
    float size = 0.2f;
    glm::vec4 color{1.0f};
    float spreadAngle = 45.0f;              // degrees off `direction`: 0 a line, 180 every way
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // in the object's axes
    float gravity = 0.0f;                   // metres per second squared, downward
    bool looping = false;
    float emissionRate = 0.0f;  // per second while a looping effect plays
    bool playOnEnable = true;
    bool destroyWhenDone = false;  // the object goes once the effect has stopped by itself
    int maxParticles = 256;        // emission beyond it is dropped

    // False while the effect is inactive or disabled.
    bool Play();
    // Stops emitting; the particles in flight live out their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }

    // Sends out `count` particles now, whether playing or not.
    void Emit(int count);

    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t particleCount() const { return particles_.size(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Random random_{0};
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool burstPending_ = false;
    double emissionCarry_ = 0.0;  // fractions of a particle owed by the emission rate
};

}  // namespace platform
