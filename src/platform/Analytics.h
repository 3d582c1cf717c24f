#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class AnalyticsEventKind { Design, MainMenuLoaded, GameplayStarted };

// "design", "main_menu_loaded", "gameplay_started": the names written to the event file.
std::string_view AnalyticsEventKindName(AnalyticsEventKind kind);

struct AnalyticsEvent {
    AnalyticsEventKind kind = AnalyticsEventKind::Design;
    std::string name;            // empty for the service's own reports
    std::optional<float> value;  // design events sent without a value have none

    friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

// What the game reports: design events, and the service's own "main menu loaded" and
// "gameplay started".
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void DesignEvent(std::string_view name, float value) = 0;
    virtual void DesignEvent(std::string_view name) = 0;
    virtual void MainMenuLoaded() = 0;
    virtual void GameplayStarted() = 0;
};

// Keeps every event in order, for tests and the debug console.
class AnalyticsRecorder : public Analytics {
public:
    void DesignEvent(std::string_view name, float value) override;
    void DesignEvent(std::string_view name) override;
    void MainMenuLoaded() override;
    void GameplayStarted() override;

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }

protected:
    // Every event passes through here after it has been stored.
    virtual void OnRecorded(const AnalyticsEvent& event);

private:
    void Record(AnalyticsEvent event);

    std::vector<AnalyticsEvent> events_;
};

// Records like the recorder and appends one JSON object per event to a file (analytics.jsonl
// in the save folder), flushed per line so a crash loses nothing already reported:
//   {"t":12.5,"event":"design","name":"unlocked_Store","value":1}
// "t" comes from the clock given at construction (unix seconds by default). When the file
// cannot be opened the events are still recorded in memory and error() says why.
class FileAnalytics : public AnalyticsRecorder {
public:
    using Clock = std::function<double()>;

    static constexpr std::string_view kFileName = "analytics.jsonl";

    explicit FileAnalytics(std::filesystem::path file, Clock clock = UnixSeconds);

    static double UnixSeconds();

    // One line of the file, without its newline.
    static std::string FormatLine(double t, const AnalyticsEvent& event);

    bool fileOpen() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

protected:
    void OnRecorded(const AnalyticsEvent& event) override;

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    std::filesystem::path path_;
    Clock clock_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string error_;
};

}  // namespace platform
