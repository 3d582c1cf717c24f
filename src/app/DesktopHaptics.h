#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Haptics.h"

union SDL_Event;
struct _SDL_GameController;

namespace app {

// Haptic pulses on the desktop. Each pattern goes to the rumble of every connected game
// controller, as a strength for each of its two motors and a length; and each is recorded as the
// headless runs record it, so the debug console lists every pulse whether a pad felt it or not.
// Pads plugged in or pulled out while the game runs are picked up from the window's events.
class DesktopHaptics final : public platform::HapticsRecorder {
public:
    struct Rumble {
        std::uint16_t low = 0;   // the heavy, slow motor
        std::uint16_t high = 0;  // the light, quick one
        std::uint32_t milliseconds = 0;
    };
    static Rumble RumbleOf(platform::HapticPattern pattern);

    // Opens the pads already connected. Without SDL's game controller support the pulses are
    // only recorded.
    DesktopHaptics();
    ~DesktopHaptics() override;
    DesktopHaptics(const DesktopHaptics&) = delete;
    DesktopHaptics& operator=(const DesktopHaptics&) = delete;

    void Play(platform::HapticPattern pattern) override;
    // A pad added or removed; other events are ignored.
    void HandleEvent(const SDL_Event& event);

    std::size_t controllerCount() const { return pads_.size(); }

private:
    struct Pad {
        std::int32_t instance = -1;
        _SDL_GameController* controller = nullptr;
    };
    void Open(int deviceIndex);
    void Close(std::int32_t instance);

    bool started_ = false;
    std::vector<Pad> pads_;
};

}  // namespace app
