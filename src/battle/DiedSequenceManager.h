#pragma once

#include <vector>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"

namespace platform {
class Canvas;
class VirtualCamera;
}  // namespace platform

// While the player character lies dead the game's overlay is hidden and the death view takes the
// camera; both come back when it is reborn.
class DiedSequenceManager : public platform::Component {
public:
    platform::Channel<>* deadEvent = nullptr;
    platform::Channel<>* rebornEvent = nullptr;
    platform::VirtualCamera* virtualCamera = nullptr;  // the death view
    platform::Canvas* canvas = nullptr;                // the game's overlay
    // Other screens out of the way of the death view too (the upgrades button); one that is gone
    // by then is skipped.
    std::vector<platform::Handle<platform::Canvas>> otherCanvases;

    void Start() override;
    void OnDead();
    void OnReborn();

private:
    platform::Subscription deadSubscription_;
    platform::Subscription rebornSubscription_;
};
