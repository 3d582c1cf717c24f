#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundController.h"
#include "audio/SoundItem.h"
#include "audio/SoundKeys.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace testing_support {

// How the templates of a test set sound.
struct SetSound {
    double seconds = 1.0;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

// Registers a sound set of `count` silent templates at the key's path, built as the game's sets
// are (an AudioSource and a SoundController pointing at it on one root). The instances are named
// "<key>#<index>", and each one made is noted in `made` when given.
inline SoundItem* AddSoundSet(platform::Engine& engine, std::string_view key, int count, SetSound how = {},
                              std::vector<std::string>* made = nullptr) {
    auto set = std::make_unique<SoundItem>();
    const auto clip = std::make_shared<const platform::AudioClip>(
        platform::AudioClip::Silent(std::string(key), how.seconds));
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(key) + "#" + std::to_string(i);
        engine.templates().Register("TestSounds/" + name,
                                    [clip, how, made, name](platform::GameObject& root) {
                                        root.SetName(name);
                                        auto& source = root.AddComponent<platform::AudioSource>();
                                        source.SetClip(clip);
                                        source.SetVolume(how.volume);
                                        source.SetPitch(how.pitch);
                                        source.loop = how.loop;
                                        root.AddComponent<SoundController>().source = &source;
                                        if (made != nullptr) made->push_back(name);
                                    });
        set->items.push_back(engine.templates().Load("TestSounds/" + name));
    }
    return engine.assets().Add<SoundItem>(std::string(kSoundControllersPath) + std::string(key),
                                          std::move(set));
}

// The part of an instance's name before '#': the key whose set made it.
inline std::string KeyOf(std::string_view name) {
    return std::string(name.substr(0, name.find('#')));
}

}  // namespace testing_support
