#include "app/Mixer.h"

#include <algorithm>
#include <cmath>

namespace app {

Mixer::Mixer(int sampleRate, int channels)
    : sampleRate_(std::max(sampleRate, 1)), channels_(std::max(channels, 1)) {
    voices_.reserve(64);
}

std::size_t Mixer::voiceCount() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.ended; }));
}

double Mixer::PositionOf(const VoiceState& state) {
    if (!state.clip || state.clip->sampleRate <= 0) return 0.0;
    return std::max(state.time, 0.0) * state.clip->sampleRate;
}

void Mixer::Start(Voice& voice, const VoiceState& state) {
    voice.source = state.source;
    voice.identity = state.identity;
    voice.playId = state.playId;
    voice.clip = state.clip;
    voice.position = PositionOf(state);
    voice.volume = state.volume;
    voice.target = state.volume;
    voice.fading = false;
    voice.ended = false;
}

void Mixer::Submit(std::span<const VoiceState> playing) {
    // Voices that ended in the audio thread are dropped here, so a clip is never freed there.
    std::erase_if(voices_, [](const Voice& v) { return v.ended; });
    for (Voice& voice : voices_)
        voice.submitted = false;

    for (const VoiceState& state : playing) {
        Voice* match = nullptr;
        for (Voice& voice : voices_) {
            if (voice.source == state.source && !voice.fading) {
                match = &voice;
                break;
            }
        }
        if (match != nullptr && (match->playId != state.playId || match->clip != state.clip)) {
            // Played again from somewhere else: the old sound fades out under the new one.
            match->fading = true;
            match->fadeLeft = kFadeOutSeconds * sampleRate_;
            match->submitted = true;
            match = nullptr;
        }
        if (match == nullptr) {
            voices_.emplace_back();
            match = &voices_.back();
            Start(*match, state);
        } else if (state.clip && state.clip->sampleRate > 0 && !state.clip->samples.empty()) {
            const double length = static_cast<double>(state.clip->samples.size());
            double drift = std::abs(match->position - PositionOf(state));
            if (state.loop) drift = std::min(drift, length - drift);
            if (!match->ended && drift > kResyncSeconds * state.clip->sampleRate)
                match->position = PositionOf(state);
        }
        match->submitted = true;
        match->target = std::clamp(state.volume, 0.0f, 1.0f);
        match->pitch = std::max(state.pitch, 0.0f);
        match->loop = state.loop;
    }

    for (Voice& voice : voices_) {
        if (!voice.submitted && !voice.fading && !voice.ended) {
            voice.fading = true;
            voice.fadeLeft = kFadeOutSeconds * sampleRate_;
        }
    }
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + static_cast<std::size_t>(frames) * channels_, 0.0f);
    for (Voice& voice : voices_) {
        if (!voice.ended) MixVoice(voice, out, frames);
    }
    for (int i = 0; i < frames * channels_; ++i)
        out[i] = std::clamp(out[i] * kMasterGain, -1.0f, 1.0f);
}

void Mixer::MixVoice(Voice& voice, float* out, int frames) {
    const platform::AudioClip* clip = voice.clip.get();
    if (clip == nullptr || clip->samples.empty() || clip->sampleRate <= 0) {
        if (voice.fading) voice.ended = true;  // nothing to hear; it only waits to be dropped
        return;
    }
    const std::vector<float>& samples = clip->samples;
    const auto length = static_cast<double>(samples.size());
    const double step = static_cast<double>(voice.pitch) * clip->sampleRate / sampleRate_;
    const float from = voice.volume;
    const float to = voice.fading ? 0.0f : voice.target;
    // A fade-out ends within its own frames; a volume change spreads over the whole call.
    const double rampFrames = voice.fading ? std::max(voice.fadeLeft, 1.0) : static_cast<double>(frames);

    for (int f = 0; f < frames; ++f) {
        if (voice.position >= length) {
            if (!voice.loop) {
                voice.ended = true;
                break;
            }
            voice.position = std::fmod(voice.position, length);
        }
        const auto index = static_cast<std::size_t>(voice.position);
        const float fraction = static_cast<float>(voice.position - static_cast<double>(index));
        const std::size_t next = index + 1;
        float after = 0.0f;
        if (next < samples.size()) {
            after = samples[next];
        } else if (voice.loop) {
            after = samples[0];
        }
        const float sample = samples[index] + (after - samples[index]) * fraction;
        const float ramp = static_cast<float>(std::min((f + 1) / rampFrames, 1.0));
        const float gain = from + (to - from) * ramp;
        for (int c = 0; c < channels_; ++c)
            out[f * channels_ + c] += sample * gain;
        voice.position += step;
    }
    voice.volume = from + (to - from) * static_cast<float>(std::min(frames / rampFrames, 1.0));
    if (voice.fading) {
        voice.fadeLeft -= frames;
        if (voice.fadeLeft <= 0.0) voice.ended = true;
    }
}

}  // namespace app
