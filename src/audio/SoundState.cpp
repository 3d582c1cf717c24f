/*
 * Makes the persistent holder of the sounds when it is first needed, and writes the reports about
 * unusable keys.
 */
#include "audio/SoundState.h"

#include <cstdio>

#include "audio/SoundKeys.h"
#include "core/DataManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

SoundParent& SoundState::Parent() {
    // A holder already being destroyed counts as gone, so new sounds are not hung under an object
    // about to disappear.
    if (SoundParent* parent = _soundParent.get(); parent != nullptr && !parent->gameObject().destroying())
        return *parent;
    platform::GameObject& holder = engine_.CreateObject("SoundParent");
    engine_.DontDestroyOnLoad(holder);
    SoundParent& parent = holder.AddComponent<SoundParent>();
    _soundParent = &parent;
    return parent;
}

void SoundState::ReportMissingSet(std::string_view key) {
    ReportOnce(key, "no sound set for \"" + std::string(key) + "\" (" + std::string(kSoundControllersPath) +
                        std::string(key) + "), so it plays nothing");
}

void SoundState::ReportOnce(std::string_view key, std::string_view line) {
    // Both kinds of report share this set: a key reported as missing is not reported again if its
    // set later turns up empty.
    if (!reported_.emplace(key).second) return;
    // Keys may come from anywhere a caller likes: keep the terminal safe from their bytes.
    const std::string text = DataManagement::DataManager::Printable(line, 200);
    std::fprintf(stderr, "isleforge: %s\n", text.c_str());
    if (messages != nullptr) messages->push_back(text);
}
