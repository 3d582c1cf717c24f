/*
 * Closes the intro screen: a flag lets one call through, which reports the start of gameplay and
 * then destroys the object after the fade, or at once when no fade group is bound.
 */
#include "characters/DragToMoveScreen.h"

#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void DragToMoveScreen::DisableScreen() {
    if (disabling_) return;
    disabling_ = true;
    engine().analytics().GameplayStarted();
    platform::GameObject* screen = &gameObject();
    if (canvasGroup == nullptr) {
        engine().Destroy(screen);
        return;
    }
    platform::Engine* owner = &engine();
    platform::FadeTo(*canvasGroup, 0.0f, fadeDuration).OnComplete([owner, screen] {
        owner->Destroy(screen);
    });
}
