#pragma once

#include <memory>
#include <string_view>

#include <glm/glm.hpp>

namespace platform {
class Engine;
class GameObject;
struct ColorLookupTable;
}  // namespace platform
class CharacterHealth;

// How a fight shows itself: bars over the units, floating numbers at the hits, the hurt flash,
// the camera shake and the grey world while the player character lies dead.
namespace content {

// The floating numbers: the hits of the player character and of the army in a light colour,
// the enemy's hits (what the player's side takes) in red.
inline constexpr std::string_view kDamageInfoTemplate = "Feedback/DamageInfo";
inline constexpr std::string_view kDamageTakenTemplate = "Feedback/DamageTaken";
// Names of the objects the feedback adds to a scene.
inline constexpr std::string_view kHealthBar = "HealthBar";
inline constexpr std::string_view kDamageNumbers = "DamageNumbers";
inline constexpr std::string_view kHurtFlash = "HurtFlash";
inline constexpr std::string_view kDeathGrading = "DeathGrading";

// The designer's tuning of the feedback.
inline constexpr float kHealthBarHeight = 2.3f;  // metres over the unit's feet
inline constexpr glm::vec3 kDamageNumberOffset{0.0f, 1.9f, 0.0f};
inline constexpr float kDamageNumberRise = 1.0f;
inline constexpr float kDamageNumberSeconds = 1.0f;
inline constexpr float kHitShakeIntensity = 2.0f;
inline constexpr float kHitShakeSeconds = 0.2f;
inline constexpr double kDeathGradingBlendIn = 1.0;

// The number templates; RegisterCombat calls it.
void RegisterDamageNumbers(platform::Engine& engine);
// A bar over the unit, bound to its own health, shown in battle. `enemy` paints it red;
// `removeOnDeath` takes it away two seconds after the unit falls (not for a unit that revives).
void AddHealthBar(platform::GameObject& unit, CharacterHealth& health, bool enemy, bool removeOnDeath);
// One number manager per hit channel, in the scene being built.
void BuildDamageNumbers(platform::Engine& engine);
// The player character's own feedback: the hurt flash, the shake on the follow camera and the
// death grading.
void AddPlayerFeedback(platform::Engine& engine, platform::GameObject& player,
                       platform::GameObject& followCamera);
// The death effect's lookup table: the world drained of colour, a little darker and colder.
std::shared_ptr<const platform::ColorLookupTable> DeathLookupTable();

}  // namespace content
