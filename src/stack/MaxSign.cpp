/*
 * Mirrors the stack's IsFull in the sign's active state, from Awake on.
 */
#include "stack/MaxSign.h"

#include "platform/GameObject.h"
#include "stack/StackController.h"

void MaxSign::Awake() {
    Refresh();
}

void MaxSign::Refresh() {
    if (stack == nullptr || signObject == nullptr) return;
    signObject->SetActive(stack->IsFull());
}
