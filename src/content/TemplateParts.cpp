/*
 * Creates meshes, child objects and overlay elements, attaches them to the object or parent passed
 * in, and hands them back by reference so that a builder can go on setting them up. Materials work
 * differently: they are shared by name through the engine's assets. CloseButton is composed from
 * UiElement and Label, and leaves it to its caller to bind what the button does.
 */
#include "content/TemplateParts.h"

#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/UiElements.h"

namespace content {

// The name alone decides the match. Asking for an existing name with another colour or emission
// returns the first material unchanged, so a new look needs a new name.
const platform::Material* Paint(platform::Engine& engine, const char* name, const glm::vec4& color,
                                const glm::vec3& emission) {
    platform::Materials& materials = platform::Materials::In(engine.assets());
    if (const platform::Material* existing = materials.Find(name)) return existing;
    return materials.Add({name, color, emission});
}

platform::MeshRenderer& AddMesh(platform::GameObject& object, platform::PrimitiveShape shape,
                                const glm::vec3& size, const platform::Material* material) {
    auto& mesh = object.AddComponent<platform::MeshRenderer>(shape, material);
    mesh.localScale = size;
    // Raises the mesh by half its height so that its foot is at the origin: a size.y of 2 gives an
    // offset of 1.
    if (shape != platform::PrimitiveShape::Plane) mesh.localOffset = {0.0f, size.y * 0.5f, 0.0f};
    return mesh;
}

platform::GameObject& Child(platform::GameObject& parent, const char* name, const glm::vec3& localPosition) {
    platform::GameObject& child = parent.engine().CreateObject(name, &parent.transform());
    child.transform().SetLocalPosition(localPosition);
    return child;
}

platform::UiRect& Rect(platform::GameObject& object, const glm::vec2& size, const glm::vec2& anchor,
                       const glm::vec2& position) {
    platform::UiRect& rect = platform::UiRect::Of(object);
    rect.size = size;
    rect.anchor = anchor;
    rect.pivot = anchor;
    rect.anchoredPosition = position;
    return rect;
}

platform::GameObject& UiElement(platform::Engine& engine, platform::GameObject& parent, std::string name,
                                glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    platform::GameObject& object = engine.CreateObject(std::move(name), &parent.transform());
    auto& rect = platform::UiRect::Of(object);
    rect.anchor = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.size = size;
    return object;
}

platform::Button& CloseButton(platform::Engine& engine, platform::GameObject& panel, std::string name,
                              float inset) {
    // Anchor and pivot are both the top right corner, and y grows downwards, so {-inset, inset}
    // moves the square inwards on both axes.
    platform::GameObject& close = UiElement(engine, panel, std::move(name), {1.0f, 0.0f}, {1.0f, 0.0f},
                                            {-inset, inset}, {96.0f, 96.0f});
    close.AddComponent<platform::Image>().color = {0.8f, 0.22f, 0.2f, 1.0f};
    auto& button = close.AddComponent<platform::Button>();
    platform::GameObject& cross =
        UiElement(engine, close, "X", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {86.0f, 86.0f});
    Label(cross, "X", 62.0f, platform::TextAlign::Center);
    return button;
}

platform::Text& Label(platform::GameObject& object, std::string words, float size, platform::TextAlign align,
                      const glm::vec4& colour) {
    auto& text = object.AddComponent<platform::Text>();
    text.text = std::move(words);
    text.fontSize = size;
    text.alignment = align;
    text.color = colour;
    return text;
}

}  // namespace content
