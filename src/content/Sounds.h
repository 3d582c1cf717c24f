#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetFiles.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}

// The game's sounds: the designer's recipes of sounds.json, one sound set per key. Headless
// runs play silent clips of each recipe's length; the desktop renders the recipes into real
// clips (app/SoundRenderer) in the background and hands them in when they are done.
namespace content {

inline constexpr std::string_view kSoundsFile = "sounds.json";
// The registered recipes and the clips of every key (SoundBank).
inline constexpr std::string_view kSoundBankAsset = "SoundBank";

// The bounds of a recipe, far beyond what a sound of the game needs: an effect of ten seconds,
// a piece of ten minutes, a tempo from a dirge to a drum roll.
inline constexpr double kLongestEffect = 10.0;
inline constexpr double kLongestPiece = 600.0;
inline constexpr float kSlowestTempo = 20.0f;
inline constexpr float kFastestTempo = 400.0f;
inline constexpr float kWidestBend = 12.0f;  // semitones either way
// The instruments one sound may use at once: the sixteen channels but the drums' own.
inline constexpr int kMostInstruments = 15;

// One note of a General MIDI instrument, or one hit of the drum kit.
struct SoundNote {
    bool drum = false;  // the drum kit: `note` picks the drum, `program` is unused
    int program = 0;    // General MIDI program, 0-127
    int note = 60;      // MIDI note number, 0-127
    int velocity = 100;
    double start = 0.0;   // seconds into the variant
    double length = 0.1;  // seconds held
    float bend = 0.0f;    // semitones reached at the note's end, glided to from its start
};

// A burst of white noise through a resonant filter whose frequency glides from `from` to `to`
// over the burst: chops, hits, rustles and splashes that no instrument plays.
struct SoundNoise {
    enum class Filter { Lowpass, Bandpass, Highpass };
    double start = 0.0;
    double attack = 0.005;  // seconds up to full loudness
    double decay = 0.1;     // seconds from full loudness down to silence (an exponential fall)
    Filter filter = Filter::Bandpass;
    float from = 1000.0f;  // Hz
    float to = 1000.0f;    // Hz
    float q = 1.0f;        // resonance: 0.5 soft, 10 ringing
    float gain = 1.0f;
};

struct SoundVariant {
    double length = 0.0;  // seconds: the clip's length, and a loop's period
    std::vector<SoundNote> notes;
    std::vector<SoundNoise> noise;
    std::uint32_t seed = 0;  // of the noise, so a variant sounds the same at every start
};

struct SoundRecipe {
    std::string key;
    platform::AudioBus bus = platform::AudioBus::Effects;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    // The variants' sources are tuned apart across pitch ± pitchRange, first to last.
    float pitchRange = 0.0f;
    std::vector<SoundVariant> variants;

    // The source pitch of variant `index`.
    float VariantPitch(std::size_t index) const;
};

struct SoundRecipes {
    std::vector<SoundRecipe> sounds;  // in the order of the file
    const SoundRecipe* Find(std::string_view key) const;
};

// The clips one key's templates play, one per variant. The templates read them when they are
// instantiated, so a clip handed in replaces the silent one for every sound started afterwards;
// one already playing keeps the clip it has.
struct SoundClips {
    std::vector<std::shared_ptr<const platform::AudioClip>> clips;
    bool ready = true;
};

struct SoundBank {
    SoundRecipes recipes;
    std::map<std::string, std::shared_ptr<SoundClips>, std::less<>> clips;  // by key
};

// Checks sounds.json (already parsed) and turns its scores into notes in seconds; every problem
// with file, field and reason.
bool ReadSoundRecipes(const platform::Json& json, std::string_view file, SoundRecipes& recipes,
                      ContentError& error);

// Reads sounds.json and registers one sound set (SoundItem) per key with one template per
// variant, playing silent clips of the recipe's lengths until real ones are handed in. Then
// reports every key the game plays that has no set (ReportMissingSoundSets).
bool RegisterSounds(platform::Engine& engine, ContentError& error);
bool RegisterSounds(platform::Engine& engine, const platform::Json& json, std::string_view file,
                    ContentError& error);

// Each key of kPlayedSoundKeys without a sound set, one line each on stderr and in the debug
// console; the keys named.
std::vector<std::string> ReportMissingSoundSets(platform::Engine& engine);

// The bank RegisterSounds filled, or null before it ran.
SoundBank* FindSoundBank(platform::Engine& engine);

// The name of variant `index` of `key`, as `sounds list` prints it and `sounds render` names
// its file: "wood_hit.1".
std::string VariantName(std::string_view key, std::size_t index);

}  // namespace content
