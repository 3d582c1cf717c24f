#include <gtest/gtest.h>

#include <SDL.h>

#include <utility>
#include <vector>

#include "app/DesktopHaptics.h"

namespace {

using app::DesktopHaptics;
using platform::HapticPattern;

constexpr HapticPattern kAllPatterns[] = {HapticPattern::Selection, HapticPattern::Success,
                                          HapticPattern::Warning, HapticPattern::Failure,
                                          HapticPattern::MediumImpact};

// What a pad's motors were asked to do. SDL itself later asks them to stop (both 0) when a
// rumble's time is up; those are not pulses.
struct Motors {
    std::vector<std::pair<Uint16, Uint16>> pulses;
};

int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    if (low != 0 || high != 0) static_cast<Motors*>(userdata)->pulses.emplace_back(low, high);
    return 0;
}

// SDL's virtual game controllers stand in for pads plugged into the machine.
class DesktopHapticsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override {
        while (!attached_.empty())
            Unplug(attached_.back());
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Its instance id; a pad without motors when `motors` is null.
    SDL_JoystickID Plug(Motors* motors) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        desc.userdata = motors;
        if (motors != nullptr) desc.Rumble = &RecordRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
        attached_.push_back(instance);
        return instance;
    }
    void Unplug(SDL_JoystickID instance) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
        }
        std::erase(attached_, instance);
    }
    // The window's event loop, as far as the pads are concerned.
    static void Pump(DesktopHaptics& haptics) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            haptics.HandleEvent(event);
    }

    std::vector<SDL_JoystickID> attached_;
};

TEST_F(DesktopHapticsTest, EveryPatternRumblesEveryConnectedPadAndIsRecorded) {
    DesktopHaptics haptics;
    haptics.Play(HapticPattern::Selection);  // no pad yet: recorded only
    EXPECT_EQ(haptics.controllerCount(), 0u);

    Motors first;
    const SDL_JoystickID firstPad = Plug(&first);
    Pump(haptics);
    ASSERT_EQ(haptics.controllerCount(), 1u);
    for (const HapticPattern pattern : kAllPatterns) {
        SCOPED_TRACE(std::string(platform::HapticPatternName(pattern)));
        const DesktopHaptics::Rumble rumble = DesktopHaptics::RumbleOf(pattern);
        EXPECT_TRUE(rumble.low > 0 || rumble.high > 0) << "every pattern is felt";
        EXPECT_GT(rumble.milliseconds, 0u);
        haptics.Play(pattern);
        ASSERT_FALSE(first.pulses.empty());
        EXPECT_EQ(first.pulses.back(), std::make_pair(rumble.low, rumble.high));
    }
    EXPECT_EQ(first.pulses.size(), std::size(kAllPatterns));

    Motors second;
    Plug(&second);
    Plug(nullptr);  // a pad without motors is passed over
    Pump(haptics);
    EXPECT_EQ(haptics.controllerCount(), 3u);
    haptics.Play(HapticPattern::Success);
    EXPECT_EQ(first.pulses.size(), std::size(kAllPatterns) + 1);
    EXPECT_EQ(second.pulses.size(), 1u);

    Unplug(firstPad);
    Pump(haptics);
    EXPECT_EQ(haptics.controllerCount(), 2u);
    haptics.Play(HapticPattern::Warning);
    EXPECT_EQ(first.pulses.size(), std::size(kAllPatterns) + 1) << "pulled out";
    EXPECT_EQ(second.pulses.size(), 2u);

    // The debug console's list has every pulse, felt or not, in order.
    std::vector<HapticPattern> expected{HapticPattern::Selection};
    expected.insert(expected.end(), std::begin(kAllPatterns), std::end(kAllPatterns));
    expected.push_back(HapticPattern::Success);
    expected.push_back(HapticPattern::Warning);
    EXPECT_EQ(haptics.played(), expected);
}

TEST_F(DesktopHapticsTest, APadConnectedBeforeTheStartIsOpenedOnce) {
    Motors motors;
    Plug(&motors);
    DesktopHaptics haptics;
    EXPECT_EQ(haptics.controllerCount(), 1u);
    Pump(haptics);  // its "added" event still comes
    EXPECT_EQ(haptics.controllerCount(), 1u);
    haptics.Play(HapticPattern::MediumImpact);
    EXPECT_EQ(motors.pulses.size(), 1u);
}

}  // namespace
