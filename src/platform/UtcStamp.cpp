/*
 * Formats the current second as UTC text, using gmtime_r so that concurrent calls share no buffer.
 */
#include "platform/UtcStamp.h"

#include <ctime>

namespace platform {

std::string UtcStampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

}  // namespace platform
