/*
 * A battle start records each renderer with its material, a survivable loss of health puts the hit
 * material on all of them, and Update puts the recorded ones back when the time is up. The
 * component switches itself on for a flash and off after it. Before the first battle start the
 * lists are empty, so a hit changes no mesh.
 */
#include "characters/CrewMeshController.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MeshRenderer.h"
#include "platform/Time.h"

void CrewMeshController::Awake() {
    if (platform::Variable<int>* variable = health.variable()) {
        healthSubscription_ = variable->ChangedWithHistory.Subscribe(
            platform::IntPairHandler([this](platform::IntPair pair) { OnHealthChange(pair); }));
    }
    if (battleStartEvent != nullptr) {
        battleStartSubscription_ = battleStartEvent->Subscribe([this] { OnBattleStart(); });
    }
    // Runs only while a flash is shown.
    SetEnabled(false);
}

void CrewMeshController::OnDestroy() {
    healthSubscription_.Reset();
    battleStartSubscription_.Reset();
}

void CrewMeshController::OnBattleStart() {
    std::vector<platform::MeshRenderer*> found;
    gameObject().GetComponentsInChildren<platform::MeshRenderer>(found, true);
    // Both lists are refilled together, since Update pairs them by index.
    _renderers.clear();
    _baseMaterials.clear();
    _renderers.reserve(found.size());
    _baseMaterials.reserve(found.size());
    for (platform::MeshRenderer* renderer : found) {
        _renderers.emplace_back(renderer);
        _baseMaterials.push_back(renderer->material());
    }
}

void CrewMeshController::OnHealthChange(platform::IntPair healthPair) {
    // Death and healing do not flash.
    if (healthPair.newValue > 0 && healthPair.newValue < healthPair.oldValue) ShowHitEffect(hitMaterial);
}

void CrewMeshController::ShowHitEffect(const platform::Material* material) {
    for (const auto& renderer : _renderers) {
        if (renderer) renderer->SetMaterial(material);
    }
    // A second hit during a flash moves the end back: hits at 1.00 and 1.10 keep the material
    // until 1.25.
    _backToBaseColorTime = engine().time().time + kFlashSeconds;
    SetEnabled(true);
}

void CrewMeshController::Update() {
    // The clock's own slack, so a flash of 0.15 s ends after nine frames of 1/60 s.
    if (engine().time().time < _backToBaseColorTime - platform::kTimeEpsilon) return;
    for (std::size_t i = 0; i < _renderers.size(); ++i) {
        // A renderer destroyed since the battle began is skipped, but its slot stays, so the later
        // pairs still match.
        if (_renderers[i]) _renderers[i]->SetMaterial(_baseMaterials[i]);
    }
    SetEnabled(false);
}
