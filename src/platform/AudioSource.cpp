/*
 * Moves a play position through a clip, one step per frame. Two flags give three states: playing,
 * paused, or stopped with neither set. LateUpdate advances the time only while playing, and
 * disabling the source stops it, so a pause does not survive that.
 */
#include "platform/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Time.h"

namespace platform {

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    // The old position means nothing in another clip, so a SetTime made before this call is lost.
    Stop();
    clip_ = std::move(clip);
}

double AudioSource::clipLength() const {
    if (!clip_ || !std::isfinite(clip_->length)) return 0.0;
    return std::max(clip_->length, 0.0);
}

bool AudioSource::SetVolume(float volume) {
    if (std::isnan(volume)) return false;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    return true;
}

bool AudioSource::SetPitch(float pitch) {
    if (!std::isfinite(pitch)) return false;
    pitch_ = pitch;
    return true;
}

bool AudioSource::Play() {
    if (!clip_ || !isActiveAndEnabled()) return false;
    // A stopped source keeps its time, so SetTime followed by Play starts from the chosen
    // position.
    if (playing_ || paused_) time_ = 0.0;
    playing_ = true;
    paused_ = false;
    startedFrame_ = engine().time().frameCount;
    ++playId_;
    return true;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
}

void AudioSource::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
}

bool AudioSource::SetTime(double seconds) {
    if (std::isnan(seconds)) return false;
    // Without a clip the length is 0, so both bounds are 0 and the position becomes 0.
    const double length = clipLength();
    // Just short of the end: a position at the end itself would be "finished".
    time_ = std::clamp(seconds, 0.0, std::max(length - kTimeEpsilon, 0.0));
    ++playId_;
    return true;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

// A switched-off source falls silent, as a deactivated speaker would.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::LateUpdate() {
    const FrameTime& frame = engine().time();
    if (!playing_ || frame.frameCount == startedFrame_) return;
    const double length = clipLength();
    time_ += frame.unscaledDeltaTime * std::max(static_cast<double>(pitch_), 0.0);
    if (time_ < length - kTimeEpsilon) return;
    if (loop && length > 0.0) {
        // The remainder keeps the overshoot: in a 2 s clip, 2.3 s wraps to about 0.3 s.
        time_ = std::fmod(time_, length);
        if (time_ >= length - kTimeEpsilon) time_ = 0.0;
    } else if (!loop) {
        Stop();
    } else {
        time_ = 0.0;  // a looping empty clip plays on at 0
    }
}

}  // namespace platform
