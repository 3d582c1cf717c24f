#pragma once

#include <memory>
#include <string_view>

#include "content/IslandLayout.h"

namespace platform {
class AnimatorController;
class Engine;
class GameObject;
}  // namespace platform

namespace content {

// The soldier templates the army records build from ("Soldiers/" + type).
inline constexpr std::string_view kWarriorTemplate = "Soldiers/Warrior";
inline constexpr std::string_view kArcherTemplate = "Soldiers/Archer";
inline constexpr std::string_view kSoldierTypes[] = {"Warrior", "Archer"};

// Children of a soldier's root, by name:
//   Model          the Animator (controller kSoldierAnimator) with the body meshes
//   Model/Weapon   the warrior's sword (right hand) or the archer's bow (left hand)
// The root carries NavAgent, CharacterHealth (its `health` is the soldier's health),
// SoldierController and SoldierFormation.
inline constexpr std::string_view kSoldierModel = "Model";
inline constexpr std::string_view kSoldierWeapon = "Weapon";

// The soldiers' animator controller: states Idle and Run, the float "speed" (1 walking, 0
// standing) switching between them at 0.5.
inline constexpr std::string_view kSoldierAnimator = "Soldier";

// The army's full flag channel (a bool payload) and the objects BuildArmyInGame adds.
inline constexpr std::string_view kArmyFullChannel = "isArmyFullEvent";
inline constexpr std::string_view kArmySpawnPoint = "ArmySpawnPoint";
inline constexpr std::string_view kStandPositions = "StandPositions";
inline constexpr std::string_view kBattleManagerObject = "BattleManager";
inline constexpr std::string_view kFormation = "Formation";
// The battle formation's slots: a block of this many columns, this far apart, one slot per stand
// at least. The battle takes the block to the enemy island.
inline constexpr int kFormationColumns = 4;
inline constexpr float kFormationSpacing = 1.8f;

enum class SoldierKind { Warrior, Archer };

// What every soldier is made of without its combat: the looks of its kind, the agent, the
// animator, the health and the army's components. Returns the Model (the animator's object).
// The template adds a unit's combat parts right after it, in one place (SoldierTemplates.cpp,
// BuildSoldier).
platform::GameObject& BuildSoldierBody(platform::GameObject& root, SoldierKind kind,
                                       const std::shared_ptr<const platform::AnimatorController>& controller);

// Registers "Soldiers/Warrior" and "Soldiers/Archer".
void RegisterSoldiers(platform::Engine& engine);

// Adds to the game scene being built: the ArmyController on the bootstrap object (the bootstrap
// gets it as its army roster), with the island's stand positions and army spawn point, and the
// battle manager with its formation.
void BuildArmyInGame(platform::Engine& engine, platform::GameObject& bootstrap, const IslandLayout& layout);

}  // namespace content
