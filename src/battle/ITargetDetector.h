#pragma once

namespace platform {
class GameObject;
}

// A unit's attack cycle: waiting for a target in range, or an attack in progress.
enum class AttackState { FindTarget = 0, Hit = 1 };

// Picks a unit's opponent every frame; the attack, the battle movement and the formation read it.
class ITargetDetector {
public:
    virtual ~ITargetDetector() = default;
    // The opponent chosen this frame, or none.
    virtual platform::GameObject* Target() const = 0;
};
