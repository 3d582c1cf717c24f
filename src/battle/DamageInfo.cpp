/*
 * Fills in a floating number's text and starts its tweens, which then run without further calls
 * until the object is destroyed.
 */
#include "battle/DamageInfo.h"

#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void DamageInfo::Init(int value) {
    if (infoText == nullptr) return;
    infoText->text = "-" + std::to_string(value);
    platform::Tweens& tweens = engine().tweens();
    platform::Transform& text = infoText->transform();
    text.SetLocalScale(glm::vec3(0.0f));
    tweens.Scale(text, 1.0f, effectDuration).SetEase(platform::Ease::OutExpo);
    tweens.LocalMoveY(text, targetY, effectDuration);
    // With effectDuration 1 the fade waits 0.5 seconds and lasts 0.5, so it ends together with the
    // rise.
    const double half = static_cast<double>(effectDuration) * 0.5;
    platform::GameObject* self = &gameObject();
    // With no group there is no fade whose end could remove the number, so the removal is timed
    // instead.
    if (canvasGroup == nullptr) {
        engine().Destroy(self, effectDuration);
        return;
    }
    platform::FadeTo(*canvasGroup, 0.0f, half).SetDelay(half).OnComplete([self] {
        self->engine().Destroy(self);
    });
}
