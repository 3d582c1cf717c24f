/*
 * Finds the sound set of a key and picks one of its templates. LoadTemplate answers within the
 * call when SoundState has the set cached; otherwise LoadRoutine waits at least a frame and until
 * the set is ready, caches it and answers then. Both ways pass through Usable, which turns a
 * missing or empty set into a report and a null, and then through ChooseItem.
 */
#include "audio/SoundParent.h"

#include "audio/SoundItem.h"
#include "audio/SoundKeys.h"
#include "audio/SoundState.h"
#include "platform/Engine.h"
#include "platform/Random.h"

namespace {

std::string SetPath(std::string_view key) {
    std::string path(kSoundControllersPath);
    path += key;
    return path;
}

// Reports a key whose set cannot give a template; null when it can.
const SoundItem* Usable(SoundState& state, std::string_view key, const std::string& path,
                        const SoundItem* set) {
    if (set == nullptr) {
        state.ReportMissingSet(key);
        return nullptr;
    }
    if (set->items.empty()) {
        state.ReportOnce(key, "the sound set at \"" + path + "\" is empty; the sound \"" + std::string(key) +
                                  "\" plays nothing");
        return nullptr;
    }
    return set;
}

}  // namespace

void SoundParent::LoadTemplate(std::string_view key, LastPlayedIndex& lastPlayedIndex,
                               TemplateLoaded onLoad) {
    SoundState& state = engine().System<SoundState>();
    const std::string path = SetPath(key);
    if (const auto cached = state._cachedItems.find(path); cached != state._cachedItems.end()) {
        const SoundItem* set = Usable(state, key, path, cached->second);
        onLoad(set != nullptr ? ChooseItem(*set, key, lastPlayedIndex, engine().random()) : nullptr);
        return;
    }
    // Refused only while the holder is being destroyed (at the engine's end): nothing plays then.
    StartRoutine(LoadRoutine(std::string(key), &lastPlayedIndex, std::move(onLoad)));
}

// The key is taken by value because the coroutine runs on after LoadTemplate has returned, when a
// view of the caller's text could dangle.
platform::Routine SoundParent::LoadRoutine(std::string key, LastPlayedIndex* lastPlayedIndex,
                                           TemplateLoaded onLoad) {
    const std::string path = SetPath(key);
    platform::Assets* const assets = &engine().assets();
    // `path` lives in the coroutine frame, so its address holds across the suspensions below.
    const std::string* const pathInFrame = &path;
    // Loading completes in a later frame, and not before the set's clips are made.
    co_await platform::NextFrame();
    co_await platform::WaitUntil([assets, pathInFrame] {
        // Looked up afresh at each check. A missing set ends the wait, so its key gets reported
        // instead of waiting forever.
        const SoundItem* set = assets->Find<SoundItem>(*pathInFrame);
        return set == nullptr || set->isReady();
    });
    SoundState& state = engine().System<SoundState>();
    // Several loads of one key can run side by side; whichever finishes first makes the cache
    // entry and try_emplace leaves it alone.
    const SoundItem* loaded = assets->Find<SoundItem>(path);
    // A missing set is not cached: one registered later is still found.
    if (loaded != nullptr) state._cachedItems.try_emplace(path, loaded);
    const SoundItem* set = Usable(state, key, path, loaded);
    onLoad(set != nullptr ? ChooseItem(*set, key, *lastPlayedIndex, engine().random()) : nullptr);
}

const platform::Template* SoundParent::ChooseItem(const SoundItem& set, std::string_view key,
                                                  LastPlayedIndex& lastPlayedIndex,
                                                  platform::Random& random) {
    const int count = static_cast<int>(set.items.size());
    if (count == 0) return nullptr;
    // A lone template needs no draw and leaves no entry in the map.
    if (count == 1) return set.items.front();
    int index = 0;
    const auto last = lastPlayedIndex.find(std::string(key));
    if (last != lastPlayedIndex.end()) {
        // With two templates and index 1 played last, draws of 1, 1, 0 stop at the third and store
        // 0; five draws of 1 keep 1. The bound keeps bad luck from looping on.
        for (int draw = 0; draw < kMaxDraws; ++draw) {
            index = random.Range(0, count);
            if (index != last->second) break;
        }
        last->second = index;
    } else {
        index = random.Range(0, count);
        lastPlayedIndex.emplace(std::string(key), index);
    }
    return set.items[static_cast<std::size_t>(index)];
}
