#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "content/IslandLayout.h"
#include "platform/Json.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace content {

inline constexpr std::string_view kPlayerFile = "player.json";
// Where RegisterPlayer keeps the checked values in the engine's assets (a PlayerSettings).
inline constexpr std::string_view kPlayerSettingsAsset = "PlayerSettings";

// The player character template and what identifies it to trigger zones.
inline constexpr std::string_view kPlayerTemplate = "Player";
inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kPlayerLayer = "Player";

// Children of the player's root, by name:
//   Model                  the Animator (controller kPlayerAnimator) with the Body and Head meshes
//   Bag                    the bag StackController on the back (CrewController::bagStack)
//   GoldStack              the landing StackController for coins, at the hands
//   Tools/Axe              harvester tool holders, one mesh each, all inactive at first: the
//   Tools/Pickaxe          ToolHandler that AddHarvester puts on the root shows the one that
//   Tools/MetalPickaxe     fits the item type being harvested (Wood, Stone, Metal, Fish, Corn
//   Tools/Harpoon          in this order; the names are the harvester's kHarvestTools) and
//   Tools/Sickle           hides them all when the bag is full
// The root carries CrewController, OwnerController, PlayerMovementController, CharacterHealth,
// the harvester's ToolHandler and SourceCollectHandler, a dynamic Rigidbody and a solid
// SphereCollider. Other parts (combat) add theirs by wrapping this template's builder.
inline constexpr std::string_view kPlayerModel = "Model";
inline constexpr std::string_view kPlayerBag = "Bag";
inline constexpr std::string_view kPlayerGoldStack = "GoldStack";
inline constexpr std::string_view kPlayerTools = "Tools";
inline constexpr std::string_view kAxe = "Axe";
inline constexpr std::string_view kPickaxe = "Pickaxe";
inline constexpr std::string_view kMetalPickaxe = "MetalPickaxe";
inline constexpr std::string_view kHarpoon = "Harpoon";
inline constexpr std::string_view kSickle = "Sickle";

// The character's animator controller: states Idle, Run, Swing, Dead.
//   float "speed"   stick deflection; Idle <-> Run above / below 0.1, Run plays at that pace
//   trigger "swing" one Swing (0.4 s) from any state while alive; its hit event fires halfway
//   bool "dead"     Dead from any state; back to Idle once false
inline constexpr std::string_view kPlayerAnimator = "PlayerCharacter";
inline constexpr std::string_view kSpeedParameter = "speed";
inline constexpr std::string_view kSwingTrigger = "swing";
inline constexpr std::string_view kSwingHitEvent = "SwingHit";
inline constexpr std::string_view kDeadParameter = "dead";

// App-wide names the player is wired to.
inline constexpr std::string_view kGoldAmountVariable = "goldAmount";
inline constexpr std::string_view kMovementSpeedVariable = "playerMovementSpeed";
inline constexpr std::string_view kRotateSpeedVariable = "playerRotateSpeed";
inline constexpr std::string_view kBattleStartedChannel = "battleStartedEvent";
inline constexpr std::string_view kBattleEndedChannel = "battleEndedEvent";
inline constexpr std::string_view kDeadChannel = "deadEvent";
inline constexpr std::string_view kRebornChannel = "rebornEvent";
inline constexpr std::string_view kFirstTimeClickChannel = "firstTimeClickEvent";

// Names of the objects BuildPlayerInGame adds to the Game scene.
inline constexpr std::string_view kPlayerSpawnPoint = "PlayerSpawnPoint";
inline constexpr std::string_view kCameraRig = "CameraRig";
inline constexpr std::string_view kFollowCamera = "FollowCamera";
inline constexpr std::string_view kMainCamera = "MainCamera";
inline constexpr std::string_view kGoldCounter = "GoldCounter";
inline constexpr std::string_view kIntroScreen = "DragToMoveScreen";

// The designer values of assets/player.json.
struct PlayerSettings {
    float movementSpeed = 1.5f;  // velocity added per physics step at full deflection
    float rotateSpeed = 12.0f;   // share of the remaining turn per second
    float mass = 1.0f;
    float linearDamping = 8.0f;  // what stops the character once the stick is let go
    float bodyRadius = 0.4f;
    int baseHealth = 100;
    double reviveDelay = 1.0;  // real seconds from a battle's end to the return to the spawn point
    PileLayout bag;            // position: on the back, in the player's local space
    PileLayout goldStack;      // position: at the hands
    glm::vec3 cameraOffset{0.0f, 14.0f, -9.0f};  // the view from the rig, which follows the player
    float cameraFollowSpeed = 6.0f;
    bool cameraIsSetYReset = true;
    float cameraFieldOfView = 45.0f;
    double cameraBlendTime = 0.5;
    float introFadeDuration = 0.4f;
};

// Checks the file's content; false with the field and the reason in `error`, leaving `settings`
// untouched.
bool ReadPlayerSettings(const platform::Json& json, std::string_view file, PlayerSettings& settings,
                        ContentError& error);

// Reads assets/player.json and registers the "Player" template, the player's shared variables
// and channels, and the settings (kPlayerSettingsAsset) that BuildPlayerInGame uses. Needs the
// item templates ("Gold") for payments at run time, not at registration. On bad content nothing
// is registered: false with the file, the field and the reason.
bool RegisterPlayer(platform::Engine& engine, ContentError& error);
// The same from already parsed content (`file` names it in errors).
bool RegisterPlayer(platform::Engine& engine, const platform::Json& content, std::string_view file,
                    ContentError& error);

// Creates, in the scene being built: the player's spawn point at `start`, the player character
// there, the camera rig with the follow view (and the main camera's stand-in if the scene has
// none), the on-screen gold counter and the intro "drag to move" screen, wired together. Null
// when RegisterPlayer has not run.
platform::GameObject* BuildPlayerInGame(platform::Engine& engine, const glm::vec3& start);

}  // namespace content
