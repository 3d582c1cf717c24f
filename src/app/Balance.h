#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

namespace app::balance {

// Balance sweeps: the automatic player over many seeds, one headless process per seed, and a
// summary of when things happen across them: percentiles (10th, median, 90th) of every
// milestone's game time, of the longest wait between two unlocks, of the gold over time and of
// the matches won. The summary is JSON (what `compare` reads) and an HTML page of SVG charts
// that a browser opens from the disk.

inline constexpr int kSummaryVersion = 1;
// The longest run a summary may cover, as --seconds allows.
inline constexpr double kLongestSweepSeconds = 1000000.0;

// "1-50", "7", "1,4,9-12": the seeds in the order given, each once. False with the reason.
bool ParseSeeds(std::string_view text, std::vector<std::uint64_t>& seeds, std::string& error);

// The value below which `share` (0..1) of `values` lie, interpolated between neighbours.
// `values` need not be sorted; empty gives 0.
double Percentile(std::vector<double> values, double share);

// One seed's run: its report as the game's --report writes it.
struct Run {
    std::uint64_t seed = 0;
    platform::Json report;
};

// The summary of `runs`, each played for `seconds` of game time. The same runs always give the
// same text, whatever order they finished in.
platform::Json Summarise(std::vector<Run> runs, double seconds);
std::string SummaryHtml(const platform::Json& summary);

// Milestone by milestone, what changed from `before` to `after`: the text lists every row
// whose median, spread or count of runs reaching it differs, and says "no differences" when
// none does. The page draws both summaries' bands row by row.
std::string CompareText(const platform::Json& before, const platform::Json& after);
std::string CompareHtml(const platform::Json& before, const platform::Json& after);
// Reads a summary written by a sweep: the file, or summary.json in the folder. Null with the
// reason in `error` (the file, and what is wrong with it).
std::optional<platform::Json> ReadSummary(const std::filesystem::path& path, std::string& error);

// `balance compare`: prints the differences from the summary at `before` to the one at `after`
// and, with `page`, draws them there. The exit code: 0, 1 when a summary cannot be read or the
// page not written.
int Compare(const std::filesystem::path& before, const std::filesystem::path& after,
            const std::filesystem::path& page, std::ostream& out, std::ostream& err);

struct SweepOptions {
    std::filesystem::path program;  // the isleforge to run once per seed
    std::vector<std::uint64_t> seeds;
    double seconds = 10800.0;
    int jobs = 1;
    std::filesystem::path out;
};

// Runs every seed (at most `jobs` at once), each writing its report and log under out/runs/,
// then writes out/summary.json and out/summary.html. Progress goes to `err` (a bar on a
// terminal, a line per seed otherwise), the figures of the sweep to `out`. Returns the exit
// code: 0, or 1 when a run or a write failed (the summary then covers the runs that finished,
// and the failed seeds are named with their logs).
int Sweep(const SweepOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app::balance
