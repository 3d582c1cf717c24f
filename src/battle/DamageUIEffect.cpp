#include "battle/DamageUIEffect.h"

#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void DamageUIEffect::Start() {
    if (hurtEvent != nullptr) subscription_ = hurtEvent->Subscribe([this] { OnHurt(); });
    if (canvasGroup != nullptr) canvasGroup->alpha = 0.0f;
}

void DamageUIEffect::OnDestroy() {
    subscription_.Reset();
}

void DamageUIEffect::OnHurt() {
    if (canvasGroup == nullptr) return;
    // A hurt during the fade of the last one starts the flash over.
    engine().tweens().Kill(canvasGroup);
    canvasGroup->alpha = kFlashAlpha;
    platform::FadeTo(*canvasGroup, 0.0f, kFadeSeconds).SetDelay(kHoldSeconds);
}
