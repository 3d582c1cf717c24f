/*
 * Flips the record's held flag, so OnStacked fires once until Release rearms it.
 */
#include "stack/StackItem.h"

void StackItem::Receive() {
    if (!data || data->received) return;
    data->received = true;
    data->collectableFromGround = false;
    OnStacked.Invoke();
}

void StackItem::Release() {
    if (data) data->received = false;
}
