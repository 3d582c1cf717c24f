#pragma once

#include "platform/Component.h"

namespace platform {
class Canvas;
class GameObject;
}  // namespace platform

// The root of one look of a map island ("DummyIslands/" + raft level): where its cross is.
class DummyEnemyInfo : public platform::Component {
public:
    platform::Canvas* checkCanvas = nullptr;
    platform::GameObject* cross = nullptr;
};
