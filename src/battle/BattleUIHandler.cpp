/*
 * Opens and closes the overlay by switching its input at once and leaving only the alpha to fade,
 * so IsOpen tells which way the map was last sent, not how far the fade has come.
 */
#include "battle/BattleUIHandler.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void BattleUIHandler::Awake() {
    _canvasGroup = gameObject().GetComponent<platform::FadeGroup>();
}

void BattleUIHandler::EnableMap() {
    if (_canvasGroup == nullptr) return;
    _canvasGroup->interactable = true;
    _canvasGroup->blocksInput = true;
    // A close that is still fading must not end at 0 after this.
    engine().tweens().Kill(_canvasGroup);
    platform::FadeTo(*_canvasGroup, 1.0f, FadeDuration);
}

void BattleUIHandler::DisableMap() {
    if (_canvasGroup == nullptr) return;
    // Input is released before the fade, so touches need not wait 0.25 s for the picture to go.
    _canvasGroup->interactable = false;
    _canvasGroup->blocksInput = false;
    engine().tweens().Kill(_canvasGroup);
    platform::FadeTo(*_canvasGroup, 0.0f, FadeDuration);
}

bool BattleUIHandler::IsOpen() const {
    return _canvasGroup != nullptr && _canvasGroup->interactable;
}
