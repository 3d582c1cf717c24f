#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace app {

// Frame times of a windowed run, for --stats and the debug console. Times are milliseconds of
// work per frame (the wait for the next frame left out), so the figures say how much room the
// frame budget has rather than restating the frame rate.
class FrameStats {
public:
    struct Summary {
        std::size_t frames = 0;
        double median = 0.0;
        double p95 = 0.0;
        double worst = 0.0;
    };

    // `recentCapacity` frames are kept for the console's graph; the run's figures keep them all.
    explicit FrameStats(std::size_t recentCapacity = 240);

    void Add(double milliseconds);
    std::size_t count() const { return all_.size(); }

    // Nearest-rank percentile (p in 0..100) of every frame so far; 0 without frames.
    double Percentile(double p) const;
    Summary Summarize() const;

    // The latest frames, oldest first, for a graph.
    const std::vector<float>& recent() const { return recent_; }

    // "frame time: median 3.1 ms, 95th percentile 4.8 ms, worst 11.2 ms (1200 frames)"
    static std::string Describe(const Summary& summary);

private:
    std::vector<double> all_;
    std::vector<float> recent_;
    std::size_t recentCapacity_;
    // Percentiles sort a copy; several in a row share it until the next frame comes in.
    mutable std::vector<double> sorted_;
    mutable bool sortedValid_ = false;
};

}  // namespace app
