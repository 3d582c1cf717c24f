/*
 * Opens the window and its OpenGL 3.3 core context through SDL, then handles its size, fullscreen
 * state, swap interval and buffer swaps. Open goes from video subsystem to window to context, and
 * a failure at one stage undoes the earlier ones, fills `error` and returns null. Once all stages
 * succeed, the Window object owns the results, and its destructor releases them in reverse order.
 */
#include "app/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>

#include "app/QuietStandardError.h"

namespace app {

namespace {

// Drivers that draw into memory, for no screen at all.
bool ShowsNothing(const char* driver) {
    // The null check comes first because strcmp must not get a null pointer; with no current
    // driver the answer is false.
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                                 std::strcmp(driver, "evdev") == 0);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    int started = 0;
    {
        const QuietStandardError quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    // When no display answers, SDL settles on a driver without a screen, and the game would run
    // unseen until it is killed. Such a driver is used only when it is named (SDL_VIDEODRIVER,
    // which SDL's hint also reads).
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (ShowsNothing(SDL_GetCurrentVideoDriver()) && (named == nullptr || *named == '\0')) {
        // Built before the subsystem is shut down, because afterwards SDL has no current driver to
        // name.
        error = std::string(
                    "no display to open a window on (no X11 or Wayland display answered; SDL would draw "
                    "unseen with its ") +
                SDL_GetCurrentVideoDriver() + " driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // SDL uses these when it creates the window and the context, so they must be set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    SDL_Window* window = SDL_CreateWindow(
        settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
        settings.height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    // epoxy returns ten times the major version plus the minor for the current context, so this
    // needs the MakeCurrent above. 3.3 reads as 33, and a result of 21 is reported as 2.1.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; this display offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Key can only be made inside Window, so make_unique can use the public constructor while
    // other code cannot.
    return std::make_unique<Window>(Key(), window, context);
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void Window::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::SetSwapInterval(int interval) {
    // The field starts at -1, so a first request for 0 or 1 always reaches SDL.
    if (interval == swapInterval_) return;
    swapInterval_ = interval;
    // Not every driver can wait for the blank; the frame pacing covers that case.
    SDL_GL_SetSwapInterval(interval);
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace app
