#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetFiles.h"
#include "content/UpgradePanel.h"  // kBattleModeVariable
#include "platform/Curve.h"
#include "platform/Json.h"

namespace platform {
class AnimatorController;
class Engine;
class GameObject;
}  // namespace platform

namespace content {

inline constexpr std::string_view kUnitsFile = "units.json";
// Where RegisterCombat keeps the checked UnitStatsTable in the engine's assets.
inline constexpr std::string_view kUnitStatsAsset = "UnitStats";

// App-wide names the fighting units are wired to.
inline constexpr std::string_view kPlayerHitChannel = "playerHitEvent";    // the player character's hits
inline constexpr std::string_view kSoldierHitChannel = "soldierHitEvent";  // the army's soldiers' hits
inline constexpr std::string_view kEnemyHitChannel = "enemyHitEvent";      // the enemy soldiers' hits
inline constexpr std::string_view kPlayerHurtChannel = "playerHurtEvent";
inline constexpr std::string_view kEnemyDeathChannel = "enemyDeathEvent";
inline constexpr std::string_view kArrowShootChannel = "arrowShootEvent";

// Templates of the enemy island's soldiers, the arrows and the effects.
inline constexpr std::string_view kEnemySoldierPrefix = "EnemySoldiers/";
inline constexpr std::string_view kHitEffectTemplate = "Effects/Hit";
inline constexpr std::string_view kDeathEffectTemplate = "Effects/Death";

// The combat animator's names. States Idle and Run (float "speed", Run above 0.1), Attack (trigger
// "hit_old" or "hit") or Shoot (trigger "shoot"), Dead (bool "dead"). The attack clip calls
// kAttackHitEvent at its hit frame and kAttackEndEvent at its end.
inline constexpr std::string_view kAttackHitEvent = "AttackHit";
inline constexpr std::string_view kAttackEndEvent = "AttackEnd";
// Children of a unit's model carrying the armour meshes, by the names units.json uses.
inline constexpr std::array<std::string_view, 3> kArmorPieces{"Helmet", "Shield", "Shoulders"};

enum class UnitKind { Warrior, Archer, PlayerCharacter, EnemyWarrior, EnemyArcher };
inline constexpr std::array<std::string_view, 5> kUnitKindNames{"warrior", "archer", "playerCharacter",
                                                                "enemyWarrior", "enemyArcher"};

// One kind of unit as the designer tuned it (assets/units.json).
struct UnitStats {
    float detectionRange = 12.0f;  // farthest target chosen
    float attackRange = 1.5f;      // an attack starts within it; a melee strike reaches it + 0.5
    int damage = 10;
    int health = 100;                // the player character's comes from player.json
    int recoverDelay = 4;            // seconds without damage before health refills
    float moveSpeed = 3.0f;          // soldiers' walking speed in battle
    float attackDuration = 1.0f;     // seconds of one attack clip
    float hitTime = 0.5f;            // the hit frame, 0..1 of the clip
    float flyDuration = 0.8f;        // archers: seconds of an arrow's flight
    platform::Curve angle;           // archers: the arc height factor over the flight
    std::vector<std::string> armor;  // the pieces of kArmorPieces the unit wears in battle
    std::shared_ptr<const platform::AnimatorController> animator;  // made at registration
};

struct UnitStatsTable {
    std::array<UnitStats, 5> kinds;
    const UnitStats& Of(UnitKind kind) const { return kinds[static_cast<std::size_t>(kind)]; }
    UnitStats& Of(UnitKind kind) { return kinds[static_cast<std::size_t>(kind)]; }
};

// Checks the file's content; false with every problem in `error`, leaving `table` untouched.
bool ReadUnitStats(const platform::Json& json, std::string_view file, UnitStatsTable& table,
                   ContentError& error);

// Reads assets/units.json and registers the stats, the "EnemySoldiers/Warrior" and
// "EnemySoldiers/Archer" templates, the arrows and the hit and death effects. Before the player's
// template, which takes its combat parts from here.
bool RegisterCombat(platform::Engine& engine, ContentError& error);
bool RegisterCombat(platform::Engine& engine, const platform::Json& content, std::string_view file,
                    ContentError& error);

// Makes a unit fight: the side's target detector, the attack controller and handler of its kind,
// a health controller on the unit's CharacterHealth (added when missing), the death and collider
// reactors (soldiers raise no hurt event: only the player character does), armour, the battle
// movement (on the NavAgent, added when missing) and the combat animator on the model's Animator
// (added on a "Model" child when missing). Does nothing before
// RegisterCombat. The soldier templates of both sides call it; the player character has its own.
void AddCombatParts(platform::GameObject& root, UnitKind kind);
// The player character's: its detector, attack controller and handler, health controller, the
// death and hurt reactors and armour; its movement turns it to the target. The player's own
// animator must have the states AddPlayerAttackStates adds.
void AddPlayerCombatParts(platform::GameObject& root, platform::GameObject& model);
// The attack state (trigger "hit") with its hit-frame and end events, from the player character's
// stats; nothing before RegisterCombat.
void AddPlayerAttackStates(platform::Engine& engine, platform::AnimatorController& controller);

}  // namespace content
