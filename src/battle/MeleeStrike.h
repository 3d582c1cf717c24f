#pragma once

#include "battle/HitInfo.h"
#include "platform/ValueRef.h"

namespace platform {
class GameObject;
struct Template;
}  // namespace platform

// The impulse a landed melee strike pushes the struck body with.
inline constexpr float kKnockBackImpulse = 20.0f;
// How much farther than its reach a target may have stepped during the swing and still be struck.
inline constexpr float kReachAllowance = 0.5f;

// The melee hit of warriors and the player character, at the hit frame: nothing when the
// attacker is dead, the target is gone, out of reach + 0.5 or dead already; otherwise the damage,
// the hit channel, the effect on the target and the knock-back away from the attacker (which
// moves dynamic bodies only: the player character's, not a soldier's kinematic one).
// True when it struck.
bool StrikeMelee(platform::GameObject& attacker, int ownHealth, platform::GameObject* target, float reach,
                 int damage, HitChannel* hitEvent, const platform::Template* hitParticleTemplate);
