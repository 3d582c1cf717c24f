#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/AssetWatch.h"
#include "app/DrawList.h"
#include "app/FrameStats.h"
#include "app/SceneCover.h"
#include "app/UiDrawer.h"
#include "app/UiLayout.h"
#include "app/Window.h"
#include "platform/Handle.h"
#include "platform/Services.h"
#include "platform/UiElements.h"

union SDL_Event;

namespace platform {
class Engine;
class NullAudioDevice;
}  // namespace platform

namespace app {

class BackgroundSounds;
class CameraView;
class DesktopAudio;
class DesktopHaptics;
class Renderer;
class ReplaySession;

struct DesktopOptions {
    std::optional<double> seconds;  // of game time, then the run ends; none runs until closed
    std::optional<std::filesystem::path> screenshot;
    bool stats = false;
    // The automatic player holds the stick: the mouse and the keys reach only the UI.
    bool autoplay = false;
    WindowSettings window;
    std::filesystem::path font{UiDrawer::kDefaultFont};
    // A recording played in the window: it gives every frame's input and step, and the mouse
    // and the keys reach only the pause menu.
    ReplaySession* replay = nullptr;
};

// The game in a window: the engine's frame on real time at the game's frame rate, drawn with
// the Renderer and the UiDrawer, the mouse (or a touch) as the one finger, WASD and the arrows
// as the stick, sound through DesktopAudio. Escape opens the pause menu (or closes the settings
// screen when it is open), F11 switches to full screen, the backquote key or six taps on the top-left corner
// open the debug console. Minimising the window or leaving it tells the game it is paused; coming back, that
// it resumes. Clicks, taps and typing reach the UI model in the input phase of the next frame, so the game
// hears them inside a frame like any other input.
class DesktopRun {
public:
    using Prepare = std::function<int(platform::Engine&)>;

    DesktopRun(DesktopOptions options, std::ostream& out, std::ostream& err);
    ~DesktopRun();
    DesktopRun(const DesktopRun&) = delete;
    DesktopRun& operator=(const DesktopRun&) = delete;

    // Checks the screenshot's target and opens the window, its drawing and its sound: 0, or 1
    // with the reason on the error stream. Called before the save is opened, so a machine that
    // cannot show the game leaves the save folder untouched.
    int Open();

    // Builds the engine on `services` in the window Open made (opening it first if it has not
    // been), lets `prepare` register the content and load the first scene (a non-zero answer
    // ends the run with that exit code), then runs frames until the window closes, Quit is
    // chosen, a stop signal comes (StopSignals) or the seconds are up. Returns 0, or 1 when the
    // window cannot open or the screenshot cannot be written.
    int Run(platform::Services services, const Prepare& prepare);

    // After Run: whether it ended for a reload (F5, or the debug console's button, with the
    // designer files checked good), and the scene it was in. The caller saves nothing more: the
    // scene saved as it ended; it opens the save again and runs that scene anew.
    bool reloadRequested() const { return reloadRequested_; }
    const std::string& reloadScene() const { return reloadScene_; }

    // The top-left corner that counts taps for the debug console, in window points.
    static constexpr platform::ScreenRect kCornerButton{{0.0f, 0.0f}, {48.0f, 48.0f}};

private:
    using Clock = std::chrono::steady_clock;

    bool opened_ = false;
    Clock::time_point opening_{};

    void HandleEvent(const SDL_Event& event);
    void PointerDown(glm::vec2 point);
    void PointerUp(glm::vec2 point);
    void ReleasePointer();
    // The list under the pointer that can scroll now, or null.
    platform::ScrollArea* ScrollAreaAt(glm::vec2 point) const;
    void Focus(platform::TextInput* input);
    void UpdatePause();
    void UpdateKeys();
    void ToggleConsole();
    void Later(std::function<void()> action) { actions_.push_back(std::move(action)); }
    // A touch of the UI: in the next frame's input phase, or at once while the pause menu holds
    // the game (no frame runs then, and the settings over it must still answer).
    void Act(std::function<void()> action);
    void RunActions();
    void DrawFrame(double realSeconds);
    void DrawArrowToOpenPoint(platform::Engine& engine, const CameraView& view, double realSeconds);
    void DrawSaveNotice(platform::Engine& engine, double realSeconds);
    void RequestReload();

    DesktopOptions options_;
    std::ostream& out_;
    std::ostream& err_;

    // Declared in the order of building; the engine goes first (its scene saves) and the
    // window last (the renderer and ImGui release their objects in its context).
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<UiDrawer> ui_;
    std::unique_ptr<DesktopAudio> audio_;
    std::unique_ptr<platform::NullAudioDevice> silence_;
    // Renders the sound recipes while the game runs; outlives the engine, which it never touches
    // off the main thread.
    std::unique_ptr<BackgroundSounds> sounds_;
    DrawList drawList_;
    UiLayout layout_;
    SceneCover cover_;
    FrameStats stats_;
    FrameStats battleStats_{1};  // the frames while the battle's enemy island stands
    FrameStats cloudStats_{1};   // of those, the frames under the clouds that carry the army
    std::unique_ptr<platform::Engine> engine_;
    DesktopHaptics* haptics_ = nullptr;  // the engine's, when it rumbles game controllers

    std::vector<std::function<void()>> actions_;
    std::unique_ptr<AssetWatch> assetWatch_;
    bool reloadRequested_ = false;
    std::string reloadScene_;
    bool quit_ = false;
    bool menuOpen_ = false;
    bool appConsole_ = false;  // the console of a scene without a debug console manager
    bool focused_ = true;      // a window manager that never says so counts as focus
    bool minimised_ = false;
    bool sawView_ = false;
    bool gamePointer_ = false;  // the game's stick holds the pointer
    bool uiPointer_ = false;    // the UI took the press
    platform::Handle<platform::Button> pressed_;
    platform::Handle<platform::Toggle> pressedToggle_;
    // The slider the press landed on follows the pointer until it is let go; its rectangle then.
    platform::Handle<platform::Slider> draggedSlider_;
    platform::ScreenRect draggedSliderRect_;
    platform::Handle<platform::TextInput> focusedInput_;
    // The list a press landed on, dragged while the pointer is held; pixels per canvas unit.
    platform::Handle<platform::ScrollArea> scrollDrag_;
    float scrollDragScale_ = 1.0f;
    glm::vec2 mouse_{0.0f};
    // What the save last said about the island (damage kept, parts mended), shown for a while.
    std::size_t saveMessagesSeen_ = 0;
    std::string saveNotice_;
    double saveNoticeUntil_ = 0.0;
};

}  // namespace app
