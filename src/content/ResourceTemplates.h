#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "platform/Json.h"
#include "platform/Variable.h"

namespace platform {
class Assets;
class Engine;
class GameObject;
class Templates;
class Transform;
}  // namespace platform
class CrewController;

namespace content {

inline constexpr std::string_view kResourcesFile = "resources.json";
// The collision layer reserved for resource nodes: harvesters query it, nothing else lives there.
inline constexpr std::string_view kResourceLayer = "Resource";
// Where the checked content of the resources file is kept in the engine's assets.
inline constexpr std::string_view kResourceSettingsAsset = "ResourceSettings";
// Raised with the item type on every swing of every harvester (the feedback listens to it).
inline constexpr std::string_view kResourceCollectChannel = "onResourceCollect";
// The template of a field is this prefix followed by its unlock key.
inline constexpr std::string_view kResourceFieldPrefix = "ResourceSources/";
inline constexpr std::array<std::string_view, 3> kResourceFieldKeys{"Forest", "StoneMine", "CornFarm"};
inline constexpr std::array<std::string_view, 5> kResourceItemTypes{"Wood", "Stone", "Metal", "Fish", "Corn"};
// Slots stand 12 m apart; a field must leave a path between itself and its neighbours.
inline constexpr float kMaxFieldSize = 11.0f;
// The looks can show this many levels apart.
inline constexpr int kMaxResourceLevel = 9;

// Reach and rhythm of every harvesting character.
struct HarvesterSettings {
    float collectRadius = 1.0f;
    float waitBeforeCollect = 0.15f;
    float collectInterval = 0.3f;
};

// How a node is drawn; each look builds one child per level.
enum class NodeLook { Tree, Rock, MetalVein, CornPatch, FishPond };

// A kind of node as the designer describes it once and places many times.
struct NodeKind {
    std::string name;
    NodeLook look = NodeLook::Tree;
    std::string itemType;
    int maxResourceLevel = 1;
    float regrowthDuration = 1.0f;
    float moveDuration = 0.5f;  // the pop-out flight to the drop point
    float zoneRadius = 1.0f;    // the trigger zone, which harvesters must reach
    // The footprint (x, z) that walking goes around; none for nodes one walks into.
    std::optional<glm::vec2> obstacle;
    glm::vec3 botTarget{0.0f};  // where a farming bot stands, relative to the node
};

struct NodePlacement {
    int kind = 0;  // index into ResourceSettings::kinds
    glm::vec3 position{0.0f};
};

struct FieldLayout {
    std::string key;
    glm::vec2 groundSize{10.0f, 10.0f};
    // The first node decides the field's item type.
    std::vector<NodePlacement> nodes;
};

struct ResourceSettings {
    HarvesterSettings harvester;
    std::vector<NodeKind> kinds;
    std::vector<FieldLayout> fields;  // in the order of kResourceFieldKeys
};

// Reads and checks the resources file's content. Every node's item type must have an item
// template in `templates`. False with the field and the reason in `error`.
bool ReadResourceSettings(const platform::Json& json, std::string_view file,
                          const platform::Templates& templates, ResourceSettings& settings,
                          ContentError& error);

// Reads assets/resources.json and registers the three field templates ("ResourceSources/Forest",
// "ResourceSources/StoneMine", "ResourceSources/CornFarm"), their materials, the "Resource" layer
// and the settings asset. Call after the item templates are registered. False, registering
// nothing, on bad content.
bool RegisterResourceSources(platform::Engine& engine, ContentError& error);
// The same from the file's parsed content (`file` names it in errors).
bool RegisterResourceSources(platform::Engine& engine, const platform::Json& content, std::string_view file,
                             ContentError& error);

// The "Resource" layer, defined at the first free index from 8 on unless someone already has;
// -1 when all are taken.
int ResourceLayer();

// The shared variable that names an item type for nodes and tools: "ItemType/" + type, holding
// the type itself.
platform::Variable<std::string>& ItemTypeVariable(platform::Assets& assets, std::string_view type);

// The tools a harvester carries, by child name, and what each is swung at.
struct ToolKind {
    std::string_view name;
    std::string_view itemType;
};
inline constexpr std::array<ToolKind, 5> kHarvestTools{{{"Axe", "Wood"},
                                                        {"Pickaxe", "Stone"},
                                                        {"MetalPickaxe", "Metal"},
                                                        {"Harpoon", "Fish"},
                                                        {"Sickle", "Corn"}}};

// Makes a character a harvester: adds a ToolHandler and a SourceCollectHandler to it and wires
// them, with the reach and rhythm of the resources file (the built-in HarvesterSettings when the
// resource content is not registered). Every swing raises the "onResourceCollect" channel.
//
// Tools: for each entry of kHarvestTools, an object of that name anywhere under the character is
// taken as the tool; a missing one is built (a small mesh) under `toolMount`, or, without one,
// under a "ToolMount" child of the character at hand height that is created on first use. Tools
// start hidden.
//
// `crew` is the character's CrewController; when null, the one on the character is taken when
// the harvester starts. The swing trigger goes to the character's first animator.
void AddHarvester(platform::GameObject& character, CrewController* crew = nullptr,
                  platform::Transform* toolMount = nullptr);

}  // namespace content
