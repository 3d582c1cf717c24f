#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "audio/SoundManager.h"
#include "platform/Component.h"

namespace platform {
class AudioSource;
struct Template;
}  // namespace platform

// One sound template, and once played, one playing instance. A template's root carries the
// AudioSource and this controller with `source` pointing at it; SoundManager makes an instance of
// the template under the sound holder and starts it here. The instance watches its source every
// frame: it fades the volume toward its target, and once the source has stopped or fallen silent
// it reports itself finished and destroys its object.
class SoundController : public platform::Component {
public:
    platform::AudioSource* source = nullptr;

    // The key the instance plays under (set by SoundManager).
    std::string key;
    // What the instance was made from, so the same sound can be played again from a controller
    // in hand (SoundManager::PlayMusic/PlaySoundEffect/Play of a controller). Set by
    // SoundManager; a controller built by hand has none and such a play does nothing.
    const platform::Template* origin = nullptr;

    // Starts the source with a pitch offset drawn from [-randomPitchRange, +randomPitchRange] and
    // remembers its volume as the full volume. Does nothing without a source.
    void Play(std::string_view key, SoundCallback onFinished, float randomPitchRange);
    // Fades to silence at the current fade speed, which ends the sound.
    void Stop();
    // Silences at once; the sound ends on its next frame.
    void Kill();
    // Fades to the full volume times `volumeLevelPercent` at `fadeSpeed` volume per second.
    void SetVolumeLevel(float volumeLevelPercent, float fadeSpeed);
    // The play position in seconds (0 without a source).
    float GetCurrentTime() const;

    bool isRunning() const { return _isRun; }
    // Killed (or silent for another reason): it ends on its next frame.
    bool IsSilenced() const;
    float volumeTarget() const { return _volumeTarget; }
    float fullVolume() const { return _volumeValue; }

    void Update() override;

private:
    bool _isRun = false;
    SoundCallback _onFinished;
    float _volumeValue = 0.0f;
    float _volumeTarget = 0.0f;
    float _fadeSpeed = 1.0f;
    float _defaultPitch = 1.0f;
};
