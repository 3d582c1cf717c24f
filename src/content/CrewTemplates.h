#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}

namespace content {

inline constexpr std::string_view kCrewFile = "crew.json";
// Where RegisterCrew keeps the checked values in the engine's assets (a CrewSettings).
inline constexpr std::string_view kCrewSettingsAsset = "CrewSettings";
// The farming bot template; CrewDataHandler builds it under a crew spawn point.
inline constexpr std::string_view kBotCrewTemplate = "BotCrew";
// Every bot's bag starts at the crew file's bag capacity and follows the bought steps of the crew
// bag upgrade (AddBagCapacityUpgrade), so one purchase grows every bot's bag at once.

// Children of the bot's root, by name:
//   Model        the Animator (controller kBotCrewAnimator) with Body, Head, Vest and Hat meshes
//   Bag          the bag StackController on the back (CrewController::bagStack)
//   Tools/...    the harvester's tool holders (see AddHarvester); Tools/Harpoon/Catch is the
//                catch on the harpoon that HarpoonAnimationController shows and hides
// The root carries BotCrewController, CrewController, CharacterHealth, CrewMeshController,
// HarpoonAnimationController, NavAgent, the harvester (held switched off until the first node),
// a kinematic Rigidbody and a solid SphereCollider, tagged and layered "Player" like the player.
inline constexpr std::string_view kBotCrewModel = "Model";
inline constexpr std::string_view kBotCrewBag = "Bag";
inline constexpr std::string_view kBotCrewAnimator = "BotCrew";

// The designer values of assets/crew.json.
struct CrewSettings {
    float agentSpeed = 3.0f;  // metres per second
    float agentAcceleration = 10.0f;
    float stoppingDistance = 0.2f;
    int bagCapacity = 8;
    glm::vec3 bagPosition{0.0f, 1.0f, -0.5f};  // on the back, in the bot's local space
    float bagMoveDuration = 0.35f;
    float bagArcHeight = 1.0f;
    glm::vec3 bagSpace{0.45f, 0.24f, 0.45f};
    float farmingInterval = 3.0f;
    float waitBeforeBagCheck = 1.0f;
    int baseHealth = 100;
};

// Checks the file's content; false with the field and the reason in `error`, leaving `settings`
// untouched.
bool ReadCrewSettings(const platform::Json& json, std::string_view file, CrewSettings& settings,
                      ContentError& error);

// Reads assets/crew.json and registers the "BotCrew" template and its settings
// (kCrewSettingsAsset). Run after RegisterPlayer and RegisterResourceSources: the bot shares the
// player's layer and the harvester's reach. On bad content nothing is registered.
bool RegisterCrew(platform::Engine& engine, ContentError& error);
bool RegisterCrew(platform::Engine& engine, const platform::Json& content, std::string_view file,
                  ContentError& error);

}  // namespace content
