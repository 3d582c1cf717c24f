#pragma once

#include <functional>
#include <vector>

namespace platform {
struct Template;
}

// A sound set: the templates one key chooses from. Each template's root carries an AudioSource
// (clip, volume, pitch, loop) and a SoundController pointing at it. Sets are shared asset
// objects, found in the engine's assets under kSoundControllersPath + key.
struct SoundItem {
    std::vector<const platform::Template*> items;
    // False while the set's clips are still being made (the desktop renders them in the
    // background); a load of the set waits for it. Empty means ready.
    std::function<bool()> ready;

    bool isReady() const { return !ready || ready(); }
};
