/*
 * Each operation acts on the item's whole game object and ignores a null item.
 */
#include "stack/ItemVisibilityController.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "stack/StackItem.h"

void ItemVisibilityController::HideItem(StackItem* item) {
    if (item != nullptr) item->gameObject().SetActive(false);
}

void ItemVisibilityController::ShowItem(StackItem* item) {
    if (item != nullptr) item->gameObject().SetActive(true);
}

// Stack handles to the destroyed item read null afterwards.
void ItemVisibilityController::KillItem(StackItem* item) {
    if (item != nullptr) engine().Destroy(&item->gameObject());
}
