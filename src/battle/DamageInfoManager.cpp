/*
 * Turns each hit heard on the channel into a new object from the template and hands the damage to
 * the DamageInfo found on it, which runs the rest.
 */
#include "battle/DamageInfoManager.h"

#include "battle/DamageInfo.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

void DamageInfoManager::Start() {
    if (hitEvent != nullptr) subscription_ = hitEvent->Subscribe([this](const HitInfo& hit) { OnHit(hit); });
}

void DamageInfoManager::OnDestroy() {
    subscription_.Reset();
}

// The place is worked out once, from the position carried by the hit, not from the struck unit.
void DamageInfoManager::OnHit(const HitInfo& hitInfo) {
    if (damageInfoTemplate == nullptr) return;
    platform::GameObject* number =
        engine().Instantiate(*damageInfoTemplate, hitInfo.position + positionOffset,
                             platform::EulerDegrees(glm::vec3(kTiltDegrees, 0.0f, 0.0f)));
    if (number == nullptr) return;
    if (auto* info = number->GetComponentInChildren<DamageInfo>(true)) info->Init(hitInfo.damage);
}
