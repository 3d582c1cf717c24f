/*
 * Turns the resource JSON into field templates and equips characters to harvest them. Reading goes
 * harvester, kinds, fields, because nodes refer to kinds by index and the field checks use the
 * kinds' zones and obstacles; settings and templates are stored after all checks pass. A
 * registered template later runs BuildField, which lays the ground and gives each node a trigger
 * zone, one visual per resource level and a generator listed in the field's controller.
 * AddHarvester adds tools and a collector to a character, with timings from the stored settings.
 * Both sides meet through the "Resource" layer and the shared item type variables.
 */
#include "content/ResourceTemplates.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include <glm/gtc/constants.hpp>

#include "characters/CrewController.h"
#include "content/AssetReader.h"
#include "content/Feedback.h"
#include "economy/ResourceGenerator.h"
#include "economy/ResourceSourceController.h"
#include "economy/SourceCollectHandler.h"
#include "economy/ToolHandler.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/NavGeometry.h"
#include "platform/ParticleEffect.h"
#include "platform/SphereCollider.h"
#include "platform/WalkableSurface.h"

namespace content {

namespace {

using platform::GameObject;
using platform::Json;
using platform::PrimitiveShape;

// --- Reading ----------------------------------------------------------------------------------

struct LookName {
    std::string_view name;
    NodeLook look;
};
// The names accepted for a kind's "look". ReadKind's error message lists them by hand, and
// BuildLevel and ChipColour switch over the same enum, so a new look has to be added in all of
// these places.
constexpr LookName kLooks[] = {{"Tree", NodeLook::Tree},
                               {"Rock", NodeLook::Rock},
                               {"MetalVein", NodeLook::MetalVein},
                               {"CornPatch", NodeLook::CornPatch},
                               {"FishPond", NodeLook::FishPond}};

// The agents keep this far from obstacles, so a bot target closer than that cannot be reached.
float AgentRadius() {
    // Taken from the default walkable surface settings rather than repeated here, so the content
    // checks follow a change of that default.
    return platform::WalkableSurface::Settings{}.agentRadius;
}

// Inside an obstacle's footprint, grown by `margin` on every side.
bool Blocks(const glm::vec3& centre, const glm::vec2& size, float margin, const glm::vec3& point) {
    // The comparison is strict, so touching the edge does not count: with a size of 2 and a margin
    // of 0.5, a point 1.4 from the centre is blocked on that axis and one exactly 1.5 away is not.
    // Both axes must overlap. Height is ignored, and the footprint is taken as aligned with the
    // axes, which holds because BuildNode never rotates a node.
    return std::abs(point.x - centre.x) < size.x / 2 + margin &&
           std::abs(point.z - centre.z) < size.y / 2 + margin;
}

// The result is not used by ReadResourceSettings, which asks the reader itself whether anything
// failed; fields that pass are written straight into `out`.
bool ReadHarvester(AssetReader& read, const Json& json, HarvesterSettings& out) {
    const Json* harvester = read.Member(json, "", "harvester");
    // A wrong set of members ends the reading only if the value is no object at all. An object
    // with, say, an unknown field is read on, so its other fields are still checked.
    if (harvester == nullptr ||
        (!read.Exactly(*harvester, "harvester", {"collectRadius", "waitBeforeCollect", "collectInterval"}) &&
         !harvester->is_object())) {
        return false;
    }
    // The braced list evaluates all its elements before All sees them, so a bad radius does not
    // hide a bad interval. Inside an element && stops early: the wait limit is tested only on a
    // number that was read and is not negative.
    return AssetReader::All(
        {read.Above(*harvester, "harvester", "collectRadius", 0.0f, out.collectRadius),
         read.NotNegative(*harvester, "harvester", "waitBeforeCollect", out.waitBeforeCollect) &&
             read.NotLongerThanAWait("harvester", "waitBeforeCollect", out.waitBeforeCollect),
         read.NotNegative(*harvester, "harvester", "collectInterval", out.collectInterval) &&
             read.NotLongerThanAWait("harvester", "collectInterval", out.collectInterval)});
}

// Fills `kind` field by field and goes on after most errors, so one pass covers as much of the
// entry as possible. A failed look, item type or level does not show in the return value; those
// failures live in the reader, whose Ok() decides in ReadResourceSettings.
bool ReadKind(AssetReader& read, const Json& entry, const std::string& path,
              const platform::Templates& templates, NodeKind& kind) {
    // OnlyMembers and not Exactly, because "obstacle" may be left out. As for the harvester,
    // unknown fields in a real object do not stop the reading.
    if (!read.OnlyMembers(entry, path,
                          {"look", "itemType", "maxResourceLevel", "regrowthDuration", "moveDuration",
                           "zoneRadius", "obstacle", "botTarget"},
                          "unknown field") &&
        !entry.is_object()) {
        return false;
    }
    std::string look;
    if (read.Text(entry, path, "look", look)) {
        const auto* found = std::find_if(std::begin(kLooks), std::end(kLooks),
                                         [&](const LookName& l) { return l.name == look; });
        if (found == std::end(kLooks)) {
            read.Fail(AssetReader::Join(path, "look"),
                      "must be one of Tree, Rock, MetalVein, CornPatch, FishPond");
        } else {
            kind.look = found->look;
        }
    }

    if (read.Text(entry, path, "itemType", kind.itemType)) {
        // Two conditions: the type must be one of the known resource types, and the engine must
        // already hold an item template of that name. Item templates therefore have to be
        // registered before this content is read.
        if (std::find(kResourceItemTypes.begin(), kResourceItemTypes.end(), kind.itemType) ==
            kResourceItemTypes.end()) {
            read.Fail(AssetReader::Join(path, "itemType"),
                      "must be one of " + AssetReader::Listing(kResourceItemTypes));
        } else if (!templates.Has(kind.itemType)) {
            read.Fail(AssetReader::Join(path, "itemType"), "has no item template \"" + kind.itemType + "\"");
        }
    }

    // Read as a float so that a fraction gets the message about whole numbers: 2.5 differs from
    // its floor 2 and is refused, while 3 passes and is cast. The lower bound of 1 also matters
    // later, since the level builders divide by this maximum.
    float level = 0;
    if (read.Number(entry, path, "maxResourceLevel", level)) {
        if (level < 1 || level > kMaxResourceLevel || level != std::floor(level)) {
            read.Fail(AssetReader::Join(path, "maxResourceLevel"),
                      "must be a whole number from 1 to " + std::to_string(kMaxResourceLevel));
        } else {
            kind.maxResourceLevel = static_cast<int>(level);
        }
    }
    const bool timing =
        read.All({read.Above(entry, path, "regrowthDuration", 0.0f, kind.regrowthDuration) &&
                      read.NotLongerThanAWait(path, "regrowthDuration", kind.regrowthDuration),
                  read.NotNegative(entry, path, "moveDuration", kind.moveDuration) &&
                      read.NotLongerThanAWait(path, "moveDuration", kind.moveDuration)});
    // Kept apart from `timing` because the obstacle and bot target checks below compare against
    // the radius and must be skipped when it could not be read.
    const bool zone = read.Above(entry, path, "zoneRadius", 0.0f, kind.zoneRadius);

    // An absent or null obstacle is valid and leaves the optional empty: such a node gets no
    // navigation obstacle and no solid disc, and characters walk through it.
    kind.obstacle.reset();
    bool obstacle = true;
    if (entry.contains("obstacle") && !entry["obstacle"].is_null()) {
        glm::vec2 size(0.0f);
        obstacle = read.Vec(entry, path, "obstacle", size);
        if (obstacle && (size.x <= 0 || size.y <= 0)) {
            obstacle = read.Fail(AssetReader::Join(path, "obstacle"), "sizes must be above 0");
        }
        // Stored before the comparison with the zone, so an obstacle that is too wide still takes
        // part in the bot target check further down.
        if (obstacle) kind.obstacle = size;
        // Characters stop at the footprint; the zone must reach past it, or nobody could harvest.
        if (obstacle && zone && std::max(size.x, size.y) / 2 >= kind.zoneRadius) {
            obstacle = read.Fail(AssetReader::Join(path, "obstacle"),
                                 "reaches the edge of the node's zone: a character stopped by it could "
                                 "not stand in the zone");
        }
    }

    // The target is relative to the node. Without one there is nothing left to check, so this
    // returns at once; earlier errors are already held by the reader.
    if (!read.Vec(entry, path, "botTarget", kind.botTarget)) return false;
    // Distance on the ground only; the target's height does not count. A target exactly on the
    // zone's edge is accepted.
    const float reach = std::hypot(kind.botTarget.x, kind.botTarget.z);
    if (zone && reach > kind.zoneRadius) {
        return read.Fail(AssetReader::Join(path, "botTarget"),
                         "lies outside the node's zone: a bot standing there would not count as working it");
    }
    // The node sits at the origin of its own space, so a zero centre tests the target against its
    // own obstacle. ReadField repeats the test against the other nodes' obstacles. In the message,
    // to_string gives six decimals and the cut keeps four characters, so 0.5 reads as "0.50".
    if (kind.obstacle && Blocks(glm::vec3(0.0f), *kind.obstacle, AgentRadius(), kind.botTarget)) {
        return read.Fail(AssetReader::Join(path, "botTarget"),
                         "lies within " + std::to_string(AgentRadius()).substr(0, 4) +
                             " m of the node's own obstacle: no bot can stand there");
    }
    return timing && zone && obstacle;
}

// The position of a kind in `kinds` becomes its identity: NodePlacement::kind is an index into
// this vector, so it must not be reordered or thinned out once fields have been read against it.
bool ReadKinds(AssetReader& read, const Json& json, const platform::Templates& templates,
               std::vector<NodeKind>& kinds) {
    const Json* list = read.Member(json, "", "kinds");
    if (list == nullptr) return false;
    if (!list->is_object() || list->empty())
        return read.Fail("kinds", "must be an object of node kinds by name");
    kinds.clear();
    // In the loop the call to ReadKind stands left of &&, so the remaining kinds are still read
    // after one has failed.
    bool ok = true;
    for (const auto& [name, entry] : list->items()) {
        NodeKind kind;
        kind.name = name;
        // A bad kind keeps its place, so that the fields' nodes of it are not told it is missing.
        ok = ReadKind(read, entry, "kinds." + name, templates, kind) && ok;
        kinds.push_back(std::move(kind));
    }
    return ok;
}

// Works in two passes. The first reads the nodes one by one and checks them against the ground;
// the second compares them in pairs and runs only if the first placed them all. `kinds` must be
// filled before.
bool ReadField(AssetReader& read, const Json& entry, const std::string& path,
               const std::vector<NodeKind>& kinds, FieldLayout& field) {
    if (!read.Exactly(entry, path, {"groundSize", "nodes"}) && !entry.is_object()) return false;
    bool ground = read.Vec(entry, path, "groundSize", field.groundSize);
    if (ground && (field.groundSize.x <= 0 || field.groundSize.y <= 0 || field.groundSize.x > kMaxFieldSize ||
                   field.groundSize.y > kMaxFieldSize)) {
        ground = read.Fail(AssetReader::Join(path, "groundSize"),
                           "must be above 0 and at most " + std::to_string(static_cast<int>(kMaxFieldSize)) +
                               " m each way, so that the field fits its slot");
    }
    const Json* nodes = read.Member(entry, path, "nodes");
    if (nodes == nullptr) return false;
    const std::string nodesPath = AssetReader::Join(path, "nodes");
    if (!nodes->is_array() || nodes->empty())
        return read.Fail(nodesPath, "must be a non-empty array of nodes");

    // Nodes are placed relative to the field's centre, so the ground reaches half its size to
    // either side.
    const glm::vec2 half = field.groundSize / 2.0f;
    field.nodes.clear();
    bool placed = true;
    for (std::size_t i = 0; i < nodes->size(); ++i) {
        const std::string nodePath = AssetReader::Index(nodesPath, i);
        const Json& node = (*nodes)[i];
        std::string kindName;
        NodePlacement placement;
        // All three parts are read even if the first fails. A node that fails is skipped and
        // `placed` is cleared, but the loop goes on to check the nodes after it.
        if (!read.All({read.Exactly(node, nodePath, {"kind", "position"}),
                       read.Text(node, nodePath, "kind", kindName),
                       read.Vec(node, nodePath, "position", placement.position)})) {
            placed = false;
            continue;
        }
        const auto kind =
            std::find_if(kinds.begin(), kinds.end(), [&](const NodeKind& k) { return k.name == kindName; });
        if (kind == kinds.end()) {
            placed = read.Fail(AssetReader::Join(nodePath, "kind"), "names no kind of \"kinds\"");
            continue;
        }
        // The iterator's distance from the start is the kind's index, which later code uses
        // without a range check.
        placement.kind = static_cast<int>(kind - kinds.begin());
        const glm::vec3& p = placement.position;
        // The whole zone must lie on the ground, not just the centre: on a ground 20 m wide a node
        // with a zone radius of 1.5 may stand at most 8.5 m from the middle. Skipped when the
        // ground size itself was bad.
        if (ground &&
            (std::abs(p.x) + kind->zoneRadius > half.x || std::abs(p.z) + kind->zoneRadius > half.y)) {
            placed = read.Fail(AssetReader::Join(nodePath, "position"),
                               "puts the node's zone outside the field's ground");
            continue;
        }
        // Only nodes that passed are added, so after a failure the indices here would no longer
        // match those in the file. The pair checks name nodes by index, another reason to stop
        // before them.
        field.nodes.push_back(placement);
    }
    // The rules between nodes need every node where it belongs.
    if (!placed) return false;

    // Bots must be able to stand at every node, and obstacles must leave room between them.
    bool ok = true;
    for (std::size_t i = 0; i < field.nodes.size(); ++i) {
        const NodePlacement& a = field.nodes[i];
        const NodeKind& kindA = kinds[a.kind];
        // The node's position plus the kind's offset is the spot where BuildNode will put the
        // "BotTarget" object.
        const glm::vec3 target = a.position + kindA.botTarget;
        for (std::size_t j = 0; j < field.nodes.size(); ++j) {
            const NodePlacement& b = field.nodes[j];
            const NodeKind& kindB = kinds[b.kind];
            if (!kindB.obstacle) continue;
            // Runs in both directions, since a's target may be blocked by b while b's is clear of
            // a. The node itself is left out because ReadKind has tested that case for the kind.
            if (j != i && Blocks(b.position, *kindB.obstacle, AgentRadius(), target)) {
                ok = read.Fail(AssetReader::Index(nodesPath, i),
                               "its bot target is blocked by the obstacle of node " + std::to_string(j));
            }
            // Overlap is symmetric, so j > i reports a pair once, at its later node. Adding the
            // two sizes turns the test of box against box into point against box: widths 1 and 2
            // give a half width of 1.5, so centres 1.5 apart just touch and are allowed.
            if (j > i && kindA.obstacle &&
                Blocks(b.position, *kindA.obstacle + *kindB.obstacle, 0.0f, a.position)) {
                ok = read.Fail(AssetReader::Index(nodesPath, j),
                               "its obstacle overlaps the one of node " + std::to_string(i));
            }
        }
    }
    return ok;
}

// Unknown keys are reported first; then the known keys are read in the order of
// kResourceFieldKeys, not in file order. All of them must be present, and the result follows the
// order of that list.
bool ReadFields(AssetReader& read, const Json& json, const std::vector<NodeKind>& kinds,
                std::vector<FieldLayout>& fields) {
    const Json* list = read.Member(json, "", "fields");
    if (list == nullptr) return false;
    if (!list->is_object()) return read.Fail("fields", "must be an object of fields by unlock key");
    bool ok = true;
    for (const auto& [key, entry] : list->items()) {
        if (std::find(kResourceFieldKeys.begin(), kResourceFieldKeys.end(), key) ==
            kResourceFieldKeys.end()) {
            ok = read.Fail("fields." + key, "is no resource field; the unlock keys are " +
                                                AssetReader::Listing(kResourceFieldKeys));
        }
    }
    fields.clear();
    for (std::string_view key : kResourceFieldKeys) {
        const Json* entry = read.Member(*list, "fields", key);
        if (entry == nullptr) {
            ok = false;
            continue;
        }
        FieldLayout field;
        field.key = std::string(key);
        // ReadField comes first in the && so that it runs even when an earlier field has failed.
        ok = ReadField(read, *entry, "fields." + field.key, kinds, field) && ok;
        fields.push_back(std::move(field));
    }
    return ok;
}

// --- Looks ------------------------------------------------------------------------------------

struct MaterialLook {
    std::string_view name;
    glm::vec4 color;
    glm::vec3 emission;
};
// Colours are RGBA, and an empty emission means none. The builders look these up by name, so
// renaming an entry here means renaming it there too.
constexpr MaterialLook kMaterials[] = {
    {"Resources/Bark", {0.45f, 0.29f, 0.15f, 1}, {}},
    {"Resources/Leaves", {0.2f, 0.58f, 0.24f, 1}, {}},
    {"Resources/LeavesLight", {0.35f, 0.7f, 0.3f, 1}, {}},
    {"Resources/Rock", {0.58f, 0.58f, 0.6f, 1}, {}},
    {"Resources/RockDark", {0.36f, 0.36f, 0.4f, 1}, {}},
    {"Resources/Ore", {0.3f, 0.55f, 0.9f, 1}, {0.08f, 0.16f, 0.3f}},
    {"Resources/Stalk", {0.42f, 0.62f, 0.2f, 1}, {}},
    {"Resources/Cob", {0.97f, 0.82f, 0.2f, 1}, {0.05f, 0.04f, 0.0f}},
    {"Resources/Stubble", {0.7f, 0.62f, 0.35f, 1}, {}},
    {"Resources/Soil", {0.42f, 0.3f, 0.2f, 1}, {}},
    {"Resources/Water", {0.2f, 0.52f, 0.86f, 0.9f}, {0.0f, 0.03f, 0.06f}},
    {"Resources/Fin", {0.1f, 0.35f, 0.42f, 1}, {}},
    {"Resources/Grass", {0.48f, 0.7f, 0.36f, 1}, {}},
    {"Resources/Gravel", {0.66f, 0.63f, 0.58f, 1}, {}},
    {"Tools/Handle", {0.55f, 0.38f, 0.2f, 1}, {}},
    {"Tools/Blade", {0.78f, 0.8f, 0.84f, 1}, {0.05f, 0.05f, 0.05f}},
};

// Gives null for a name that is not registered, so RegisterMaterials has to run before anything is
// built.
const platform::Material* Mat(platform::Engine& engine, std::string_view name) {
    return platform::Materials::In(engine.assets()).Find(name);
}

// Names already present are left alone. That makes repeated calls harmless, and a material
// registered earlier under one of these names keeps its own look.
void RegisterMaterials(platform::Engine& engine) {
    platform::Materials& materials = platform::Materials::In(engine.assets());
    for (const MaterialLook& material : kMaterials) {
        if (materials.Find(material.name) == nullptr) {
            materials.Add(platform::Material{std::string(material.name), material.color, material.emission});
        }
    }
}

// Adds one more renderer to the object instead of creating a child. A shape made of several calls
// thus belongs to one object, and switching a level object off hides all its parts together.
platform::MeshRenderer& Mesh(GameObject& object, PrimitiveShape shape, const platform::Material* material,
                             const glm::vec3& offset, const glm::vec3& scale,
                             const glm::vec3& tilt = glm::vec3(0)) {
    auto& mesh = object.AddComponent<platform::MeshRenderer>(shape, material);
    mesh.localOffset = offset;
    mesh.localScale = scale;
    mesh.localRotation = platform::EulerDegrees(tilt);
    return mesh;
}

// A point on a small ring, so repeated parts (pebbles, shards, fins) spread evenly.
glm::vec3 Ring(int i, int count, float radius, float y) {
    // Part 0 lies on the x axis and the rest follow at equal angles: with a count of 4, part 1 is
    // a quarter turn on, at z = radius. The lower bound of 1 keeps a count of 0 from dividing by
    // zero.
    const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(std::max(count, 1));
    return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

// How many of `most` parts show at level k of max.
int PartsAt(int k, int max, int most) {
    // Division rounded up, so a level above 0 shows at least one part and the top level shows all:
    // with max 3 and most 5, levels 0 to 3 give 0, 2, 4 and 5. `max` must be at least 1.
    return (k * most + max - 1) / max;
}

void BuildTreeLevel(platform::Engine& e, GameObject& level, int k, int max) {
    const auto* bark = Mat(e, "Resources/Bark");
    // An empty tree is a low stump, so the node stays visible while it regrows.
    if (k == 0) {
        Mesh(level, PrimitiveShape::Cylinder, bark, {0, 0.12f, 0}, {0.4f, 0.24f, 0.4f});
        return;
    }
    // The crown grows with the level and reaches full scale at the maximum: with max 3, level 1
    // gives 0.55 + 0.15 = 0.7 and level 3 gives 1. The trunk keeps its size.
    const float s = 0.55f + 0.45f * static_cast<float>(k) / static_cast<float>(max);
    Mesh(level, PrimitiveShape::Cylinder, bark, {0, 0.5f, 0}, {0.3f, 1.0f, 0.3f});
    Mesh(level, PrimitiveShape::Cone, Mat(e, "Resources/Leaves"), {0, 1.0f + 0.6f * s, 0},
         {1.6f * s, 1.3f * s, 1.6f * s});
    Mesh(level, PrimitiveShape::Cone, Mat(e, "Resources/LeavesLight"), {0, 1.0f + 1.4f * s, 0},
         {1.1f * s, 1.0f * s, 1.1f * s});
}

void BuildRockLevel(platform::Engine& e, GameObject& level, int k, int max) {
    const auto* rock = Mat(e, "Resources/Rock");
    if (k == 0) {
        for (int i = 0; i < 3; ++i)
            Mesh(level, PrimitiveShape::Sphere, rock, Ring(i, 3, 0.3f, 0.05f), {0.3f, 0.1f, 0.3f});
        return;
    }
    // Runs from just above half size to 1 at the top level; with max 4, level 1 gives 0.625.
    const float s = 0.5f + 0.5f * static_cast<float>(k) / static_cast<float>(max);
    Mesh(level, PrimitiveShape::Sphere, rock, {0, 0.38f * s, 0}, {1.05f * s, 0.8f * s, 0.95f * s});
    // Level 1 is the bare rock and each further level adds a pebble. They are spread anew for
    // their number, so they shift between levels.
    const int pebbles = k - 1;
    for (int i = 0; i < pebbles; ++i) {
        Mesh(level, PrimitiveShape::Sphere, Mat(e, "Resources/RockDark"), Ring(i, pebbles, 0.5f, 0.12f),
             {0.35f, 0.25f, 0.3f});
    }
}

void BuildMetalLevel(platform::Engine& e, GameObject& level, int k, int max) {
    Mesh(level, PrimitiveShape::Sphere, Mat(e, "Resources/RockDark"), {0, 0.32f, 0}, {1.0f, 0.65f, 0.9f});
    const int shards = PartsAt(k, max, 5);
    for (int i = 0; i < shards; ++i) {
        // The ring always has five places, whatever the number of shards, so shards stay where
        // they are as the level changes and the missing ones leave gaps.
        const glm::vec3 at = Ring(i, 5, 0.22f, 0.62f);
        // The tilt grows with the shard's distance from the centre, which fans them out: shard 0
        // sits at x = 0.22, z = 0 and is turned by -13.2 degrees about z.
        Mesh(level, PrimitiveShape::Box, Mat(e, "Resources/Ore"), at, {0.13f, 0.5f, 0.13f},
             {at.z * 60.0f, 0.0f, -at.x * 60.0f});
    }
}

void BuildCornLevel(platform::Engine& e, GameObject& level, int k, int max) {
    constexpr int kGrid = 3;
    constexpr float kSpacing = 0.55f;
    // A harvested patch shows stubble in all nine places; otherwise the stalks fill the grid row
    // by row. With max 3, levels 1, 2 and 3 show 3, 6 and 9 stalks.
    const int stalks = k == 0 ? kGrid * kGrid : PartsAt(k, max, kGrid * kGrid);
    for (int i = 0; i < stalks; ++i) {
        // Column from the remainder, row from the quotient, both shifted by 1 to centre the grid:
        // i = 5 is column 2, row 1, so x = 0.55 and z = 0.
        const glm::vec3 at{(static_cast<float>(i % kGrid) - 1) * kSpacing, 0,
                           (static_cast<float>(i / kGrid) - 1) * kSpacing};
        if (k == 0) {
            Mesh(level, PrimitiveShape::Cylinder, Mat(e, "Resources/Stubble"), at + glm::vec3(0, 0.1f, 0),
                 {0.06f, 0.16f, 0.06f});
            continue;
        }
        Mesh(level, PrimitiveShape::Cylinder, Mat(e, "Resources/Stalk"), at + glm::vec3(0, 0.65f, 0),
             {0.07f, 1.1f, 0.07f});
        Mesh(level, PrimitiveShape::Capsule, Mat(e, "Resources/Cob"), at + glm::vec3(0.07f, 0.85f, 0),
             {0.11f, 0.3f, 0.11f}, {0, 0, -15});
    }
}

void BuildPondLevel(platform::Engine& e, GameObject& level, int k, int /*max*/) {
    // Fins cutting the water, one per fish left; an empty pond is just still water.
    for (int i = 0; i < k; ++i) {
        Mesh(level, PrimitiveShape::Cone, Mat(e, "Resources/Fin"), Ring(i, k, 0.55f, 0.14f),
             {0.12f, 0.22f, 0.2f});
    }
}

// What does not change with the level: the bed of a corn patch, the water of a pond.
void BuildBase(platform::Engine& e, GameObject& node, const NodeKind& kind) {
    if (kind.look == NodeLook::CornPatch) {
        GameObject& bed = e.CreateObject("Bed", &node.transform());
        Mesh(bed, PrimitiveShape::Box, Mat(e, "Resources/Soil"), {0, 0.04f, 0}, {1.8f, 0.08f, 1.8f});
    } else if (kind.look == NodeLook::FishPond) {
        // The water fills the obstacle's footprint, so it ends where characters are stopped.
        // Without an obstacle it spans 70% of the zone's diameter: 2.8 for a zone radius of 2. The
        // gravel disc is 0.3 wider and lies lower, which leaves a rim.
        const glm::vec2 size = kind.obstacle.value_or(glm::vec2(2.0f * kind.zoneRadius * 0.7f));
        GameObject& water = e.CreateObject("Water", &node.transform());
        Mesh(water, PrimitiveShape::Cylinder, Mat(e, "Resources/Gravel"), {0, 0.02f, 0},
             {size.x + 0.3f, 0.04f, size.y + 0.3f});
        Mesh(water, PrimitiveShape::Cylinder, Mat(e, "Resources/Water"), {0, 0.05f, 0},
             {size.x, 0.04f, size.y});
    }
}

void BuildLevel(platform::Engine& e, GameObject& level, const NodeKind& kind, int k) {
    switch (kind.look) {
        case NodeLook::Tree:
            BuildTreeLevel(e, level, k, kind.maxResourceLevel);
            break;
        case NodeLook::Rock:
            BuildRockLevel(e, level, k, kind.maxResourceLevel);
            break;
        case NodeLook::MetalVein:
            BuildMetalLevel(e, level, k, kind.maxResourceLevel);
            break;
        case NodeLook::CornPatch:
            BuildCornLevel(e, level, k, kind.maxResourceLevel);
            break;
        case NodeLook::FishPond:
            BuildPondLevel(e, level, k, kind.maxResourceLevel);
            break;
    }
}

glm::vec4 ChipColour(NodeLook look) {
    switch (look) {
        case NodeLook::Tree:
            return {0.6f, 0.42f, 0.2f, 1};
        case NodeLook::Rock:
            return {0.62f, 0.62f, 0.62f, 1};
        case NodeLook::MetalVein:
            return {0.5f, 0.75f, 1.0f, 1};
        case NodeLook::CornPatch:
            return {0.9f, 0.85f, 0.3f, 1};
        case NodeLook::FishPond:
            return {0.75f, 0.9f, 1.0f, 1};
    }
    return glm::vec4(1.0f);
}

// Fields other than the forest and the stone mine get soil.
const char* GroundMaterial(std::string_view key) {
    if (key == "Forest") return "Resources/Grass";
    if (key == "StoneMine") return "Resources/Gravel";
    return "Resources/Soil";
}

// `field` must already carry its ResourceSourceController, because the finished generator is added
// to that component's list. The objects handed to the generator are children of the node, so they
// belong to the same hierarchy.
void BuildNode(platform::Engine& e, GameObject& field, const NodeKind& kind, const NodePlacement& placement,
               int index, int layer) {
    GameObject& node = e.CreateObject(kind.name + " " + std::to_string(index), &field.transform());
    node.transform().SetLocalPosition(placement.position);
    node.SetLayer(layer);

    auto& zone = node.AddComponent<platform::SphereCollider>();
    // A trigger, so that the zone detects characters without stopping them.
    zone.isTrigger = true;
    zone.SetRadius(kind.zoneRadius);
    if (kind.obstacle) {
        // The footprint's sizes lie along x and z. With a height of 2 and its centre at y = 1, the
        // obstacle stands on the ground instead of being half sunk.
        const glm::vec3 footprint(kind.obstacle->x, 2.0f, kind.obstacle->y);
        node.AddComponent<platform::NavGeometry>(platform::NavGeometry::Kind::Obstacle, footprint,
                                                 glm::vec3(0.0f, 1.0f, 0.0f));
        // The player walks by physics, not on the walkable surface: a disc across the footprint
        // stops it (trunks, rocks and the pond are round, and a disc needs no turning each step).
        // On its own object and the default layer, so the harvest look-up on the node's layer
        // finds only the zone, which reaches past the disc on every side.
        GameObject& solid = e.CreateObject("Solid", &node.transform());
        // Half the longer side, which ReadKind has made sure is less than the zone radius. A
        // character held at the disc's edge can therefore still be inside the zone.
        solid.AddComponent<platform::SphereCollider>().SetRadius(0.5f * std::max(footprint.x, footprint.z));
    }
    BuildBase(e, node, kind);

    GameObject& visual = e.CreateObject("Visual", &node.transform());
    // Both ends are included, so a maximum of 3 makes four children, created in ascending order so
    // that the child index equals the level. Only the full one starts active, and the generator
    // receives just their parent.
    for (int k = 0; k <= kind.maxResourceLevel; ++k) {
        GameObject& level = e.CreateObject("Level " + std::to_string(k), &visual.transform());
        BuildLevel(e, level, kind, k);
        level.SetActive(k == kind.maxResourceLevel);
    }

    GameObject& target = e.CreateObject("BotTarget", &node.transform());
    target.transform().SetLocalPosition(kind.botTarget);

    GameObject& chips = e.CreateObject("HitParticle", &node.transform());
    chips.transform().SetLocalPosition({0, 0.8f, 0});
    auto& particle = chips.AddComponent<platform::ParticleEffect>();
    // Keeps the chips from bursting when the field appears; the generator gets the effect as its
    // hit particle.
    particle.playOnEnable = false;
    particle.burstCount = 8;
    particle.speed = 2.5f;
    particle.lifetime = 0.45f;
    particle.size = 0.12f;
    particle.spreadAngle = 60.0f;
    particle.gravity = 6.0f;
    particle.color = ChipColour(kind.look);

    auto& generator = node.AddComponent<ResourceSource::ResourceGenerator>();
    // The same shared variable that AddHarvester gives to the tool for this item type, which ties
    // a node to its tool.
    generator.stackItemKey = &ItemTypeVariable(e.assets(), kind.itemType);
    generator.resourceParent = &visual.transform();
    generator.botTargetPosition = &target.transform();
    generator.regrowthDuration = kind.regrowthDuration;
    generator.maxResourceLevel = kind.maxResourceLevel;
    generator.moveDuration = kind.moveDuration;
    generator.hitParticle = &particle;
    RaisePlayerHarvestedItems(generator);
    field.GetComponent<ResourceSource::ResourceSourceController>()->generators.push_back(&generator);
}

void BuildField(platform::Engine& e, GameObject& root, const FieldLayout& layout,
                const std::vector<NodeKind>& kinds, int layer) {
    // The controller comes first because BuildNode looks it up on the root to add its generator.
    root.AddComponent<ResourceSource::ResourceSourceController>().generators.reserve(layout.nodes.size());
    GameObject& ground = e.CreateObject("Ground", &root.transform());
    Mesh(ground, PrimitiveShape::Plane, Mat(e, GroundMaterial(layout.key)), {0, 0.01f, 0},
         {layout.groundSize.x, 1.0f, layout.groundSize.y});
    for (std::size_t i = 0; i < layout.nodes.size(); ++i) {
        BuildNode(e, root, kinds[layout.nodes[i].kind], layout.nodes[i], static_cast<int>(i), layer);
    }
}

// --- Tools ------------------------------------------------------------------------------------

void BuildTool(platform::Engine& e, GameObject& tool, std::string_view name) {
    const auto* handle = Mat(e, "Tools/Handle");
    const auto* blade = Mat(e, "Tools/Blade");
    // Names other than those tested here fall through to the last branch, a short handle with a
    // blade bent from two boxes, so a new tool needs its own branch to look different.
    if (name == "Axe") {
        Mesh(tool, PrimitiveShape::Cylinder, handle, {0, 0.3f, 0}, {0.05f, 0.6f, 0.05f});
        Mesh(tool, PrimitiveShape::Box, blade, {0.1f, 0.55f, 0}, {0.2f, 0.16f, 0.04f});
    } else if (name == "Pickaxe" || name == "MetalPickaxe") {
        Mesh(tool, PrimitiveShape::Cylinder, handle, {0, 0.3f, 0}, {0.05f, 0.6f, 0.05f});
        Mesh(tool, PrimitiveShape::Box, name == "Pickaxe" ? blade : Mat(e, "Resources/Ore"), {0, 0.6f, 0},
             {0.42f, 0.06f, 0.06f});
    } else if (name == "Harpoon") {
        Mesh(tool, PrimitiveShape::Cylinder, handle, {0, 0.45f, 0}, {0.04f, 0.9f, 0.04f});
        Mesh(tool, PrimitiveShape::Cone, blade, {0, 0.98f, 0}, {0.09f, 0.18f, 0.09f});
    } else {
        Mesh(tool, PrimitiveShape::Cylinder, handle, {0, 0.15f, 0}, {0.05f, 0.3f, 0.05f});
        Mesh(tool, PrimitiveShape::Box, blade, {0.12f, 0.36f, 0}, {0.28f, 0.03f, 0.05f}, {0, 0, 35});
        Mesh(tool, PrimitiveShape::Box, blade, {0.26f, 0.28f, 0}, {0.12f, 0.03f, 0.05f}, {0, 0, -40});
    }
}

// Searches depth first: a child is tested, then everything below it, before the next sibling. The
// parent itself is not considered, the first match wins, and null means that no descendant has the
// name.
GameObject* FindDescendant(platform::Transform& parent, std::string_view name) {
    for (platform::Transform* child : parent.children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
        if (GameObject* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

// Where a tool mount is created, relative to the character, when the caller gives none and the
// character has no "ToolMount" of its own.
constexpr glm::vec3 kHandHeight{0.35f, 0.9f, 0.3f};

}  // namespace

// Reads into a local result and moves it out at the end, so `settings` is untouched when this
// returns false.
bool ReadResourceSettings(const Json& json, std::string_view file, const platform::Templates& templates,
                          ResourceSettings& settings, ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    if (!read.Exactly(json, "", {"harvester", "kinds", "fields"}) && !json.is_object()) return false;
    ResourceSettings result;
    ReadHarvester(read, json, result.harvester);
    ReadKinds(read, json, templates, result.kinds);
    ReadFields(read, json, result.kinds, result.fields);
    // The three readers' return values are dropped on purpose of this one test. It must precede
    // the check below, which would otherwise report an item type as missing merely because its
    // node was rejected.
    if (!read.Ok()) return false;
    // Each resource type needs at least one placed node that yields it; a kind that is defined but
    // stands in no field does not count.
    for (std::string_view type : kResourceItemTypes) {
        const bool harvestable =
            std::any_of(result.fields.begin(), result.fields.end(), [&](const FieldLayout& f) {
                return std::any_of(f.nodes.begin(), f.nodes.end(), [&](const NodePlacement& n) {
                    return result.kinds[n.kind].itemType == type;
                });
            });
        if (!harvestable) return read.Fail("fields", "no node yields \"" + std::string(type) + "\"");
    }
    settings = std::move(result);
    return true;
}

// Finds the layer by name or claims the first unnamed index from 8 up; if Define refuses an index,
// the search goes on. Later calls find the name again, so the nodes and the harvesters' mask agree
// whichever side asks first. Returns -1 when no index is left.
int ResourceLayer() {
    if (const int layer = platform::Layers::NameToLayer(kResourceLayer); layer >= 0) return layer;
    for (int index = 8; index < platform::Layers::kCount; ++index) {
        if (platform::Layers::LayerToName(index).empty() && platform::Layers::Define(index, kResourceLayer)) {
            return index;
        }
    }
    return -1;
}

// The variable is named "ItemType/" plus the type and holds the type itself. Nodes and tools keep
// its address, so both must get it through here.
platform::Variable<std::string>& ItemTypeVariable(platform::Assets& assets, std::string_view type) {
    return assets.Var<std::string>("ItemType/" + std::string(type), std::string(type));
}

bool RegisterResourceSources(platform::Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kResourcesFile, error);
    return json && RegisterResourceSources(engine, *json, kResourcesFile, error);
}

// Everything that can fail, the content and the free layer, comes before the first registration,
// so a false result leaves no materials, settings or templates behind.
bool RegisterResourceSources(platform::Engine& engine, const Json& content, std::string_view file,
                             ContentError& error) {
    ResourceSettings settings;
    if (!ReadResourceSettings(content, file, engine.templates(), settings, error)) return false;
    const int layer = ResourceLayer();
    if (layer < 0) {
        error = {std::string(file), "", "no free collision layer left for \"Resource\""};
        return false;
    }
    RegisterMaterials(engine);
    for (std::string_view type : kResourceItemTypes)
        ItemTypeVariable(engine.assets(), type);
    // After the move `settings` is spent, which is why the loop below reads from `stored`.
    ResourceSettings& stored = engine.assets().Object<ResourceSettings>(kResourceSettingsAsset);
    stored = std::move(settings);
    for (const FieldLayout& layout : stored.fields) {
        // The builder runs later, when the template is instantiated, so it captures copies of the
        // layout and kinds. A later change to the stored settings does not reach templates that
        // are already registered.
        engine.templates().Register(std::string(kResourceFieldPrefix) + layout.key,
                                    [layout, kinds = stored.kinds, layer](GameObject& root) {
                                        BuildField(root.engine(), root, layout, kinds, layer);
                                    });
    }
    return true;
}

void AddHarvester(GameObject& character, CrewController* crew, platform::Transform* toolMount) {
    platform::Engine& engine = character.engine();
    // Needed here as well because the tools built below look their materials up, and this may run
    // on an engine where the resource content was not registered. In that case the harvester also
    // falls back to the default settings.
    RegisterMaterials(engine);
    const auto* settings = engine.assets().Find<ResourceSettings>(kResourceSettingsAsset);
    const HarvesterSettings values = settings != nullptr ? settings->harvester : HarvesterSettings{};

    auto& tools = character.AddComponent<ResourceSource::ToolHandler>();
    for (const ToolKind& kind : kHarvestTools) {
        // A character that already has an object with the tool's name keeps its own model; a
        // simple one is built only for the names that are missing.
        GameObject* tool = FindDescendant(character.transform(), kind.name);
        if (tool == nullptr) {
            // The mount is looked for or created at the first missing tool. Storing it in the
            // parameter makes the following tools share it, and a character with a full set of
            // tools gets none.
            if (toolMount == nullptr) {
                GameObject* mount = FindDescendant(character.transform(), "ToolMount");
                if (mount == nullptr) {
                    mount = &engine.CreateObject("ToolMount", &character.transform());
                    mount->transform().SetLocalPosition(kHandHeight);
                    mount->transform().SetLocalRotation(platform::EulerDegrees({35.0f, 0.0f, 0.0f}));
                }
                toolMount = &mount->transform();
            }
            tool = &engine.CreateObject(std::string(kind.name), toolMount);
            BuildTool(engine, *tool, kind.name);
        }
        // All tools start hidden, including those that came with the character; the ToolHandler
        // holds them paired with their item type.
        tool->SetActive(false);
        tools.tools.push_back({&ItemTypeVariable(engine.assets(), kind.itemType), tool});
    }

    auto& harvester = character.AddComponent<ResourceSource::SourceCollectHandler>();
    harvester.crewController = crew;
    harvester.collectRadius = values.collectRadius;
    harvester.waitBeforeCollect = values.waitBeforeCollect;
    harvester.collectInterval = values.collectInterval;
    harvester.resourceLayerMask = platform::LayerMask::Layer(ResourceLayer());
    harvester.toolHandler = &tools;
    // The channel is fetched once and its pointer captured, so raising the event needs no look-up
    // by name. The channel has to outlive the character.
    auto* collected = &engine.assets().Chan<std::string>(kResourceCollectChannel);
    harvester.collectResourceEvent.Add(
        [collected](const std::string& itemType) { collected->Raise(itemType); });
}

}  // namespace content
