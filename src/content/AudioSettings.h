#pragma once

#include <string_view>

namespace content {

// The player's sound settings: three switches and a master volume, shared variables of the
// app's assets. The settings screen edits them and keeps them in the key-value store under
// kAudioSettingsKey; the dispatcher reads the switches, the desktop's mixer the volume.
inline constexpr std::string_view kMusicSwitchVariable = "music";          // bool, on at first
inline constexpr std::string_view kSoundSwitchVariable = "sound";          // bool, on at first
inline constexpr std::string_view kVibrationSwitchVariable = "vibration";  // bool, on at first
inline constexpr std::string_view kMasterVolumeVariable = "masterVolume";  // float 0..1, 1 at first
inline constexpr std::string_view kAudioSettingsKey = "settings";

}  // namespace content
