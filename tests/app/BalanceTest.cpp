/*
 * Checks the balance tool step by step: parsing seed lists, working out percentiles, summarising
 * several run reports, comparing two summaries and reading a summary file back. The middle tests
 * feed small hand-built reports from Report() to Summarise and look rows up with Milestone(), so
 * the expected numbers can be worked out on paper. The sweep test starts the real program and
 * expects parallel and single runs to end in the same summary text. The last test writes broken
 * summary files and checks the error messages.
 */
#include "app/Balance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/PlayReport.h"
#include "app/RunIsleforge.h"
#include "app/ScratchFolderTest.h"
#include "platform/Json.h"

namespace {

using SeedRun = app::balance::Run;
using platform::Json;

TEST(BalanceSeedsTest, ReadsRangesAndListsEachSeedOnce) {
    struct Case {
        const char* text;
        std::vector<std::uint64_t> seeds;  // empty: refused
    };
    // In "2,1-3" the 2 keeps its first place and is left out of the range, giving 2, 1, 3. The
    // last case would ask for about 100 billion seeds. A parser that reported success with no
    // seeds would fail these checks too.
    const Case cases[] = {
        {"1-3", {1, 2, 3}},
        {"7", {7}},
        {"1,4,9-10", {1, 4, 9, 10}},
        {"2,1-3", {2, 1, 3}},
        {"3-1", {}},
        {"", {}},
        {"a", {}},
        {"1,,2", {}},
        {"-4", {}},
        {"1-", {}},
        {"1-99999999999", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint64_t> seeds;
        std::string error;
        const bool ok = app::balance::ParseSeeds(c.text, seeds, error);
        EXPECT_EQ(ok, !c.seeds.empty()) << c.text;
        if (ok) {
            EXPECT_EQ(seeds, c.seeds) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

// The expected values follow from sorting the list and taking position fraction x (count - 1). For
// 0.1 over five values that is 0.4, so 1 + 0.4 x (2 - 1) = 1.4; for 0.9 it is 3.6, so 4 + 0.6 x (5
// - 4) = 4.6. A single value is its own percentile, and an empty list gives 0.
TEST(BalanceSummaryTest, PercentilesInterpolateBetweenNeighbours) {
    EXPECT_DOUBLE_EQ(app::balance::Percentile({5, 1, 4, 2, 3}, 0.1), 1.4);
    EXPECT_DOUBLE_EQ(app::balance::Percentile({5, 1, 4, 2, 3}, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(app::balance::Percentile({5, 1, 4, 2, 3}, 0.9), 4.6);
    EXPECT_DOUBLE_EQ(app::balance::Percentile({8}, 0.9), 8.0);
    EXPECT_DOUBLE_EQ(app::balance::Percentile({}, 0.5), 0.0);
}

// A report as the game writes it, cut down to what the summary reads.
Json Report(double forest, std::optional<double> firstWin, int matchesWon) {
    Json production = {{"samples", Json::array({{{"seconds", 0.0}, {"boxesCrafted", 0}},
                                                {{"seconds", 10.0}, {"boxesCrafted", 2}}})},
                       {"events", Json::array({{{"seconds", 40.0}, {"kind", "hire"}, {"value", 1}}})}};
    // Without a first win no battle event is written, so the run does not reach that milestone. A
    // first win at 100 also writes a repeat at 105, which must add nothing.
    if (firstWin) {
        production["events"].push_back(
            {{"seconds", *firstWin}, {"kind", "battle"}, {"what", "1-1"}, {"result", "won"}});
        production["events"].push_back(
            {{"seconds", *firstWin + 5}, {"kind", "battle"}, {"what", "1-1"}, {"result", "won"}});
    }
    Json matches = Json::array();
    for (int i = 0; i < matchesWon; ++i)
        matches.push_back({{"result", "won"}, {"endSeconds", 190.0 * (i + 1)}});
    matches.push_back({{"result", "left"}, {"endSeconds", 0.0}});
    // The forest value feeds three places: the unlock time, the gold at 10 seconds and, doubled,
    // the longest gap. With forest 20 the report holds gold 20 and a gap of 40.
    return Json{
        {"summary", {{"longestGapSeconds", forest * 2}}},
        {"unlocks", Json::array({{{"seconds", forest}, {"name", "forest_1"}}})},
        {"samples", Json::array({{{"seconds", 0.0}, {"gold", 0}}, {{"seconds", 10.0}, {"gold", forest}}})},
        {"matches", matches},
        {"production", production}};
}

// The pointer returned points into the summary passed in, so that summary has to outlive it. Null
// means that no row has this name.
const Json* Milestone(const Json& summary, const std::string& name) {
    for (const Json& m : summary["milestones"]) {
        if (m["name"] == name) return &m;
    }
    return nullptr;
}

TEST(BalanceSummaryTest, CountsEachMilestoneOnceAndOnlyOverTheRunsThatReachedIt) {
    const Json summary =
        app::balance::Summarise({SeedRun{3, Report(30, std::nullopt, 0)}, SeedRun{1, Report(10, 100.0, 2)},
                                 SeedRun{2, Report(20, 300.0, 1)}},
                                600);

    EXPECT_EQ(summary["seeds"], Json::array({1, 2, 3}));
    ASSERT_NE(Milestone(summary, "unlock forest_1"), nullptr);
    EXPECT_EQ((*Milestone(summary, "unlock forest_1"))["median"], 20.0);
    EXPECT_EQ((*Milestone(summary, "unlock forest_1"))["reached"], 3);
    // The second win of the same island is not a milestone of its own.
    const Json* won = Milestone(summary, "battle won 1-1");
    ASSERT_NE(won, nullptr);
    EXPECT_EQ((*won)["reached"], 2);
    // Two runs reached the win, at 100 and 300 seconds, so p10 is 100 + 0.1 x 200 = 120 and the
    // median is 200. Counting the run without a win as zero would pull both down.
    EXPECT_EQ((*won)["p10"], 120.0);
    EXPECT_EQ((*won)["median"], 200.0);
    EXPECT_NE(Milestone(summary, "first weapon box"), nullptr);
    EXPECT_NE(Milestone(summary, "hire 1"), nullptr);
    // A match left unfinished is not played.
    EXPECT_EQ(summary["matchesWon"]["median"], 1.0);
    // The runs won 0, 1 and 2 matches, so p90 sits at position 0.9 x 2 = 1.8 and has the value
    // 1.8. Counting the abandoned match as well would give 2.8.
    EXPECT_EQ(summary["matchesPlayed"]["p90"], 1.8);
    EXPECT_EQ(summary["longestWait"]["median"], 40.0);
    EXPECT_EQ(summary["gold"][1]["median"], 20.0);
    // Rows come in the order of their medians.
    double last = 0.0;
    for (const Json& m : summary["milestones"]) {
        EXPECT_GE(m["median"].get<double>(), last) << m["name"];
        last = m["median"].get<double>();
    }
    // However the runs come in, the text is the same.
    EXPECT_EQ(summary.dump(),
              app::balance::Summarise({SeedRun{2, Report(20, 300.0, 1)}, SeedRun{1, Report(10, 100.0, 2)},
                                       SeedRun{3, Report(30, std::nullopt, 0)}},
                                      600)
                  .dump());
}

TEST(BalanceCompareTest, ASummaryAgainstItselfHasNoDifferencesAndAChangeIsNamed) {
    const Json before =
        app::balance::Summarise({SeedRun{1, Report(10, 100.0, 2)}, SeedRun{2, Report(20, 300.0, 1)}}, 600);
    EXPECT_EQ(app::balance::CompareText(before, before), "no differences\n");

    // Just the battle times change: seed 1 wins at 160 instead of 100 and seed 2 no longer wins,
    // so the row falls from two runs to one. The unlock times stay at 10 and 20, which is why that
    // row must be missing from the text.
    const Json after = app::balance::Summarise(
        {SeedRun{1, Report(10, 160.0, 2)}, SeedRun{2, Report(20, std::nullopt, 1)}}, 600);
    const std::string text = app::balance::CompareText(before, after);
    EXPECT_NE(text.find("battle won 1-1"), std::string::npos) << text;
    EXPECT_NE(text.find("reached by 2 -> 1 runs"), std::string::npos) << text;
    EXPECT_EQ(text.find("unlock forest_1"), std::string::npos) << text;
    EXPECT_EQ(text.find("no differences"), std::string::npos) << text;
    const std::string page = app::balance::CompareHtml(before, after);
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("battle won 1-1"), std::string::npos);
}

class BalanceSweepTest : public app_testing::ScratchFolderTest {
protected:
    // The folder has to exist from the start because the tests write files straight into it.
    BalanceSweepTest() : ScratchFolderTest("isleforge-balance", AtStart::Present) {}

    static std::string Read(const std::filesystem::path& file) {
        // Binary mode keeps the bytes as they are for the exact comparison below. A file that
        // cannot be opened gives an empty string, so a missing one shows up as a failed check.
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// The sweep runs the same game a designer runs by hand: three seeds at once, each in a process
// of its own, give what three single runs of them give, one after the other. Five and a half
// minutes hold unlocks, the first hires and a finished match.
TEST_F(BalanceSweepTest, ASweepOfThreeSeedsSummarisesAsThreeSingleRuns) {
    app::balance::SweepOptions sweep;
    sweep.program = ISLEFORGE_PROGRAM;
    sweep.seeds = {1, 2, 3};
    // The sweep, the single runs and the Summarise call below must use the same 330 seconds, or
    // the two summaries would not describe the same runs.
    sweep.seconds = 330;
    sweep.jobs = 3;
    sweep.out = dir / "sweep";
    std::ostringstream out, err;
    ASSERT_EQ(app::balance::Sweep(sweep, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("3 seeds"), std::string::npos) << out.str();

    std::vector<SeedRun> single;
    for (const std::uint64_t seed : sweep.seeds) {
        const std::filesystem::path report = dir / ("single-" + std::to_string(seed) + ".json");
        const app_testing::Outcome outcome =
            app_testing::Isleforge({"--headless", "--autoplay", "--seed", std::to_string(seed), "--seconds",
                                    "330", "--report", report.string()});
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        SeedRun run{seed, {}};
        ASSERT_TRUE(platform::ParseJson(Read(report), run.report));
        single.push_back(std::move(run));
    }
    const Json expected = app::balance::Summarise(single, 330);
    EXPECT_EQ(Read(sweep.out / "summary.json"), expected.dump(1) + "\n");
    // Two summaries that both lacked these rows would still be equal, so their presence is checked
    // on its own.
    for (const char* milestone : {"unlock crew_hr", "hire 1", "first match won"}) {
        EXPECT_NE(Milestone(expected, milestone), nullptr) << milestone;
    }
    EXPECT_NE(Read(sweep.out / "summary.html").find("<svg"), std::string::npos);

    std::ostringstream compared;
    // One side is named by the sweep folder and the other by the summary file itself, so both ways
    // of pointing at a summary are covered.
    EXPECT_EQ(
        app::balance::Compare(sweep.out, sweep.out / "summary.json", dir / "compare.html", compared, err), 0);
    EXPECT_EQ(compared.str(), "no differences\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "compare.html"));
}

TEST_F(BalanceSweepTest, ASummaryThatCannotBeReadIsNamedWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"{\"version\": 1, \"milestones\": [", "not JSON"},
        {"{\"version\": 2, \"milestones\": []}", "not a balance summary"},
        {"[1, 2]", "not a balance summary"},
        // A length far beyond any run would have the charts draw ticks for ever.
        {"{\"version\": 1, \"milestones\": [], \"seconds\": 1e300}", "\"seconds\" must be"},
        {"{\"version\": 1, \"milestones\": [{\"name\": \"x\", \"p10\": -1}], \"seconds\": 60}",
         "\"p10\" must be"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // ReadSummary opens the file. Truncating drops the text of the previous case.
        std::ofstream(dir / "summary.json", std::ios::trunc) << c.text;
        std::string error;
        EXPECT_FALSE(app::balance::ReadSummary(dir, error).has_value()) << c.text;
        EXPECT_NE(error.find((dir / "summary.json").string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(app::balance::ReadSummary(dir / "missing.json", error).has_value());
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

}  // namespace
