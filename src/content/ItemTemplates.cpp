#include "content/ItemTemplates.h"

#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "stack/StackItem.h"

namespace content {

namespace {

// What one item type looks like. The mesh sits on the item's origin, so a stacked item rests on
// its slot instead of sinking half into the one below.
struct ItemLook {
    std::string_view type;
    platform::PrimitiveShape shape;
    glm::vec3 size;
    glm::vec3 tiltDegrees;  // logs, fish and cobs lie on their side
    glm::vec4 color;
    glm::vec3 emission;
    float pickRadius;  // the trigger's radius on the ground plane
};

constexpr glm::vec3 kUpright{0.0f};
constexpr glm::vec3 kLying{0.0f, 0.0f, 90.0f};
constexpr glm::vec3 kNoGlow{0.0f};

constexpr ItemLook kLooks[] = {
    {"Wood",
     platform::PrimitiveShape::Cylinder,
     {0.22f, 0.6f, 0.22f},
     kLying,
     {0.55f, 0.34f, 0.16f, 1},
     kNoGlow,
     0.3f},
    {"Stone",
     platform::PrimitiveShape::Sphere,
     {0.42f, 0.3f, 0.38f},
     kUpright,
     {0.56f, 0.56f, 0.58f, 1},
     kNoGlow,
     0.22f},
    {"Metal",
     platform::PrimitiveShape::Box,
     {0.45f, 0.14f, 0.24f},
     kUpright,
     {0.27f, 0.45f, 0.66f, 1},
     {0.03f, 0.05f, 0.08f},
     0.25f},
    {"Fish",
     platform::PrimitiveShape::Capsule,
     {0.2f, 0.5f, 0.14f},
     kLying,
     {0.0f, 0.55f, 0.55f, 1},
     kNoGlow,
     0.25f},
    {"Corn",
     platform::PrimitiveShape::Capsule,
     {0.17f, 0.42f, 0.17f},
     kLying,
     {0.96f, 0.8f, 0.18f, 1},
     kNoGlow,
     0.22f},
    {"Gold",
     platform::PrimitiveShape::Cylinder,
     {0.3f, 0.05f, 0.3f},
     kUpright,
     {1.0f, 0.84f, 0.05f, 1},
     {0.35f, 0.28f, 0.0f},
     0.16f},
    {"WeaponBox",
     platform::PrimitiveShape::Box,
     {0.5f, 0.32f, 0.34f},
     kUpright,
     {0.36f, 0.42f, 0.2f, 1},
     kNoGlow,
     0.3f},
};

// The height of the mesh once turned: a lying mesh is as tall as it is wide.
float RestingHeight(const ItemLook& look) {
    return look.tiltDegrees == kUpright ? look.size.y : look.size.x;
}

// The "Item" layer, defined at the first free index from 8 on (the lower ones stay for the
// engine's own) unless someone already has.
int ItemLayer() {
    if (const int layer = platform::Layers::NameToLayer(kItemLayer); layer >= 0) return layer;
    for (int index = 8; index < platform::Layers::kCount; ++index) {
        if (platform::Layers::LayerToName(index).empty() && platform::Layers::Define(index, kItemLayer)) {
            return index;
        }
    }
    return 0;
}

const platform::Material* ItemMaterial(platform::Engine& engine, const ItemLook& look) {
    platform::Materials& materials = platform::Materials::In(engine.assets());
    const std::string name = "Items/" + std::string(look.type);
    if (const platform::Material* existing = materials.Find(name)) return existing;
    return materials.Add(platform::Material{name, look.color, look.emission});
}

}  // namespace

void RegisterItemTemplates(platform::Engine& engine) {
    const int layer = ItemLayer();
    for (const ItemLook& look : kLooks) {
        const platform::Material* material = ItemMaterial(engine, look);
        engine.templates().Register(
            std::string(look.type), [look, material, layer](platform::GameObject& root) {
                root.SetTag(std::string(kItemTag));
                root.SetLayer(layer);

                auto& item = root.AddComponent<StackItem>();
                item.data = std::make_shared<StackItemData>();
                item.data->type = std::string(look.type);

                auto& mesh = root.AddComponent<platform::MeshRenderer>(look.shape, material);
                mesh.localScale = look.size;
                mesh.localRotation = platform::EulerDegrees(look.tiltDegrees);
                mesh.localOffset = {0.0f, RestingHeight(look) * 0.5f, 0.0f};

                // A trigger: an item carried on a back must not shove its carrier or anyone around.
                auto& collider = root.AddComponent<platform::SphereCollider>();
                collider.isTrigger = true;
                collider.SetRadius(look.pickRadius);
                root.AddComponent<platform::Rigidbody>().isKinematic = true;
            });
    }
}

}  // namespace content
