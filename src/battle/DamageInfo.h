#pragma once

#include "platform/Component.h"

namespace platform {
class FadeGroup;
class Text;
}  // namespace platform

// One floating damage number: it pops up, rises to targetY, fades over the second half of its
// time and is gone when the fade ends.
class DamageInfo : public platform::Component {
public:
    platform::Text* infoText = nullptr;
    platform::FadeGroup* canvasGroup = nullptr;
    float targetY = 1.0f;         // local height the text rises to
    float effectDuration = 1.0f;  // seconds

    void Init(int value);
};
