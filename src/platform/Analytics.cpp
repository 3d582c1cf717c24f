/*
 * Turns analytics reports into event records, keeps them in memory and, in the file-backed class,
 * appends each as a line of JSON. The report methods build an event and hand it to Record, which
 * stores it and then calls the virtual OnRecorded, where the file class does its writing. A failed
 * write closes the file, while recording in memory goes on.
 */
#include "platform/Analytics.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

// A float value as the number a reader expects: 1 rather than 1.0, and 0.1 rather than the
// 0.100000001490116 that widening the float to double would print.
nlohmann::ordered_json NumberOf(float value) {
    // JSON has no infinity or NaN, so those become null.
    if (!std::isfinite(value))
        return nullptr;
    // The bound keeps the cast within std::int64_t; larger whole numbers take the way through text
    // below.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e15f)
        return static_cast<std::int64_t>(value);
    char text[32];
    // Without a format, to_chars writes the shortest text that reads back as the same float, which
    // fits easily in 32 characters.
    const auto written = std::to_chars(text, text + sizeof text, value);
    double shortest = 0.0;
    std::from_chars(text, written.ptr, shortest);
    return shortest;
}

}  // namespace

std::string_view AnalyticsEventKindName(AnalyticsEventKind kind) {
    switch (kind) {
        case AnalyticsEventKind::Design:
            return "design";
        case AnalyticsEventKind::MainMenuLoaded:
            return "main_menu_loaded";
        case AnalyticsEventKind::GameplayStarted:
            return "gameplay_started";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

void AnalyticsRecorder::DesignEvent(std::string_view name, float value) {
    Record({AnalyticsEventKind::Design, std::string(name), value});
}

void AnalyticsRecorder::DesignEvent(std::string_view name) {
    Record({AnalyticsEventKind::Design, std::string(name), std::nullopt});
}

void AnalyticsRecorder::MainMenuLoaded() {
    Record({AnalyticsEventKind::MainMenuLoaded, {}, std::nullopt});
}

void AnalyticsRecorder::GameplayStarted() {
    Record({AnalyticsEventKind::GameplayStarted, {}, std::nullopt});
}

void AnalyticsRecorder::OnRecorded(const AnalyticsEvent&) {}

void AnalyticsRecorder::Record(AnalyticsEvent event) {
    events_.push_back(std::move(event));
    // The reference points into the vector, so an override that records another event must not use
    // it afterwards.
    OnRecorded(events_.back());
}

FileAnalytics::FileAnalytics(std::filesystem::path file, Clock clock)
    : path_(std::move(file)), clock_(clock ? std::move(clock) : Clock(UnixSeconds)) {
    // The code is not looked at: a folder that could not be made shows up as a failed open below.
    std::error_code ec;
    if (path_.has_parent_path())
        std::filesystem::create_directories(path_.parent_path(), ec);
    // Append mode keeps the lines already in the file.
    file_.reset(std::fopen(path_.c_str(), "a"));
    if (!file_)
        error_ = "cannot open analytics file " + path_.string() + ": " + std::strerror(errno);
}

double FileAnalytics::UnixSeconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

std::string FileAnalytics::FormatLine(double t, const AnalyticsEvent& event) {
    // The ordered type writes the keys in the order they are set here.
    nlohmann::ordered_json line;
    line["t"] = std::isfinite(t) ? nlohmann::ordered_json(t) : nlohmann::ordered_json(nullptr);
    line["event"] = AnalyticsEventKindName(event.kind);
    if (event.kind == AnalyticsEventKind::Design)
        line["name"] = event.name;
    if (event.value)
        line["value"] = NumberOf(*event.value);
    // Names come from designer data; a broken byte must not cost the whole line.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void FileAnalytics::OnRecorded(const AnalyticsEvent& event) {
    if (!file_)
        return;
    const std::string line = FormatLine(clock_(), event) + '\n';
    if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() ||
        std::fflush(file_.get()) != 0) {
        // Keep what was written so far; from here on the events stay in memory only.
        error_ = "cannot write analytics file " + path_.string() + ": " + std::strerror(errno);
        // Comes after the message is built, since closing the file may change errno.
        file_.reset();
    }
}

}  // namespace platform
