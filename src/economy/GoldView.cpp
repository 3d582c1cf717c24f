#include "economy/GoldView.h"

#include "platform/Engine.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"

void GoldView::UpdateView() {
    if (text != nullptr && goldValues != nullptr) text->text = GetShorthandedVersion(goldValues->value());
    PlayScaleAnimation();
}

void GoldView::PlayScaleAnimation() {
    platform::Tweens& tweens = engine().tweens();
    // Coins land a few frames apart: a new pulse takes over from the one under way, so the
    // counter always comes back to its own size.
    tweens.Kill(&transform());
    platform::Transform* counter = &transform();
    tweens.Scale(*counter, kPulseScale, kPulseHalfSeconds).OnComplete([&tweens, counter] {
        tweens.Scale(*counter, 1.0f, kPulseHalfSeconds);
    });
}

std::string GoldView::GetShorthandedVersion(std::int64_t amount) {
    constexpr std::int64_t kMillion = 1'000'000;
    constexpr std::int64_t kThousand = 1'000;
    if (amount >= kMillion) return std::to_string(amount / kMillion) + "M";
    if (amount >= kThousand) return std::to_string(amount / kThousand) + "K";
    return std::to_string(amount);
}

void GoldView::Awake() {
    UpdateView();
}
