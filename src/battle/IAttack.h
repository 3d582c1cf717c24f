#pragma once

// Applies an attack at the hit frame of its animation.
class IAttack {
public:
    virtual ~IAttack() = default;
    virtual void OnAttack() = 0;
};
