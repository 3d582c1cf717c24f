/*
 * Checks that JSON sound recipes turn into timed notes, and that those recipes turn into sound
 * sets the game can play. The SoundRecipesTest cases need no engine: they pass small JSON texts to
 * ReadSoundRecipes and look at the recipes or the errors that come out. The SoundSetsTest cases
 * run RegisterSounds on an engine first, then look up the bank, the sets and the debug console
 * among its assets. The bank and a set share the state of their clips, so changing the one shows
 * in the other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "audio/SoundItem.h"
#include "audio/SoundKeys.h"
#include "audio/SoundManager.h"
#include "content/DataHandlers.h"
#include "content/Sounds.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Templates.h"
#include "support/TestWorld.h"

namespace {

using content::ContentError;
using content::SoundRecipes;
using platform::Json;

Json Parse(const char* text) {
    return Json::parse(text);
}

// A key of two variants: an effect and nothing else.
constexpr const char* kTwoChops = R"({"sounds": {"wood_hit": {
    "bus": "effects", "loop": false, "volume": 0.5, "pitch": 1, "pitchRange": 0.1,
    "variants": [
      {"length": 0.3, "notes": [{"drum": 77, "velocity": 100, "start": 0, "length": 0.1}]},
      {"length": 0.4, "noise": [{"start": 0, "attack": 0, "decay": 0.2, "filter": "bandpass",
                                 "from": 800, "to": 400, "q": 2, "gain": 1}]}]}}})";

// A small piece: 2 bars of 4 beats at 120 bpm (half a second a beat).
Json Piece(const char* lead, const char* bass = "C2:8", const char* form = R"(["A", "B"])") {
    // The arguments are pasted into the JSON as they are: lead and bass land inside quotes, so
    // they must hold no quote or backslash, while form must be a JSON array. Section A lasts 2 * 4
    // = 8 beats, which the default bass "C2:8" fills exactly. Section B lasts 4 beats, filled by
    // two drum hits of one beat played twice. The second variant is fixed, so a test's form
    // changes the first one only.
    return Parse((std::string(R"({"sounds": {"sea_music": {
        "bus": "music", "loop": true, "volume": 0.5, "pitch": 1, "pitchRange": 0,
        "tempo": 120, "beatsPerBar": 4,
        "tracks": {"lead": {"program": 73, "velocity": 80, "hold": 0.5}, "bass": {"program": 32, "velocity": 90},
                   "kit": {"drums": true, "velocity": 70}},
        "sections": {"A": {"bars": 2, "lead": ")") +
                  lead + R"(", "bass": ")" + bass + R"("}, "B": {"bars": 1, "kit": "(36:1 42:1)*2"}},
        "variants": [{"form": )" +
                  form + R"(}, {"form": ["B", "A"], "transpose": 2}]}}})")
                     .c_str());
}

// A ContentError carries its first problem in its own fields and the others in more. This puts
// them in one list in that order, so index 0 is the first problem found.
std::vector<std::string> Problems(const ContentError& error) {
    std::vector<std::string> out;
    if (error.empty()) return out;
    out.push_back(error.field + ": " + error.reason);
    for (const auto& problem : error.more)
        out.push_back(problem.field + ": " + problem.reason);
    return out;
}

TEST(SoundRecipesTest, AScoreBecomesNotesInSecondsAlongItsForm) {
    SoundRecipes recipes;
    ContentError error;
    // The lead fills section A: (1 + 0.5 + 0.5) * 2 = 4 beats, a rest of 2 and a chord of 2 make
    // 8. The first C4 has no length of its own and lasts one beat.
    ASSERT_TRUE(content::ReadSoundRecipes(Piece("(C4 E4:0.5 G4:0.5)*2 r:2 C4+E4:2@120"), "sounds.json",
                                          recipes, error))
        << error.Describe();
    const content::SoundRecipe& music = recipes.sounds.at(0);
    // Stops the test here if a variant is missing, since both are indexed below.
    ASSERT_EQ(music.variants.size(), 2u);
    const content::SoundVariant& first = music.variants[0];
    // 2 bars of A and 1 bar of B, 4 beats of half a second each.
    EXPECT_DOUBLE_EQ(first.length, 6.0);
    // Finds an instrument note by number and start time, or returns end() when there is none.
    // Start times are computed from beats, so they are compared with a small tolerance. Drums are
    // left out because their numbers share the range of the notes.
    const auto at = [&](int note, double start) {
        return std::find_if(first.notes.begin(), first.notes.end(), [&](const content::SoundNote& n) {
            return !n.drum && n.note == note && std::abs(n.start - start) < 1e-9;
        });
    };
    // The repeat starts again after its two beats; the length carries over to the next note.
    ASSERT_NE(at(60, 0.0), first.notes.end());
    ASSERT_NE(at(64, 0.5), first.notes.end());
    ASSERT_NE(at(67, 0.75), first.notes.end());
    ASSERT_NE(at(60, 1.0), first.notes.end());
    // The repeat starts at 1 s and its C4 again lasts a full beat, so E4 falls at 1.5 s and G4 at
    // 1.75 s. Had the 0.5 before the repeat carried over into it, G4 would come at 1.5 s.
    ASSERT_NE(at(67, 1.75), first.notes.end());
    // After the rest of two beats, a chord of two at its own velocity, held half its length.
    const auto chordRoot = at(60, 3.0);
    // The chord starts after 4 beats of notes and 2 of rest: 6 * 0.5 = 3 s. The iterator is read
    // below, so the test must stop here if it is end().
    ASSERT_NE(chordRoot, first.notes.end());
    EXPECT_NE(at(64, 3.0), first.notes.end());
    EXPECT_EQ(chordRoot->velocity, 120);
    // 2 beats of half a second, times the track's hold of 0.5, sound for 0.5 s. The chord still
    // takes up its full second in the score.
    EXPECT_DOUBLE_EQ(chordRoot->length, 2 * 0.5 * 0.5);
    EXPECT_EQ(chordRoot->program, 73);
    // Section B follows A: its drums at 4 s, 4.5 s, ...; the second variant starts with them.
    const int drumsInFirst = static_cast<int>(
        std::count_if(first.notes.begin(), first.notes.end(),
                      [](const content::SoundNote& n) { return n.drum && n.start >= 4.0 - 1e-9; }));
    // Two hits played twice, at 4, 4.5, 5 and 5.5 s.
    EXPECT_EQ(drumsInFirst, 4);
    const content::SoundVariant& second = music.variants[1];
    EXPECT_TRUE(second.notes.front().drum);
    EXPECT_DOUBLE_EQ(second.notes.front().start, 0.0);
    // Transposed up a tone, drums aside.
    EXPECT_TRUE(std::any_of(second.notes.begin(), second.notes.end(), [](const content::SoundNote& n) {
        // C4 is 60, and 2 semitones up is 62. It starts at 2 s because section B, one bar of 4 *
        // 0.5 s, now comes first.
        return !n.drum && n.note == 62 && std::abs(n.start - 2.0) < 1e-9;
    }));
    // A drum's number picks an instrument rather than a pitch, so 36 must not become 38.
    EXPECT_TRUE(std::any_of(second.notes.begin(), second.notes.end(),
                            [](const content::SoundNote& n) { return n.drum && n.note == 36; }));
    // Both variants play the same sections, so the same number of notes.
    EXPECT_EQ(first.notes.size(), second.notes.size());
}

// Each case breaks one thing in an otherwise valid piece and expects the full message, so a change
// of wording in the reader has to be made here too.
TEST(SoundRecipesTest, ABadScoreIsToldWithItsPlaceAndWhy) {
    // Character positions count from 1 within the score text: in "C4:4 H4:4" the bad note is at 6.
    // Faults noticed only after reading on point past what was read, as with the open bracket of a
    // text of 10 characters, told at 11. Long tokens are quoted only up to 24 characters.
    const struct {
        const char* lead;
        const char* bass;
        const char* form;
        // The last case passes the limit on each single repeat, yet multiplies: 64 * 64 = 4096
        // notes still fit under 20000, but 64 times that is 262144.
        std::string problem;
    } cases[] = {
        {"C4:7", "C2:8", R"(["A"])",
         "sounds.sea_music.sections.A.lead: lasts 7 beats; 2 bars of 4 beats last 8"},
        {"C4:4 H4:4", "C2:8", R"(["A"])",
         "sounds.sea_music.sections.A.lead: \"H4:4\" is no note (C4, F#3, Bb2, a MIDI number 0-127), chord "
         "or "
         "rest \"r\" (at character 6)"},
        {"C4:4 C4:0", "C2:8", R"(["A"])",
         "sounds.sea_music.sections.A.lead: \"C4:0\" has no length in beats after \":\" (such as 1, 0.5 or "
         "1/3) "
         "(at character 6)"},
        {"(C4:1)*8", "C2:8@0", R"(["A"])",
         "sounds.sea_music.sections.A.bass: \"C2:8@0\" has no velocity from 1 to 127 after \"@\" (at "
         "character 1)"},
        {"(C4:4 C4:4", "C2:8", R"(["A"])",
         "sounds.sea_music.sections.A.lead: a \"(\" is never closed (at character 11)"},
        {"(C4:1)*99", "C2:8", R"(["A"])",
         "sounds.sea_music.sections.A.lead: a repeat must be \"*1\" to \"*64\" (at character 10)"},
        {"C4:8", "C2:8", R"(["A", "Z"])",
         "sounds.sea_music.variants[0].form[1]: names no section of \"sections\""},
        {"C4:8", "C2:8", R"([])", "sounds.sea_music.variants[0].form: must name at least one section"},
        {"C4+C4+C4+C4+C4+C4+C4+C4+C4+C4+C4+C4+C4+C4+C4+C4+C4:8", "C2:8", R"(["A"])",
         "sounds.sea_music.sections.A.lead: \"C4+C4+C4+C4+C4+C4+C4+C4+\" holds more than 16 notes at once "
         "(at "
         "character 1)"},
        // Far too long: 64 repeats of 64 repeats of 64 repeats would stall the start.
        {"(((C4:1)*64)*64)*64", "C2:8", R"(["A"])",
         "sounds.sea_music.sections.A.lead: expands to more than 20000 notes (at character 20)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lead);
        SoundRecipes recipes;
        ContentError error;
        EXPECT_FALSE(content::ReadSoundRecipes(Piece(c.lead, c.bass, c.form), "sounds.json", recipes, error));
        const std::vector<std::string> problems = Problems(error);
        // Guards the index below. A failed ASSERT leaves the whole test, so the cases after it do
        // not run.
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems[0], c.problem);
        // A failed read must leave no recipe behind, not even a partly read one.
        EXPECT_TRUE(recipes.sounds.empty());
    }
}

// Each case takes the valid recipe kTwoChops, spoils one thing through edit, and expects that to
// be the first problem reported. The note past the end, for example, starts at 0.25 s and lasts
// 0.1 s, so it ends at 0.35 s in a variant of 0.3 s.
TEST(SoundRecipesTest, EffectsAreCheckedAgainstTheirOwnLength) {
    const struct {
        const char* what;
        std::function<void(Json&)> edit;
        std::string problem;
    } cases[] = {
        {"a note past the end",
         [](Json& j) { j["sounds"]["wood_hit"]["variants"][0]["notes"][0]["start"] = 0.25; },
         "sounds.wood_hit.variants[0].notes[0]: ends after the variant's length of 0.3 s"},
        {"a silent variant", [](Json& j) { j["sounds"]["wood_hit"]["variants"][1].erase("noise"); },
         "sounds.wood_hit.variants[1]: has neither notes nor noise: it would be silent"},
        {"one variant only", [](Json& j) { j["sounds"]["wood_hit"]["variants"].erase(1); },
         "sounds.wood_hit.variants: must hold 2 variants or more: the same sound every time tires the ear"},
        {"an unknown filter",
         [](Json& j) { j["sounds"]["wood_hit"]["variants"][1]["noise"][0]["filter"] = "comb"; },
         "sounds.wood_hit.variants[1].noise[0].filter: must be lowpass, bandpass or highpass"},
        {"a bus of its own", [](Json& j) { j["sounds"]["wood_hit"]["bus"] = "voice"; },
         "sounds.wood_hit.bus: must be effects or music"},
        {"pitch that could reach 0",
         [](Json& j) {
             // Equal values are the border case: the lowest pitch would be 0.5 - 0.5 = 0, so the
             // range has to be strictly smaller than the pitch.
             j["sounds"]["wood_hit"]["pitchRange"] = 0.5;
             j["sounds"]["wood_hit"]["pitch"] = 0.5;
         },
         "sounds.wood_hit.pitchRange: must stay below pitch"},
        {"a key with a capital", [](Json& j) { j["sounds"]["Wood_hit"] = j["sounds"]["wood_hit"]; },
         "sounds.Wood_hit: a key is 1 to 64 of a-z, 0-9 and _"},
        {"a note both drum and instrument",
         [](Json& j) { j["sounds"]["wood_hit"]["variants"][0]["notes"][0]["program"] = 3; },
         "sounds.wood_hit.variants[0].notes[0].program: unknown field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsed anew for each case, because edit changes the document in place.
        Json json = Parse(kTwoChops);
        c.edit(json);
        SoundRecipes recipes;
        ContentError error;
        EXPECT_FALSE(content::ReadSoundRecipes(json, "sounds.json", recipes, error));
        const std::vector<std::string> problems = Problems(error);
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems[0], c.problem);
    }
}

class SoundSetsTest : public testing_support::TestWorld {};

// Runs over the shipped recipes, so a key added to kPlayedSoundKeys without a recipe of two
// variants or more fails here.
TEST_F(SoundSetsTest, EveryKeyHasASetOfSilentTemplatesOfItsRecipesLengths) {
    ContentError error;
    ASSERT_TRUE(content::RegisterSounds(engine, error)) << error.Describe();
    const content::SoundBank* bank = content::FindSoundBank(engine);
    ASSERT_NE(bank, nullptr);
    for (const std::string_view key : kPlayedSoundKeys) {
        SCOPED_TRACE(std::string(key));
        const content::SoundRecipe* recipe = bank->recipes.Find(key);
        ASSERT_NE(recipe, nullptr);
        const SoundItem* set =
            engine.assets().Find<SoundItem>(std::string(kSoundControllersPath) + std::string(key));
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->isReady());
        // Item i of a set belongs to variant i of the recipe. The loop below indexes both with the
        // same i, so their sizes must match first.
        ASSERT_EQ(set->items.size(), recipe->variants.size());
        ASSERT_GE(set->items.size(), 2u);
        // The key alone decides what is expected: these two must loop on the music bus and last at
        // least a minute per variant, and every other key must be an effect that does not loop.
        const bool music = key == kSeaMusicKey || key == kBattleMusicKey;
        if (music) {
            for (const content::SoundVariant& variant : recipe->variants)
                EXPECT_GE(variant.length, 60.0);
        }
        for (std::size_t i = 0; i < set->items.size(); ++i) {
            platform::GameObject& sound = *engine.Instantiate(*set->items[i]);
            const auto* source = sound.GetComponent<platform::AudioSource>();
            ASSERT_NE(source, nullptr);
            ASSERT_NE(source->clip(), nullptr);
            EXPECT_TRUE(source->clip()->samples.empty());  // headless: silent
            // Even with no samples the clip keeps its recipe's length, so timing that depends on
            // it can be tested without sound.
            EXPECT_DOUBLE_EQ(source->clip()->length, recipe->variants[i].length);
            EXPECT_EQ(source->bus, music ? platform::AudioBus::Music : platform::AudioBus::Effects);
            EXPECT_EQ(source->loop, music);
            EXPECT_FLOAT_EQ(source->volume(), recipe->volume);
            EXPECT_FLOAT_EQ(source->pitch(), recipe->VariantPitch(i));
            // Making the object must not start the sound by itself.
            EXPECT_FALSE(source->isPlaying());
        }
    }
    // Nothing to report with the shipped recipes.
    const auto* console = engine.assets().Find<std::vector<std::string>>(content::kDebugConsoleAsset);
    // The console asset may not exist when nothing was reported, so null counts as empty.
    EXPECT_TRUE(console == nullptr || console->empty());
}

// Once per key and in one wording, whether the check at load or a first play finds it.
TEST_F(SoundSetsTest, KeysWithoutASetAreReportedInTheDebugConsoleOnce) {
    ContentError error;
    // The JSON holds wood_hit alone, so every other played key is left without a set.
    ASSERT_TRUE(content::RegisterSounds(engine, Parse(kTwoChops), "sounds.json", error)) << error.Describe();
    // Held by reference, so the size check at the end also sees lines added after this point.
    const auto& console = engine.assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset);
    ASSERT_EQ(console.size(), kPlayedSoundKeys.size() - 1);
    EXPECT_EQ(console[0], "no sound set for \"metal_hit\" (SoundControllers/metal_hit), so it plays nothing");
    EXPECT_TRUE(std::none_of(console.begin(), console.end(), [](const std::string& line) {
        return line.find("\"wood_hit\"") != std::string::npos;
    }));
    // A repeated report would show on stderr. The capture starts after registration, so the first
    // reports are not part of it.
    testing::internal::CaptureStderr();
    // The return value still lists every missing key; only the reporting is held back for keys
    // already named.
    EXPECT_EQ(content::ReportMissingSoundSets(engine).size(), kPlayedSoundKeys.size() - 1);
    // One missing effect and one missing piece of music, so both ways of playing are tried. The
    // frames after them give late reports time to appear before the capture is read.
    SoundManager::PlaySoundEffect("metal_hit");
    SoundManager::PlayMusic(kBattleMusicKey);
    RunFrames(2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(console.size(), kPlayedSoundKeys.size() - 1) << "each key is named once";
}

TEST_F(SoundSetsTest, ASetWaitsWhileItsClipsAreMadeAndSoundsStartedLaterPlayTheNewOnes) {
    ContentError error;
    ASSERT_TRUE(content::RegisterSounds(engine, Parse(kTwoChops), "sounds.json", error)) << error.Describe();
    content::SoundBank* bank = content::FindSoundBank(engine);
    // A reference into the bank: the writes to ready and clips below reach the set through this
    // shared state, with no new registration.
    content::SoundClips& clips = *bank->clips.at("wood_hit");
    const SoundItem* set = engine.assets().Find<SoundItem>("SoundControllers/wood_hit");
    ASSERT_NE(set, nullptr);
    clips.ready = false;
    EXPECT_FALSE(set->isReady());
    platform::GameObject& before = *engine.Instantiate(*set->items[0]);
    // Keeps its own hold on the clip, so it can still be compared once the bank's entry is
    // replaced.
    const std::shared_ptr<const platform::AudioClip> silent =
        before.GetComponent<platform::AudioSource>()->clip();
    // 14400 samples at 48000 a second last 0.3 s, the length of the first variant. The entry gets
    // a new clip instead of new samples in the old one, so sounds already made are not changed
    // under way.
    clips.clips[0] = std::make_shared<const platform::AudioClip>(
        platform::AudioClip::FromSamples("wood_hit.1", std::vector<float>(14400, 0.1f), 48000));
    // Set after the new clip is in place, so the set is never ready with the old one.
    clips.ready = true;
    EXPECT_TRUE(set->isReady());
    platform::GameObject& after = *engine.Instantiate(*set->items[0]);
    EXPECT_EQ(after.GetComponent<platform::AudioSource>()->clip(), clips.clips[0]);
    // The sound made before keeps the clip it had.
    EXPECT_EQ(before.GetComponent<platform::AudioSource>()->clip(), silent);
}

}  // namespace
