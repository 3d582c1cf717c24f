#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundParent.h"

class SoundController;

namespace platform {
class Engine;
}

// One playing sound handed to a caller's callback.
using SoundCallback = std::function<void(SoundController&)>;

// Every sound of the game is played through here, by key. A key names a sound set (SoundItem)
// at kSoundControllersPath + key; its first play loads the set (a frame or more later, once its
// clips are made), later plays start in the call. A key with no set, or an empty one, plays
// nothing and is reported once. A music key counts as playing from the request on, so it never
// starts twice; Kill and StopSound (and a fade to 0) also drop plays of the key still loading.
// The state lives as long as the engine (the app's run).
class SoundManager {
public:
    static void PlayMusic(std::string_view key);
    static void PlayMusic(std::string_view key, SoundCallback created);
    static void PlayMusic(const SoundController& sound);
    static void PlayMusic(const SoundController& sound, SoundCallback onCreated);

    static void PlaySoundEffect(std::string_view key);
    static void PlaySoundEffect(std::string_view key, float pitchRange);
    static void PlaySoundEffect(std::string_view key, float randomPitchRange, SoundCallback onFinished,
                                SoundCallback onCreated);
    static void PlaySoundEffect(const SoundController& sound);

    static void Play(std::string_view key, float randomPitchRange, SoundCallback finished,
                     SoundCallback created);
    static void Play(const SoundController& sound, float randomPitchRange, SoundCallback finished,
                     SoundCallback created);

    // Hands a template of the key's set to `onLoad` (in the call once the set is loaded, else in
    // a later frame; null for a key with no set or an empty one).
    static void LoadResource(std::string_view key, TemplateLoaded onLoad);

    static void SetVolumeLevel(std::string_view key, float volumeLevelPercent, float fadeSpeed);
    static void StopSound(std::string_view key);
    static void Kill(std::string_view key);

    // Removes a finished instance from the active sounds.
    static void OnFinished(SoundController& sound);

    // The first active sound with `key`, or null.
    static SoundController* GetSound(std::string_view key);
    // Every active sound, in start order.
    static std::vector<SoundController*> ActiveSounds();

    // Where `engine` reports a key without a set (or with an empty one) besides stderr: the debug
    // console's message list, owned by the engine's assets. Null stops it.
    static void ReportTo(platform::Engine& engine, std::vector<std::string>* messages);
    // Reports `key` as having no set, as its first play would: once per key, whoever comes first.
    static void ReportMissingSet(platform::Engine& engine, std::string_view key);
};
