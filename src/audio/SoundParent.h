#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Component.h"

namespace platform {
class Random;
struct Template;
}  // namespace platform

struct SoundItem;

// Per key, the index of the template chosen last within its set.
using LastPlayedIndex = std::unordered_map<std::string, int>;
// Handed the chosen template, or null when the key has no set or an empty one.
using TemplateLoaded = std::function<void(const platform::Template*)>;

// The holder of every playing sound: one persistent object named "SoundParent", so sounds keep
// playing across scene changes. It also loads the sound sets, once per key.
class SoundParent : public platform::Component {
public:
    static constexpr int kMaxDraws = 5;

    // With the set cached, hands a chosen template to `onLoad` in the call; otherwise starts a
    // load that completes in a later frame, once the set is ready (the desktop may still be
    // making its clips). A key with no set, or an empty one, gets null, and is reported once.
    void LoadTemplate(std::string_view key, LastPlayedIndex& lastPlayedIndex, TemplateLoaded onLoad);

    // A template of the set, avoiding the one played last for `key` when the set has two or more:
    // up to five draws, the last kept even if it repeats. Null for an empty set.
    static const platform::Template* ChooseItem(const SoundItem& set, std::string_view key,
                                                LastPlayedIndex& lastPlayedIndex, platform::Random& random);

private:
    platform::Routine LoadRoutine(std::string key, LastPlayedIndex* lastPlayedIndex, TemplateLoaded onLoad);
};
