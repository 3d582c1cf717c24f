#pragma once

#include <functional>

#include "content/IslandLayout.h"
#include "platform/Curve.h"
#include "stack/StackController.h"

namespace content {

// The flight of items into a pile: leaving and landing flat, `height` above the straight line
// halfway.
platform::Curve PileArc(float height);

// Gives a stack the designer's pile: its limit, its flight and its grid. Its position is the
// caller's business.
void ConfigurePile(StackController& pile, const PileLayout& layout);

// A pile of paid coins that shows the first `shown` and destroys every later one as it lands, so
// a dear price does not stand in a tower of gold and coins never heap up without end. With
// `showing`, a coin that lands while it says false is destroyed as well.
void ShowFirstCoinsOnly(StackController& pile, int shown, std::function<bool()> showing = {});

}  // namespace content
