#include <time.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/Mixer.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBuffer = 512;  // the desktop's device buffer, about 11 ms

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::shared_ptr<const platform::AudioClip> Tone(double seconds, double hertz) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * i / kRate));
    return std::make_shared<const platform::AudioClip>(
        platform::AudioClip::FromSamples("tone", std::move(samples), kRate));
}

// The audio thread's work with every voice the game can play at once: two music loops and thirty
// effects at different pitches (so every voice resamples), stereo out at 48 kHz. Each iteration
// is one device buffer plus the game's Submit of all 32 sources (the game submits 60 times a
// second, the device asks about 94 times: this counts a Submit for every buffer, a little more
// than happens). `core%` is the share of one core the mixing takes while the sound plays in real
// time: the processor time spent over the length of the sound made, as a percentage; `wall%` the
// same by the clock on the wall (higher when other work shares the core).
void BM_MixThirtyTwoVoices(benchmark::State& state) {
    app::Mixer mixer(kRate, 2);
    std::vector<app::VoiceState> voices;
    for (int i = 0; i < 32; ++i) {
        app::VoiceState voice;
        voice.source = static_cast<std::uintptr_t>(i + 1);
        voice.playId = 1;
        const bool music = i < 2;
        voice.clip = Tone(music ? 60.0 : 2.0, 110.0 + 23.0 * i);
        voice.loop = true;  // nothing ends during the measurement
        voice.bus = music ? platform::AudioBus::Music : platform::AudioBus::Effects;
        voice.volume = music ? 0.6f : 0.8f;
        voice.pitch = music ? 1.0f : 0.9f + 0.01f * static_cast<float>(i);
        voices.push_back(voice);
    }
    mixer.Submit(voices);
    std::vector<float> out(static_cast<std::size_t>(kBuffer * 2));
    double seconds = 0.0;
    const double cpuStart = ThreadSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (app::VoiceState& voice : voices)
            voice.time = std::fmod(seconds * voice.pitch, voice.clip->length);
        mixer.Submit(voices);
        mixer.Mix(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        seconds += static_cast<double>(kBuffer) / kRate;
    }
    const double cpu = ThreadSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (seconds > 0.0) {
        state.counters["core%"] = 100.0 * cpu / seconds;
        state.counters["wall%"] = 100.0 * wall / seconds;
    }
    state.counters["voices"] = static_cast<double>(mixer.voiceCount());
}
BENCHMARK(BM_MixThirtyTwoVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
