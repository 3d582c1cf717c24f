#include "economy/SourceCollectHandler.h"

#include <algorithm>

#include "characters/CrewController.h"
#include "economy/ResourceGenerator.h"
#include "economy/ToolHandler.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "stack/StackController.h"

namespace ResourceSource {

namespace {

constexpr int kSwingTrigger = platform::Animator::StringToHash("swing");
// Enough for a character standing in the middle of a dense field.
constexpr std::size_t kExpectedNodesInReach = 16;

}  // namespace

void SourceCollectHandler::Start() {
    if (!crewController) crewController = GetComponent<CrewController>();
    if (animator == nullptr) animator = gameObject().GetComponentInChildren<platform::Animator>(true);
    hits_.reserve(kExpectedNodesInReach);
    near_.reserve(kExpectedNodesInReach);
    targets_.reserve(kExpectedNodesInReach);
    loopStarted_ = true;
    StartLoop();
}

void SourceCollectHandler::OnEnable() {
    // Coming back after the character was deactivated: its loop died with the deactivation.
    if (loopStarted_ && !loop_.IsRunning() && gameObject().activeInHierarchy()) StartLoop();
}

void SourceCollectHandler::StartLoop() {
    loop_ = StartRoutine(HarvestProgress());
}

void SourceCollectHandler::HideTools() {
    if (toolHandler != nullptr) toolHandler->DisableAllTools();
}

std::vector<ResourceGenerator*> SourceCollectHandler::GetAllNearResourceSources() {
    std::vector<ResourceGenerator*> result;
    GetAllNearResourceSources(result);
    return result;
}

std::size_t SourceCollectHandler::GetAllNearResourceSources(std::vector<ResourceGenerator*>& out) {
    out.clear();
    engine().System<platform::PhysicsWorld>().OverlapSphere(transform().position(), collectRadius, hits_,
                                                            resourceLayerMask);
    for (platform::Collider* hit : hits_) {
        // The resource layers are reserved for nodes; anything else there is a content slip.
        if (auto* node = hit->gameObject().GetComponent<ResourceGenerator>()) out.push_back(node);
    }
    return out.size();
}

platform::Routine SourceCollectHandler::HarvestProgress() {
    while (true) {
        co_await platform::NextFrame();
        CrewController* crew = crewController.get();
        if (crew == nullptr) continue;
        // A character without a bag can hold nothing, like one whose bag is full.
        if (crew->bagStack == nullptr || crew->bagStack->IsFull()) {
            HideTools();
            continue;
        }
        if (GetAllNearResourceSources(near_) == 0) {
            HideTools();
            continue;
        }
        // Only empty nodes around: the tools stay as they were.
        if (std::none_of(near_.begin(), near_.end(),
                         [](const ResourceGenerator* node) { return node->ResourceLevel() > 0; })) {
            continue;
        }
        // The first node found decides the tool and the feedback, full or not.
        const std::string itemType = near_.front()->ItemType();
        if (toolHandler != nullptr) toolHandler->SetToolActive(itemType);
        if (animator != nullptr) animator->SetTrigger(kSwingTrigger);
        collectResourceEvent.Invoke(itemType);
        targets_.assign(near_.begin(), near_.end());

        co_await platform::WaitSeconds(waitBeforeCollect);
        for (const platform::Handle<ResourceGenerator>& node : targets_) {
            if (node) node->GetResource(crewController.get());
        }
        targets_.clear();

        co_await platform::WaitSeconds(collectInterval);
    }
}

}  // namespace ResourceSource
