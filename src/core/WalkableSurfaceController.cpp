/*
 * Passes a rebuild request to the surface, if one is set.
 */
#include "core/WalkableSurfaceController.h"

#include "platform/WalkableSurface.h"

void WalkableSurfaceController::BuildWalkableSurface() {
    if (surface) surface->Build();
}
