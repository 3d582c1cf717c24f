#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Variable.h"

namespace platform {
class Text;
}

// The on-screen gold counter: the amount in a short form ("1K", "2M") that pulses when it is
// refreshed. It refreshes once when created; later refreshes come from whatever the scene binds
// to UpdateView (the amount's change notification).
class GoldView : public platform::Component {
public:
    static constexpr float kPulseScale = 1.2f;
    static constexpr double kPulseHalfSeconds = 0.15;

    // The gold amount.
    platform::Variable<int>* goldValues = nullptr;
    platform::Text* text = nullptr;

    void UpdateView();
    // Grows the counter to 1.2 and back to 1, 0.15 s each way.
    void PlayScaleAnimation();
    // Whole millions with "M", else whole thousands with "K", else the number; the fraction is
    // dropped, never rounded.
    static std::string GetShorthandedVersion(std::int64_t amount);

    void Awake() override;
};
