#pragma once

#include <string>

namespace platform {

// The wall clock's UTC time as a compact stamp, "20261225T105300Z": what a damaged save's copy is
// named by, and the start of a recorded run.
std::string UtcStampNow();

}  // namespace platform
