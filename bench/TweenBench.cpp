#include <vector>

#include <benchmark/benchmark.h>

#include "platform/Engine.h"

namespace {

// A busy island: every item, sign and counter on screen bobbing, pulsing or counting at once.
// Each tween loops forever, so the count stays put while the frames run.
void AddTweens(platform::Engine& engine, int count, std::vector<float>& values) {
    platform::Tweens& tweens = engine.tweens();
    values.assign(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        const double seconds = 0.5 + 0.001 * (i % 97);
        platform::TweenHandle tween;
        switch (i % 5) {
            case 0: {
                platform::Transform& item = engine.CreateObject("Item").transform();
                tween = tweens.Scale(item, 1.2f, seconds);
                break;
            }
            case 1: {
                platform::Transform& sign = engine.CreateObject("Sign").transform();
                tween = tweens.LocalMoveY(sign, 1.0f, seconds).SetEase(platform::Ease::InOutSine);
                break;
            }
            case 2: {
                platform::Transform& coin = engine.CreateObject("Coin").transform();
                tween = tweens.Move(coin, {3.0f, 1.0f, -2.0f}, seconds).SetEase(platform::Ease::OutExpo);
                break;
            }
            case 3: {
                float* value = &values[static_cast<std::size_t>(i)];
                tween = tweens.To<float>([value] { return *value; }, [value](const float& v) { *value = v; },
                                         1.0f, seconds);
                break;
            }
            default:
                tween = tweens.Count(0, 500, seconds, [value = &values[static_cast<std::size_t>(i)]](int v) {
                    *value = static_cast<float>(v);
                });
                break;
        }
        tween.SetLoops(-1, platform::LoopType::Yoyo);
    }
}

constexpr double kFrame = 1.0 / 60.0;

// An engine with `count` tweens, one frame in, so that every tween has begun before timing starts.
struct BusyIsland {
    explicit BusyIsland(int count) {
        AddTweens(engine, count, values);
        engine.Tick(kFrame);
    }
    platform::Engine engine;
    std::vector<float> values;
};

// One whole frame of the engine with `count` tweens running.
void BM_FrameWithTweens(benchmark::State& state) {
    BusyIsland island(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        island.engine.Tick(kFrame);
        benchmark::DoNotOptimize(island.values.data());
    }
    state.counters["tweens"] = static_cast<double>(island.engine.tweens().activeCount());
}
BENCHMARK(BM_FrameWithTweens)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The tween phase alone.
void BM_TweenPhase(benchmark::State& state) {
    BusyIsland island(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        island.engine.Tick(kFrame);  // moves the clocks on
        state.ResumeTiming();
        island.engine.tweens().Advance();
        benchmark::DoNotOptimize(island.values.data());
    }
}
BENCHMARK(BM_TweenPhase)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
