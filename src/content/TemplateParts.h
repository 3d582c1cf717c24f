#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/MeshRenderer.h"

namespace platform {
class Button;
class Engine;
class GameObject;
struct Material;
class Text;
enum class TextAlign;
class UiRect;
}  // namespace platform

// The small pieces every template builder puts its objects together with.
namespace content {

// Holds the channel subscriptions the scene binds on an object, so they end with it.
class ChannelBindings : public platform::Component {
public:
    std::vector<platform::Subscription> subscriptions;
};

// The app-wide material of that name, made with this colour the first time it is asked for.
const platform::Material* Paint(platform::Engine& engine, const char* name, const glm::vec4& color,
                                const glm::vec3& emission = glm::vec3(0.0f));

// A primitive of `size` standing on the object's origin (a plane lies on it), not half sunk into
// the ground.
platform::MeshRenderer& AddMesh(platform::GameObject& object, platform::PrimitiveShape shape,
                                const glm::vec3& size, const platform::Material* material);

platform::GameObject& Child(platform::GameObject& parent, const char* name, const glm::vec3& localPosition);

// A UI rectangle pivoted on its own anchor.
platform::UiRect& Rect(platform::GameObject& object, const glm::vec2& size, const glm::vec2& anchor,
                       const glm::vec2& position);

// An overlay element under `parent`: a UI rectangle of `size` placed by its own `pivot` at `position`
// from the parent's `anchor`.
platform::GameObject& UiElement(platform::Engine& engine, platform::GameObject& parent, std::string name,
                                glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size);

platform::Text& Label(platform::GameObject& object, std::string words, float size, platform::TextAlign align,
                      const glm::vec4& colour = glm::vec4(1.0f));

// The red X that closes an overlay's panel: a 96-unit square `inset` in from the panel's top
// right corner, named `name` (what the automatic player and the tests tap).
platform::Button& CloseButton(platform::Engine& engine, platform::GameObject& panel, std::string name,
                              float inset = 24.0f);

}  // namespace content
