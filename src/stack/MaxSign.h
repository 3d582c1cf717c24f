#pragma once

#include "platform/Component.h"

namespace platform {
class GameObject;
}
class StackController;

// Shows its sign while the stack is full. Refresh is bound to the stack's callback lists.
class MaxSign : public platform::Component {
public:
    StackController* stack = nullptr;
    platform::GameObject* signObject = nullptr;

    void Awake() override;
    // A record taken at start fills the stack at once, without adding its items one by one.
    void LateUpdate() override { Refresh(); }
    void Refresh();
};
