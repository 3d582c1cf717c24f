#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace app {

struct WindowSettings {
    int width = 1280;
    int height = 720;
    std::string title = "Isleforge";
};

// The game's window with its OpenGL 3.3 core context. Only the app touches it.
class Window {
public:
    // Null, with the reason in `error`, when there is no display or no suitable OpenGL.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    void* glContext() const { return context_; }

    // Points, the unit of mouse positions and of the UI layout.
    glm::vec2 size() const;
    // Pixels of the framebuffer (larger than size() on high-density screens).
    glm::ivec2 drawableSize() const;

    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }

    // 0 = no vertical sync, 1 = wait for every blank. Applied only when it changes.
    void SetSwapInterval(int interval);
    void Swap();

    // Only Open makes windows.
    class Key {
        friend class Window;
        Key() = default;
    };
    Window(Key, SDL_Window* window, void* context) : window_(window), context_(context) {}

private:
    SDL_Window* window_;
    void* context_;
    bool fullscreen_ = false;
    int swapInterval_ = -1;
};

}  // namespace app
