#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Handle.h"
#include "platform/UiElements.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace app {

class CameraView;

// One UI object placed on the window: its rectangle in pixels and the elements on it.
struct UiItem {
    const platform::GameObject* object = nullptr;
    platform::ScreenRect rect;  // window pixels, y down
    float scale = 1.0f;         // pixels per canvas unit, for font sizes and borders
    float alpha = 1.0f;         // the fade groups' product
    bool worldSpace = false;
    bool blocksInput = true;  // no fade group above lets touches through
    const platform::Image* image = nullptr;
    const platform::Text* text = nullptr;
    platform::Slider* slider = nullptr;
    platform::Toggle* toggle = nullptr;
    platform::Button* button = nullptr;
    platform::TextInput* input = nullptr;
    // Inside a RectMask: only this part of the window shows the item and takes its touches.
    bool clipped = false;
    platform::ScreenRect clip;
};

// Lays out the visible canvases of the UI model on a window, in drawing order, and answers which
// element a touch lands on. Screen canvases are scaled from their reference size to the window
// by the geometric mean of the two axes' ratios, and their anchors hold to the real window's
// edges, so a top-centre counter stays at the top centre of any window shape. World canvases
// are centred on their projected anchor at one centimetre per unit and shrink with distance;
// they are drawn under the screen canvases, farthest first. Each object's transform scale
// scales its subtree about its pivot (the gold counter's pulse).
class UiLayout {
public:
    static constexpr float kWorldMetresPerUnit = 0.01f;

    UiLayout();

    // Labels over the world keep clear of the screen canvases' panels (the gold counter) and of
    // `character` (the one the camera follows, standing at `characterAt`) unless they ride on it:
    // a label cut off by an edge of the window comes in, one over the character moves
    // up above its head, and one under a panel moves off it vertically.
    void Build(platform::Engine& engine, const CameraView& camera, glm::vec2 windowPixels,
               const platform::GameObject* character = nullptr, glm::vec3 characterAt = glm::vec3(0.0f));
    // The window pixels a standing character covers (feet to head, shoulder to shoulder).
    static std::optional<platform::ScreenRect> CharacterRect(const CameraView& camera, glm::vec3 feet);
    // The items point into the UI model: once a frame has run they may be gone, so the front
    // end forgets them until the next Build.
    void Clear() { items_.clear(); }
    const std::vector<UiItem>& items() const { return items_; }

    // Pixels per reference unit of a screen canvas.
    static float ScreenScale(glm::vec2 windowPixels, glm::vec2 referenceSize);

    // The topmost item that takes a touch at `pixel`: a clickable button, switch or text field or
    // a draggable slider, or, on a screen canvas, any visible image, slider, switch, button or field. Items
    // under a fade group that lets input through take nothing. Null when the touch belongs to the game.
    const UiItem* HitTest(glm::vec2 pixel) const;

private:
    struct Mapping {  // canvas units to pixels: offset + scale * p
        glm::vec2 offset{0.0f};
        float scale = 1.0f;
    };
    void Walk(const platform::GameObject& object, const platform::ScreenRect& parentArea, Mapping mapping,
              float alpha, bool worldSpace, bool isRoot, const platform::ScreenRect* clip = nullptr);
    // Moves the items from `begin` on (a flying world canvas) toward the middle of its target.
    void Fly(std::size_t begin, const platform::Canvas& canvas, glm::vec2 anchorPixels);
    void KeepLabelsClear(glm::vec2 windowPixels, const std::optional<platform::ScreenRect>& character);

    struct WorldLabel {
        std::size_t begin;
        std::size_t end;
        bool ridesOnCharacter;
    };
    std::vector<WorldLabel> labels_;
    std::vector<platform::ScreenRect> panels_;

    std::vector<UiItem> items_;
    std::vector<std::pair<float, const platform::Canvas*>> canvases_;
};

}  // namespace app
