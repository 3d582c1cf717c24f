#pragma once

#include <string_view>
#include <vector>

#include "platform/Channel.h"
#include "platform/Component.h"

namespace platform {
class Button;
class Engine;
class Slider;
class Text;
class Toggle;
}  // namespace platform

namespace content {

// Objects of the settings screen by name, for whatever taps them (the automatic player, tests).
inline constexpr std::string_view kSettingsScreen = "SettingsScreen";
inline constexpr std::string_view kSettingsCloseButton = "SettingsClose";
inline constexpr std::string_view kMusicToggle = "SettingsMusic";
inline constexpr std::string_view kSoundToggle = "SettingsSound";
inline constexpr std::string_view kVibrationToggle = "SettingsVibration";
inline constexpr std::string_view kVolumeSlider = "SettingsVolume";
inline constexpr std::string_view kVolumeText = "SettingsVolumeText";
inline constexpr std::string_view kLobbySettingsButton = "LobbySettings";
// Raised to open the settings over whatever scene runs: the lobby's button does.
inline constexpr std::string_view kOpenSettingsChannel = "openSettingsEvent";

// The player's sound settings on one screen over everything else: the music, sound and vibration
// switches and the master volume, each tied both ways to its shared variable (content/
// AudioSettings.h), so the screen shows what the game uses and a tap changes it at once.
// Hidden (its object inactive) until shown; the close button hides it again.
class SettingsScreen : public platform::Component {
public:
    platform::Toggle* music = nullptr;
    platform::Toggle* sound = nullptr;
    platform::Toggle* vibration = nullptr;
    platform::Slider* volume = nullptr;
    platform::Text* volumeText = nullptr;
    platform::Button* closeButton = nullptr;

    void Show();
    void Hide();
    bool IsShown() const;

    // The two-way ties, made by the builder; they end with the screen.
    std::vector<platform::Subscription> bindings;
};

// The settings screen of the running scene, built hidden the first time it is asked for. Its
// subscriptions to the shared variables go with the scene.
SettingsScreen& EnsureSettingsScreen(platform::Engine& engine);
// Builds it if needed and shows it.
SettingsScreen& OpenSettings(platform::Engine& engine);
// The screen while it is shown, or null.
SettingsScreen* ShownSettings(platform::Engine& engine);

// The channel that opens the screen from any scene. Once per engine, with the content.
void RegisterSettingsScreen(platform::Engine& engine);

}  // namespace content
