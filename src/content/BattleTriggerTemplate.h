#pragma once

#include <memory>
#include <string_view>

#include "content/BattleMap.h"

namespace platform {
class Animator;
class AnimatorController;
class Canvas;
class Engine;
class GameObject;
}  // namespace platform

namespace content {

inline constexpr std::string_view kBattleTriggerTemplate = "BattleTrigger";

// The battle button raises kOpenBattleMapChannel; the raft's sails follow kShipLevelVariable and
// its upgrade plays on kStartUpgradeSequenceChannel (all three shared with the battle map).
inline constexpr std::string_view kInBattleTriggerVariable = "inBattleTrigger";

// Children of the "BattleTrigger" station, by name:
//   BattleArea            the zone (tagged "BattleTrigger", a trigger BoxCollider) with the
//                         BattleTrigger component; it grows a little while the player stands in it
//   BattleArea/Marking    the zone's floor marking, in a material of its own
//   Raft/Level1Sail       the sail at ship level 0
//   Raft/Level2Sail       the sail at ship level 1
//   RaftCamera            the view of the raft while its sails change (ShipUpgradeSequence)
//   UpgradeClouds         the clouds over that change
//   BattleTriggerScreen/BattlePanel                the panel (a FadeGroup), hidden at first
//   BattleTriggerScreen/BattlePanel/BattleButton   raises kOpenBattleMapChannel
//   BattleTriggerScreen/BattlePanel/NeedCrewInfo   shown while the army is empty
inline constexpr std::string_view kBattleArea = "BattleArea";
inline constexpr std::string_view kBattleAreaMaterial = "BattleTrigger/Area";
inline constexpr std::string_view kLevel1Sail = "Level1Sail";
inline constexpr std::string_view kLevel2Sail = "Level2Sail";
inline constexpr std::string_view kRaftCamera = "RaftCamera";
inline constexpr std::string_view kBattlePanel = "BattlePanel";
inline constexpr std::string_view kBattleButton = "BattleButton";
inline constexpr std::string_view kNeedCrewInfo = "NeedCrewInfo";

// Objects BuildBattleOverlaysInGame adds to the Game scene.
inline constexpr std::string_view kCloudOverlay = "CloudOverlay";
inline constexpr std::string_view kEnemyIslandCamera = "EnemyIslandCamera";
inline constexpr std::string_view kDeathCamera = "DeathCamera";
inline constexpr std::string_view kBattleMessage = "BattleMessage";
inline constexpr std::string_view kTreasurePointer = "TreasurePointer";

// True while the clouds over a trip to the enemy island or back are up (CloudController).
inline constexpr std::string_view kBattleCloudsShownVariable = "battleCloudsShown";
// True while the battle message has words waiting or up (BattleMessage).
inline constexpr std::string_view kBattleMessageShownVariable = "battleMessageShown";
// Raised by the battle manager as a battle is lost, and by the battle map with the number of a
// chapter just completed; the battle message shows both.
inline constexpr std::string_view kDefeatChannel = "defeatEvent";
inline constexpr std::string_view kChapterCompletedChannel = "chapterCompletedEvent";
// Raised by the battle map with the number of every chapter completed, also one found done as
// the scene starts (which the player is not shown): for watchers of the game's progress.
inline constexpr std::string_view kChapterMovedOnChannel = "chapterMovedOnEvent";

// The clouds' animator controller: triggers "close" and "open"; states Clear (the default),
// Close (1 s, then Covered) and Open (1 s, then Clear).
std::shared_ptr<const platform::AnimatorController> MakeCloudAnimator();

// A full-screen cloud overlay under `parent` (or at the top of the scene), its canvas switched
// off: two banks of clouds that meet in the middle while the animator plays Close, stay shut in
// Covered and part again in Open.
struct CloudOverlay {
    platform::GameObject* root = nullptr;
    platform::Canvas* canvas = nullptr;
    platform::Animator* animator = nullptr;
};
CloudOverlay BuildCloudOverlay(platform::Engine& engine, platform::GameObject* parent, std::string_view name);

// Registers the "BattleTrigger" station template. Call it after the data handlers (the panel
// reads the army's roster).
void RegisterBattleTrigger(platform::Engine& engine);

// Adds to the Game scene being built, after the player: the cloud overlay over the trips to the
// enemy island and back (CloudController, with the view that holds on the island), the death
// view (DiedSequenceManager) that hides the gold counter while the player character lies dead,
// the battle framing of the follow view, the marker over a won treasure and the battle's
// messages ("Defeat", "Chapter N complete!").
void BuildBattleOverlaysInGame(platform::Engine& engine);

}  // namespace content
