#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/AudioClip.h"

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
};

// The software mixer behind the desktop's audio device. The game thread submits the playing
// sources once a frame; the audio thread pulls samples in between. Each voice keeps its own
// read head, so the sound runs smoothly between submissions; it is moved to the game's position
// only when the game says the position jumped (a new play id) or the two drift apart by more
// than kResyncSeconds. Volume changes ramp across one mix call, so fades are smooth; a source
// that is no longer submitted fades out over kFadeOutSeconds instead of clicking off. Pitch
// scales the speed, resampled linearly from the clip's rate. The caller serialises Submit and
// Mix (the device lock); Mix allocates and frees nothing.
class Mixer {
public:
    static constexpr double kResyncSeconds = 0.15;
    static constexpr double kFadeOutSeconds = 0.01;
    static constexpr float kMasterGain = 0.8f;

    Mixer(int sampleRate, int channels);

    void Submit(std::span<const VoiceState> playing);
    // Writes `frames` frames of interleaved samples, every channel the same (the clips are mono).
    void Mix(float* out, int frames);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Voices still sounding or fading out.
    std::size_t voiceCount() const;

private:
    struct Voice {
        std::uintptr_t source = 0;
        std::shared_ptr<const void> identity;
        std::uint64_t playId = 0;
        std::shared_ptr<const platform::AudioClip> clip;
        double position = 0.0;  // in clip samples
        float pitch = 1.0f;
        float volume = 0.0f;  // reached at the end of the last mix call
        float target = 0.0f;  // to reach by the end of the next one
        bool loop = false;
        bool submitted = false;
        bool fading = false;    // left the game's list: ramps to silence, then ends
        double fadeLeft = 0.0;  // frames of the fade to go
        bool ended = false;     // silent for good; removed at the next Submit
    };

    static double PositionOf(const VoiceState& state);
    void Start(Voice& voice, const VoiceState& state);
    void MixVoice(Voice& voice, float* out, int frames);

    int sampleRate_;
    int channels_;
    std::vector<Voice> voices_;
};

}  // namespace app
