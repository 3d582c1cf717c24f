/*
 * Works out which pixel columns opaque discs and boxes leave open. OpenColumns walks inwards from
 * both edges and asks ColumnCovered about one column at a time, so a covered column between two
 * open ones stays in the range. ColumnCovered fills a shared scratch vector even though it is
 * const, so one object must not be queried from two threads at once.
 */
#include "app/SceneCover.h"

#include <algorithm>
#include <cmath>

namespace app {

void SceneCover::Clear() {
    discs_.clear();
    boxes_.clear();
}

bool SceneCover::ColumnCovered(float x, float top, float bottom) const {
    spans_.clear();
    for (const Disc& disc : discs_) {
        const float dx = std::abs(x - disc.centre.x);
        // Beyond the radius the root below would be of a negative number.
        if (dx >= disc.radius) continue;
        const float half = std::sqrt(disc.radius * disc.radius - dx * dx);
        spans_.emplace_back(disc.centre.y - half, disc.centre.y + half);
    }
    for (const Box& box : boxes_) {
        if (x < box.min.x + box.inset || x > box.max.x - box.inset) continue;
        // Clear of the rounded corners' columns the box holds its full height.
        const bool inner = x >= box.min.x + box.rounding && x <= box.max.x - box.rounding;
        // With rounding 10 and inset 2, a box is trimmed by 2 at top and bottom in its inner
        // columns, by 10 nearer its sides.
        const float inset = inner ? box.inset : std::max(box.rounding, box.inset);
        spans_.emplace_back(box.min.y + inset, box.max.y - inset);
    }
    std::sort(spans_.begin(), spans_.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
    float reached = top;
    for (const glm::vec2 span : spans_) {
        // The spans are sorted by their start, so no later one can fill this gap.
        if (span.x > reached) return false;
        reached = std::max(reached, span.y);
        if (reached >= bottom) return true;
    }
    return false;
}

SceneCover::Columns SceneCover::OpenColumns(glm::vec2 points, glm::ivec2 pixels) const {
    Columns open{0, pixels.x};
    if (pixels.x <= 0 || pixels.y <= 0 || (discs_.empty() && boxes_.empty())) return open;
    const glm::vec2 perPixel = points / glm::vec2(pixels);
    const float top = 0.5f * perPixel.y;
    const float bottom = points.y - 0.5f * perPixel.y;
    const auto covered = [&](int column) {
        return ColumnCovered((static_cast<float>(column) + 0.5f) * perPixel.x, top, bottom);
    };
    while (open.begin < open.end && covered(open.begin))
        ++open.begin;
    while (open.end > open.begin && covered(open.end - 1))
        --open.end;
    return open;
}

}  // namespace app
