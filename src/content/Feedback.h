#pragma once

#include <string_view>

namespace platform {
class Engine;
}
class HapticManager;
class StackController;
namespace ResourceSource {
class ResourceGenerator;
class SourceCollectHandler;
}  // namespace ResourceSource

namespace content {

// Channels the feedback listens to that nothing else of the game had a use for. The others it
// listens to are the game's own (see BuildFeedbackInGame).
inline constexpr std::string_view kItemTransferChannel = "itemTransferEvent";  // StackItem*: landed
inline constexpr std::string_view kGenerateItemChannel = "generateItemEvent";  // StackItem*: made
inline constexpr std::string_view kSinkChannel = "sinkEvent";                  // an enemy island beaten
inline constexpr std::string_view kCrewGenerateChannel = "crewGenerateEvent";  // a hired bot joined
// The player character's own swings at resource nodes: the item type. Every harvester's swings,
// the farming bots' too, go on kResourceCollectChannel; only the player's shake the camera.
inline constexpr std::string_view kPlayerResourceCollectChannel = "playerResourceCollect";
// Kept for the designer: nothing raises it and the dispatcher does not listen to it.
inline constexpr std::string_view kKillChannel = "killEvent";

// The scene object that carries the game scene's HapticManager.
inline constexpr std::string_view kFeedbackObject = "Feedback";

// Every item that lands on this stack raises kItemTransferChannel with it: the player's bag and
// gold stack, and the piles of the stations the player hands items and coins to.
void RaiseItemTransfers(StackController& stack);
// Every item a generator puts on this output pile raises kGenerateItemChannel with it as it sets
// off from the machine.
void RaiseGeneratedItems(StackController& stack);

// The player character's swings raise kPlayerResourceCollectChannel with the node's item type.
void RaisePlayerHarvests(ResourceSource::SourceCollectHandler& harvester);
// Every item a hit pops out of this resource node for the player character raises
// kGenerateItemChannel with it as it sets off: the nodes are what makes wood, metal and fish.
// Items popped for farming bots raise nothing, or their work anywhere on the island would sound
// in the player's ears.
void RaisePlayerHarvestedItems(ResourceSource::ResourceGenerator& node);

// Adds the game scene's one feedback dispatcher, every channel, switch and the camera shake
// wired, and binds its health reaction to the player character's health. After the player and
// the stations' scene objects. The switches are created on if they do not exist yet.
HapticManager* BuildFeedbackInGame(platform::Engine& engine);

}  // namespace content
