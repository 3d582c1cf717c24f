#pragma once

#include "platform/Component.h"

class StackItem;

// Operations for a stack's callback lists: hide, show or destroy the item handed over. None of
// them touches a stack, so a destroyed item keeps its record where it was.
class ItemVisibilityController : public platform::Component {
public:
    void HideItem(StackItem* item);
    void ShowItem(StackItem* item);
    void KillItem(StackItem* item);
};
