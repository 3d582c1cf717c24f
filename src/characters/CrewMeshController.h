#pragma once

#include <vector>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"
#include "platform/Variable.h"

namespace platform {
class GameObject;
struct Material;
class MeshRenderer;
}  // namespace platform

// Flashes a character's meshes with the hit material for a moment whenever its health drops and
// it survives the hit. The meshes are collected when a battle starts, since the character's looks
// (its tools, its bag) change between fights.
class CrewMeshController : public platform::Component {
public:
    static constexpr double kFlashSeconds = 0.15;

    // Every renderer of the character and its children at the battle's start, and the material
    // each had then, in the same order. Handles: bag items among them come and go.
    std::vector<platform::Handle<platform::MeshRenderer>> _renderers;
    std::vector<const platform::Material*> _baseMaterials;
    platform::Channel<>* battleStartEvent = nullptr;
    const platform::Material* hitMaterial = nullptr;
    // The character's look; kept for the designer, the flash goes through the renderers.
    platform::GameObject* mesh = nullptr;
    // The character's own health; its history (new, old) decides the flash.
    platform::ValueRef<int> health;
    double _backToBaseColorTime = 0.0;

    void OnBattleStart();
    void OnHealthChange(platform::IntPair healthPair);
    void ShowHitEffect(const platform::Material* material);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::Subscription healthSubscription_;
    platform::Subscription battleStartSubscription_;
};
