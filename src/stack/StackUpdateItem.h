#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Handle.h"
#include "stack/StackItem.h"

// One item on its way into a stack.
struct StackUpdateItem {
    platform::Handle<StackItem> Item;
    // Game clock when it was added. Kept in double like the clock itself: a float would round
    // flights to whole milliseconds after a few hours of play.
    double StartTime = 0.0;
    glm::vec3 StartPosition{0.0f};
    glm::quat StartRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Lands on the next frame whatever the time.
    bool IsDone = false;

    // Where the item's record sat in the stack's list when last seen. The flight targets that
    // position every frame; the stack keeps it current so it never has to search the list.
    int recordIndex = -1;
};
