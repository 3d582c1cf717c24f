#pragma once

#include <optional>
#include <string>

#include "content/AudioSettings.h"
#include "platform/Variable.h"

namespace platform {
class Assets;
class Engine;
class KeyValueStore;
}  // namespace platform

namespace content {

// The sound settings as kept in the key-value store under kAudioSettingsKey, one compact JSON
// object: {"music":true,"sound":true,"vibration":true,"masterVolume":1.0}.
struct AudioSettingsData {
    bool music = true;
    bool sound = true;
    bool vibration = true;
    double masterVolume = 1.0;  // 0..1

    template <class V>
    void Fields(V& v) {
        v("music", music);
        v("sound", sound);
        v("vibration", vibration);
        v("masterVolume", masterVolume);
    }
    friend bool operator==(const AudioSettingsData&, const AudioSettingsData&) = default;
};

// The four shared variables, made with their first values (switches on, full volume) by the
// first call that asks for them, so whoever reads them first finds the same defaults.
struct AudioSettingVariables {
    platform::Variable<bool>* music = nullptr;
    platform::Variable<bool>* sound = nullptr;
    platform::Variable<bool>* vibration = nullptr;
    platform::Variable<float>* masterVolume = nullptr;
};
AudioSettingVariables AudioSettingsOf(platform::Assets& assets);

// The stored entry's text: the settings read from it, or why it cannot be used ("missing" when
// there is none). A volume outside 0..1 is damage, as is a member missing or of the wrong type;
// members the game does not know are passed over.
struct StoredAudioSettings {
    std::optional<AudioSettingsData> settings;
    std::string problem;
};
StoredAudioSettings ReadAudioSettings(const platform::KeyValueStore& store);

// At the start of the run, before the first scene: the stored settings go into the shared
// variables, and from then on every change of one of them is written back (and flushed): a switch
// at once, the volume (dragged in 1% steps) at most four times a second of real time, its last
// value a quarter of a second after the drag at the latest, and anything unwritten when the
// engine ends.
// A stored entry that cannot be read is kept as it was under "settings.bad" (".bad.2" and on
// when that is taken), the defaults are used and stored in its place, and one line says so on
// stderr and in the debug console. Calling it again on the same engine does nothing.
void RestoreAudioSettings(platform::Engine& engine);

}  // namespace content
