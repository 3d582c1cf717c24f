#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SoundRenderer.h"
#include "audio/SoundItem.h"
#include "audio/SoundKeys.h"
#include "content/AssetFiles.h"
#include "content/Sounds.h"
#include "platform/Engine.h"

namespace {

using app::SoundRenderer;

double Rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// The typical step between neighbouring samples: what a join must not stand out from.
double StepRms(const std::vector<float>& s) {
    double sum = 0.0;
    for (std::size_t i = 1; i < s.size(); ++i)
        sum += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    return std::sqrt(sum / double(s.size() - 1));
}

// Where the sound's energy lies: a rough centroid from zero crossings per second.
double CrossingsPerSecond(const std::vector<float>& s) {
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    return double(crossings) * SoundRenderer::kSampleRate / double(s.size());
}

// The shipped recipes, rendered once for every test here.
class SoundRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        content::ContentError error;
        const auto json = content::ReadAssetFile(content::kSoundsFile, error);
        ASSERT_TRUE(json) << error.Describe();
        recipes_ = new content::SoundRecipes;
        ASSERT_TRUE(content::ReadSoundRecipes(*json, content::kSoundsFile, *recipes_, error))
            << error.Describe();
        std::string problem;
        auto renderer = SoundRenderer::Create(SoundRenderer::kDefaultFont, problem);
        if (!renderer) GTEST_SKIP() << problem;
        rendered_ = new std::map<std::string, std::vector<std::vector<float>>>;
        unscaled_ = new std::map<std::string, std::vector<std::vector<float>>>;
        for (const content::SoundRecipe& recipe : recipes_->sounds) {
            for (std::size_t i = 0; i < recipe.variants.size(); ++i) {
                // Rendered once: what the game plays is this brought to the common peak.
                std::vector<float> samples = renderer->RenderUnscaled(recipe, i);
                (*unscaled_)[recipe.key].push_back(samples);
                SoundRenderer::Normalise(samples);
                (*rendered_)[recipe.key].push_back(std::move(samples));
            }
        }
    }
    static void TearDownTestSuite() {
        delete recipes_;
        delete rendered_;
        delete unscaled_;
        recipes_ = nullptr;
        rendered_ = nullptr;
        unscaled_ = nullptr;
    }
    void SetUp() override {
        if (rendered_ == nullptr) GTEST_SKIP() << "no SoundFont";
    }

    static content::SoundRecipes* recipes_;
    static std::map<std::string, std::vector<std::vector<float>>>* rendered_;
    // Before the peak is set: where clipping would show, since scaling hides an overshoot.
    static std::map<std::string, std::vector<std::vector<float>>>* unscaled_;
};

content::SoundRecipes* SoundRenderTest::recipes_ = nullptr;
std::map<std::string, std::vector<std::vector<float>>>* SoundRenderTest::rendered_ = nullptr;
std::map<std::string, std::vector<std::vector<float>>>* SoundRenderTest::unscaled_ = nullptr;

TEST_F(SoundRenderTest, EveryKeySoundsAndNoneClips) {
    for (const std::string_view key : kPlayedSoundKeys) {
        SCOPED_TRACE(std::string(key));
        const content::SoundRecipe* recipe = recipes_->Find(key);
        ASSERT_NE(recipe, nullptr);
        const auto& variants = rendered_->at(std::string(key));
        for (std::size_t i = 0; i < variants.size(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<float>& s = variants[i];
            // Exactly as long as the silent clip the headless game plays.
            EXPECT_EQ(s.size(), static_cast<std::size_t>(std::llround(recipe->variants[i].length * 48000)));
            EXPECT_GT(Rms(s), 0.02);
            // As made, before the common peak: below full scale, and no flat run at its loudest,
            // which is what a sample cut off somewhere on the way leaves.
            const std::vector<float>& raw = unscaled_->at(std::string(key))[i];
            float peak = 0.0f;
            for (const float x : raw)
                peak = std::max(peak, std::abs(x));
            EXPECT_LT(peak, 1.0f);
            std::size_t run = 0;
            std::size_t longestRun = 0;
            for (std::size_t j = 1; j < raw.size(); ++j) {
                run = raw[j] == raw[j - 1] && std::abs(raw[j]) == peak ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
            }
            EXPECT_EQ(longestRun, 0u) << "samples held at the peak " << peak;
            if (!recipe->loop) {
                // An effect is over by its end: no click where the clip stops.
                EXPECT_LT(std::abs(s.back()), 1e-3f);
            }
        }
    }
}

TEST_F(SoundRenderTest, TheVariantsOfAKeyDiffer) {
    for (const auto& [key, variants] : *rendered_) {
        SCOPED_TRACE(key);
        ASSERT_GE(variants.size(), 2u);
        for (std::size_t a = 0; a < variants.size(); ++a) {
            for (std::size_t b = a + 1; b < variants.size(); ++b) {
                const std::size_t n = std::min(variants[a].size(), variants[b].size());
                std::vector<float> difference(n);
                for (std::size_t i = 0; i < n; ++i)
                    difference[i] = variants[a][i] - variants[b][i];
                // Far from one another, not a copy with a rounding apart.
                EXPECT_GT(Rms(difference), 0.25 * std::min(Rms(variants[a]), Rms(variants[b])))
                    << "variants " << a << " and " << b;
            }
        }
    }
}

TEST_F(SoundRenderTest, MusicLoopsForAMinuteAndJoinsWithoutAClick) {
    for (const std::string_view key : {kSeaMusicKey, kBattleMusicKey}) {
        SCOPED_TRACE(std::string(key));
        for (const std::vector<float>& s : rendered_->at(std::string(key))) {
            EXPECT_GE(s.size(), 60u * 48000u);
            // Around the join, over a few samples each way, neither a step nor a bend stands out
            // from the typical ones: the end leads into the start as any sample into the next.
            const auto at = [&s](std::ptrdiff_t i) {
                const auto n = static_cast<std::ptrdiff_t>(s.size());
                return double(s[static_cast<std::size_t>(((i % n) + n) % n)]);
            };
            double bends = 0.0;
            for (std::size_t i = 2; i < s.size(); ++i) {
                const double bend = double(s[i]) - 2.0 * s[i - 1] + s[i - 2];
                bends += bend * bend;
            }
            const double typicalBend = std::sqrt(bends / double(s.size() - 2));
            for (std::ptrdiff_t i = -4; i < 4; ++i) {
                SCOPED_TRACE("sample " + std::to_string(i) + " of the join");
                const double step = std::abs(at(i + 1) - at(i));
                EXPECT_LT(step, 4.0 * StepRms(s)) << "typical step " << StepRms(s);
                const double bend = std::abs(at(i + 1) - 2.0 * at(i) + at(i - 1));
                EXPECT_LT(bend, 4.0 * typicalBend) << "typical bend " << typicalBend;
            }
            // Not a short phrase over and over: its quarters are unlike each other.
            const std::size_t quarter = s.size() / 4;
            std::vector<double> loudness;
            for (int q = 0; q < 4; ++q)
                loudness.push_back(Rms(s, q * quarter, (q + 1) * quarter));
            EXPECT_GT(*std::max_element(loudness.begin(), loudness.end()),
                      1.1 * *std::min_element(loudness.begin(), loudness.end()));
        }
    }
}

TEST_F(SoundRenderTest, EachKeyFitsItsMeaning) {
    const auto average = [&](std::string_view key, double (*measure)(const std::vector<float>&)) {
        double sum = 0.0;
        for (const auto& s : rendered_->at(std::string(key)))
            sum += measure(s);
        return sum / double(rendered_->at(std::string(key)).size());
    };
    const auto seconds = [&](std::string_view key) {
        return double(rendered_->at(std::string(key)).front().size()) / 48000.0;
    };
    // Coins ring bright, above the woody chop and the thud of a hit.
    EXPECT_GT(average("gold_take", CrossingsPerSecond), 2.0 * average("wood_hit", CrossingsPerSecond));
    EXPECT_GT(average("gold_take", CrossingsPerSecond), 2.0 * average("hit", CrossingsPerSecond));
    // A hurt is over in a moment; a fanfare and a fall take their time.
    EXPECT_LE(seconds("hurt"), 0.4);
    EXPECT_GE(seconds("win"), 1.5);
    EXPECT_GE(seconds("die"), 1.5);
    // The fall: its second half quieter than its first.
    for (const auto& s : rendered_->at("die"))
        EXPECT_LT(Rms(s, s.size() * 3 / 4), Rms(s, 0, s.size() / 2));
}

TEST(SoundFilesTest, AWavIsMono16BitAt48kHzWithEverySample) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "isleforge-sound-test.wav";
    std::string error;
    ASSERT_TRUE(app::WriteWav(file, {0.0f, 0.5f, -1.0f, 2.0f}, 48000, error)) << error;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    ASSERT_EQ(bytes.size(), 44u + 8u);
    const auto u16 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) |
                                (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 48000);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u32(40), 8);
    EXPECT_EQ(static_cast<std::int16_t>(u16(46)), 16384);
    EXPECT_EQ(static_cast<std::int16_t>(u16(48)), -32767);
    EXPECT_EQ(static_cast<std::int16_t>(u16(50)), 32767);  // held at full scale, not wrapped
    EXPECT_FALSE(app::WriteWav("/proc/version/x.wav", {0.0f}, 48000, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
}

TEST(SoundFontTest, AMissingFontIsSaidClearly) {
    std::string error;
    EXPECT_EQ(SoundRenderer::Create("/nonexistent/font.sf2", error), nullptr);
    EXPECT_EQ(
        error,
        "no General MIDI SoundFont at /nonexistent/font.sf2 (Debian: apt-get install timgm6mb-soundfont)");
}

// The window's way: the sets wait until the background work is done and handed in on the
// main thread; the clips then are real.
TEST(BackgroundSoundsTest, SetsTurnReadyOnlyWhenHandedIn) {
    platform::Engine engine;
    content::ContentError error;
    const platform::Json json = platform::Json::parse(R"({"sounds": {"hit": {
        "bus": "effects", "loop": false, "volume": 1, "pitch": 1, "pitchRange": 0,
        "variants": [
          {"length": 0.2, "noise": [{"start": 0, "attack": 0, "decay": 0.1, "filter": "lowpass",
                                     "from": 900, "to": 300, "q": 1, "gain": 1}]},
          {"length": 0.3, "noise": [{"start": 0, "attack": 0, "decay": 0.2, "filter": "highpass",
                                     "from": 3000, "to": 3000, "q": 1, "gain": 1}]}]}}})");
    ASSERT_TRUE(content::RegisterSounds(engine, json, "sounds.json", error)) << error.Describe();
    const SoundItem* set = engine.assets().Find<SoundItem>("SoundControllers/hit");
    ASSERT_NE(set, nullptr);
    std::ostringstream err;
    auto sounds = app::BackgroundSounds::Start(engine, SoundRenderer::kDefaultFont, err, 1);
    ASSERT_NE(sounds, nullptr);
    EXPECT_FALSE(set->isReady());
    // Waiting for the worker is the test's business; the game only ever asks once a frame.
    while (!sounds->HandIn())
        std::this_thread::yield();
    EXPECT_TRUE(set->isReady());
    const content::SoundClips& clips = *content::FindSoundBank(engine)->clips.at("hit");
    ASSERT_EQ(clips.clips.size(), 2u);
    EXPECT_EQ(clips.clips[1]->samples.size(), 14400u);
    EXPECT_EQ(clips.clips[1]->sampleRate, 48000);
    EXPECT_NEAR(clips.clips[1]->length, 0.3, 1e-9);
    EXPECT_GT(sounds->seconds(), 0.0);
}

}  // namespace
