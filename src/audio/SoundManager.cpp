#include "audio/SoundManager.h"

// Placeholder bodies until playback lands: every call does nothing.

void SoundManager::PlayMusic(std::string_view) {}
void SoundManager::PlayMusic(std::string_view, SoundCallback) {}
void SoundManager::PlayMusic(const SoundController&) {}
void SoundManager::PlayMusic(const SoundController&, SoundCallback) {}
void SoundManager::PlaySoundEffect(std::string_view) {}
void SoundManager::PlaySoundEffect(std::string_view, float) {}
void SoundManager::PlaySoundEffect(std::string_view, float, SoundCallback, SoundCallback) {}
void SoundManager::PlaySoundEffect(const SoundController&) {}
void SoundManager::Play(std::string_view, float, SoundCallback, SoundCallback) {}
void SoundManager::Play(const SoundController&, float, SoundCallback, SoundCallback) {}
void SoundManager::SetVolumeLevel(std::string_view, float, float) {}
void SoundManager::StopSound(std::string_view) {}
void SoundManager::Kill(std::string_view) {}
SoundController* SoundManager::GetSound(std::string_view) {
    return nullptr;
}
