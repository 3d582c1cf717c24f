/*
 * Gives haptic patterns fixed text names and counts, by a scan of the recorded history, how often
 * one of them was played.
 */
#include "platform/Haptics.h"

#include <algorithm>

namespace platform {

std::string_view HapticPatternName(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Selection:
            return "Selection";
        case HapticPattern::Success:
            return "Success";
        case HapticPattern::Warning:
            return "Warning";
        case HapticPattern::Failure:
            return "Failure";
        case HapticPattern::MediumImpact:
            return "MediumImpact";
    }
    // Reached only by a value outside the five enumerators, such as a cast integer.
    return "Unknown";
}

std::size_t HapticsRecorder::Count(HapticPattern pattern) const {
    return static_cast<std::size_t>(std::count(played_.begin(), played_.end(), pattern));
}

}  // namespace platform
