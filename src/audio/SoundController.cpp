/*
 * Runs one playing sound from its start until it destroys its own game object. Play records the
 * source's volume as the full volume, Stop and SetVolumeLevel only set a target, and Update moves
 * the source toward it frame by frame. Update also ends the sound: once the source stops or its
 * volume reaches zero, it runs the callback and destroys the object.
 */
#include "audio/SoundController.h"

#include <algorithm>
#include <cmath>

#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Random.h"

void SoundController::Play(std::string_view playKey, SoundCallback onFinished, float randomPitchRange) {
    key = std::string(playKey);
    _onFinished = std::move(onFinished);
    _isRun = true;
    // Without a source the instance ends on its first frame, like a sound that would not start.
    if (source == nullptr) return;
    _defaultPitch = source->pitch();
    if (randomPitchRange != 0.0f) {
        const float range = std::fabs(randomPitchRange);
        source->SetPitch(_defaultPitch + engine().random().Range(-range, range));
    }
    source->Play();
    _volumeValue = source->volume();
    _volumeTarget = _volumeValue;
}

void SoundController::Stop() {
    _volumeTarget = 0.0f;
}

void SoundController::Kill() {
    if (source != nullptr) source->SetVolume(0.0f);
}

void SoundController::SetVolumeLevel(float volumeLevelPercent, float fadeSpeed) {
    // A share of the full volume, not of the current one: with a full volume of 0.8, a level of
    // 0.5 targets 0.4 even in the middle of a fade.
    _volumeTarget = _volumeValue * volumeLevelPercent;
    _fadeSpeed = fadeSpeed;
}

bool SoundController::IsSilenced() const {
    return source == nullptr || !(source->volume() > 0.0f);
}

float SoundController::GetCurrentTime() const {
    return source != nullptr ? static_cast<float>(source->time()) : 0.0f;
}

void SoundController::Update() {
    if (!_isRun) return;
    if (source == nullptr || !source->isPlaying() || source->volume() <= 0.0f) {
        _isRun = false;
        // Moved out first: the callback may start another sound, and this instance is done.
        SoundCallback finished = std::move(_onFinished);
        _onFinished = nullptr;
        if (finished) finished(*this);
        if (source != nullptr) source->SetPitch(_defaultPitch);
        engine().Destroy(&gameObject());
        return;
    }
    const float volume = source->volume();
    if (_volumeTarget != volume) {
        const float step = std::max(static_cast<float>(engine().time().deltaTime) * _fadeSpeed, 0.0f);
        // The last step lands exactly on the target instead of passing it: from 0.05 toward 0 with
        // a step of 0.1, the volume becomes 0 and the next Update ends the sound.
        if (std::fabs(_volumeTarget - volume) <= step) {
            source->SetVolume(_volumeTarget);
        } else {
            source->SetVolume(volume + (_volumeTarget > volume ? step : -step));
        }
    }
}
