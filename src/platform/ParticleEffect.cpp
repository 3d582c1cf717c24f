/*
 * Simulates particles on the engine's clock. Play only marks a burst as pending; LateUpdate first
 * ages and removes the existing particles, then emits the burst and the looping share through
 * Emit, and last checks whether the effect is done. That order lets new particles start at age
 * zero and keeps a freshly played effect from counting as finished before its burst is out.
 */
#include "platform/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Engine.h"
#include "platform/Time.h"

namespace platform {

namespace {

constexpr float kTau = 6.2831853f;

// Numbers the effects of one engine, so each gets a generator of its own derived from the game's
// seed without drawing from the game's sequence: a puff of smoke added to a template must not
// change which orders the clients place.
class ParticleSeeds {
public:
    explicit ParticleSeeds(Engine&) {}
    // Incremented before multiplying, so the first effect uses 1, not 0, and does not end up with
    // the game's own seed.
    std::uint64_t Next(std::uint64_t gameSeed) { return gameSeed ^ (++count_ * 0xD1B54A32D192ED03ull); }

private:
    std::uint64_t count_ = 0;
};

}  // namespace

void ParticleEffect::Awake() {
    random_.Reseed(engine().System<ParticleSeeds>().Next(engine().random().seed()));
    particles_.reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}

// Switched off, an effect vanishes with all its particles.
void ParticleEffect::OnDisable() {
    Stop(true);
}

bool ParticleEffect::Play() {
    if (!isActiveAndEnabled()) return false;
    playing_ = true;
    burstPending_ = true;
    return true;
}

void ParticleEffect::Stop(bool clear) {
    playing_ = false;
    burstPending_ = false;
    emissionCarry_ = 0.0;
    if (clear) particles_.clear();
}

void ParticleEffect::Emit(int count) {
    // A negative maxParticles counts as 0, and a full list leaves no room, so the call then adds
    // nothing.
    const int room = std::max(maxParticles, 0) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform& own = transform();
    const glm::vec3 origin = own.position();
    const glm::vec3 axis = own.rotation() * direction;
    const glm::quat cone = LookRotation(glm::length(axis) > 1e-6f ? axis : glm::vec3(0.0f, 1.0f, 0.0f));
    // Picking the cosine evenly spreads directions evenly over the cap: a spreadAngle of 60 draws
    // from 0.5 to 1, and 180 from -1 to 1.
    const float minCos = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
    const double now = engine().time().time;
    for (int i = 0; i < count; ++i) {
        // Uniform over the cap of the cone.
        const float cosTheta = random_.Range(minCos, 1.0f);
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random_.Range(0.0f, kTau);
        const glm::vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
        Particle particle;
        particle.position = origin;
        particle.velocity = cone * local * speed;
        particle.lifetime = lifetime;
        particle.size = size;
        particle.color = color;
        particle.born = now;
        particles_.push_back(particle);
    }
}

void ParticleEffect::LateUpdate() {
    const FrameTime& time = engine().time();
    const double now = time.time;
    for (Particle& p : particles_) {
        const float age = static_cast<float>(now - p.born);
        // Age is taken afresh from the birth time, so rounding does not build up; the step is what
        // was not yet simulated.
        const float step = age - p.age;
        p.position += p.velocity * step;
        p.velocity.y -= gravity * step;
        p.age = age;
    }
    std::erase_if(particles_, [now](const Particle& p) { return Elapsed(p.born, p.lifetime, now); });

    if (burstPending_) {
        burstPending_ = false;
        Emit(burstCount);
    }
    if (playing_ && looping && emissionRate > 0.0f) {
        emissionCarry_ += static_cast<double>(emissionRate) * time.deltaTime;
        // Only whole particles go out and the fraction is carried: at 30 per second and 0.02 s
        // frames, 0.6 emits none, then 1.2 emits one and keeps 0.2.
        const double whole = std::floor(emissionCarry_);
        emissionCarry_ -= whole;
        // Capped while still a double, so a huge rate cannot overflow the int.
        Emit(static_cast<int>(std::min(whole, 1e6)));
    }

    if (playing_ && !looping && particles_.empty()) {
        playing_ = false;
        if (destroyWhenDone) engine().Destroy(&gameObject());
    }
}

}  // namespace platform
