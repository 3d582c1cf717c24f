#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Mixer.h"

namespace {

using app::Mixer;
using app::VoiceState;
using platform::AudioClip;

constexpr int kRate = 1000;  // a slow rate keeps the sample arithmetic readable
constexpr float kGain = Mixer::kMasterGain;

std::shared_ptr<const AudioClip> Ramp(int count, int rate = kRate, float step = 0.01f) {
    std::vector<float> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(step * static_cast<float>(i));
    return std::make_shared<const AudioClip>(AudioClip::FromSamples("ramp", std::move(samples), rate));
}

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

// Mono out keeps frames and samples the same thing.
std::vector<float> Mix(Mixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames * mixer.channels()), -9.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(MixerTest, ReadsTheClipAtItsRatePitchAndPosition) {
    const struct {
        const char* name;
        int clipRate;
        float pitch;
        double startSeconds;
        bool loop;
        std::vector<float> expected;  // clip samples (0.01 each) before the master gain
    } cases[] = {
        {"as recorded", kRate, 1.0f, 0.0, false, {0.00f, 0.01f, 0.02f, 0.03f}},
        {"pitch doubles the speed", kRate, 2.0f, 0.0, false, {0.00f, 0.02f, 0.04f, 0.06f}},
        {"half pitch interpolates", kRate, 0.5f, 0.0, false, {0.00f, 0.005f, 0.01f, 0.015f}},
        {"a clip at twice the device rate", 2 * kRate, 1.0f, 0.0, false, {0.00f, 0.02f, 0.04f, 0.06f}},
        {"starts where the source is", kRate, 1.0f, 0.005, false, {0.05f, 0.06f, 0.07f, 0.08f}},
        {"a one-shot ends in silence", kRate, 1.0f, 0.008, false, {0.08f, 0.09f, 0.0f, 0.0f}},
        {"a loop wraps to the start", kRate, 1.0f, 0.008, true, {0.08f, 0.09f, 0.0f, 0.01f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(kRate, 1);
        const VoiceState state = Voice(Ramp(10, c.clipRate), c.startSeconds, 1.0f, c.pitch, c.loop);
        mixer.Submit(std::span(&state, 1));
        const std::vector<float> out = Mix(mixer, 4);
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i] * kGain, 1e-6f) << i;
    }
}

TEST(MixerTest, EveryChannelCarriesTheMonoClip) {
    Mixer mixer(kRate, 2);
    const VoiceState state = Voice(Ramp(10));
    mixer.Submit(std::span(&state, 1));
    const std::vector<float> out = Mix(mixer, 2);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.01f * kGain, 0.01f * kGain}));
}

TEST(MixerTest, VolumeChangesRampAcrossOneMixAndHoldAfterwards) {
    Mixer mixer(kRate, 1);
    const auto constant = std::make_shared<const AudioClip>(
        AudioClip::FromSamples("one", std::vector<float>(100, 1.0f), kRate));
    VoiceState state = Voice(constant, 0.0, 1.0f, 1.0f, true);
    mixer.Submit(std::span(&state, 1));
    Mix(mixer, 4);
    state.volume = 0.0f;  // a fade's last step
    mixer.Submit(std::span(&state, 1));
    const std::vector<float> ramp = Mix(mixer, 4);
    EXPECT_EQ(ramp, (std::vector<float>{0.75f * kGain, 0.5f * kGain, 0.25f * kGain, 0.0f}));
    EXPECT_EQ(Mix(mixer, 2), (std::vector<float>{0.0f, 0.0f}));
}

TEST(MixerTest, ASourceThatStopsFadesOutInsteadOfClicking) {
    Mixer mixer(kRate, 1);
    const auto constant = std::make_shared<const AudioClip>(
        AudioClip::FromSamples("one", std::vector<float>(100, 1.0f), kRate));
    const VoiceState state = Voice(constant, 0.0, 1.0f, 1.0f, true);
    mixer.Submit(std::span(&state, 1));
    Mix(mixer, 4);
    mixer.Submit({});                                                   // no longer playing
    const int fade = static_cast<int>(Mixer::kFadeOutSeconds * kRate);  // 10 frames
    const std::vector<float> out = Mix(mixer, fade + 2);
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
    mixer.Submit(std::span(&state, 1));
    Mix(mixer, 100);  // the mixer's head is at 0.1 s

    state.time = 0.12;  // the game's clock a little ahead: the head stays smooth
    mixer.Submit(std::span(&state, 1));
    EXPECT_NEAR(Mix(mixer, 1)[0], 0.100f * kGain, 1e-5f);

    state.time = 0.5;  // far apart: the head moves to the game's position
    mixer.Submit(std::span(&state, 1));
    EXPECT_NEAR(Mix(mixer, 1)[0], 0.500f * kGain, 1e-5f);

    state.time = 0.2;  // played again (a new play id): starts over at once, not a drift
    state.playId = 2;
    mixer.Submit(std::span(&state, 1));
    EXPECT_EQ(mixer.voiceCount(), 2u) << "the old sound fades out under the new one";
}

TEST(MixerTest, LoudMixesAreClippedAndSilentClipsAreHarmless) {
    Mixer mixer(kRate, 1);
    const auto loud = std::make_shared<const AudioClip>(
        AudioClip::FromSamples("loud", std::vector<float>(10, 0.9f), kRate));
    const auto silent = std::make_shared<const AudioClip>(AudioClip::Silent("silent", 1.0));
    std::vector<VoiceState> states = {Voice(loud), Voice(loud), Voice(silent)};
    states[1].source = 2;
    states[2].source = 3;
    mixer.Submit(states);
    for (const float sample : Mix(mixer, 4))
        EXPECT_EQ(sample, 1.0f);
}

}  // namespace
