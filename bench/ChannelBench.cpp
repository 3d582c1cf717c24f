/*
 * Measures what one raise of a channel costs with 1, 10 and 100 listeners, and what one change of
 * a variable costs with 100. Both benchmarks subscribe before the timed loop and keep the
 * subscriptions in a vector until the end, so that the loop holds only the notification. The
 * listeners write to a shared counter, which is handed to DoNotOptimize so that their work can't
 * be dropped.
 */
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/Channel.h"
#include "platform/Variable.h"

namespace {

// A busy channel: the gold count or the battle-mode flag with every station listening.
void BM_ChannelRaise(benchmark::State& state) {
    const int subscriberCount = static_cast<int>(state.range(0));
    platform::Channel<int> channel;
    std::vector<platform::Subscription> subscriptions;
    subscriptions.reserve(subscriberCount);
    int counter = 0;
    for (int i = 0; i < subscriberCount; ++i) {
        subscriptions.push_back(channel.Subscribe([&counter](const int& n) { counter += n; }));
    }
    for (auto _ : state) {
        channel.Raise(1);
        benchmark::DoNotOptimize(counter);
    }
    state.counters["subscribers"] = subscriberCount;
}
BENCHMARK(BM_ChannelRaise)->Arg(1)->Arg(10)->Arg(100);

// The same through a variable: one change tells Changed and ChangedWithHistory.
void BM_VariableSetValue(benchmark::State& state) {
    const int subscriberCount = static_cast<int>(state.range(0));
    platform::Variable<int> gold("goldAmount", 0);
    std::vector<platform::Subscription> subscriptions;
    subscriptions.reserve(subscriberCount);
    int counter = 0;
    for (int i = 0; i < subscriberCount; ++i) {
        subscriptions.push_back(gold.Changed.Subscribe([&counter](const int&) { ++counter; }));
    }
    int next = 0;
    for (auto _ : state) {
        // Counting up from the initial 0 gives each iteration a value different from the last, so
        // there is a real change to announce.
        gold.SetValue(++next);
        benchmark::DoNotOptimize(counter);
    }
}
BENCHMARK(BM_VariableSetValue)->Arg(100);

}  // namespace
