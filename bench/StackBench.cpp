#include <memory>

#include <benchmark/benchmark.h>

#include "platform/Engine.h"
#include "stack/StackController.h"

namespace {

// A big pile being filled: `count` items on their way into one stack at once, from scattered
// start points, along an arc, into a 4 x 4 grid.
struct FlyingPile {
    platform::Engine engine;
    StackData record;
    StackController* stack = nullptr;

    FlyingPile(int count, float moveDuration) {
        engine.templates().Register("Wood", [](platform::GameObject& root) {
            root.AddComponent<StackItem>().data =
                std::make_shared<StackItemData>(StackItemData{"Wood", false, true});
        });
        platform::GameObject& object = engine.CreateObject("Pile");
        object.transform().SetPosition({4.0f, 0.0f, -2.0f});
        platform::GameObject& point = engine.CreateObject("StackPoint", &object.transform());
        point.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
        stack = &object.AddComponent<StackController>();
        stack->stackPoint = &point.transform();
        stack->itemLimit = 2 * count;
        stack->moveDuration = moveDuration;
        stack->movementYCurve = platform::Curve({{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 0, 0, 0}});
        stack->grid.space = glm::vec3(0.4f, 0.3f, 0.4f);
        stack->grid.groundSize = glm::vec2(4.0f, 4.0f);
        stack->Init(record);
        engine.Tick(1.0 / 60.0);  // the stack starts
        for (int i = 0; i < count; ++i) {
            platform::GameObject* item = engine.Instantiate("Wood");
            item->transform().SetPosition({static_cast<float>(i % 37), 0.0f, static_cast<float>(i % 23)});
            stack->AddItem(item->GetComponent<StackItem>());
        }
    }
};

// The stack's frame step alone, with every item in flight (the flights never end here).
void BM_StackFlightStep(benchmark::State& state) {
    FlyingPile pile(static_cast<int>(state.range(0)), 1.0e6f);
    pile.engine.Tick(1.0 / 60.0);
    for (auto _ : state) {
        pile.stack->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StackFlightStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole engine frame of the same pile: the clock moves, every item object is live.
void BM_FrameWithStackFlights(benchmark::State& state) {
    FlyingPile pile(static_cast<int>(state.range(0)), 1.0e6f);
    for (auto _ : state)
        pile.engine.Tick(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithStackFlights)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The frame in which all of them land together, each running the landing binding and pulse.
void BM_StackLandingStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    FlyingPile pile(0, 0.5f);
    pile.stack->itemLimit = 2 * count;
    pile.stack->onAddItem.Add([](StackItem* item) { benchmark::DoNotOptimize(item); });
    for (auto _ : state) {
        state.PauseTiming();
        pile.stack->Clear();
        for (int i = 0; i < count; ++i) {
            platform::GameObject* item = pile.engine.Instantiate("Wood");
            item->transform().SetPosition({static_cast<float>(i % 37), 0.0f, static_cast<float>(i % 23)});
            pile.stack->AddItem(item->GetComponent<StackItem>());
        }
        pile.stack->ClearForBattle();
        state.ResumeTiming();
        pile.stack->Update();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StackLandingStep)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
