/*
 * Keeps every frame time of a run for its figures and a short window of the latest ones for a
 * graph. Adding a frame feeds both and marks the sorted copy stale. The next percentile rebuilds
 * that copy, so a summary sorts at most once for its three figures.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

FrameStats::FrameStats(std::size_t recentCapacity)
    : recentCapacity_(std::max<std::size_t>(recentCapacity, 1)) {
    // Ten minutes at 60 frames per second before the list has to grow.
    all_.reserve(60 * 60 * 10);
    recent_.reserve(recentCapacity_);
}

void FrameStats::Add(double milliseconds) {
    // A NaN would break the ordering that std::sort relies on.
    if (!std::isfinite(milliseconds) || milliseconds < 0.0) return;
    all_.push_back(milliseconds);
    sortedValid_ = false;
    if (recent_.size() == recentCapacity_) recent_.erase(recent_.begin());
    recent_.push_back(static_cast<float>(milliseconds));
}

double FrameStats::Percentile(double p) const {
    if (all_.empty()) return 0.0;
    if (!sortedValid_) {
        sorted_ = all_;
        std::sort(sorted_.begin(), sorted_.end());
        sortedValid_ = true;
    }
    // Nearest rank: the smallest value with at least p percent of the frames at or below it.
    const double clamped = std::clamp(p, 0.0, 100.0);
    const auto rank =
        static_cast<std::size_t>(std::ceil(clamped / 100.0 * static_cast<double>(sorted_.size())));
    // With 10 frames, p = 95 gives 9.5, rounded up to rank 10, the largest. p = 0 gives rank 0,
    // which is raised to 1.
    return sorted_[std::clamp<std::size_t>(rank, 1, sorted_.size()) - 1];
}

FrameStats::Summary FrameStats::Summarize() const {
    Summary summary;
    summary.frames = all_.size();
    if (all_.empty()) return summary;
    summary.median = Percentile(50.0);
    summary.p95 = Percentile(95.0);
    summary.worst = Percentile(100.0);
    return summary;
}

std::string FrameStats::Describe(const Summary& summary) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "frame time: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms (%zu frames)",
                  summary.median, summary.p95, summary.worst, summary.frames);
    return line;
}

}  // namespace app
