/*
 * Turns the parsed island JSON into an IslandLayout, checking values as it goes. One AssetReader
 * takes the complaints of the whole read, so a bad member does not stop the reading of the others,
 * and its Ok() at the end decides the result. The values are gathered in a local layout that
 * replaces the caller's only on success. The bounds checks come last, since they compare the
 * positions with the ground size read at the start.
 */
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
    bool ok = true;
    for (std::size_t i = 0; i < list->size(); ++i) {
        // The read below stands left of "&& ok" so that it runs for each entry; with ok first, one
        // bad entry would cut short the reading of those after it.
        glm::vec3 point(0.0f);
        // A bad point is reported and stands at the centre: the others keep their numbers.
        ok = read.Vec((*list)[i], AssetReader::Index(name, i), point) && ok;
        out.push_back(point);
    }
    return ok;
}

// The ground is centred on the origin, and groundSize.y is its depth along z. With a 64 × 64
// ground, x and z may run from -32 to 32, both edges included; the height is not looked at.
bool Inside(const glm::vec2& groundSize, const glm::vec3& point) {
    return std::abs(point.x) <= groundSize.x / 2 && std::abs(point.z) <= groundSize.y / 2;
}

}  // namespace

bool ReadIslandLayout(const platform::Json& json, std::string_view file, IslandLayout& layout,
                      ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    IslandLayout result;
    // Wrong members alone do not end the read: as long as the content is an object, the rest is
    // still checked. Only content of another kind stops here.
    if (!read.Exactly(json, "",
                      {"groundSize", "playerStart", "groundPile", "slots", "crewSpawnPoints",
                       "armySpawnPosition", "standPositions"}) &&
        !json.is_object()) {
        return false;
    }
    if (read.Vec(json, "", "groundSize", result.groundSize) &&
        (result.groundSize.x <= 0 || result.groundSize.y <= 0)) {
        read.Fail("groundSize", "must be positive");
    }
    read.Vec(json, "", "playerStart", result.playerStart);

    // The pile follows the same rule as the whole file: an object with wrong members is still
    // read, while a missing pile or one of another kind is skipped.
    if (const platform::Json* pile = read.Member(json, "", "groundPile");
        pile != nullptr && (read.Exactly(*pile, "groundPile",
                                         {"position", "itemLimit", "moveDuration", "arcHeight", "direction",
                                          "space", "groundSize"}) ||
                            pile->is_object())) {
        PileLayout& p = result.groundPile;
        // Checked once all are read, so that a missing member is named before a bad value.
        float limit = 0;
        // Both are read as floats, so a fraction can be refused below instead of being cut off by
        // the cast.
        float direction = 0;
        // The elements of a braced list are all evaluated, from left to right, so one unreadable
        // member does not hide the next, as a chain of && would. The && inside the list only keeps
        // the length check from judging a duration that was not read.
        read.All({read.Vec(*pile, "groundPile", "position", p.position),
                  read.Number(*pile, "groundPile", "itemLimit", limit),
                  read.Number(*pile, "groundPile", "moveDuration", p.moveDuration) &&
                      read.NotLongerThanAWait("groundPile", "moveDuration", p.moveDuration),
                  read.Number(*pile, "groundPile", "arcHeight", p.arcHeight),
                  read.Number(*pile, "groundPile", "direction", direction),
                  read.Vec(*pile, "groundPile", "space", p.space),
                  read.Vec(*pile, "groundPile", "groundSize", p.groundSize)});
        if (limit < 1 || limit != std::floor(limit)) {
            read.Fail("groundPile.itemLimit", "must be a whole number ≥ 1");
        } else if (limit >= 2147483648.0f) {
            // 2147483648 is 2^31, one more than the largest 32-bit int, and casting it would be
            // undefined. A limit of 2.5 has already failed above, as its floor is 2.
            read.Fail("groundPile.itemLimit", "is too large");
        } else {
            p.itemLimit = static_cast<int>(limit);
        }
        if (direction != 0 && direction != 1 && direction != 2) {
            read.Fail("groundPile.direction", "must be 0 (Y), 1 (X) or 2 (Z)");
        } else {
            // Only exactly 0, 1 or 2 gets this far, so the inner cast loses nothing.
            p.direction = static_cast<QueueDirection>(static_cast<int>(direction));
        }
        if (p.moveDuration < 0) read.Fail("groundPile.moveDuration", "must not be negative");
        if (p.groundSize.x < 1 || p.groundSize.y < 1)
            read.Fail("groundPile.groundSize", "must be at least 1 × 1");
    }

    // The results of these reads are dropped: a failure has gone to the reader, and Ok() below
    // sees it.
    ReadPoints(read, json, "slots", kMinimumSlots, result.slots);
    ReadPoints(read, json, "crewSpawnPoints", kMinimumCrewSpawnPoints, result.crewSpawnPoints);
    read.Vec(json, "", "armySpawnPosition", result.armySpawnPosition);
    ReadPoints(read, json, "standPositions", kMinimumStandPositions, result.standPositions);
    // Where the ground itself is wrong, nothing can be said to lie outside it.
    if (!read.Reported("groundSize")) {
        // A list that could not be read is empty here, so its loop does nothing. An entry left at
        // the origin passes, since the origin lies inside a ground of positive size.
        for (std::size_t i = 0; i < result.slots.size(); ++i) {
            if (!Inside(result.groundSize, result.slots[i]))
                read.Fail(AssetReader::Index("slots", i), "lies outside the island's ground");
        }
        for (std::size_t i = 0; i < result.crewSpawnPoints.size(); ++i) {
            if (!Inside(result.groundSize, result.crewSpawnPoints[i]))
                read.Fail(AssetReader::Index("crewSpawnPoints", i), "lies outside the island's ground");
        }
        for (std::size_t i = 0; i < result.standPositions.size(); ++i) {
            if (!Inside(result.groundSize, result.standPositions[i]))
                read.Fail(AssetReader::Index("standPositions", i), "lies outside the island's ground");
        }
        if (!read.Reported("playerStart") && !Inside(result.groundSize, result.playerStart))
            read.Fail("playerStart", "lies outside the island's ground");
        if (!read.Reported("armySpawnPosition") && !Inside(result.groundSize, result.armySpawnPosition))
            read.Fail("armySpawnPosition", "lies outside the island's ground");
    }
    if (!read.Ok()) return false;
    // Reached only without complaints; on each failing path the caller's layout keeps its old
    // values.
    layout = std::move(result);
    return true;
}

}  // namespace content
