#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "core/UnlockPointData.h"
#include "platform/CallbackList.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/DelayedCalls.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/ValueRef.h"
#include "stack/StackData.h"

namespace platform {
class Collider;
class GameObject;
class Image;
class Text;
class Transform;
class VirtualCamera;
}  // namespace platform
class OwnerController;
class StackController;

namespace Game::Script::UnlockPoints {

// The payment of one unlock pad: while the player stands on it, one coin per interval leaves the
// player and flies into the pad's pile, until the price is paid. The label counts the coins that
// have landed; the gauge climbs in steps toward the paid share.
class PaymentController : public platform::Component {
public:
    // How long the focus camera keeps the view on a new pad, in real seconds.
    static constexpr double kFocusSeconds = 1.0;
    // How long a paid pad waits before it turns into its station.
    static constexpr double kUnlockDelay = 0.5;
    // The background's scale while nobody pays.
    static constexpr float kRestScale = 1.4f;

    std::shared_ptr<UnlockPointData> data;
    platform::Text* resourcesText = nullptr;
    platform::Image* fillImage = nullptr;
    // Seconds that paying the whole price takes at full speed, whatever the price.
    platform::ValueRef<float> itemDeliveryDelay{1.0f};
    StackController* stack = nullptr;
    // Shown next to the count; nothing reads it.
    platform::Image* itemImage = nullptr;
    platform::GameObject* textParent = nullptr;
    platform::VirtualCamera* focusCamera = nullptr;
    // Invoked once when the price is paid (the pad's Unlock is bound here).
    platform::CallbackList<> onUnlocked;
    float fillInterval = 0.02f;
    float fillAmount = 0.02f;
    glm::vec3 targetScale{1.6f};
    float animationDuration = 0.2f;
    std::vector<platform::Transform*> backgroundImages;
    // Raised when the player steps on the pad.
    platform::Channel<>* ownerTriggerEvent = nullptr;

    // The player while it stands on the pad.
    platform::Handle<OwnerController> _owner;
    // Coins the label shows as still missing.
    int needGoldAmount = 0;
    float _targetFillAmount = 0.0f;
    // The pending switch-off of the focus camera.
    platform::DelayedCall _cameraTween;

    // Binds the pad to its record (the very one the handler saves) and starts paying.
    void Init(const std::shared_ptr<UnlockPointData>& itemData);
    // Starts the payment and the gauge from their beginning; any that still run are stopped
    // first, so there is never more than one of each.
    void StartAllRoutines();
    void StopAllPaymentRoutines();
    platform::Routine UnlockProgress();
    platform::Routine DoFill();
    void Unlocked();
    void UpdateView();
    // One coin has landed on the pile.
    void DecreaseViewText();

    bool IsPaying() const { return paymentRoutine_.IsRunning(); }
    bool IsFilling() const { return fillRoutine_.IsRunning(); }

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
    void OnDestroy() override;

private:
    // The player's OwnerController when `other` belongs to it; crew members are tagged "Player"
    // too but cannot pay.
    static OwnerController* OwnerOf(platform::Collider& other);
    void ScaleBackgrounds(const glm::vec3& scale);
    // Pays one coin from the player standing on the pad, if it has one.
    void TakeCoin();

    // The pile's own record: coins paid before a restart are counted in `data`, not shown.
    StackData stackData_;
    platform::RoutineHandle paymentRoutine_;
    platform::RoutineHandle fillRoutine_;
    // The player's colliders touching the zone: the player counts as standing on the pad while
    // any of them does.
    int ownerContacts_ = 0;
};

}  // namespace Game::Script::UnlockPoints
