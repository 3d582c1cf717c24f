#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Channel.h"

namespace platform {

// True for an http or https address with a host and nothing but URL characters: no spaces,
// quotes, control characters or other bytes a launcher could misread. Anything else is refused
// before it can reach a command line.
bool IsWebAddress(std::string_view url);

// True for a file address of an HTML page the game ships ("file:///.../terms.html"): an absolute
// path of URL characters that, decoded, has no "." or ".." step, no control character and ends
// in ".html". Nothing else on the disk can be handed to the launcher this way.
bool IsLocalPage(std::string_view url);

// The app's device settings and notifications. This base is also the headless recorder: it
// keeps what it is told, and reports a fixed identifier.
class Device {
public:
    static constexpr int kDefaultFrameRate = -1;  // the platform decides
    static constexpr int kMaxVSyncCount = 4;

    explicit Device(std::string uniqueId = "headless-device");
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Frames per second, or kDefaultFrameRate. Refuses 0 and other negatives and keeps the old value.
    bool SetTargetFrameRate(int framesPerSecond);
    int targetFrameRate() const { return targetFrameRate_; }

    // 0 = off, n = one frame every n vertical blanks. Refuses values outside 0..kMaxVSyncCount.
    bool SetVSyncCount(int count);
    int vSyncCount() const { return vSyncCount_; }

    void SetMultiTouchEnabled(bool enabled) { multiTouchEnabled_ = enabled; }
    bool multiTouchEnabled() const { return multiTouchEnabled_; }

    void SetRunInBackground(bool run) { runInBackground_ = run; }
    bool runInBackground() const { return runInBackground_; }

    // Raised with true when the app is paused and false when it resumes. The front end reports
    // through NotifyPause; a repeat of the current state raises nothing, so a save on pause
    // happens once per pause.
    Channel<bool> pauseChanged;
    void NotifyPause(bool paused);
    bool paused() const { return paused_; }

    // Stable for this machine.
    std::string UniqueId() const { return uniqueId_; }

    // Opens a web address (or one of the game's own pages) in the system browser. Only web
    // addresses and local pages are accepted (IsWebAddress, IsLocalPage); the accepted ones are
    // recorded. False when refused or not started.
    virtual bool OpenUrl(std::string url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

private:
    std::string uniqueId_;
    int targetFrameRate_ = kDefaultFrameRate;
    int vSyncCount_ = 1;
    bool multiTouchEnabled_ = true;
    bool runInBackground_ = false;
    bool paused_ = false;
    std::vector<std::string> openedUrls_;
};

// The desktop's device: the identifier comes from the machine, and web addresses open in the
// user's browser through xdg-open.
class DesktopDevice : public Device {
public:
    static constexpr std::string_view kIdFileName = "device_id";

    // The identifier is the machine id when machineIdFile holds one; otherwise one generated
    // once and kept in the save folder; otherwise (no writable save folder) a fresh random one.
    explicit DesktopDevice(const std::filesystem::path& saveDir,
                           const std::filesystem::path& machineIdFile = "/etc/machine-id");

    // Starts xdg-open without a shell and without waiting for the browser. False, with
    // lastError() set, when the address is refused or xdg-open could not be started.
    bool OpenUrl(std::string url) override;
    const std::string& lastError() const { return lastError_; }

private:
    static std::string ResolveUniqueId(const std::filesystem::path& saveDir,
                                       const std::filesystem::path& machineIdFile);
    bool Launch(const std::string& url);

    std::string lastError_;
};

}  // namespace platform
