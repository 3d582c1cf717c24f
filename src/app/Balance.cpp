/*
 * Plays a game program once per seed in child processes, condenses the reports they write into one
 * JSON summary, and shows summaries as HTML pages or as a text comparison. Sweep drives the first
 * path: it starts the runs, reaps them, parses each report, and hands the successful ones to
 * Summarise, whose result is both saved and passed to SummaryHtml. Compare takes the second path
 * and works from saved summaries alone, which ReadSummary checks before CompareText and
 * CompareHtml use them. Both kinds of page share the chart functions, which take a list of one or
 * two summaries. Apart from the running children, data is passed along as Json values that the
 * small lookup helpers read leniently, so an absent field becomes a default rather than an error.
 */
#include "app/Balance.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app/PlayReport.h"
#include "app/Spawn.h"
#include "app/StopSignals.h"
#include "app/SvgText.h"

namespace app::balance {
namespace {

using platform::Json;

// ---------------------------------------------------------------------------------------------
// Reading the reports

// One milestone of one run: a name and the game second it happened at.
struct Moment {
    std::string name;
    double seconds = 0.0;
};

// A value of the wrong type counts as absent: a "seconds" holding the string "12" gives
// `otherwise`, just as a missing key does. Callers that must tell absent from zero pass a default
// such as -1.
double Number(const Json& object, std::string_view key, double otherwise = 0.0) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : otherwise;
}

std::string Text(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The result refers either into `object` or to one shared static null, so it stays valid only
// while `object` does. The null lets calls be nested and looped over without checks: a report with
// no "production" simply yields no samples and no events.
const Json& Member(const Json& object, std::string_view key) {
    static const Json kNothing;
    if (!object.is_object()) return kNothing;
    const auto it = object.find(key);
    return it != object.end() ? *it : kNothing;
}

// The first time each milestone happened in one report. The names say what happened in words
// a designer reads: the unlock's name, the n-th hire, an island won as "chapter-place".
std::vector<Moment> Milestones(const Json& report) {
    std::vector<Moment> moments;
    // `seen` makes each name appear at most once per report, whatever the order of the entries.
    // Summarise depends on this: it takes the number of times collected under a name as the number
    // of runs that reached it.
    std::set<std::string> seen;
    auto note = [&](std::string name, double seconds) {
        if (seen.insert(name).second) moments.push_back({std::move(name), seconds});
    };
    for (const Json& unlock : Member(report, "unlocks")) {
        note("unlock " + Text(unlock, "name"), Number(unlock, "seconds"));
    }
    const Json& production = Member(report, "production");
    // The samples are snapshots, so the time noted is that of the first sample showing a finished
    // box, which may be later than the box itself. The count is only tested for being above zero,
    // so the loop can stop at the first hit.
    for (const Json& sample : Member(production, "samples")) {
        if (Number(sample, "boxesCrafted") > 0) {
            note("first weapon box", Number(sample, "seconds"));
            break;
        }
    }
    for (const Json& event : Member(production, "events")) {
        const std::string kind = Text(event, "kind");
        const double seconds = Number(event, "seconds");
        // The kinds are compared through PlayReport's own names, so the spelling is kept in one
        // place. A hire event with the value 3 becomes "hire 3", which makes the third hire
        // comparable between runs.
        if (kind == PlayReport::KindName(PlayReport::ProductionEvent::Kind::Hire)) {
            note("hire " + std::to_string(static_cast<long long>(Number(event, "value"))), seconds);
        } else if (kind == PlayReport::KindName(PlayReport::ProductionEvent::Kind::Battle) &&
                   Text(event, "result") == "won") {
            // One won battle can yield two milestones: the general first win, which `note` accepts
            // once, and the win at this particular place. Later wins at the same place are
            // dropped, so the earliest listed time stands.
            note("first battle won", seconds);
            note("battle won " + Text(event, "what"), seconds);
        } else if (kind == PlayReport::KindName(PlayReport::ProductionEvent::Kind::Chapter)) {
            note("chapter " + std::to_string(static_cast<long long>(Number(event, "value"))) + " complete",
                 seconds);
        }
    }
    // The first won match in the list ends the search, so this relies on the report listing
    // matches in the order they were played.
    for (const Json& match : Member(report, "matches")) {
        if (Text(match, "result") == "won") {
            note("first match won", Number(match, "endSeconds"));
            break;
        }
    }
    return moments;
}

// To a hundredth: finer than any figure a designer reads, and free of the clock's sums' noise.
double Rounded(double value) {
    return std::round(value * 100.0) / 100.0;
}

// Percentile sorts its own copy, so the first two calls leave `values` as it was. Only the last
// may move from it, and a braced list is evaluated from left to right, so the move does come last;
// reordering the rows would hand an empty vector to the others.
Json Spread(std::vector<double> values) {
    return Json{{"p10", Rounded(Percentile(values, 0.1))},
                {"median", Rounded(Percentile(values, 0.5))},
                {"p90", Rounded(Percentile(std::move(values), 0.9))}};
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::string Escape(std::string_view text) {
    return svg::Escaped(text);
}

std::string Fixed(double value, int decimals = 1) {
    return svg::Number(value, decimals);
}

// "1:02:05" for game seconds: minutes matter, seconds less so.
std::string Clock(double seconds) {
    // Rounding to whole seconds comes before the split into parts, so a carry reaches the minutes:
    // 59.6 becomes 60 and prints as 0:01:00, not as 0:00:60. Negative times print as zero.
    const long long whole = std::llround(std::max(0.0, seconds));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return buffer;
}

// A page opens with kPageStart, then its title, then kPageStyle, which closes the title element
// and opens the body. The three must be written in that order, and the page's author closes the
// body and html elements.
constexpr std::string_view kPageStart = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>)";
constexpr std::string_view kPageStyle = R"(</title>
<style>
body { font-family: sans-serif; margin: 24px; color: #222; }
table { border-collapse: collapse; margin: 12px 0; }
td, th { padding: 2px 10px; text-align: right; border-bottom: 1px solid #ddd; }
td:first-child, th:first-child { text-align: left; }
svg text { font-family: sans-serif; font-size: 12px; fill: #333; }
.note { color: #666; }
</style></head><body>
)";

// The three figures of a spread as read back from JSON, in the unit of the figure they describe:
// seconds for milestones, plain counts for matches.
struct Band {
    double p10 = 0.0;
    double median = 0.0;
    double p90 = 0.0;
};

Band BandOf(const Json& spread) {
    return {Number(spread, "p10"), Number(spread, "median"), Number(spread, "p90")};
}

// The time axis of the milestone rows, with a tick every `step` seconds.
void TimeAxis(std::ostringstream& svg, double left, double width, double top, double bottom, double end) {
    // A tick every minute, five, half an hour or hour, and never more than about twelve.
    double step = end > 4 * 3600 ? 3600 : end > 3600 ? 1800 : end > 600 ? 300 : 60;
    // The lower bound takes over for long runs: at 10 hours end / 12 is 3000 s and the hourly step
    // stays, while at 24 hours it is 7200 s and the ticks fall every two hours. It also keeps the
    // step above zero, without which the loop below would not end.
    step = std::max(step, end / 12);
    // The small allowance keeps the last tick when repeated addition lands a hair past `end`.
    // `end` must be above zero, as it divides here; the page functions ensure that by passing at
    // least 1.
    for (double t = 0; t <= end + 1e-9; t += step) {
        const double x = left + width * t / end;
        svg << "<line x1='" << Fixed(x) << "' y1='" << Fixed(top) << "' x2='" << Fixed(x) << "' y2='"
            << Fixed(bottom) << "' stroke='#e4e4e4'/>";
        svg << "<text x='" << Fixed(x) << "' y='" << Fixed(bottom + 14) << "' text-anchor='middle'>"
            << Clock(t) << "</text>";
    }
}

// One row per milestone: the band from the 10th to the 90th percentile and the median's mark,
// for one summary or for two (the second drawn just below the first).
std::string MilestoneChart(const std::vector<std::string>& names, const std::vector<const Json*>& summaries,
                           double end) {
    // One colour per summary, indexed by its position, so the list may hold at most two.
    // CompareHtml repeats these two colours in its legend, and both places must change together.
    static constexpr const char* kColours[] = {"#3b7dd8", "#e07b39"};
    // The 260 on the left holds the milestone names and the 120 added to the picture's width holds
    // the counts. With two summaries a row of 26 splits into lanes of 13, each with a bar 7 high;
    // a single summary has a lane of 18 and a bar 12 high.
    const double left = 260, width = 640, rowHeight = summaries.size() > 1 ? 26 : 18, top = 10;
    const double height = top + rowHeight * static_cast<double>(names.size()) + 30;
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << Fixed(left + width + 120) << "' height='"
        << Fixed(height) << "'>";
    TimeAxis(svg, left, width, top, height - 24, end);
    for (std::size_t row = 0; row < names.size(); ++row) {
        const double y = top + rowHeight * static_cast<double>(row);
        svg << "<text x='" << Fixed(left - 8) << "' y='" << Fixed(y + rowHeight / 2 + 4)
            << "' text-anchor='end'>" << Escape(names[row]) << "</text>";
        std::string reached;
        for (std::size_t s = 0; s < summaries.size(); ++s) {
            const Json* milestone = nullptr;
            for (const Json& m : Member(*summaries[s], "milestones")) {
                if (Text(m, "name") == names[row]) milestone = &m;
            }
            // Each summary adds one entry to the label on the right, a dash if it lacks the
            // milestone, so the order of the entries tells them apart: "40 of 50 / –" means that
            // only the first summary has it.
            if (!reached.empty()) reached += " / ";
            if (milestone == nullptr) {
                reached += "–";
                continue;
            }
            reached += std::to_string(static_cast<long long>(Number(*milestone, "reached"))) + " of " +
                       std::to_string(static_cast<long long>(Number(*summaries[s], "runs")));
            const Band band = BandOf(*milestone);
            const double lane = summaries.size() > 1 ? rowHeight / 2 : rowHeight;
            const double y0 = y + lane * static_cast<double>(s) + 3, h = lane - 6;
            const double x0 = left + width * band.p10 / end, x1 = left + width * band.p90 / end;
            const double xm = left + width * band.median / end;
            // The minimum width of 1 keeps a band visible when the percentiles coincide, as they
            // do when a single run reached the milestone. The median mark is drawn afterwards so
            // that it lies on top.
            svg << "<rect x='" << Fixed(x0) << "' y='" << Fixed(y0) << "' width='"
                << Fixed(std::max(1.0, x1 - x0)) << "' height='" << Fixed(h) << "' fill='" << kColours[s]
                << "' fill-opacity='0.35'/>";
            svg << "<rect x='" << Fixed(xm - 1) << "' y='" << Fixed(y0 - 1) << "' width='2' height='"
                << Fixed(h + 2) << "' fill='" << kColours[s] << "'/>";
        }
        svg << "<text x='" << Fixed(left + width + 8) << "' y='" << Fixed(y + rowHeight / 2 + 4) << "'>"
            << reached << "</text>";
    }
    svg << "</svg>";
    return svg.str();
}

// The gold over time: the band between the 10th and 90th percentile and the median's line.
std::string GoldChart(const std::vector<const Json*>& summaries, double end) {
    static constexpr const char* kColours[] = {"#d8a80b", "#7a4fd0"};
    const double left = 60, width = 840, top = 10, height = 220;
    // Starting at 1 rather than 0 keeps the scale positive when there is no gold data or every
    // sample is zero, since `y` divides by it.
    double most = 1;
    for (const Json* summary : summaries) {
        for (const Json& point : Member(*summary, "gold"))
            most = std::max(most, Number(point, "p90"));
    }
    // Four steps of 1, 2 or 5 times a power of ten up the side.
    const double step = svg::NiceStep(most, 4);
    // The top of the scale is raised to the fourth step so that the labels fall on round figures.
    // With a step of 500 the side reads 0, 500, 1000, 1500 and 2000.
    most = step * 4;
    auto x = [&](double t) { return left + width * t / end; };
    // SVG counts y downwards, so gold is subtracted from the bottom edge: none lies at 230 and
    // `most` at 10. Along x, half of `end` lies at 60 + 420 = 480.
    auto y = [&](double gold) { return top + height - height * gold / most; };
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << Fixed(left + width + 20) << "' height='"
        << Fixed(top + height + 30) << "'>";
    TimeAxis(svg, left, width, top, top + height, end);
    for (int i = 0; i <= 4; ++i) {
        const double gold = most * i / 4;
        svg << "<text x='" << Fixed(left - 6) << "' y='" << Fixed(y(gold) + 4) << "' text-anchor='end'>"
            << std::llround(gold) << "</text>";
    }
    for (std::size_t s = 0; s < summaries.size(); ++s) {
        const Json& gold = Member(*summaries[s], "gold");
        if (!gold.is_array() || gold.empty()) continue;
        std::string band, line;
        for (const Json& point : gold)
            band += Fixed(x(Number(point, "seconds"))) + "," + Fixed(y(Number(point, "p90"))) + " ";
        // The polygon's outline runs forward along the 90th percentile and then back along the
        // 10th. Going forward twice would make the outline cross itself.
        for (auto it = gold.rbegin(); it != gold.rend(); ++it) {
            band += Fixed(x(Number(*it, "seconds"))) + "," + Fixed(y(Number(*it, "p10"))) + " ";
        }
        for (const Json& point : gold)
            line += Fixed(x(Number(point, "seconds"))) + "," + Fixed(y(Number(point, "median"))) + " ";
        svg << "<polygon points='" << band << "' fill='" << kColours[s] << "' fill-opacity='0.25'/>";
        svg << "<polyline points='" << line << "' fill='none' stroke='" << kColours[s]
            << "' stroke-width='1.5'/>";
    }
    svg << "</svg>";
    return svg.str();
}

std::string SpreadCells(const Json& spread, int decimals) {
    return "<td>" + Fixed(Number(spread, "p10"), decimals) + "</td><td>" +
           Fixed(Number(spread, "median"), decimals) + "</td><td>" + Fixed(Number(spread, "p90"), decimals) +
           "</td>";
}

// The names keep the order of the first summary, and those found only in the second follow at the
// end. The charts and the comparison both take their rows from here, so a milestone missing from
// one side still gets a row.
std::vector<std::string> MilestoneNames(const std::vector<const Json*>& summaries) {
    std::vector<std::string> names;
    for (const Json* summary : summaries) {
        for (const Json& m : Member(*summary, "milestones")) {
            const std::string name = Text(m, "name");
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// Running the seeds

struct Child {
    pid_t pid = 0;
    std::uint64_t seed = 0;
};

// The report's place is fixed by the seed alone: Start passes it to the run and Sweep reads it
// later, so both must use this function. The "runs" folder has to exist beforehand, which Sweep
// sees to.
std::filesystem::path ReportOf(const std::filesystem::path& out, std::uint64_t seed) {
    return out / "runs" / ("seed-" + std::to_string(seed) + ".json");
}
std::filesystem::path LogOf(const std::filesystem::path& out, std::uint64_t seed) {
    return out / "runs" / ("seed-" + std::to_string(seed) + ".log");
}

// Starts one headless run of `program` with the seed, its output into the seed's log.
bool Start(const SweepOptions& options, std::uint64_t seed, pid_t& pid, std::string& error) {
    char secondsText[64];
    // Seventeen significant digits are enough for any double to be read back as exactly the same
    // value, so the run is given the very length that the summary will state.
    std::snprintf(secondsText, sizeof secondsText, "%.17g", options.seconds);
    const std::string log = LogOf(options.out, seed).string();
    // Truncating replaces the log of an earlier sweep into the same folder. With O_CLOEXEC this
    // descriptor does not outlive an exec, so a run does not keep it open under this number.
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0) {
        error = "cannot write " + log + ": " + std::strerror(errno);
        return false;
    }
    const bool started =
        Spawn({options.program.string(), "--headless", "--autoplay", "--seed", std::to_string(seed),
               "--seconds", secondsText, "--report", ReportOf(options.out, seed).string()},
              nullptr, output, pid, error);
    // The parent gives up its own descriptor whether or not the start succeeded; otherwise a long
    // sweep would lose one for every seed.
    close(output);
    return started;
}

// Without a terminal each finished seed gets its own line, so a log file stays readable. On a
// terminal one line is redrawn over itself, and the line break comes only when the last seed is
// done.
void Progress(std::ostream& err, bool terminal, std::size_t done, std::size_t total, double elapsed,
              std::uint64_t seed, bool failed) {
    if (!terminal) {
        err << "balance: seed " << seed << (failed ? " failed" : " done") << " (" << done << " of " << total
            << ", " << Fixed(elapsed, 0) << " s)\n";
        return;
    }
    constexpr int kWidth = 30;
    // The division rounds down: 15 of 60 seeds fill 7 of the 30 places. `done` must not exceed
    // `total`, or the count of dots would go negative. The lower bound of 1 covers an empty sweep.
    const int filled = static_cast<int>(kWidth * done / std::max<std::size_t>(1, total));
    err << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done << "/"
        << total << " seeds, " << Fixed(elapsed, 0) << " s";
    if (done > 0 && done < total) {
        // The estimate assumes that the remaining seeds finish at the average pace so far, which
        // already includes the effect of parallel jobs: 15 of 60 done in 120 s gives 8 s each and
        // 360 s to go.
        err << ", about " << Fixed(elapsed / static_cast<double>(done) * static_cast<double>(total - done), 0)
            << " s to go ";
    }
    if (done == total) err << "\n";
    err.flush();
}

}  // namespace

// Accepts single seeds and inclusive ranges separated by commas and keeps the first appearance of
// each: "5,1-3,2" gives 5, 1, 2, 3. On failure `seeds` may hold the part read so far, so it is
// meaningful only when the result is true.
bool ParseSeeds(std::string_view text, std::vector<std::uint64_t>& seeds, std::string& error) {
    seeds.clear();
    std::set<std::uint64_t> seen;
    auto number = [](std::string_view digits, std::uint64_t& value) {
        // Nineteen digits always fit into 64 unsigned bits, while twenty may not, so limiting the
        // length rules out overflow without checking each step. Signs and spaces are refused as
        // non-digits.
        if (digits.empty() || digits.size() > 19) return false;
        value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return true;
    };
    constexpr std::uint64_t kMostSeeds = 100000;
    std::size_t start = 0;
    // The comparison includes the end of the text so that an empty text or a trailing comma
    // produces an empty part, which `number` then refuses. After the last part `start` is one past
    // the end and the loop stops.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view part = text.substr(start, comma - start);
        const std::size_t dash = part.find('-');
        std::uint64_t first = 0, last = 0;
        const bool ok = dash == std::string_view::npos
                            ? number(part, first) && (last = first, true)
                            : number(part.substr(0, dash), first) && number(part.substr(dash + 1), last);
        if (!ok || last < first) {
            error = "\"" + std::string(part) + "\" is not a seed or a range of seeds like 1-50";
            return false;
        }
        // The limit is checked inside the loop, so a huge range such as 1-9999999999999999999 is
        // given up after 100001 seeds instead of filling memory first. The end test follows the
        // insertion, which makes the range include `last`.
        for (std::uint64_t seed = first;; ++seed) {
            if (seen.insert(seed).second) seeds.push_back(seed);
            if (seeds.size() > kMostSeeds) {
                error = "more than " + std::to_string(kMostSeeds) + " seeds";
                return false;
            }
            if (seed == last) break;
        }
        start = comma + 1;
    }
    return true;
}

// Interpolates linearly between the two nearest ranks. For 10, 20, 30, 40 and a share of 0.1 the
// rank is 0.1 * 3 = 0.3, which gives 10 + 10 * 0.3 = 13; the median has rank 1.5 and gives 25. No
// values give 0, and `above` is held at the last index so that a share of 1 stays in range.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double rank = std::clamp(share, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(rank));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (rank - static_cast<double>(below));
}

Json Summarise(std::vector<Run> runs, double seconds) {
    // Runs are put in seed order first, so the summary does not depend on the order in which they
    // were passed.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seed < b.seed; });
    Json seeds = Json::array();
    std::map<std::string, std::vector<double>> times;
    std::vector<double> waits, matchesWon, matchesPlayed;
    std::map<long long, std::vector<double>> gold;  // by the sample's tenth of a second
    for (const Run& run : runs) {
        seeds.push_back(run.seed);
        for (const Moment& moment : Milestones(run.report))
            times[moment.name].push_back(moment.seconds);
        // A run whose report lacks this figure counts as a wait of 0 and is not left out, so the
        // spread covers every run.
        waits.push_back(Number(Member(run.report, "summary"), "longestGapSeconds"));
        double won = 0, played = 0;
        for (const Json& match : Member(run.report, "matches")) {
            const std::string result = Text(match, "result");
            // Matches still being played or abandoned count as neither played nor won; any other
            // result counts as played.
            if (result == "playing" || result == "left") continue;
            ++played;
            if (result == "won") ++won;
        }
        matchesWon.push_back(won);
        matchesPlayed.push_back(played);
        for (const Json& sample : Member(run.report, "samples")) {
            // Rounding to a tenth brings together samples whose clocks differ slightly: 59.98 s
            // and 60.02 s both fall under the key 600 and become the point at 60 s. Keying by the
            // raw double would split them into separate points.
            gold[std::llround(Number(sample, "seconds") * 10)].push_back(Number(sample, "gold"));
        }
    }

    Json milestones = Json::array();
    for (auto& [name, values] : times) {
        // The percentiles describe only the runs that reached the milestone, so "reached" must be
        // stored beside them: a fast median from 3 of 50 runs means something quite different from
        // one shared by all.
        Json row = {{"name", name}, {"reached", values.size()}};
        row.update(Spread(values));
        milestones.push_back(std::move(row));
    }
    // In the order they come in a typical game: by the median, then by name.
    std::stable_sort(milestones.begin(), milestones.end(),
                     [](const Json& a, const Json& b) { return Number(a, "median") < Number(b, "median"); });
    Json goldOverTime = Json::array();
    for (auto& [tenths, values] : gold) {
        Json point = {{"seconds", static_cast<double>(tenths) / 10.0}, {"runs", values.size()}};
        point.update(Spread(values));
        goldOverTime.push_back(std::move(point));
    }
    return Json{{"version", kSummaryVersion},
                {"seeds", seeds},
                {"runs", runs.size()},
                {"seconds", seconds},
                {"milestones", std::move(milestones)},
                {"longestWait", Spread(waits)},
                {"matchesPlayed", Spread(matchesPlayed)},
                {"matchesWon", Spread(matchesWon)},
                {"gold", std::move(goldOverTime)}};
}

std::string SummaryHtml(const Json& summary) {
    // The charts divide by `end`, so a summary without a usable length is drawn as one second long
    // instead of dividing by zero.
    const double end = std::max(1.0, Number(summary, "seconds"));
    const std::vector<const Json*> one = {&summary};
    std::ostringstream page;
    page << kPageStart << "Isleforge balance" << kPageStyle;
    page << "<h1>Balance: " << Number(summary, "runs") << " runs of " << Clock(end) << " game time</h1>\n";
    page << "<p class='note'>Seeds " << Escape(Member(summary, "seeds").dump())
         << ". Bands from the 10th to the 90th percentile, the mark at the median; a milestone's "
            "percentiles count only the runs that reached it (the count on the right).</p>\n";
    page << "<h2>Milestones</h2>\n" << MilestoneChart(MilestoneNames(one), one, end) << "\n";
    page << "<h2>Gold over time</h2>\n" << GoldChart(one, end) << "\n";
    page << "<h2>Figures</h2>\n<table><tr><th></th><th>10th</th><th>median</th><th>90th</th></tr>\n";
    page << "<tr><td>longest wait between two unlocks (s)</td>"
         << SpreadCells(Member(summary, "longestWait"), 1) << "</tr>\n";
    page << "<tr><td>matches played</td>" << SpreadCells(Member(summary, "matchesPlayed"), 1) << "</tr>\n";
    page << "<tr><td>matches won</td>" << SpreadCells(Member(summary, "matchesWon"), 1) << "</tr>\n";
    page << "</table>\n<table><tr><th>milestone</th><th>runs</th><th>10th</th><th>median</th><th>90th</th></"
            "tr>\n";
    for (const Json& m : Member(summary, "milestones")) {
        page << "<tr><td>" << Escape(Text(m, "name")) << "</td><td>" << Number(m, "reached") << "</td><td>"
             << Clock(Number(m, "p10")) << "</td><td>" << Clock(Number(m, "median")) << "</td><td>"
             << Clock(Number(m, "p90")) << "</td></tr>\n";
    }
    page << "</table>\n</body></html>\n";
    return page.str();
}

// Writes one line per milestone or figure that differs, and a closing remark if none does. Exact
// comparison of the doubles works because Spread rounds its figures to hundredths before they are
// stored.
std::string CompareText(const Json& before, const Json& after) {
    std::ostringstream text;
    int differences = 0;
    auto row = [&](const std::string& name, const Json* a, const Json* b, bool isTime) {
        const auto show = [&](const Json* m) {
            if (m == nullptr) return std::string("not reached");
            const Band band = BandOf(*m);
            return isTime ? Clock(band.median) + " (" + Clock(band.p10) + "–" + Clock(band.p90) + ")"
                          : Fixed(band.median) + " (" + Fixed(band.p10) + "–" + Fixed(band.p90) + ")";
        };
        // A side that is missing on both ends cannot occur for a milestone, but can for a figure,
        // and then counts as equal. The default of -1 for "reached" makes figures, which have no
        // such count, agree on it.
        const bool same = (a == nullptr) == (b == nullptr) &&
                          (a == nullptr || (Number(*a, "p10") == Number(*b, "p10") &&
                                            Number(*a, "median") == Number(*b, "median") &&
                                            Number(*a, "p90") == Number(*b, "p90") &&
                                            Number(*a, "reached", -1) == Number(*b, "reached", -1)));
        if (same) return;
        ++differences;
        text << name << ": " << show(a) << " -> " << show(b);
        if (a != nullptr && b != nullptr) {
            const double change = Number(*b, "median") - Number(*a, "median");
            // Only zero and rises need a sign added here. A median going from 120 s to 90 s is a
            // change of -30, which brings its own.
            text << ", median " << (change >= 0 ? "+" : "")
                 << (isTime ? Fixed(change, 0) + " s" : Fixed(change));
            if (Number(*a, "reached", -1) != Number(*b, "reached", -1)) {
                text << ", reached by " << Number(*a, "reached") << " -> " << Number(*b, "reached")
                     << " runs";
            }
        }
        text << "\n";
    };
    // The pointer leads into the summary passed in and is null if the milestone was not reached
    // there, which `row` shows as "not reached".
    auto find = [](const Json& summary, const std::string& name) -> const Json* {
        for (const Json& m : Member(summary, "milestones")) {
            if (Text(m, "name") == name) return &m;
        }
        return nullptr;
    };
    for (const std::string& name : MilestoneNames({&before, &after})) {
        row(name, find(before, name), find(after, name), true);
    }
    for (const char* figure : {"longestWait", "matchesPlayed", "matchesWon"}) {
        const Json& a = Member(before, figure);
        const Json& b = Member(after, figure);
        row(figure, a.is_object() ? &a : nullptr, b.is_object() ? &b : nullptr,
            std::string_view(figure) == "longestWait");
    }
    if (Member(before, "gold") != Member(after, "gold")) {
        ++differences;
        text << "gold over time differs (see the page's chart)\n";
    }
    if (differences == 0) text << "no differences\n";
    return text.str();
}

std::string CompareHtml(const Json& before, const Json& after) {
    // Both summaries are drawn on one time axis, as long as the longer of them, so that equal
    // times line up even when the sweeps had different lengths.
    const double end = std::max({1.0, Number(before, "seconds"), Number(after, "seconds")});
    const std::vector<const Json*> both = {&before, &after};
    std::ostringstream page;
    page << kPageStart << "Isleforge balance: compared" << kPageStyle;
    page << "<h1>Balance compared</h1>\n<p class='note'><span style='color:#3b7dd8'>&#9632; before</span> ("
         << Number(before, "runs") << " runs) and <span style='color:#e07b39'>&#9632; after</span> ("
         << Number(after, "runs")
         << " runs): bands from the 10th to the 90th percentile, the mark at the "
            "median.</p>\n";
    page << "<h2>Milestones</h2>\n" << MilestoneChart(MilestoneNames(both), both, end) << "\n";
    page << "<h2>Gold over time</h2>\n" << GoldChart(both, end) << "\n";
    page << "<h2>Differences</h2>\n<pre>" << Escape(CompareText(before, after)) << "</pre>\n</body></html>\n";
    return page.str();
}

std::optional<Json> ReadSummary(const std::filesystem::path& path, std::string& error) {
    std::error_code code;
    // A sweep's output folder may be given in place of the file. The error code overload keeps a
    // path that does not exist from throwing, so it falls through to the open below and is
    // reported there.
    const std::filesystem::path file =
        std::filesystem::is_directory(path, code) ? path / "summary.json" : path;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json summary;
    std::string reason;
    if (!platform::ParseJson(text.str(), summary, &reason)) {
        error = file.string() + ": not JSON: " + reason;
        return std::nullopt;
    }
    // The version is checked before the figures, so a summary of another layout is refused as such
    // and not for some field it happens to lack.
    if (!summary.is_object() || Member(summary, "version") != kSummaryVersion ||
        !Member(summary, "milestones").is_array()) {
        error = file.string() + ": not a balance summary of version " + std::to_string(kSummaryVersion);
        return std::nullopt;
    }
    // What the charts scale by must be a run's length, so a foreign file cannot make them endless.
    const Json& seconds = Member(summary, "seconds");
    if (!seconds.is_number() || !std::isfinite(seconds.get<double>()) || seconds.get<double>() <= 0 ||
        seconds.get<double>() > kLongestSweepSeconds) {
        error = file.string() + ": \"seconds\" must be a number above 0 and at most " +
                std::to_string(static_cast<long long>(kLongestSweepSeconds));
        return std::nullopt;
    }
    for (const Json& milestone : Member(summary, "milestones")) {
        if (!milestone.is_object() || !Member(milestone, "name").is_string()) {
            error = file.string() + ": every milestone needs a \"name\"";
            return std::nullopt;
        }
        // These four figures go straight into coordinates and casts to integers, where an absent,
        // infinite or negative value would give a meaningless drawing.
        for (const char* figure : {"p10", "median", "p90", "reached"}) {
            const Json& value = Member(milestone, figure);
            if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
                error = file.string() + ": milestone \"" + Text(milestone, "name") + "\": \"" + figure +
                        "\" must be a number of 0 or more";
                return std::nullopt;
            }
        }
    }
    return summary;
}

int Compare(const std::filesystem::path& before, const std::filesystem::path& after,
            const std::filesystem::path& page, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<Json> a = ReadSummary(before, error);
    // The second file is read only if the first was good, so `error` still describes the one that
    // failed.
    const std::optional<Json> b = a ? ReadSummary(after, error) : std::nullopt;
    if (!a || !b) {
        err << "balance: " << error << "\n";
        return 1;
    }
    // An empty path means that no page is wanted. The page is written before the text is printed,
    // so a failure leaves nothing on `out` that looks like a finished comparison.
    if (!page.empty() && !PlayReport::WriteFile(page, CompareHtml(*a, *b), error)) {
        err << "balance: the page was not written: " << error << "\n";
        return 1;
    }
    out << CompareText(*a, *b);
    return 0;
}

// Returns 0 only if every seed gave a readable report and both summary files were written. Failed
// seeds do not prevent a summary of the others, but the result is then 1; a stop by signal returns
// that signal's own exit code.
int Sweep(const SweepOptions& options, std::ostream& out, std::ostream& err) {
    std::error_code code;
    std::filesystem::create_directories(options.out / "runs", code);
    if (code) {
        err << "balance: cannot make " << (options.out / "runs").string() << ": " << code.message() << "\n";
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    // The redrawn progress line is used only if `err` really is the process's standard error; a
    // caller passing another stream gets plain lines even when the process has a terminal.
    const bool terminal = isatty(STDERR_FILENO) != 0 && &err == &std::cerr;
    // At least one job is needed: with none the loop below would start nothing and never end.
    const int jobs = std::max(1, options.jobs);

    std::vector<Child> running;
    std::vector<std::uint64_t> failed;
    // `next` counts the seeds taken up and `done` those finished, including any that could not be
    // started, so the difference is the number of running children. Every path that drops a seed
    // must raise `done`, or the loop would not end.
    std::size_t next = 0, done = 0;
    // A sweep stopped by a signal stops its runs too, rather than leaving them to play for hours.
    const StopSignals signals;
    if (terminal) Progress(err, terminal, 0, options.seeds.size(), 0.0, 0, false);
    while (done < options.seeds.size()) {
        while (next < options.seeds.size() && running.size() < static_cast<std::size_t>(jobs)) {
            const std::uint64_t seed = options.seeds[next++];
            pid_t pid = 0;
            std::string error;
            if (!Start(options, seed, pid, error)) {
                err << "balance: seed " << seed << ": " << error << "\n";
                failed.push_back(seed);
                ++done;
                continue;
            }
            running.push_back({pid, seed});
        }
        if (StopSignals::Received() != 0) {
            // All runs are signalled before any is waited for, so they shut down side by side and
            // not one after another. Waiting for each also leaves no zombie processes behind.
            for (const Child& child : running)
                kill(child.pid, SIGTERM);
            for (const Child& child : running)
                waitpid(child.pid, nullptr, 0);
            const int signal = StopSignals::Received();
            err << (terminal ? "\n" : "") << "balance: stopped by " << StopSignals::Name(signal) << " after "
                << done << " of " << options.seeds.size() << " seeds; no summary written\n";
            return StopSignals::ExitCode(signal);
        }
        // Only our own runs are waited for; a look every tenth of a second is plenty for runs
        // that take minutes.
        bool reaped = false;
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            // With WNOHANG the call returns 0 for a run that is still playing, and the loop moves
            // on to the next. Erasing yields the following entry, so `it` is advanced in only one
            // of the two branches.
            if (waitpid(it->pid, &status, WNOHANG) != it->pid) {
                ++it;
                continue;
            }
            const std::uint64_t seed = it->seed;
            it = running.erase(it);
            ++done;
            reaped = true;
            // A run ended by a signal has no exit status of its own and counts as failed, as does
            // any status other than 0.
            const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!ok) failed.push_back(seed);
            Progress(err, terminal, done, options.seeds.size(), elapsed(), seed, !ok);
        }
        // After a run has ended the pause is skipped, so its place is filled at once.
        if (!reaped && !running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    std::vector<Run> runs;
    for (const std::uint64_t seed : options.seeds) {
        // Failed seeds are passed over without looking for a report, which also keeps out a file
        // left in the same folder by an earlier sweep.
        if (std::find(failed.begin(), failed.end(), seed) != failed.end()) continue;
        std::ifstream in(ReportOf(options.out, seed), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        Run run{seed, {}};
        std::string reason;
        if (!in || !platform::ParseJson(text.str(), run.report, &reason)) {
            err << "balance: seed " << seed << ": its report " << ReportOf(options.out, seed).string()
                << " cannot be read" << (reason.empty() ? "" : ": " + reason) << "\n";
            // An exit status of 0 is not enough: a seed whose report is missing or does not parse
            // joins the failed ones, so it is named at the end and affects the result.
            failed.push_back(seed);
            continue;
        }
        runs.push_back(std::move(run));
    }
    const Json summary = Summarise(std::move(runs), options.seconds);
    std::string error;
    if (!PlayReport::WriteFile(options.out / "summary.json", summary.dump(1) + "\n", error) ||
        !PlayReport::WriteFile(options.out / "summary.html", SummaryHtml(summary), error)) {
        err << "balance: the summary was not written: " << error << "\n";
        return 1;
    }
    const int cores = UsableCores();
    out << "balance: " << options.seeds.size() << " seeds x " << Fixed(options.seconds, 0)
        << " s of game time in " << Fixed(elapsed(), 1) << " s with " << jobs << " jobs on " << cores
        << " cores; summary in " << (options.out / "summary.html").string() << "\n";
    if (!failed.empty()) {
        // Seeds were added as they failed, in no fixed order, so they are sorted to list the logs
        // by seed.
        std::sort(failed.begin(), failed.end());
        err << "balance: " << failed.size() << " runs failed; their logs:";
        for (const std::uint64_t seed : failed)
            err << " " << LogOf(options.out, seed).string();
        err << "\n";
        return 1;
    }
    return 0;
}

}  // namespace app::balance
