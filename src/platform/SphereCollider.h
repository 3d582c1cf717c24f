#pragma once

#include "platform/Collider.h"

namespace platform {

// A circle on the island plane. Its radius scales with the larger of the object's horizontal
// world scales, so a flattened zone still covers its widest side.
class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    // Refuses a negative radius, a NaN or an infinity.
    bool SetRadius(float radius);

    ColliderShape Shape() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace platform
