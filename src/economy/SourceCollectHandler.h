#pragma once

#include <string>
#include <vector>

#include "platform/CallbackList.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Layers.h"
#include "platform/Routine.h"

namespace platform {
class Animator;
class Collider;
}  // namespace platform
class CrewController;

namespace ResourceSource {

class ResourceGenerator;
class ToolHandler;

// The harvesting part of a character (the player and every farming bot). While the character
// stands near nodes that have units left and its bag has room, it swings at a fixed rhythm:
// swing, wait waitBeforeCollect, hit every node in reach once, wait collectInterval, look again
// on the next frame. A full bag, or nothing in reach, puts the tools away.
//
// The loop starts when the harvester first runs (Start) and then ignores the enabled flag; it
// ends with the character. Deactivating the character stops it, so it starts again when the
// character comes back.
class SourceCollectHandler : public platform::Component {
public:
    // The character's crew part, whose bag receives the items. When left empty, the one on the
    // same object is taken at start.
    platform::Handle<CrewController> crewController;
    // Reach around the character's position.
    float collectRadius = 0.0f;
    // The layers reserved for resource nodes.
    platform::LayerMask resourceLayerMask = platform::LayerMask::None();
    // Gets the trigger "swing". When left empty, the character's first animator is taken at start.
    platform::Animator* animator = nullptr;
    // Invoked on every swing with the item type swung at.
    platform::CallbackList<std::string> collectResourceEvent;
    float collectInterval = 0.0f;
    float waitBeforeCollect = 0.0f;
    ToolHandler* toolHandler = nullptr;

    // The nodes whose zones are within reach, in the order the physics query returns them.
    std::vector<ResourceGenerator*> GetAllNearResourceSources();
    // The same into a caller's list (cleared first), so the loop allocates nothing.
    std::size_t GetAllNearResourceSources(std::vector<ResourceGenerator*>& out);

    void Start() override;
    void OnEnable() override;

private:
    platform::Routine HarvestProgress();
    void StartLoop();
    void HideTools();

    platform::RoutineHandle loop_;
    bool loopStarted_ = false;
    // Reused by every look around and every swing.
    std::vector<platform::Collider*> hits_;
    std::vector<ResourceGenerator*> near_;
    std::vector<platform::Handle<ResourceGenerator>> targets_;
};

}  // namespace ResourceSource
