/*
 * Runs the bin's squash and the sign's bounce as tweens tied to a transform, killing whatever
 * still moves that transform before starting or stopping one. Awake records the scale and height
 * that both animations rely on, so it has to run before the other methods.
 */
#include "stack/TrashBinController.h"

#include "core/OnBoardingDataHandler.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace {
constexpr float kSignTopHeight = 1.0f;
constexpr double kSignBounceSeconds = 0.5;
}  // namespace

void TrashBinController::Awake() {
    tempScale = transform().localScale();
    if (warningSignImage != nullptr) signRestHeight_ = warningSignImage->transform().localPosition().y;
}

void TrashBinController::PlayTrashingAnimation() {
    platform::Tweens& tweens = engine().tweens();
    platform::Transform& own = transform();
    // Items come in faster than a whole squash lasts: start over from where the last one is,
    // always ending at the bin's own scale.
    tweens.Kill(&own);
    const glm::vec3 rest = tempScale;
    const double seconds = animationDuration;
    // The bin can be destroyed during the outward half, so the callback holds a handle and tests
    // it before touching the transform.
    const platform::Handle<platform::GameObject> bin(gameObject());
    tweens.Scale(own, maxScale, seconds).OnComplete([&tweens, bin, rest, seconds] {
        if (bin) tweens.Scale(bin->transform(), rest, seconds);
    });
}

void TrashBinController::EnableWarningSign() {
    if (warningSignImage == nullptr) return;
    platform::Transform& sign = warningSignImage->transform();
    platform::Tweens& tweens = engine().tweens();
    tweens.Kill(&sign);
    glm::vec3 local = sign.localPosition();
    local.y = signRestHeight_;
    sign.SetLocalPosition(local);
    warningSignImage->SetActive(true);
    tweens.LocalMoveY(sign, kSignTopHeight, kSignBounceSeconds).SetLoops(-1, platform::LoopType::Yoyo);
}

void TrashBinController::DisableWarningSign() {
    if (warningSignImage == nullptr) return;
    engine().tweens().Kill(&warningSignImage->transform());
    // Read before the sign is hidden below: once it is inactive this test would fail, and the bin
    // would not count as used.
    if (warningSignImage->activeSelf() && onBoardingDataHandler != nullptr) {
        onBoardingDataHandler->data.didUsedTrashBin = true;
    }
    warningSignImage->SetActive(false);
}
