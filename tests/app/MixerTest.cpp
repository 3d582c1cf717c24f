/*
 * Feeds app::Mixer clips whose samples are known in advance and checks the sound and the voice
 * count that come back. Submit hands over the states the game wants heard, and Mix then renders
 * frames and moves the read heads on, so what a test expects depends on how many frames it has
 * already pulled. Tests of a steady level first pull a few frames to get past the attack, then
 * compare the next ones with clip values times the master gain. Others look at the ramps
 * themselves, at how voices are replaced or dropped, and at the limiter. Each test builds its own
 * mixer, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "app/Mixer.h"

namespace {

using app::Mixer;
using app::VoiceState;
using platform::AudioBus;
using platform::AudioClip;

// One frame is one millisecond, so a start at 0.05 s is sample 50 of a clip recorded at this rate.
constexpr int kRate = 1000;  // a slow rate keeps the sample arithmetic readable
// Expected values are multiplied by the mixer's own constant, so retuning the master gain does not
// mean rewriting the numbers in the tables.
constexpr float kGain = Mixer::kMasterGain;
// Frames enough for a voice's attack to be over at kRate.
constexpr int kSettle = 4;
// A longer attack stops the build here; otherwise the tests that settle for kSettle frames would
// compare samples still being ramped up.
static_assert(kSettle >= Mixer::kAttackSeconds * kRate);

std::shared_ptr<const AudioClip> Clip(std::vector<float> samples, int rate = kRate) {
    return std::make_shared<const AudioClip>(AudioClip::FromSamples("clip", std::move(samples), rate));
}

// Sample i holds step * i, so an output value, once the gain is divided out, tells which clip
// position was read. A value between two steps shows interpolation.
std::shared_ptr<const AudioClip> Ramp(int count, int rate = kRate, float step = 0.01f) {
    std::vector<float> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(step * static_cast<float>(i));
    return Clip(std::move(samples), rate);
}

// With a flat clip a change in the output comes from a volume, a fade or the limiter, not from
// where the head stands.
std::shared_ptr<const AudioClip> Constant(int count, float value, int rate = kRate) {
    return Clip(std::vector<float>(static_cast<std::size_t>(count), value), rate);
}

// Starts at full amplitude rather than at zero, the hardest start for a mixer that must not click.
// The phase is worked out from the index each time, so no rounding error builds up along the clip.
std::shared_ptr<const AudioClip> Cosine(double seconds, double hertz, float amplitude, int rate) {
    std::vector<float> samples;
    const int count = static_cast<int>(seconds * rate);
    for (int i = 0; i < count; ++i)
        samples.push_back(amplitude *
                          static_cast<float>(std::cos(2.0 * std::numbers::pi * hertz * i / rate)));
    return Clip(std::move(samples), rate);
}

// Source and play id are both fixed at 1, so states made here count as the same playing of the
// same source. A test that wants two voices side by side must change source, and one that wants a
// replay must change playId. The bus stays at its default.
VoiceState Voice(std::shared_ptr<const AudioClip> clip, double time = 0.0, float volume = 1.0f,
                 float pitch = 1.0f, bool loop = false) {
    VoiceState state;
    state.source = 1;
    state.playId = 1;
    state.clip = std::move(clip);
    state.time = time;
    state.volume = volume;
    state.pitch = pitch;
    state.loop = loop;
    return state;
}

// The list given to the mixer is the whole of what should sound, so passing this one state also
// stops the voices of other sources.
void Submit(Mixer& mixer, const VoiceState& state) {
    mixer.Submit(std::span(&state, 1));
}

// Mono out keeps frames and samples the same thing.
std::vector<float> Mix(Mixer& mixer, int frames) {
    // Filled with a value no mix here produces, so a sample that Mix leaves unwritten fails the
    // comparison instead of passing as silence.
    std::vector<float> out(static_cast<std::size_t>(frames * mixer.channels()), -9.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

// The settling call moves the head too, so expected values begin four device frames in. At half
// pitch that is sample 2, then 2.5, halfway between 0.02 and 0.03. The loop case starts at sample
// 94, so it reads 98 and 99, then wraps to 0 and 1.
TEST(MixerTest, ReadsTheClipAtItsRatePitchAndPosition) {
    const struct {
        const char* name;
        int clipRate;
        float pitch;
        double startSeconds;
        bool loop;
        std::vector<float> expected;  // clip samples (0.01 each) after the attack, before the gain
    } cases[] = {
        {"as recorded", kRate, 1.0f, 0.0, false, {0.04f, 0.05f, 0.06f, 0.07f}},
        {"pitch doubles the speed", kRate, 2.0f, 0.0, false, {0.08f, 0.10f, 0.12f, 0.14f}},
        {"half pitch interpolates", kRate, 0.5f, 0.0, false, {0.02f, 0.025f, 0.03f, 0.035f}},
        {"a clip at twice the device rate", 2 * kRate, 1.0f, 0.0, false, {0.08f, 0.10f, 0.12f, 0.14f}},
        {"starts where the source is", kRate, 1.0f, 0.05, false, {0.54f, 0.55f, 0.56f, 0.57f}},
        {"a loop wraps to the start", kRate, 1.0f, 0.094, true, {0.98f, 0.99f, 0.0f, 0.01f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(kRate, 1);
        Submit(mixer, Voice(Ramp(100, c.clipRate), c.startSeconds, 1.0f, c.pitch, c.loop));
        Mix(mixer, kSettle);
        const std::vector<float> out = Mix(mixer, 4);
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i] * kGain, 1e-6f) << i;
    }
}

// Output is interleaved: two frames in stereo are four floats, clip sample 4 twice and then sample
// 5 twice.
TEST(MixerTest, EveryChannelCarriesTheMonoClip) {
    Mixer mixer(kRate, 2);
    Submit(mixer, Voice(Ramp(10)));
    Mix(mixer, kSettle);
    const std::vector<float> out = Mix(mixer, 2);
    const float expected[] = {0.04f, 0.04f, 0.05f, 0.05f};
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], expected[i] * kGain, 1e-6f) << i;
}

// A step in the output is a click in the speaker. The clip is a slow cosine: it starts at its
// peak, a short one-shot ends away from zero, and a jump in its position shows as a jump in value.
TEST(MixerTest, NothingStepsWhenVoicesStartEndOrChangeVolume) {
    constexpr int kDeviceRate = 48000;
    constexpr int kBuffer = 512;
    const auto tone = Cosine(1.0, 3.0, 0.5f, kDeviceRate);
    // 2400 samples long, ending at 0.5 * cos(54 degrees), about 0.29. Without a fade at the end of
    // the clip the output would drop from there to 0 in one sample.
    const auto shortTone = Cosine(0.05, 3.0, 0.5f, kDeviceRate);
    using Script = std::function<void(Mixer&, std::vector<float>&)>;
    // Appends every buffer to one run of samples, so a step at the seam between two Mix calls is
    // seen like one inside a buffer.
    const auto mix = [](Mixer& mixer, std::vector<float>& all, int frames) {
        std::vector<float> out(static_cast<std::size_t>(frames));
        mixer.Mix(out.data(), frames);
        all.insert(all.end(), out.begin(), out.end());
    };
    const struct {
        const char* name;
        Script script;
        bool silentAtEnd;
    } cases[] = {
        {"a voice starts at its clip's peak",
         [&](Mixer& m, std::vector<float>& all) {
             Submit(m, Voice(tone));
             mix(m, all, 2 * kBuffer);
         },
         false},
        {"a one-shot runs out of clip",
         [&](Mixer& m, std::vector<float>& all) {
             Submit(m, Voice(shortTone));
             // 3072 frames against a clip of 2400, so the end falls inside the fifth buffer and
             // silence follows.
             mix(m, all, 6 * kBuffer);
         },
         true},
        {"its source stops",
         [&](Mixer& m, std::vector<float>& all) {
             Submit(m, Voice(tone));
             mix(m, all, kBuffer);
             // An empty list is how the mixer learns that the source no longer plays.
             m.Submit({});
             mix(m, all, 2 * kBuffer);
         },
         true},
        {"its volume drops to 0",
         [&](Mixer& m, std::vector<float>& all) {
             VoiceState state = Voice(tone);
             Submit(m, state);
             mix(m, all, kBuffer);
             state.volume = 0.0f;
             Submit(m, state);
             mix(m, all, 2 * kBuffer);
         },
         true},
        {"it is played again from the start",
         [&](Mixer& m, std::vector<float>& all) {
             VoiceState state = Voice(tone, 0.3);
             Submit(m, state);
             mix(m, all, kBuffer);
             // Same source, new play id: the old sound near 0.4 has to give way to the clip's peak
             // at 0.5 without a step.
             state.playId = 2;
             state.time = 0.0;
             Submit(m, state);
             mix(m, all, 2 * kBuffer);
         },
         false},
        {"the game's clock jumps ahead of the read head",
         [&](Mixer& m, std::vector<float>& all) {
             VoiceState state = Voice(tone, 0.0, 1.0f, 1.0f, true);
             Submit(m, state);
             mix(m, all, kBuffer);
             // Half a second is one and a half periods of the tone, so the clip value goes from
             // about 0.49 to -0.5, close to the largest jump it can make.
             state.time = 0.5;
             Submit(m, state);
             mix(m, all, 2 * kBuffer);
         },
         false},
        {"the game pauses and goes on",
         [&](Mixer& m, std::vector<float>& all) {
             Submit(m, Voice(tone, 0.0, 1.0f, 1.0f, true));
             mix(m, all, kBuffer);
             m.SetHeld(true);
             mix(m, all, 3 * kBuffer);
             m.SetHeld(false);
             mix(m, all, kBuffer);
         },
         false},
        {"the master volume and a bus volume change",
         [&](Mixer& m, std::vector<float>& all) {
             Submit(m, Voice(tone));
             mix(m, all, kBuffer);
             m.SetMasterVolume(0.2f);
             mix(m, all, kBuffer);
             m.SetMasterVolume(1.0f);
             mix(m, all, kBuffer);
             // The voice was submitted on its default bus, which is Effects, so this alone must
             // bring the output to silence.
             m.SetBusVolume(AudioBus::Effects, 0.0f);
             mix(m, all, 2 * kBuffer);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(kDeviceRate, 1);
        std::vector<float> all{0.0f};  // silence before
        c.script(mixer, all);
        float largest = 0.0f;
        // Starts by comparing with the leading zero, so a voice that came in at full level on its
        // first sample would be caught as well.
        for (std::size_t i = 1; i < all.size(); ++i)
            largest = std::max(largest, std::abs(all[i] - all[i - 1]));
        // The cosine itself moves by under 0.0002 a sample; an unramped change would be 0.1 or more.
        EXPECT_LT(largest, 0.01f);
        // A mixer that put out nothing would pass the step check too, so the end of each script
        // must be exactly silent or clearly sounding.
        if (c.silentAtEnd) {
            EXPECT_EQ(all.back(), 0.0f);
        } else {
            EXPECT_GT(std::abs(all.back()), 0.05f);
        }
    }
}

// The share is master times bus: 0.5 * 0.8 gives 0.4 for effects. Out of range, 2 acts as 1 and -1
// as 0. A NaN leaves the earlier value, here the starting level of 1, while the effects bus set
// beside it still takes its 0.5.
TEST(MixerTest, BusAndMasterVolumesScaleTheVoicesOfTheirBus) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float master, music, effects;
        float expectedEffects, expectedMusic;  // the voices' share of their full level
    } cases[] = {
        {"all at full", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {"the master turns both down", 0.5f, 1.0f, 1.0f, 0.5f, 0.5f},
        {"the music bus only its own", 1.0f, 0.25f, 1.0f, 1.0f, 0.25f},
        {"effects off", 1.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {"bus and master multiply", 0.5f, 0.5f, 0.8f, 0.4f, 0.25f},
        {"out of range is clamped", 2.0f, -1.0f, 1.0f, 1.0f, 0.0f},
        {"a NaN changes nothing", nan, nan, 0.5f, 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row is run once per bus with a fresh mixer, which shows both that a bus volume
        // reaches its own voices and that it leaves the other bus alone.
        for (const AudioBus bus : {AudioBus::Effects, AudioBus::Music}) {
            Mixer mixer(kRate, 1);
            VoiceState state = Voice(Constant(100, 0.5f), 0.0, 0.8f, 1.0f, true);
            state.bus = bus;
            Submit(mixer, state);
            mixer.SetMasterVolume(c.master);
            mixer.SetBusVolume(AudioBus::Music, c.music);
            mixer.SetBusVolume(AudioBus::Effects, c.effects);
            Mix(mixer, kSettle);  // the change ramps in over this call
            const float share = bus == AudioBus::Music ? c.expectedMusic : c.expectedEffects;
            for (const float sample : Mix(mixer, 3))
                EXPECT_NEAR(sample, 0.5f * 0.8f * share * kGain, 1e-6f)
                    << (bus == AudioBus::Music ? "music" : "effects");
        }
    }
}

TEST(MixerTest, AVoiceAtVolumeZeroIsSilent) {
    const auto clip = Constant(100, 1.0f);
    {
        SCOPED_TRACE("played at 0 from the start");
        Mixer mixer(kRate, 1);
        Submit(mixer, Voice(clip, 0.0, 0.0f, 1.0f, true));
        for (const float sample : Mix(mixer, 20))
            EXPECT_EQ(sample, 0.0f);
    }
    {
        SCOPED_TRACE("turned down to 0 and still playing");
        Mixer mixer(kRate, 1);
        VoiceState state = Voice(clip, 0.0, 1.0f, 1.0f, true);
        Submit(mixer, state);
        Mix(mixer, kSettle);
        state.volume = 0.0f;
        Submit(mixer, state);
        // Over this four-frame call the volume falls by a quarter a frame and reaches exactly 0 on
        // the last one.
        const std::vector<float> ramp = Mix(mixer, 4);
        EXPECT_EQ(ramp, (std::vector<float>{0.75f * kGain, 0.5f * kGain, 0.25f * kGain, 0.0f}));
        // The same zero volume submitted again must not start another ramp or bring the voice
        // back.
        Submit(mixer, state);
        for (const float sample : Mix(mixer, 20))
            EXPECT_EQ(sample, 0.0f);
    }
}

// The pause menu: silence while it is open, and the sound goes on from where it stood.
TEST(MixerTest, HeldTheMixFadesOutStandsStillAndFadesBackIn) {
    Mixer mixer(kRate, 1);
    Submit(mixer, Voice(Ramp(100), 0.0, 1.0f, 1.0f, true));
    Mix(mixer, kSettle);  // the head at 4
    // The head keeps moving during the fade: samples 4 to 7 are read at 0.75, 0.5, 0.25 and 0,
    // which leaves it at 8.
    mixer.SetHeld(true);
    const std::vector<float> fading = Mix(mixer, 4);
    const float expectedFade[] = {0.04f * 0.75f, 0.05f * 0.5f, 0.06f * 0.25f, 0.0f};
    for (std::size_t i = 0; i < fading.size(); ++i)
        EXPECT_NEAR(fading[i], expectedFade[i] * kGain, 1e-6f) << i;
    // Fifty frames held; had the head gone on, the sound would come back near sample 58 instead of
    // 8.
    for (const float sample : Mix(mixer, 50))
        EXPECT_EQ(sample, 0.0f);
    mixer.SetHeld(false);
    const std::vector<float> back = Mix(mixer, 4);  // the head still at 8
    const float expectedBack[] = {0.08f * 0.25f, 0.09f * 0.5f, 0.10f * 0.75f, 0.11f};
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_NEAR(back[i], expectedBack[i] * kGain, 1e-6f) << i;
}

TEST(MixerTest, ASourceThatStopsFadesOutAndIsDropped) {
    Mixer mixer(kRate, 1);
    Submit(mixer, Voice(Constant(100, 1.0f), 0.0, 1.0f, 1.0f, true));
    Mix(mixer, kSettle);
    mixer.Submit({});                                                   // no longer playing
    const int fade = static_cast<int>(Mixer::kFadeOutSeconds * kRate);  // 10 frames
    // The clip is flat at 1, so each sample is the fade's own level times the gain. The two extra
    // frames show that it ends in exact silence, not merely near it.
    const std::vector<float> out = Mix(mixer, fade + 2);
    // The first frame must still be close to full level, so a voice that is cut rather than faded
    // fails here.
    EXPECT_GT(out[0], 0.85f * kGain);
    for (int i = 1; i < fade; ++i)
        EXPECT_LT(out[i], out[i - 1]) << i;
    EXPECT_EQ(out[fade], 0.0f);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(MixerTest, FollowsJumpsButNotTheSmallDriftOfTheGamesClock) {
    Mixer mixer(kRate, 1);
    const auto clip = Ramp(1000, kRate, 0.001f);  // a sample's value tells its position
    VoiceState state = Voice(clip, 0.0);
    Submit(mixer, state);
    Mix(mixer, 100);  // the mixer's head is at 0.1 s

    state.time = 0.12;  // the game's clock a little ahead: the head stays smooth
    Submit(mixer, state);
    // The clock is 20 ms ahead but the output is still sample 100, so the head was not moved to
    // 120.
    EXPECT_NEAR(Mix(mixer, 1)[0], 0.100f * kGain, 1e-5f);
    EXPECT_EQ(mixer.voiceCount(), 1u);

    state.time = 0.5;  // far apart: a new head at the game's position, the old one fades out
    Submit(mixer, state);
    // The second voice is there as soon as Submit returns, before any frame is mixed.
    EXPECT_EQ(mixer.voiceCount(), 2u);
    const int fade = static_cast<int>(Mixer::kFadeOutSeconds * kRate);
    Mix(mixer, fade);
    EXPECT_EQ(mixer.voiceCount(), 1u);
    // The new head ran while the old one faded: 10 frames on from 0.500 it reads 0.510.
    EXPECT_NEAR(Mix(mixer, 1)[0], (0.500f + 0.001f * fade) * kGain, 1e-5f);

    state.time = 0.2;  // played again (a new play id): starts over at once, not a drift
    state.playId = 2;
    Submit(mixer, state);
    EXPECT_EQ(mixer.voiceCount(), 2u) << "the old sound fades out under the new one";
}

// The read head may reach a one-shot's end a little before the game's clock does.
TEST(MixerTest, AOneShotThatRanOutIsNotStartedAgainWhileTheGameCatchesUp) {
    Mixer mixer(kRate, 1);
    VoiceState state = Voice(Constant(10, 1.0f));
    Submit(mixer, state);
    // Two frames more than the clip holds, so the voice has ended and been dropped.
    Mix(mixer, 12);
    EXPECT_EQ(mixer.voiceCount(), 0u);
    for (const double behind : {0.005, 0.008}) {  // the game's clock, frame by frame still inside the clip
        state.time = behind;
        Submit(mixer, state);
        for (const float sample : Mix(mixer, 3))
            EXPECT_EQ(sample, 0.0f) << behind;
    }

    state.playId = 2;  // played again for real
    state.time = 0.0;
    Submit(mixer, state);
    Mix(mixer, kSettle);
    EXPECT_NEAR(Mix(mixer, 1)[0], kGain, 1e-6f);
}

// Thirty-two loud voices sum far past full scale. Cut off at the ceiling, most samples would
// sit flat on it; the limiter turns the sum down instead, and lets go once it is quiet again.
TEST(MixerTest, ManyLoudVoicesAreTurnedDownNotSquaredOff) {
    constexpr int kDeviceRate = 48000;
    Mixer mixer(kDeviceRate, 1);
    std::vector<VoiceState> states;
    // Pitches from 110 to 1257 Hz, all starting at their peak, so the voices add up at the start
    // and then drift in and out of step. The limiter meets both a sudden peak and a changing sum.
    for (int i = 0; i < 32; ++i) {
        VoiceState state = Voice(Cosine(1.0, 110.0 + 37.0 * i, 1.0f, kDeviceRate), 0.0, 1.0f, 1.0f, true);
        // Without its own source number, each state would be taken for the same source as the one
        // before.
        state.source = static_cast<std::uintptr_t>(i + 1);
        states.push_back(state);
    }
    mixer.Submit(states);
    std::vector<float> out(kDeviceRate / 2);
    mixer.Mix(out.data(), static_cast<int>(out.size()));
    int atCeiling = 0;
    for (const float sample : out) {
        // An assertion that stops at the first sample over the ceiling, rather than reporting up
        // to 24000 of them.
        ASSERT_LE(std::abs(sample), Mixer::kCeiling + 1e-6f);
        if (std::abs(sample) > Mixer::kCeiling * 0.999f) ++atCeiling;
    }
    // Fewer than 240 of the 24000 samples may lie within a thousandth of the ceiling; a plain
    // cut-off would leave long flat stretches there.
    EXPECT_LT(atCeiling, static_cast<int>(out.size()) / 100);
    float loudest = 0.0f;
    for (const float sample : out)
        loudest = std::max(loudest, std::abs(sample));
    EXPECT_GT(loudest, 0.5f) << "turned down, not to nothing";

    // A single quiet voice afterwards: back to its own level once the hold has fallen.
    VoiceState quiet = Voice(Constant(kDeviceRate, 0.5f), 0.0, 1.0f, 1.0f, true);
    // A number none of the 32 used, since source 1 with play id 1 would be taken for the voice
    // already playing.
    quiet.source = 100;
    Submit(mixer, quiet);
    // Two seconds for the old voices to fade and the limiter to let go. Only the last sample is
    // compared, with a wider tolerance than elsewhere because the level returns gradually.
    std::vector<float> after(kDeviceRate * 2);
    mixer.Mix(after.data(), static_cast<int>(after.size()));
    EXPECT_NEAR(after.back(), 0.5f * kGain, 0.005f);
}

TEST(MixerTest, SilentClipsAndAQuietVoicePassUntouched) {
    Mixer mixer(kRate, 1);
    std::vector<VoiceState> states = {
        Voice(Constant(100, 0.5f), 0.0, 1.0f, 1.0f, true),
        Voice(std::make_shared<const AudioClip>(AudioClip::Silent("silent", 1.0)))};
    // Both states come from Voice with source 1, and the silent clip has to be a voice of its own.
    states[1].source = 2;
    mixer.Submit(states);
    Mix(mixer, kSettle);
    // Compared exactly: below the ceiling the limiter must not alter the sum even by a rounding
    // error, and the silent voice must add nothing.
    for (const float sample : Mix(mixer, 4))
        EXPECT_EQ(sample, 0.5f * kGain);
}

}  // namespace

namespace {

TEST(MixerTest, ADamagedSampleIsDroppedAndTheMixGoesOn) {
    Mixer mixer(kRate, 1);
    std::vector<float> samples(100, 0.5f);
    // Placed after the attack and well before the end of the 20 frames, so clean samples are mixed
    // on both sides of the damage.
    samples[6] = std::numeric_limits<float>::quiet_NaN();
    samples[7] = std::numeric_limits<float>::infinity();
    Submit(mixer, Voice(Clip(std::move(samples)), 0.0, 1.0f, 1.0f, true));
    const std::vector<float> out = Mix(mixer, 20);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_TRUE(std::isfinite(out[i])) << i;
    // The last sample is exact again, which shows that the bad values did not linger in anything
    // the mixer carries from one frame to the next.
    EXPECT_EQ(out.back(), 0.5f * kGain);
}

}  // namespace
