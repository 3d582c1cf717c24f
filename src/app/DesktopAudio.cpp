#include "app/DesktopAudio.h"

#include <SDL.h>

#include "app/QuietStandardError.h"
#include "platform/AudioSource.h"

namespace app {

std::unique_ptr<DesktopAudio> DesktopAudio::Open(std::string& error) {
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kBufferFrames;
    wanted.callback = &DesktopAudio::Fill;
    auto audio = std::make_unique<DesktopAudio>(Key());
    wanted.userdata = audio.get();
    SDL_AudioSpec got{};
    // The device opens paused, so the callback cannot run before the mixer exists.
    audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio->device_ == 0) {
        error = SDL_GetError();
        return nullptr;  // the destructor leaves the subsystem
    }
    audio->mixer_.emplace(got.freq, got.channels);
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

DesktopAudio::DesktopAudio(Key) {
    states_.reserve(64);
}

DesktopAudio::~DesktopAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DesktopAudio::Submit(std::span<platform::AudioSource* const> playing) {
    states_.clear();
    for (const platform::AudioSource* source : playing) {
        VoiceState state;
        // The source's life token outlives it while a voice holds it: a number no other source gets.
        state.identity = source->life();
        state.source = reinterpret_cast<std::uintptr_t>(state.identity.get());
        state.playId = source->playId();
        state.clip = source->clip();
        state.time = source->time();
        state.volume = source->volume();
        state.pitch = source->pitch();
        state.loop = source->loop;
        state.bus = source->bus;
        states_.push_back(std::move(state));
    }
    SDL_LockAudioDevice(device_);
    mixer_->SetMasterVolume(master_);
    mixer_->SetBusVolume(platform::AudioBus::Music, music_);
    mixer_->SetBusVolume(platform::AudioBus::Effects, effects_);
    mixer_->Submit(states_);
    SDL_UnlockAudioDevice(device_);
    // The copies of the clip pointers go here, on the game thread, not in the audio callback.
    states_.clear();
}

void DesktopAudio::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // Not the device's own pause: that would stop the sound mid-wave, a click at each end. The
    // mixer fades out and holds every voice where it is, and fades back in from there.
    SDL_LockAudioDevice(device_);
    mixer_->SetHeld(paused);
    SDL_UnlockAudioDevice(device_);
}

void DesktopAudio::Fill(void* self, std::uint8_t* stream, int bytes) {
    auto& audio = *static_cast<DesktopAudio*>(self);
    const int frames =
        bytes / static_cast<int>(sizeof(float) * static_cast<std::size_t>(audio.mixer_->channels()));
    audio.mixer_->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace app
