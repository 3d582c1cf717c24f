#pragma once

#include "platform/Component.h"

namespace platform {
class WalkableSurface;
}

// Rebuilds the island's walkable surface on its first frame, and on demand.
class WalkableSurfaceController : public platform::Component {
public:
    platform::WalkableSurface* surface = nullptr;

    void Start() override { BuildWalkableSurface(); }
    // Offered to designer-bound callback lists.
    void BuildWalkableSurface();
};
