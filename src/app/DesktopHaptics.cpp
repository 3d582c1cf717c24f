#include "app/DesktopHaptics.h"

#include <SDL.h>

#include <algorithm>

#include "app/QuietStandardError.h"

namespace app {

DesktopHaptics::Rumble DesktopHaptics::RumbleOf(platform::HapticPattern pattern) {
    // Felt in the hand the way the phone's patterns are: a tick is short and light on the quick
    // motor, an impact a firm knock, the outcomes longer and heavier the worse the news.
    switch (pattern) {
        case platform::HapticPattern::Selection:
            return {0x0000, 0x3000, 25};
        case platform::HapticPattern::Success:
            return {0x5000, 0x9000, 140};
        case platform::HapticPattern::Warning:
            return {0x9000, 0x6000, 200};
        case platform::HapticPattern::Failure:
            return {0xC000, 0x8000, 350};
        case platform::HapticPattern::MediumImpact:
            return {0x8000, 0x8000, 60};
    }
    return {};
}

DesktopHaptics::DesktopHaptics() {
    pads_.reserve(4);
    const QuietStandardError quiet;
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) return;
    // Those connected now also come as "added" events; Open takes each once.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        Open(i);
}

DesktopHaptics::~DesktopHaptics() {
    for (const Pad& pad : pads_)
        SDL_GameControllerClose(pad.controller);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void DesktopHaptics::Open(int deviceIndex) {
    if (!started_ || !SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    const bool known =
        std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == instance; });
    if (instance < 0 || known) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex))
        pads_.push_back({instance, controller});
}

void DesktopHaptics::Close(std::int32_t instance) {
    const auto it =
        std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == instance; });
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
}

void DesktopHaptics::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        Open(event.cdevice.which);  // a device index
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        Close(event.cdevice.which);  // an instance id
    }
}

void DesktopHaptics::Play(platform::HapticPattern pattern) {
    HapticsRecorder::Play(pattern);
    const Rumble rumble = RumbleOf(pattern);
    // A pad without motors says so and is passed over; the pulse is recorded all the same.
    for (const Pad& pad : pads_)
        SDL_GameControllerRumble(pad.controller, rumble.low, rumble.high, rumble.milliseconds);
}

}  // namespace app
