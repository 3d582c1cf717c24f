/*
 * Sets up stacks of items: how they fly in, how they are laid out and how many coins stay.
 */
#include "content/PileSetup.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "stack/StackItem.h"

namespace content {

// The slopes, plus and minus 4 × height at the ends and 0 halfway, are those of the parabola 4 ×
// height × t × (1 − t).
platform::Curve PileArc(float height) {
    return platform::Curve(
        {{0.0f, 0.0f, 0.0f, 4.0f * height}, {0.5f, height, 0.0f, 0.0f}, {1.0f, 0.0f, -4.0f * height, 0.0f}});
}

void ConfigurePile(StackController& pile, const PileLayout& layout) {
    pile.moveDuration = layout.moveDuration;
    pile.itemLimit = layout.itemLimit;
    pile.movementYCurve = PileArc(layout.arcHeight);
    pile.grid.direction = layout.direction;
    pile.grid.space = layout.space;
    pile.grid.groundSize = layout.groundSize;
}

void ShowFirstCoinsOnly(StackController& pile, int shown, std::function<bool()> showing) {
    StackController* const stack = &pile;
    pile.onAddItem.Add([stack, shown, showing = std::move(showing)](StackItem* coin) {
        if (coin == nullptr) return;
        // With shown at 3, a coin stays while the stack holds no more than 3.
        if (static_cast<int>(stack->items.size()) <= shown && (!showing || showing())) return;
        stack->RemoveItem(coin);
        coin->engine().Destroy(&coin->gameObject());
    });
}

}  // namespace content
