/*
 * Checks that FrameStats ranks percentiles over all accepted frames, while its constructor
 * argument limits just the recent list. Each test fills its own instance through Add, then reads
 * it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/FrameStats.h"

namespace {

using app::FrameStats;

TEST(FrameStatsTest, PercentilesAreNearestRankOverEveryFrame) {
    // Room for 4 recent frames against 100 added, so percentiles taken from the recent ones alone
    // would fail.
    FrameStats stats(4);
    // 1..100 in a shuffled order: the figures must not depend on arrival order.
    for (int i = 0; i < 100; ++i)
        stats.Add(static_cast<double>((i * 37) % 100 + 1));
    // With 100 frames the rank is p rounded up: 95.5 gives the 96th. Zero is raised to rank 1 and
    // 250 held at 100.
    const struct {
        double p;
        double expected;
    } cases[] = {{0, 1}, {1, 1}, {50, 50}, {95, 95}, {95.5, 96}, {99, 99}, {100, 100}, {250, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(stats.Percentile(c.p), c.expected) << "p" << c.p;

    const FrameStats::Summary summary = stats.Summarize();
    EXPECT_EQ(summary.frames, 100u);
    EXPECT_EQ(summary.median, 50);
    EXPECT_EQ(summary.p95, 95);
    EXPECT_EQ(summary.worst, 100);
    EXPECT_EQ(FrameStats::Describe(summary),
              "frame time: median 50.00 ms, 95th percentile 95.00 ms, worst 100.00 ms (100 frames)");
}

TEST(FrameStatsTest, AFrameAddedAfterAPercentileCounts) {
    FrameStats stats;
    stats.Add(5.0);
    EXPECT_EQ(stats.Percentile(100), 5.0);
    stats.Add(40.0);  // a hitch after the console already asked
    EXPECT_EQ(stats.Percentile(100), 40.0);
    // Of two frames p50 is rank 1, the smaller, not an average of 22.5.
    EXPECT_EQ(stats.Percentile(50), 5.0);
}

TEST(FrameStatsTest, KeepsOnlyTheLatestFramesForTheGraphAndRefusesNonsense) {
    FrameStats stats(3);
    EXPECT_EQ(stats.Summarize().frames, 0u);
    EXPECT_EQ(stats.Percentile(95), 0.0);
    for (double ms : {1.0, 2.0, 3.0, 4.0, 5.0})
        stats.Add(ms);
    // Refused values change neither the count nor the recent list.
    stats.Add(std::numeric_limits<double>::quiet_NaN());
    stats.Add(-1.0);
    stats.Add(std::numeric_limits<double>::infinity());
    EXPECT_EQ(stats.count(), 5u);
    EXPECT_EQ(stats.recent(), (std::vector<float>{3.0f, 4.0f, 5.0f}));
}

}  // namespace
