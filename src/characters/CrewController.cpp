#include "characters/CrewController.h"

#include "characters/IInput.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "stack/StackController.h"

namespace {
constexpr std::string_view kRaftSpaceTag = "RaftSpace";
}

void CrewController::Init(CrewData& crewData, bool isOwner) {
    data = &crewData;
    crewData.view = &gameObject();
    IsOwner = isOwner;
    Input = GetComponent<IInput>();
    if (bagStack != nullptr) bagStack->Init(crewData.bagStackData);
}

StackItem* CrewController::TakeItem(std::string_view type) {
    return bagStack != nullptr ? bagStack->TakeLastItem(type) : nullptr;
}

void CrewController::OnAttackStart() {
    // A bag on the character's own object would take the character with it.
    if (bagStack != nullptr && &bagStack->gameObject() != &gameObject())
        bagStack->gameObject().SetActive(false);
}

void CrewController::OnBattleEnd() {
    if (bagStack != nullptr) bagStack->gameObject().SetActive(true);
}

void CrewController::Awake() {
    if (attackStartEvent != nullptr) {
        attackStartSubscription_ = attackStartEvent->Subscribe([this] { OnAttackStart(); });
    }
    if (battleEndEvent != nullptr) {
        battleEndSubscription_ = battleEndEvent->Subscribe([this] { OnBattleEnd(); });
    }
}

void CrewController::OnDestroy() {
    attackStartSubscription_.Reset();
    battleEndSubscription_.Reset();
}

void CrewController::OnTriggerEnter(platform::Collider& other) {
    if (other.gameObject().CompareTag(kRaftSpaceTag)) IsOnRaft = true;
}

void CrewController::OnTriggerExit(platform::Collider& other) {
    if (other.gameObject().CompareTag(kRaftSpaceTag)) IsOnRaft = false;
}
