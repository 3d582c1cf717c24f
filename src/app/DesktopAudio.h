#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/Mixer.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"

namespace app {

// The engine's sound out on the desktop: an SDL audio device fed by the software Mixer. Each
// frame the playing sources are copied over under the device's lock; the audio thread mixes
// between frames.
class DesktopAudio final : public platform::AudioDevice {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kBufferFrames = 512;  // about 11 ms

    // Null, with the reason in `error`, when there is no audio device to play on (no sound
    // card, a server that is not running): the run then goes on with the null device.
    static std::unique_ptr<DesktopAudio> Open(std::string& error);
    ~DesktopAudio() override;
    DesktopAudio(const DesktopAudio&) = delete;
    DesktopAudio& operator=(const DesktopAudio&) = delete;

    void Submit(std::span<platform::AudioSource* const> playing) override;
    // Holds the sound while the game stands still (the pause menu), so it picks up in step.
    void SetPaused(bool paused);
    // 0..1, handed to the mixer with the next Submit (one lock a frame).
    void SetMasterVolume(float volume) { master_ = volume; }
    void SetBusVolume(platform::AudioBus bus, float volume) {
        (bus == platform::AudioBus::Music ? music_ : effects_) = volume;
    }

    class Key {
        friend class DesktopAudio;
        Key() = default;
    };
    explicit DesktopAudio(Key);

private:
    static void Fill(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    bool paused_ = false;
    float master_ = 1.0f;
    float music_ = 1.0f;
    float effects_ = 1.0f;
    std::optional<Mixer> mixer_;  // made once the device has said its rate
    std::vector<VoiceState> states_;
};

}  // namespace app
