#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/UiElements.h"

struct ImDrawList;
struct ImFont;
struct ImVec2;
union SDL_Event;

namespace platform {
class Input;
class Materials;
}  // namespace platform

namespace app {

class SceneCover;
class UiLayout;
class Window;
struct UiItem;

// ImGui on the game's window: draws the UI model as laid out by UiLayout (panels, texts, gauges,
// sliders, switches, buttons, icons), the floating joystick, and hosts the app's own windows (pause menu,
// debug console). Icons named after an item ("OrderIcons/Wood", "Icons/Gold") are drawn as small shapes in
// the item's colour; no image files are needed.
class UiDrawer {
public:
    static constexpr std::string_view kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kSmallFontPixels = 18.0f;
    static constexpr float kLargeFontPixels = 64.0f;

    // Null when ImGui cannot start on the window. A missing font is no failure: ImGui's own
    // font takes over and `warning` says so.
    static std::unique_ptr<UiDrawer> Create(Window& window, const std::filesystem::path& font,
                                            std::string& warning);
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    void ProcessEvent(const SDL_Event& event);
    // ImGui's own windows are under the mouse or take the keys: the game must not see them.
    bool wantsMouse() const;
    bool wantsKeyboard() const;

    void BeginFrame();
    // The UI model, under the app's windows. `focused` gets a caret; `pressed` looks pressed.
    void DrawLayout(const UiLayout& layout, const platform::Materials& materials,
                    const platform::TextInput* focused, const platform::Button* pressed, glm::vec2 mouse,
                    double realTime);
    void DrawJoystick(const platform::Input& input);
    // The small, nearly invisible corner button of the debug console.
    void DrawCornerButton(const platform::ScreenRect& rect);
    // How far along the bar of an interactable slider laid out at `rect` the window's `x` lies,
    // 0..1 unclamped, as DrawSlider draws the bar: the knob's centre follows the pointer.
    static float SliderFractionAt(const platform::ScreenRect& rect, float x);
    // A pulsing arrow with its tip at `tip`, pointing along `direction` (unit, y down).
    static void DrawEdgeArrow(glm::vec2 tip, glm::vec2 direction, double realTime);
    // Darkens everything drawn so far (behind the pause menu).
    void Dim(float alpha);
    // A warning strip across the top of the window, over the game's UI.
    // A strip across the top of the window; `row` 1 stands below a strip of row 0.
    void DrawBanner(std::string_view text, bool warning = true, int row = 0);
    // The shapes DrawLayout fills without letting anything under them show: plain boxes and
    // round pictures at full opacity, each as far as its inside is wholly opaque.
    static void CollectCover(const UiLayout& layout, const platform::Materials& materials, SceneCover& cover);
    // Renders ImGui's draw data into the current framebuffer.
    void EndFrame();

    // ImDrawList::AddCircleFilled's circle, the same outline and pixels, its inside cut into
    // well-rounded triangles instead of a fan of slivers (cheaper for a software rasteriser).
    static void FillCircle(ImDrawList& draw, ImVec2 centre, float radius, unsigned int colour, int segments);
    // The same circle at full opacity: its inside drawn without blending (it hides what is under
    // it anyway), between two ImGui callbacks that turn blending off and on; the fringe after.
    static void FillOpaqueCircle(ImDrawList& draw, ImVec2 centre, float radius, unsigned int colour,
                                 int segments);

    class Key {
        friend class UiDrawer;
        Key() = default;
    };
    explicit UiDrawer(Key) {}

private:
    ImFont* FontFor(float pixels) const;
    static float Rounding(const UiItem& item);
    static void DrawImage(ImDrawList& draw, const UiItem& item, const platform::Materials& materials);
    static glm::vec4 ImageColour(const platform::Image& image, std::string_view name,
                                 const platform::Materials& materials);
    static void DrawSlider(ImDrawList& draw, const UiItem& item);
    void DrawToggle(ImDrawList& draw, const UiItem& item) const;
    void DrawInput(ImDrawList& draw, const UiItem& item, bool focused, double realTime) const;
    static void DrawButton(ImDrawList& draw, const UiItem& item, bool pressed, bool hovered);
    void DrawText(ImDrawList& draw, const UiItem& item) const;

    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
    bool platformReady_ = false;
    bool rendererReady_ = false;
};

}  // namespace app
