/*
 * Times the rendering of the shipped sound recipes in two ways: in one go on the calling thread,
 * and on background threads whose results are polled as a running game would poll them. Both
 * register the sounds on a new engine first and give up with the loader's own message if that
 * fails. The counters carry the findings, because the loop time of the background run also covers
 * the registering and the sleeps between polls. Each run is a single iteration, so the counters
 * are one measurement and not an average.
 */
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include <benchmark/benchmark.h>

#include "app/SoundRenderer.h"
#include "content/Sounds.h"
#include "platform/Engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the fraction: 1500 microseconds come out as 1.5, where a cast to whole milliseconds would
// give 1.
double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Every sound set of the shipped recipes rendered on one thread, the SoundFont loaded first:
// what a start would cost if it waited for its sounds.
void BM_RenderEverySoundSet(benchmark::State& state) {
    platform::Engine engine;
    content::ContentError error;
    if (!content::RegisterSounds(engine, error)) {
        state.SkipWithError(error.Describe().c_str());
        return;
    }
    const content::SoundBank& bank = *content::FindSoundBank(engine);
    double effects = 0.0;
    double music = 0.0;
    double audio = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::string problem;
        auto renderer = app::SoundRenderer::Create(app::SoundRenderer::kDefaultFont, problem);
        if (!renderer) {
            state.SkipWithError(problem.c_str());
            return;
        }
        const Clock::time_point loaded = Clock::now();
        // The sums start again in each pass, so with more iterations the counters would still
        // describe one pass, the last.
        effects = 0.0;
        music = 0.0;
        audio = 0.0;
        for (const content::SoundRecipe& recipe : bank.recipes.sounds) {
            const Clock::time_point from = Clock::now();
            for (std::size_t i = 0; i < recipe.variants.size(); ++i) {
                benchmark::DoNotOptimize(renderer->Render(recipe, i));
                // Adds up the length of each variant, so two variants of 3 and 4 add 7, to set
                // against the time spent rendering them.
                audio += recipe.variants[i].length;
            }
            (recipe.bus == platform::AudioBus::Music ? music : effects) += Milliseconds(Clock::now() - from);
        }
        state.counters["font_ms"] = Milliseconds(loaded - start);
    }
    state.counters["effects_ms"] = effects;
    state.counters["music_ms"] = music;
    state.counters["audio_s"] = audio;
}
BENCHMARK(BM_RenderEverySoundSet)->Unit(benchmark::kMillisecond)->Iterations(1);

// The window's way: the start hands the work to background threads. The main thread is held
// only for starting them (first_frame_delay_ms); the sets come in over the following frames.
void BM_SoundsInTheBackground(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        platform::Engine engine;
        content::ContentError error;
        if (!content::RegisterSounds(engine, error)) {
            state.SkipWithError(error.Describe().c_str());
            return;
        }
        std::ostringstream err;
        const Clock::time_point start = Clock::now();
        auto sounds = app::BackgroundSounds::Start(engine, app::SoundRenderer::kDefaultFont, err, threads);
        const Clock::time_point started = Clock::now();
        // A frame of the game asks once; the longest single hand-in is what a frame pays.
        double longestHandIn = 0.0;
        // Zero means not heard yet, so each time is taken once, at the first poll that finds the
        // clip ready.
        double effectsIn = 0.0;
        double seaIn = 0.0;
        while (true) {
            const Clock::time_point before = Clock::now();
            const bool done = sounds->HandIn();
            longestHandIn = std::max(longestHandIn, Milliseconds(Clock::now() - before));
            if (effectsIn == 0.0 && content::FindSoundBank(engine)->clips.at("hit")->ready)
                effectsIn = Milliseconds(Clock::now() - start);
            if (seaIn == 0.0 && content::FindSoundBank(engine)->clips.at("sea_music")->ready)
                seaIn = Milliseconds(Clock::now() - start);
            // Tested after the two clips are looked at, so a clip that arrives with the last
            // hand-in still gets its time.
            if (done) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        state.counters["first_frame_delay_ms"] = Milliseconds(started - start);
        state.counters["longest_hand_in_ms"] = longestHandIn;
        state.counters["hit_ready_ms"] = effectsIn;
        state.counters["sea_music_ready_ms"] = seaIn;
        state.counters["all_ready_ms"] = Milliseconds(Clock::now() - start);
    }
}
BENCHMARK(BM_SoundsInTheBackground)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
