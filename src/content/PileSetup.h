#pragma once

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

}  // namespace content
