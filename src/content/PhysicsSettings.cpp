/*
 * Turns the pairs of layer names in the physics file into layer numbers and switches off collision
 * for each pair. The names are looked up when the file is read, so the layers have to be defined
 * before that. Reading stops at the first problem, and the world is touched only after the whole
 * file has passed.
 */
#include "content/PhysicsSettings.h"

#include <string>

#include "content/AssetReader.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/PhysicsWorld.h"

namespace content {

bool ReadLayersApart(const platform::Json& json, std::string_view file,
                     std::vector<std::pair<int, int>>& apart, ContentError& error) {
    AssetReader read(file, error);
    if (!read.Exactly(json, "", {"layersApart"})) return false;
    const platform::Json* list = read.Array(json, "", "layersApart");
    if (list == nullptr) return false;
    // Collected apart from the caller's list, which is replaced only on success. An empty array is
    // valid and gives no pairs.
    std::vector<std::pair<int, int>> result;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string field = AssetReader::Index("layersApart", i);
        const platform::Json& pair = (*list)[i];
        if (!pair.is_array() || pair.size() != 2) return read.Fail(field, "must be a pair of layer names");
        int layers[2] = {-1, -1};
        for (std::size_t side = 0; side < 2; ++side) {
            const platform::Json& name = pair[side];
            const std::string where = AssetReader::Index(field, side);
            if (!name.is_string() || name.get_ref<const std::string&>().empty())
                return read.Fail(where, "must be a layer name");
            layers[side] = platform::Layers::NameToLayer(name.get_ref<const std::string&>());
            if (layers[side] < 0)
                return read.Fail(where, "names no layer: \"" + name.get<std::string>() + "\"");
        }
        // The two names may be the same; the pair then holds one layer twice.
        result.emplace_back(layers[0], layers[1]);
    }
    apart = std::move(result);
    return true;
}

bool LoadPhysicsSettings(platform::Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kPhysicsFile, error);
    if (!json) return false;
    std::vector<std::pair<int, int>> apart;
    if (!ReadLayersApart(*json, kPhysicsFile, apart, error)) return false;
    auto& world = engine.System<platform::PhysicsWorld>();
    for (const auto& [a, b] : apart)
        world.SetLayerCollision(a, b, false);
    return true;
}

}  // namespace content
