/*
 * Turns a play request into a running instance, at once or after its set has loaded, and applies
 * volume, stop and kill requests both to running instances and to plays still waiting. PlayKey
 * records a PendingPlay and asks the SoundParent for a template; the answer leads to Start, which
 * instantiates, plays and lists the sound in _activeSounds. When the sound ends, its callback goes
 * through OnFinished, which takes it off that list. Both lists live in the engine's SoundState, so
 * without a current engine the requests by key do nothing.
 */
#include "audio/SoundManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "audio/SoundController.h"
#include "audio/SoundState.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace {

// The running engine's sound state, or null between engines (nothing can play then).
SoundState* State() {
    return platform::Engine::HasCurrent() ? &platform::Engine::Current().System<SoundState>() : nullptr;
}

// Steps 3 to 7 of a play: an instance of the template under the holder, started and listed.
void Start(SoundState& state, const platform::Template& source, const std::string& key,
           float randomPitchRange, SoundCallback finished, SoundCallback created,
           const SoundState::PendingPlay* pending = nullptr) {
    platform::Engine& engine = platform::Engine::Current();
    platform::GameObject* instance = engine.Instantiate(source, &state.Parent().transform());
    if (instance == nullptr) return;
    SoundController* sound = instance->GetComponent<SoundController>();
    if (sound == nullptr) {
        // A template that is not a sound: nothing to play or to wait for.
        engine.Destroy(instance);
        return;
    }
    // Remembering the template is what lets Play and PlayMusic accept this controller later and
    // make the same sound again.
    sound->origin = &source;
    sound->Play(
        key,
        [finished = std::move(finished)](SoundController& done) {
            // Delisted before the caller hears of it, so a callback that restarts the same music
            // is not refused on account of the sound that just ended.
            SoundManager::OnFinished(done);
            if (finished) finished(done);
        },
        randomPitchRange);
    if (pending != nullptr && pending->hasVolumeLevel) {
        // Asked for before it could start: it starts there rather than at full volume.
        sound->SetVolumeLevel(pending->volumeLevel, pending->fadeSpeed);
        // SetVolumeLevel is given a fade speed; writing the target straight to the source leaves
        // no fade to be heard at the start.
        if (sound->source != nullptr) sound->source->SetVolume(sound->volumeTarget());
    }
    // Listed before `created` runs, so that callback can already reach the sound by its key.
    state._activeSounds.emplace_back(sound);
    if (created) created(*sound);
}

// One PendingPlay is shared by this call and the load callback. The callback owns it and the state
// holds only a weak pointer, so the entry expires with the callback. When the set is cached, the
// callback runs inside LoadTemplate and the play never enters pendingPlays.
void PlayKey(SoundState& state, std::string_view key, bool music, float randomPitchRange,
             SoundCallback finished, SoundCallback created) {
    auto pending = std::make_shared<SoundState::PendingPlay>();
    // Copied, because the characters behind the view may be gone by the frame in which the load
    // answers.
    pending->key = std::string(key);
    pending->music = music;
    pending->requestedAt = platform::Engine::Current().time().realTime;
    SoundState* const owner = &state;
    state.Parent().LoadTemplate(key, state._lastPlayedIndex,
                                [pending, owner, randomPitchRange, finished = std::move(finished),
                                 created = std::move(created)](const platform::Template* source) mutable {
                                    // Set ahead of the early returns, so a dropped play also stops
                                    // counting in HasPending.
                                    pending->delivered = true;
                                    // A play that ends here or at the staleness test calls neither
                                    // `created` nor `finished`, so a caller cannot count on
                                    // either.
                                    if (pending->cancelled || source == nullptr) return;
                                    const double waited =
                                        platform::Engine::Current().time().realTime - pending->requestedAt;
                                    // An effect asked for at 10.0 whose set arrives at 10.6 has
                                    // waited 0.6 seconds, over the limit of 0.5, and is dropped;
                                    // arriving at 10.4 it starts.
                                    if (!pending->music && waited > SoundState::kStaleEffectSeconds) return;
                                    Start(*owner, *source, pending->key, randomPitchRange,
                                          std::move(finished), std::move(created), pending.get());
                                });
    // Loading: the play waits in a later frame, and may be dropped before it starts.
    if (pending->delivered) return;
    // Swept on each addition, so entries of answered loads do not pile up.
    std::erase_if(state.pendingPlays,
                  [](const std::weak_ptr<SoundState::PendingPlay>& p) { return p.expired(); });
    state.pendingPlays.emplace_back(pending);
}

// Cancelled plays do not count, so music killed while loading can be requested again at once. The
// old play still gets its answer and ends at the cancelled test.
bool HasPending(SoundState& state, std::string_view key) {
    std::erase_if(state.pendingPlays,
                  [](const std::weak_ptr<SoundState::PendingPlay>& p) { return p.expired(); });
    return std::any_of(state.pendingPlays.begin(), state.pendingPlays.end(), [key](const auto& weak) {
        const auto play = weak.lock();
        return play && !play->cancelled && !play->delivered && play->key == key;
    });
}

// Only raises a flag. The load goes on and can still fill the cache; the callback reads the flag
// when the answer comes.
void CancelPending(SoundState& state, std::string_view key) {
    for (const auto& weak : state.pendingPlays) {
        if (const auto play = weak.lock(); play && play->key == key) play->cancelled = true;
    }
}

// The live active sounds with `key`, copied: acting on one may change the list.
std::vector<SoundController*> WithKey(SoundState& state, std::string_view key) {
    std::vector<SoundController*> found;
    for (const auto& handle : state._activeSounds) {
        if (SoundController* sound = handle.get(); sound != nullptr && sound->key == key)
            found.push_back(sound);
    }
    return found;
}

}  // namespace

void SoundManager::PlayMusic(std::string_view key) {
    PlayMusic(key, SoundCallback{});
}

void SoundManager::PlayMusic(std::string_view key, SoundCallback created) {
    SoundState* state = State();
    if (state == nullptr) return;
    // A music key still loading counts as playing, or two requests in the frames before its set
    // arrives would start it twice. One killed is over already, though it leaves the list only
    // on its next frame: switching the music off and on again must bring it back.
    if (HasPending(*state, key)) return;
    for (SoundController* sound : WithKey(*state, key)) {
        if (!sound->IsSilenced()) return;
    }
    PlayKey(*state, key, true, 0.0f, {}, std::move(created));
}

void SoundManager::PlayMusic(const SoundController& sound) {
    PlayMusic(sound, SoundCallback{});
}

// Unlike the overload by key, a listed instance with this key blocks the start even when silenced,
// and that includes `sound` itself while it is listed.
void SoundManager::PlayMusic(const SoundController& sound, SoundCallback onCreated) {
    if (GetSound(sound.key) != nullptr) return;
    Play(sound, 0.0f, {}, std::move(onCreated));
}

void SoundManager::PlaySoundEffect(std::string_view key) {
    Play(key, 0.0f, {}, {});
}

void SoundManager::PlaySoundEffect(std::string_view key, float pitchRange) {
    Play(key, pitchRange, {}, {});
}

void SoundManager::PlaySoundEffect(std::string_view key, float randomPitchRange, SoundCallback onFinished,
                                   SoundCallback onCreated) {
    Play(key, randomPitchRange, std::move(onFinished), std::move(onCreated));
}

void SoundManager::PlaySoundEffect(const SoundController& sound) {
    Play(sound, 0.0f, {}, {});
}

void SoundManager::Play(std::string_view key, float randomPitchRange, SoundCallback finished,
                        SoundCallback created) {
    if (SoundState* state = State())
        PlayKey(*state, key, false, randomPitchRange, std::move(finished), std::move(created));
}

// Repeats the very template `sound` was made from, with no load and no draw, so it starts in this
// call and leaves _lastPlayedIndex as it was.
void SoundManager::Play(const SoundController& sound, float randomPitchRange, SoundCallback finished,
                        SoundCallback created) {
    SoundState* state = State();
    // Only a controller made by this facade knows what to make again.
    if (state == nullptr || sound.origin == nullptr) return;
    const std::string key = sound.key;
    Start(*state, *sound.origin, key, randomPitchRange, std::move(finished), std::move(created));
}

// The template handed over counts as the key's last choice, so the next play tries to avoid it.
// Without a current engine `onLoad` is not called, not even with null.
void SoundManager::LoadResource(std::string_view key, TemplateLoaded onLoad) {
    if (SoundState* state = State())
        state->Parent().LoadTemplate(key, state->_lastPlayedIndex, std::move(onLoad));
}

void SoundManager::SetVolumeLevel(std::string_view key, float volumeLevelPercent, float fadeSpeed) {
    SoundState* state = State();
    if (state == nullptr) return;
    for (SoundController* sound : WithKey(*state, key))
        sound->SetVolumeLevel(volumeLevelPercent, fadeSpeed);
    // Faded to nothing before it could start: it should not start at full volume afterwards.
    if (!(volumeLevelPercent > 0.0f)) {
        // Zero, negative levels and NaN all end here, because the test asks for a level above
        // zero. A cancelled play stays cancelled: raising the level afterwards does not bring it
        // back.
        CancelPending(*state, key);
        return;
    }
    // The last level set before the start wins: 0.5 followed by 0.3 leaves 0.3, and Start begins
    // the sound there.
    for (const auto& weak : state->pendingPlays) {
        if (const auto play = weak.lock(); play && play->key == key) {
            play->volumeLevel = volumeLevelPercent;
            play->fadeSpeed = fadeSpeed;
            play->hasVolumeLevel = true;
        }
    }
}

void SoundManager::StopSound(std::string_view key) {
    SoundState* state = State();
    if (state == nullptr) return;
    for (SoundController* sound : WithKey(*state, key))
        sound->Stop();
    // A play still loading is not among the sounds stopped above, and would start after the stop
    // if it were not cancelled.
    CancelPending(*state, key);
}

void SoundManager::Kill(std::string_view key) {
    SoundState* state = State();
    if (state == nullptr) return;
    for (SoundController* sound : WithKey(*state, key))
        sound->Kill();
    CancelPending(*state, key);
}

// Also sweeps handles whose sound is gone, so one destroyed without reporting its end is dropped
// at the next finish.
void SoundManager::OnFinished(SoundController& sound) {
    SoundState* state = State();
    if (state == nullptr) return;
    std::erase_if(state->_activeSounds, [&sound](const platform::Handle<SoundController>& handle) {
        return handle.get() == nullptr || handle.get() == &sound;
    });
}

SoundController* SoundManager::GetSound(std::string_view key) {
    SoundState* state = State();
    if (state == nullptr) return nullptr;
    for (const auto& handle : state->_activeSounds) {
        if (SoundController* sound = handle.get(); sound != nullptr && sound->key == key) return sound;
    }
    return nullptr;
}

std::vector<SoundController*> SoundManager::ActiveSounds() {
    std::vector<SoundController*> sounds;
    if (SoundState* state = State()) {
        for (const auto& handle : state->_activeSounds) {
            if (SoundController* sound = handle.get()) sounds.push_back(sound);
        }
    }
    return sounds;
}

// Keeps the pointer, not a copy, so the list must live as long as reports can come or be replaced
// with null first.
void SoundManager::ReportTo(platform::Engine& engine, std::vector<std::string>* messages) {
    engine.System<SoundState>().messages = messages;
}

void SoundManager::ReportMissingSet(platform::Engine& engine, std::string_view key) {
    engine.System<SoundState>().ReportMissingSet(key);
}
