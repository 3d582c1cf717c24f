#include "app/StopSignals.h"

#include <cstddef>

namespace app {

namespace {

volatile std::sig_atomic_t received = 0;

void OnStopSignal(int signal) {
    if (received == 0) {
        received = signal;
        return;
    }
    // Asked twice: the player has given up waiting (a start-up or a last save that hangs), so
    // this one ends the process the way it would have without us. The signal is blocked while
    // its handler runs and arrives again, with its default action, as the handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
    received = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction current {};
        if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // Nothing in the loop should see an interrupted call for this.
        action.sa_flags = SA_RESTART;
        installed_[i] = sigaction(kSignals[i], &action, &previous_[i]) == 0;
    }
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
    }
}

int StopSignals::Received() {
    return received;
}

const char* StopSignals::Name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        default:
            return "a signal";
    }
}

}  // namespace app
