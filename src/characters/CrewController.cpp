/*
 * Ties a carrier to its saved record and switches its bag off and on around a fight. Both battle
 * events end in ShowBag, which applies the change at once or after bagSwapDelay, with at most one
 * change pending. Trigger zones separately keep IsOnRaft up to date.
 */
#include "characters/CrewController.h"

#include "characters/IInput.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "stack/StackController.h"

namespace {
constexpr std::string_view kRaftSpaceTag = "RaftSpace";
}

void CrewController::Init(CrewData& crewData, bool isOwner) {
    // Only the address is kept, so the record has to outlive this component or be bound anew.
    data = &crewData;
    crewData.view = &gameObject();
    IsOwner = isOwner;
    Input = GetComponent<IInput>();
    if (bagStack != nullptr) bagStack->Init(crewData.bagStackData);
}

StackItem* CrewController::TakeItem(std::string_view type) {
    return bagStack != nullptr ? bagStack->TakeLastItem(type) : nullptr;
}

void CrewController::SetBagShown(bool shown) {
    // A bag on the character's own object would take the character with it.
    if (bagStack == nullptr || (!shown && &bagStack->gameObject() == &gameObject())) return;
    bagStack->gameObject().SetActive(shown);
}

void CrewController::ShowBag(bool shown) {
    // The later event wins: a battle that ends before its start's swap came leaves the bag on.
    bagSwap_.Cancel();
    // With a delay of 2, a start at second 10 and an end at 11, the hiding due at 12 is cancelled
    // and the bag is shown at 13.
    if (bagSwapDelay <= 0.0) {
        SetBagShown(shown);
        return;
    }
    bagSwap_ = engine().After(
        bagSwapDelay, [this, shown] { SetBagShown(shown); }, platform::Clock::Game, this);
}

void CrewController::OnAttackStart() {
    ShowBag(false);
}

void CrewController::OnBattleEnd() {
    ShowBag(true);
}

void CrewController::Awake() {
    // The channels are read once, here: one assigned after Awake is not listened to.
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
