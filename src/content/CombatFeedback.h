#pragma once

#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "platform/Json.h"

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

// The designer's tuning of the feedback, from feedback.json. The defaults are the shipped
// file's, for worlds built without it.
inline constexpr std::string_view kFeedbackFile = "feedback.json";
inline constexpr std::string_view kFeedbackSettingsAsset = "FeedbackSettings";
// The largest height, offset and rise a designer may give, in metres, and the longest time, in
// seconds: beyond them the feedback is off the unit or outlasts the fight.
inline constexpr float kFarthestFeedback = 10.0f;
inline constexpr float kLongestFeedback = 10.0f;

struct FeedbackSettings {
    float healthBarHeight = 2.3f;  // metres over the unit's feet
    // The floating numbers: where they start against the hit, how high they rise, how long they stay.
    glm::vec3 damageNumberOffset{0.0f, 1.9f, 0.0f};
    float damageNumberRise = 1.0f;
    float damageNumberSeconds = 1.0f;
    // The shake of the player's view at its own hits: strength and length.
    float hitShakeIntensity = 2.0f;
    float hitShakeSeconds = 0.2f;
    // How much of the world's colour the death grading takes (0 none, 1 all), and how long it
    // takes to come and to go (0: at once).
    float deathGradingStrength = 0.88f;
    float deathGradingBlendInSeconds = 1.0f;
    float deathGradingBlendOutSeconds = 0.0f;
};

// Checks feedback.json (already parsed); every problem with file, field and reason.
bool ReadFeedbackSettings(const platform::Json& json, std::string_view file, FeedbackSettings& settings,
                          ContentError& error);
// Reads feedback.json into the engine's assets, where the feedback's builders find it.
bool RegisterFeedback(platform::Engine& engine, ContentError& error);
// The registered settings (the defaults before RegisterFeedback).
const FeedbackSettings& FeedbackSettingsOf(platform::Engine& engine);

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
// The death effect's lookup table: the world drained of `strength` of its colour, a little
// darker and colder.
std::shared_ptr<const platform::ColorLookupTable> DeathLookupTable(float strength);

}  // namespace content
