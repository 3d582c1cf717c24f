#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class AudioSource;
class Engine;

// Where the sound goes. Sources hold the state (clip, position, volume, pitch); once a frame,
// after they have advanced, the device is handed every source that is playing and mixes them
// (the desktop's SDL mixer copies what it needs for its audio thread). A source missing from the
// list has stopped; a new playId() means its position jumped.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Submit(std::span<AudioSource* const> playing) = 0;
};

// The headless and test device: nothing to play on, so it only remembers the last frame's count.
class NullAudioDevice final : public AudioDevice {
public:
    void Submit(std::span<AudioSource* const> playing) override {
        lastPlayingCount_ = playing.size();
        ++frames_;
    }
    std::size_t lastPlayingCount() const { return lastPlayingCount_; }
    std::uint64_t frames() const { return frames_; }

private:
    std::size_t lastPlayingCount_ = 0;
    std::uint64_t frames_ = 0;
};

// Hands the engine's playing sources to `device` in the draw phase of every frame, in creation
// order. The device must outlive the engine.
void ConnectAudioDevice(Engine& engine, AudioDevice& device);

}  // namespace platform
