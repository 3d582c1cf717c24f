#include "content/IslandLayout.h"

#include <cmath>
#include <string>

#include "content/AssetReader.h"

namespace content {

namespace {

// A list of at least `minimum` positions.
bool ReadPoints(AssetReader& read, const platform::Json& object, const char* name, std::size_t minimum,
                std::vector<glm::vec3>& out) {
    const platform::Json* list = read.Member(object, "", name);
    if (!list) return false;
    if (!list->is_array()) return read.Fail(name, "must be an array of positions");
    if (list->size() < minimum) {
        return read.Fail(name, "has " + std::to_string(list->size()) +
                                   " entries; the island needs at least " + std::to_string(minimum));
    }
    out.clear();
    for (std::size_t i = 0; i < list->size(); ++i) {
        glm::vec3 point;
        if (!read.Vec((*list)[i], AssetReader::Index(name, i), point)) return false;
        out.push_back(point);
    }
    return true;
}

bool Inside(const glm::vec2& groundSize, const glm::vec3& point) {
    return std::abs(point.x) <= groundSize.x / 2 && std::abs(point.z) <= groundSize.y / 2;
}

}  // namespace

bool ReadIslandLayout(const platform::Json& json, std::string_view file, IslandLayout& layout,
                      ContentError& error) {
    AssetReader read(file, error);
    IslandLayout result;
    if (!read.Vec(json, "", "groundSize", result.groundSize)) return false;
    if (result.groundSize.x <= 0 || result.groundSize.y <= 0)
        return read.Fail("groundSize", "must be positive");
    if (!read.Vec(json, "", "playerStart", result.playerStart)) return false;

    const platform::Json* pile = read.Member(json, "", "groundPile");
    if (!pile) return false;
    PileLayout& p = result.groundPile;
    // Checked once all are read, so that a missing member is named before a bad value.
    float limit = 0;
    float direction = 0;
    if (!read.Vec(*pile, "groundPile", "position", p.position) ||
        !read.Number(*pile, "groundPile", "itemLimit", limit) ||
        !read.Number(*pile, "groundPile", "moveDuration", p.moveDuration) ||
        !read.Number(*pile, "groundPile", "arcHeight", p.arcHeight) ||
        !read.Number(*pile, "groundPile", "direction", direction) ||
        !read.Vec(*pile, "groundPile", "space", p.space) ||
        !read.Vec(*pile, "groundPile", "groundSize", p.groundSize)) {
        return false;
    }
    if (limit < 1 || limit != std::floor(limit))
        return read.Fail("groundPile.itemLimit", "must be a whole number ≥ 1");
    if (limit >= 2147483648.0f) return read.Fail("groundPile.itemLimit", "is too large");
    p.itemLimit = static_cast<int>(limit);
    if (direction != 0 && direction != 1 && direction != 2) {
        return read.Fail("groundPile.direction", "must be 0 (Y), 1 (X) or 2 (Z)");
    }
    p.direction = static_cast<QueueDirection>(static_cast<int>(direction));
    if (p.moveDuration < 0) return read.Fail("groundPile.moveDuration", "must not be negative");
    if (p.groundSize.x < 1 || p.groundSize.y < 1)
        return read.Fail("groundPile.groundSize", "must be at least 1 × 1");

    if (!ReadPoints(read, json, "slots", kMinimumSlots, result.slots)) return false;
    if (!ReadPoints(read, json, "crewSpawnPoints", kMinimumCrewSpawnPoints, result.crewSpawnPoints))
        return false;
    for (std::size_t i = 0; i < result.slots.size(); ++i) {
        if (!Inside(result.groundSize, result.slots[i])) {
            return read.Fail(AssetReader::Index("slots", i), "lies outside the island's ground");
        }
    }
    for (std::size_t i = 0; i < result.crewSpawnPoints.size(); ++i) {
        if (!Inside(result.groundSize, result.crewSpawnPoints[i])) {
            return read.Fail(AssetReader::Index("crewSpawnPoints", i), "lies outside the island's ground");
        }
    }
    if (!Inside(result.groundSize, result.playerStart))
        return read.Fail("playerStart", "lies outside the island's ground");
    layout = std::move(result);
    return true;
}

}  // namespace content
