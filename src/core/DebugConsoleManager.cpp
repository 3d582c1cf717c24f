/*
 * Start hides the canvas; clicks are never reset, so later ones show it again.
 */
#include "core/DebugConsoleManager.h"

#include "platform/GameObject.h"

void DebugConsoleManager::Start() {
    if (canvas) canvas->SetActive(false);
}

void DebugConsoleManager::OnButtonClick() {
    ++_clickCount;
    if (_clickCount >= TapsToShow && canvas) canvas->SetActive(true);
}
