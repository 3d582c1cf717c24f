/*
 * Two channels drive the same canvases and the death camera in opposite directions, with nothing
 * remembered in between.
 */
#include "battle/DiedSequenceManager.h"

#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"

void DiedSequenceManager::Start() {
    if (deadEvent != nullptr) deadSubscription_ = deadEvent->Subscribe([this] { OnDead(); });
    if (rebornEvent != nullptr) rebornSubscription_ = rebornEvent->Subscribe([this] { OnReborn(); });
}

void DiedSequenceManager::OnDead() {
    if (canvas != nullptr) canvas->SetEnabled(false);
    for (const auto& other : otherCanvases)
        if (other) other->SetEnabled(false);
    if (virtualCamera != nullptr) virtualCamera->SetEnabled(true);
}

// Earlier states are not recalled: a canvas that was already off at the death is on after this.
void DiedSequenceManager::OnReborn() {
    if (canvas != nullptr) canvas->SetEnabled(true);
    for (const auto& other : otherCanvases)
        if (other) other->SetEnabled(true);
    if (virtualCamera != nullptr) virtualCamera->SetEnabled(false);
}
