/*
 * Holds device settings, decides which addresses may be opened, and on the desktop finds a lasting
 * id and starts the browser. An address must pass IsWebAddress or IsLocalPage before the base
 * class records it; DesktopDevice then hands it to xdg-open through Launch. Launch forks twice and
 * learns through a pipe whether the program started. Failures to open return false and, on the
 * desktop, leave the reason in lastError_.
 */
#include "platform/Device.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/Random.h"

namespace platform {

namespace {

constexpr std::size_t kMaxUrlLength = 2048;

// Only text is folded to lower case, so prefix must be given in lower case. Folding covers ASCII
// letters alone and does not depend on the locale.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters a URL may hold as written: unreserved, reserved, and '%' for escapes.
bool IsUrlCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

// The first line of a small text file with surrounding blanks removed; empty when unreadable.
std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return {};
    const auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

// systemd writes 32 hex digits; an image that was never booted may hold "uninitialized".
bool IsMachineId(std::string_view id) {
    if (id.size() != 32)
        return false;
    for (const char c : id) {
        if (!IsHexDigit(c))
            return false;
    }
    return true;
}

// Looser than IsMachineId in length and in taking dashes, as this id comes from the game's own
// file. An empty or garbled line fails, which makes the caller create a new id.
bool IsStoredId(std::string_view id) {
    if (id.empty() || id.size() > 128)
        return false;
    for (const char c : id) {
        if (!(IsHexDigit(c) || c == '-'))
            return false;
    }
    return true;
}

// Sends the error as one int. Pipe writes this small are atomic, so the reader gets the whole
// value or none of it.
void ReportErrno(int fd, int error) {
    // Nothing to do if the parent is gone; the result only serves its error message.
    [[maybe_unused]] const ssize_t written = write(fd, &error, sizeof error);
}

}  // namespace

// Judges the spelling only, without looking anything up: scheme, permitted characters, complete
// escapes and a host that is not empty.
bool IsWebAddress(std::string_view url) {
    if (url.size() > kMaxUrlLength)
        return false;
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (!IsUrlCharacter(url[i]))
            return false;
        // An escape needs two hex digits after it: an address may end in "%41", but not in "%4" or
        // "%".
        if (url[i] == '%' && (i + 2 >= url.size() || !IsHexDigit(url[i + 1]) || !IsHexDigit(url[i + 2]))) {
            return false;
        }
    }
    const std::string_view rest = url.substr(schemeLength);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

// Accepts a file address only if it names an .html page by an absolute path without dot steps. The
// path is decoded first and then checked, so escapes cannot hide anything from the later tests.
bool IsLocalPage(std::string_view url) {
    constexpr std::string_view kScheme = "file://";
    if (url.size() > kMaxUrlLength || !StartsWithNoCase(url, kScheme)) return false;
    const std::string_view encoded = url.substr(kScheme.size());
    if (encoded.empty() || encoded.front() != '/') return false;
    std::string path;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (!IsUrlCharacter(c) || c == '?' || c == '#') return false;
        if (c != '%') {
            path += c;
            continue;
        }
        if (i + 2 >= encoded.size() || !IsHexDigit(encoded[i + 1]) || !IsHexDigit(encoded[i + 2])) return false;
        // Both digits were checked above, so stoi cannot throw here.
        const int value = std::stoi(std::string(encoded.substr(i + 1, 2)), nullptr, 16);
        // Refuses control characters, among them the zero byte, which would end the path early
        // wherever it is read as a C string.
        if (value < 0x20 || value == 0x7F) return false;
        path += static_cast<char>(value);
        i += 2;
    }
    // Walks the decoded path step by step from after the leading slash, so "%2e%2e" is caught as
    // "..", and a slash written as "%2F" separates steps too.
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view step = std::string_view(path).substr(start, end - start);
        if (step == "." || step == "..") return false;
        start = end + 1;
    }
    constexpr std::string_view kPage = ".html";
    // The shortest accepted path is "/a.html" with 7 characters. "/.html" has 6 and fails here;
    // "/dir/.html" is long enough but fails below, because a slash stands right before the
    // extension.
    if (path.size() <= kPage.size() + 1) return false;
    const std::string_view last = std::string_view(path).substr(path.size() - kPage.size());
    return StartsWithNoCase(last, kPage) && path[path.size() - kPage.size() - 1] != '/';
}

Device::Device(std::string uniqueId) : uniqueId_(std::move(uniqueId)) {}

bool Device::SetTargetFrameRate(int framesPerSecond) {
    // Zero and negative rates are refused, except for the value kDefaultFrameRate itself.
    if (framesPerSecond <= 0 && framesPerSecond != kDefaultFrameRate)
        return false;
    targetFrameRate_ = framesPerSecond;
    return true;
}

bool Device::SetVSyncCount(int count) {
    if (count < 0 || count > kMaxVSyncCount)
        return false;
    vSyncCount_ = count;
    return true;
}

void Device::NotifyPause(bool paused) {
    if (paused == paused_)
        return;
    // Stored before raising, so a notice repeated by a listener compares equal and raises nothing
    // more.
    paused_ = paused;
    pauseChanged.Raise(paused);
}

bool Device::OpenUrl(std::string url) {
    if (!IsWebAddress(url) && !IsLocalPage(url))
        return false;
    openedUrls_.push_back(std::move(url));
    return true;
}

// The id is worked out before the base class is constructed, so ResolveUniqueId must rely on its
// arguments alone.
DesktopDevice::DesktopDevice(const std::filesystem::path& saveDir, const std::filesystem::path& machineIdFile)
    : Device(ResolveUniqueId(saveDir, machineIdFile)) {}

std::string DesktopDevice::ResolveUniqueId(const std::filesystem::path& saveDir,
                                           const std::filesystem::path& machineIdFile) {
    // Tries the machine's id first, then the one saved by an earlier run, and creates a new one
    // only when neither is usable.
    std::string id = ReadFirstLine(machineIdFile);
    if (IsMachineId(id))
        return id;

    const std::filesystem::path idFile = saveDir / kIdFileName;
    id = ReadFirstLine(idFile);
    if (IsStoredId(id))
        return id;

    Random random(Random::SeedFromClock());
    id = random.NewGuid().ToString();
    // If the folder cannot be written the id only lasts this run, which is the best we can do.
    std::error_code ec;
    std::filesystem::create_directories(saveDir, ec);
    std::ofstream out(idFile, std::ios::trunc);
    if (out)
        out << id << '\n';
    return id;
}

bool DesktopDevice::OpenUrl(std::string url) {
    if (!IsWebAddress(url) && !IsLocalPage(url)) {
        lastError_ = "refused to open \"" + url + "\": not an http or https address nor a page of the game";
        return false;
    }
    // Copied because url is moved into the base call and Launch still needs the text.
    const std::string accepted = url;
    // The qualified name calls the base version, which records the address even if the launch then
    // fails.
    Device::OpenUrl(std::move(url));
    return Launch(accepted);
}

bool DesktopDevice::Launch(const std::string& url) {
    // Everything the children use is prepared before fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::string program = "xdg-open";
    std::string argument = url;
    char* const argv[] = {program.data(), argument.data(), nullptr};

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        lastError_ = std::string("cannot start xdg-open: ") + std::strerror(errno);
        return false;
    }

    const pid_t child = fork();
    if (child < 0) {
        lastError_ = std::string("cannot start xdg-open: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // The intermediate child leaves at once: its child is adopted by init, which reaps it,
        // so the game neither waits for the browser nor leaves a zombie behind.
        close(report[0]);
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            ReportErrno(report[1], errno);
            // _exit skips the exit handlers and the flushing of buffered output, both of which
            // belong to the parent process.
            _exit(1);
        }
        if (grandchild == 0) {
            // A session of its own detaches the browser from the game's terminal, so an interrupt
            // typed there does not reach it.
            setsid();
            const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
#ifdef CLOSE_RANGE_CLOEXEC
            // The browser must not inherit the game's files (the save database among them).
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
            // Returns only on failure. Descriptors from 3 up are marked to close on exec, not
            // closed, so the report pipe still works for the next line.
            execvp(argv[0], argv);
            ReportErrno(report[1], errno);
            _exit(127);
        }
        _exit(0);
    }

    // The parent must give up its own write end, or the read below would never see the end of the
    // pipe after a successful exec.
    close(report[1]);
    int status = 0;
    // Reaps the intermediate child, which exits right after its fork, so the wait is short. Its
    // status is not needed, since failures arrive through the pipe.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        // Waits until the grandchild has either replaced itself, which closes the pipe and gives 0
        // bytes, or sent its errno as a full int.
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        lastError_ = std::string("cannot start xdg-open: ") + std::strerror(error);
        return false;
    }
    // Success means that xdg-open was started; whether a page then appears is not known here.
    lastError_.clear();
    return true;
}

}  // namespace platform
