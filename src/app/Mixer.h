#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/AudioClip.h"
#include "platform/AudioSource.h"

namespace app {

// What the game says about one playing source, once a frame.
struct VoiceState {
    std::uintptr_t source = 0;  // which source: the same one frame after frame
    // Holds whatever `source` is the address of, so no new source can take the same number
    // while this one's voice still sounds.
    std::shared_ptr<const void> identity;
    std::uint64_t playId = 0;  // changes when its position jumped
    std::shared_ptr<const platform::AudioClip> clip;
    double time = 0.0;  // play position, seconds
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    platform::AudioBus bus = platform::AudioBus::Effects;
};

// The software mixer behind the desktop's audio device. The game thread submits the playing
// sources once a frame; the audio thread pulls samples in between. Each voice keeps its own
// read head, so the sound runs smoothly between submissions; it is moved to the game's position
// only when the game says the position jumped (a new play id) or the two drift apart by more
// than kResyncSeconds, and then the old sound fades out under the new one rather than jumping.
// Pitch scales the speed, resampled linearly from the clip's rate.
//
// Nothing may step, or the speaker clicks: a voice rises over kAttackSeconds at its start, a
// one-shot falls over the last kTailSeconds of its clip, a source that is no longer submitted
// fades out over kFadeOutSeconds, and changes of a voice's volume, of a bus's volume or of the
// master volume spread over the next mix call. The sum goes through a peak limiter, so many loud
// voices at once are turned down instead of squared off at full scale.
//
// The caller serialises Submit, the volume setters and Mix (the device lock); Mix allocates and
// frees nothing, so the audio thread never waits on the heap.
class Mixer {
public:
    static constexpr double kResyncSeconds = 0.15;
    static constexpr double kFadeOutSeconds = 0.01;
    static constexpr double kAttackSeconds = 0.003;
    static constexpr double kTailSeconds = 0.002;
    // Headroom for a few voices before the limiter has to act.
    static constexpr float kMasterGain = 0.8f;
    // The limiter keeps every sample within this; it lets go of its hold over kReleaseSeconds.
    static constexpr float kCeiling = 0.95f;
    static constexpr double kReleaseSeconds = 0.2;

    Mixer(int sampleRate, int channels);

    void Submit(std::span<const VoiceState> playing);
    // 0..1 (clamped; a NaN is ignored), reached by the end of the next Mix.
    void SetMasterVolume(float volume);
    void SetBusVolume(platform::AudioBus bus, float volume);
    // Held, the mix fades to silence over the next call and then stands still: every read head
    // stays where it is until it is let go, and the sound fades back in from there.
    void SetHeld(bool held) { held_ = held; }
    // Writes `frames` frames of interleaved samples, every channel the same (the clips are mono).
    void Mix(float* out, int frames);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Voices still sounding or fading out.
    std::size_t voiceCount() const;

private:
    static constexpr std::size_t kBuses = 2;

    struct Voice {
        std::uintptr_t source = 0;
        std::shared_ptr<const void> identity;
        std::uint64_t playId = 0;
        std::shared_ptr<const platform::AudioClip> clip;
        platform::AudioBus bus = platform::AudioBus::Effects;
        double position = 0.0;  // in clip samples
        float pitch = 1.0f;
        float volume = 0.0f;  // reached at the end of the last mix call
        float target = 0.0f;  // to reach by the end of the next one
        bool loop = false;
        bool submitted = false;
        bool fading = false;    // left the game's list: ramps to silence, then ends
        double fadeLeft = 0.0;  // frames of the fade to go
        double attacked = 0.0;  // frames of the attack played
        bool ended = false;     // silent for good; removed at the next Submit
    };

    static double PositionOf(const VoiceState& state);
    static std::size_t BusIndex(platform::AudioBus bus);
    void Start(Voice& voice, const VoiceState& state);
    void FadeOut(Voice& voice) const;
    // Adds the voice to the mono sum in out[0], out[channels], ...; the bus's gain goes from
    // `busFrom` to `busTo` across the call.
    void MixVoice(Voice& voice, float* out, int frames, float busFrom, float busTo);
    // `from` and `to`: the output's gain across the call (1, or a fade for holding).
    void Limit(float* out, int frames, float from, float to);

    int sampleRate_;
    int channels_;
    std::vector<Voice> voices_;
    float master_ = 1.0f;
    float masterMixed_ = 1.0f;  // as the last mix call left it
    std::array<float, kBuses> bus_{1.0f, 1.0f};
    std::array<float, kBuses> busMixed_{1.0f, 1.0f};
    bool held_ = false;
    bool heldMixed_ = false;  // as the last mix call left it
    float hold_ = 0.0f;       // the limiter's peak, falling back over kReleaseSeconds
    float release_ = 0.0f;
};

}  // namespace app
