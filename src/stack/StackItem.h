#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "platform/CallbackList.h"
#include "platform/Component.h"
#include "platform/Tween.h"
#include "stack/StackItemData.h"

class StackController;

// An item object in the scene: a log, a coin, a weapon box. Its record travels with it from
// stack to stack.
class StackItem : public platform::Component {
public:
    // The very record the stack's list and the owner's save hold; never a copy.
    std::shared_ptr<StackItemData> data;
    // Invoked when a stack takes the item while no stack holds it, so again on every hand-over.
    platform::CallbackList<> OnStacked;

    // A stack takes the item: held, and no longer something to pick up from the ground.
    void Receive();
    // A stack gives the item up.
    void Release();

private:
    friend class StackController;
    // The landing pulse under way and the scale it returns to: an item handed on quickly lands
    // again mid-pulse, and pulsing from its grown scale would leave it big for good.
    platform::TweenHandle pulse_;
    glm::vec3 pulseRestScale_{1.0f};
};
