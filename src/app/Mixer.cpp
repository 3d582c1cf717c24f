#include "app/Mixer.h"

#include <algorithm>
#include <cmath>

namespace app {

Mixer::Mixer(int sampleRate, int channels)
    : sampleRate_(std::max(sampleRate, 1)), channels_(std::max(channels, 1)) {
    // Room for every voice the game plays at once and as many fading under them, so Submit does
    // not move the list (under the device's lock) in play.
    voices_.reserve(128);
    release_ = static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * sampleRate_)));
}

std::size_t Mixer::voiceCount() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.ended; }));
}

double Mixer::PositionOf(const VoiceState& state) {
    if (!state.clip || state.clip->sampleRate <= 0) return 0.0;
    return std::max(state.time, 0.0) * state.clip->sampleRate;
}

std::size_t Mixer::BusIndex(platform::AudioBus bus) {
    return bus == platform::AudioBus::Music ? 1 : 0;
}

void Mixer::SetMasterVolume(float volume) {
    if (!std::isnan(volume)) master_ = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::SetBusVolume(platform::AudioBus bus, float volume) {
    if (!std::isnan(volume)) bus_[BusIndex(bus)] = std::clamp(volume, 0.0f, 1.0f);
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
    voice.attacked = 0.0;
    voice.ended = false;
}

void Mixer::FadeOut(Voice& voice) const {
    voice.fading = true;
    voice.fadeLeft = kFadeOutSeconds * sampleRate_;
}

void Mixer::Submit(std::span<const VoiceState> playing) {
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
        if (match != nullptr) {
            bool restart = match->playId != state.playId || match->clip != state.clip;
            if (!restart && !match->ended && state.clip && state.clip->sampleRate > 0 &&
                !state.clip->samples.empty()) {
                const double length = static_cast<double>(state.clip->samples.size());
                double drift = std::abs(match->position - PositionOf(state));
                if (state.loop) drift = std::min(drift, length - drift);
                restart = drift > kResyncSeconds * state.clip->sampleRate;
            }
            if (restart) {
                // Played again, or the game's clock ran away from the read head (a stall): the
                // old sound fades out under the new one instead of jumping.
                if (!match->ended) {
                    FadeOut(*match);
                    match->submitted = true;
                }
                match = nullptr;
            }
        }
        if (match == nullptr) {
            voices_.emplace_back();
            match = &voices_.back();
            Start(*match, state);
        }
        // A one-shot the mixer has finished stays here, silent, while the game's clock reaches
        // its end too; dropping it now would start its last moments again at the next frame.
        match->submitted = true;
        match->target = std::clamp(state.volume, 0.0f, 1.0f);
        match->pitch = std::max(state.pitch, 0.0f);
        match->loop = state.loop;
        match->bus = state.bus;
    }

    for (Voice& voice : voices_) {
        if (!voice.submitted && !voice.fading && !voice.ended) FadeOut(voice);
    }
    // Voices that ended in the audio thread are dropped here, so a clip is never freed there.
    std::erase_if(voices_, [](const Voice& v) { return v.ended && !v.submitted; });
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + static_cast<std::size_t>(frames) * channels_, 0.0f);
    if (held_ && heldMixed_) return;
    std::array<float, kBuses> from{};
    std::array<float, kBuses> to{};
    for (std::size_t b = 0; b < kBuses; ++b) {
        from[b] = busMixed_[b] * masterMixed_ * kMasterGain;
        to[b] = bus_[b] * master_ * kMasterGain;
    }
    for (Voice& voice : voices_) {
        const std::size_t b = BusIndex(voice.bus);
        if (!voice.ended) MixVoice(voice, out, frames, from[b], to[b]);
    }
    busMixed_ = bus_;
    masterMixed_ = master_;
    Limit(out, frames, heldMixed_ ? 0.0f : 1.0f, held_ ? 0.0f : 1.0f);
    heldMixed_ = held_;
}

void Mixer::MixVoice(Voice& voice, float* out, int frames, float busFrom, float busTo) {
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
    const double attackFrames = kAttackSeconds * sampleRate_;
    // A one-shot's last stretch, in clip samples: the clip may not end on silence.
    const double tailSamples = voice.loop ? 0.0 : kTailSeconds * sampleRate_ * step;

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
        const float along = static_cast<float>(f + 1) / static_cast<float>(frames);
        float gain = (from + (to - from) * ramp) * (busFrom + (busTo - busFrom) * along);
        if (voice.attacked < attackFrames) {
            gain *= static_cast<float>(voice.attacked / attackFrames);
            voice.attacked += 1.0;
        }
        const double left = length - voice.position;
        if (left < tailSamples) gain *= static_cast<float>(left / tailSamples);
        out[f * channels_] += sample * gain;
        voice.position += step;
    }
    voice.volume = from + (to - from) * static_cast<float>(std::min(frames / rampFrames, 1.0));
    if (voice.fading) {
        voice.fadeLeft -= frames;
        if (voice.fadeLeft <= 0.0) voice.ended = true;
    }
}

void Mixer::Limit(float* out, int frames, float from, float to) {
    // The hold follows a rising peak at once, so no sample passes the ceiling, and falls back
    // slowly, so the gain moves smoothly between peaks: a loud stretch is turned down as a whole
    // and keeps its shape, where clipping would square its every wave off.
    for (int f = 0; f < frames; ++f) {
        // A clip with a NaN or an infinity in it loses those samples: kept, a NaN would reach the
        // device and an infinity would stick in the hold, silencing everything after it.
        const float first = std::isfinite(out[f * channels_]) ? out[f * channels_] : 0.0f;
        const float level = std::abs(first);
        hold_ = std::max(level, hold_ * release_);
        float sample = hold_ > kCeiling ? first * (kCeiling / hold_) : first;
        if (from != to) sample *= from + (to - from) * static_cast<float>(f + 1) / static_cast<float>(frames);
        for (int c = 0; c < channels_; ++c)
            out[f * channels_ + c] = sample;
    }
}

}  // namespace app
