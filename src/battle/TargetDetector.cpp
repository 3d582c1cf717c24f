/*
 * A battle-start signal empties the candidate list and has BuildTargets fill it again. Update then
 * chooses afresh from that list every frame, so a target that dies or moves out of reach is
 * dropped at the next update.
 */
#include "battle/TargetDetector.h"

#include <limits>

#include <glm/glm.hpp>

#include "battle/HealthController.h"
#include "platform/GameObject.h"

void TargetDetector::Subscribe(platform::Channel<>* battleStarted) {
    if (battleStarted == nullptr) return;
    battleStartedSubscription_ = battleStarted->Subscribe([this] {
        _targets.clear();
        BuildTargets();
    });
}

void TargetDetector::AddTarget(platform::GameObject* unit) {
    if (unit == nullptr) return;
    if (HealthController* target = unit->GetComponentInChildren<HealthController>(true)) {
        _targets.emplace_back(target);
    }
}

void TargetDetector::Update() {
    ChooseTarget();
}

void TargetDetector::ChooseTarget() {
    // Cleared first, so each early return leaves no target: outside a battle, or with the own
    // health at 0 or below.
    _target.reset();
    if (isBattleMode == nullptr || !isBattleMode->value() || health.value() <= 0) return;
    const glm::vec3 own = transform().position();
    float best = std::numeric_limits<float>::max();
    const float reach = range.value();
    HealthController* chosen = nullptr;
    for (const platform::Handle<HealthController>& candidate : _targets) {
        HealthController* target = candidate.get();
        if (target == nullptr || target->health.value() <= 0) continue;
        // With range 5 and candidates at 4, 3 and 3, best goes 4, 3, 3 and the third is chosen.
        const float distance = glm::distance(target->transform().position(), own);
        // "<=" on both: the later of two at the same distance wins, and one exactly at range counts.
        if (distance <= best && distance <= reach) {
            best = distance;
            chosen = target;
        }
    }
    if (chosen != nullptr) _target = &chosen->gameObject();
}
