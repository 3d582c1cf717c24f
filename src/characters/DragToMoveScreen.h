#pragma once

#include "platform/Component.h"

namespace platform {
class FadeGroup;
}

// The intro screen ("drag to move") over the island at the start. Closed by the first touch.
class DragToMoveScreen : public platform::Component {
public:
    float fadeDuration = 0.5f;
    platform::FadeGroup* canvasGroup = nullptr;

    // Designer-bound to the first touch: reports the start of gameplay, fades the screen out and
    // destroys it once the fade completes. Later calls do nothing.
    void DisableScreen();

private:
    bool disabling_ = false;
};
