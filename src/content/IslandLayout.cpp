#include "content/IslandLayout.h"

#include <cmath>
#include <string>

namespace content {

namespace {

// Small readers that name the failing field.
struct Reader {
    std::string_view file;
    ContentError& error;

    bool Fail(const std::string& field, const std::string& reason) {
        error = {std::string(file), field, reason};
        return false;
    }

    const platform::Json* Member(const platform::Json& object, const std::string& path, const char* name) {
        if (!object.is_object() || !object.contains(name)) {
            Fail(path + name, "missing");
            return nullptr;
        }
        return &object[name];
    }

    bool Number(const platform::Json& value, const std::string& field, float& out) {
        if (!value.is_number()) return Fail(field, "must be a number");
        out = value.get<float>();
        if (!std::isfinite(out)) return Fail(field, "must be a finite number");
        return true;
    }

    bool Vec(const platform::Json& value, const std::string& field, float* out, std::size_t count) {
        if (!value.is_array() || value.size() != count) {
            return Fail(field, "must be an array of " + std::to_string(count) + " numbers");
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!Number(value[i], field + "[" + std::to_string(i) + "]", out[i])) return false;
        }
        return true;
    }
    bool Vec3(const platform::Json& value, const std::string& field, glm::vec3& out) {
        return Vec(value, field, &out.x, 3);
    }
    bool Vec2(const platform::Json& value, const std::string& field, glm::vec2& out) {
        return Vec(value, field, &out.x, 2);
    }

    bool Points(const platform::Json& object, const char* name, std::size_t minimum, std::vector<glm::vec3>& out) {
        const platform::Json* list = Member(object, "", name);
        if (!list) return false;
        if (!list->is_array()) return Fail(name, "must be an array of positions");
        if (list->size() < minimum) {
            return Fail(name, "has " + std::to_string(list->size()) + " entries; the island needs at least " +
                                  std::to_string(minimum));
        }
        out.clear();
        for (std::size_t i = 0; i < list->size(); ++i) {
            glm::vec3 point;
            if (!Vec3((*list)[i], std::string(name) + "[" + std::to_string(i) + "]", point)) return false;
            out.push_back(point);
        }
        return true;
    }
};

bool Inside(const glm::vec2& groundSize, const glm::vec3& point) {
    return std::abs(point.x) <= groundSize.x / 2 && std::abs(point.z) <= groundSize.y / 2;
}

}  // namespace

bool ReadIslandLayout(const platform::Json& json, std::string_view file, IslandLayout& layout,
                      ContentError& error) {
    Reader read{file, error};
    IslandLayout result;
    const platform::Json* value = read.Member(json, "", "groundSize");
    if (!value || !read.Vec2(*value, "groundSize", result.groundSize)) return false;
    if (result.groundSize.x <= 0 || result.groundSize.y <= 0) return read.Fail("groundSize", "must be positive");
    value = read.Member(json, "", "playerStart");
    if (!value || !read.Vec3(*value, "playerStart", result.playerStart)) return false;

    const platform::Json* pile = read.Member(json, "", "groundPile");
    if (!pile) return false;
    PileLayout& p = result.groundPile;
    float limit = 0;
    float direction = 0;
    if (!(value = read.Member(*pile, "groundPile.", "position")) || !read.Vec3(*value, "groundPile.position", p.position) ||
        !(value = read.Member(*pile, "groundPile.", "itemLimit")) || !read.Number(*value, "groundPile.itemLimit", limit) ||
        !(value = read.Member(*pile, "groundPile.", "moveDuration")) ||
        !read.Number(*value, "groundPile.moveDuration", p.moveDuration) ||
        !(value = read.Member(*pile, "groundPile.", "arcHeight")) ||
        !read.Number(*value, "groundPile.arcHeight", p.arcHeight) ||
        !(value = read.Member(*pile, "groundPile.", "direction")) ||
        !read.Number(*value, "groundPile.direction", direction) ||
        !(value = read.Member(*pile, "groundPile.", "space")) || !read.Vec3(*value, "groundPile.space", p.space) ||
        !(value = read.Member(*pile, "groundPile.", "groundSize")) ||
        !read.Vec2(*value, "groundPile.groundSize", p.groundSize)) {
        return false;
    }
    if (limit < 1 || limit != std::floor(limit)) return read.Fail("groundPile.itemLimit", "must be a whole number ≥ 1");
    p.itemLimit = static_cast<int>(limit);
    if (direction != 0 && direction != 1 && direction != 2) {
        return read.Fail("groundPile.direction", "must be 0 (Y), 1 (X) or 2 (Z)");
    }
    p.direction = static_cast<QueueDirection>(static_cast<int>(direction));
    if (p.moveDuration < 0) return read.Fail("groundPile.moveDuration", "must not be negative");
    if (p.groundSize.x < 1 || p.groundSize.y < 1) return read.Fail("groundPile.groundSize", "must be at least 1 × 1");

    if (!read.Points(json, "slots", kMinimumSlots, result.slots)) return false;
    if (!read.Points(json, "crewSpawnPoints", kMinimumCrewSpawnPoints, result.crewSpawnPoints)) return false;
    for (std::size_t i = 0; i < result.slots.size(); ++i) {
        if (!Inside(result.groundSize, result.slots[i])) {
            return read.Fail("slots[" + std::to_string(i) + "]", "lies outside the island's ground");
        }
    }
    for (std::size_t i = 0; i < result.crewSpawnPoints.size(); ++i) {
        if (!Inside(result.groundSize, result.crewSpawnPoints[i])) {
            return read.Fail("crewSpawnPoints[" + std::to_string(i) + "]", "lies outside the island's ground");
        }
    }
    if (!Inside(result.groundSize, result.playerStart)) return read.Fail("playerStart", "lies outside the island's ground");
    layout = std::move(result);
    return true;
}

}  // namespace content
