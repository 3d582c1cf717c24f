#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace app {

// Sends what is written to the standard error stream to /dev/null while it lives. The libraries
// under SDL print lines of their own while SDL probes for a display or a sound device (ALSA nine
// on a machine without a sound card, Wayland one without a session); SDL's error says what
// matters in one, and the caller prints that.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nothing >= 0) ::dup2(nothing, STDERR_FILENO);
        if (nothing >= 0) ::close(nothing);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace app
