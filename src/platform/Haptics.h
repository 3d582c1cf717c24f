#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// The platform's standard patterns; the game never asks for a plain vibration.
enum class HapticPattern { Selection, Success, Warning, Failure, MediumImpact };

// "Selection", "Success", "Warning", "Failure", "MediumImpact".
std::string_view HapticPatternName(HapticPattern pattern);

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Play(HapticPattern pattern) = 0;
};

// Keeps every pattern played, in order; tests read it and the debug console shows it.
class HapticsRecorder : public Haptics {
public:
    void Play(HapticPattern pattern) override { played_.push_back(pattern); }

    const std::vector<HapticPattern>& played() const { return played_; }
    std::size_t Count(HapticPattern pattern) const;
    void Clear() { played_.clear(); }

private:
    std::vector<HapticPattern> played_;
};

}  // namespace platform
