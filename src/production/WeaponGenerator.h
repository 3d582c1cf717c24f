#pragma once

#include <memory>
#include <vector>

#include "core/RecordOwner.h"
#include "core/StationRecords.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/DelayedCalls.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/ValueList.h"
#include "platform/ValueRef.h"
#include "production/RecipeData.h"

namespace platform {
class Collider;
class GameObject;
class Image;
struct Material;
class MeshRenderer;
class Text;
struct Template;
}  // namespace platform
class CrewController;
class OwnerController;
class RandomPositionSelector;
class StackController;
class StackItem;

namespace Production {

class WeaponGeneratorUpgrade;

// A crafting station. Characters in its zone hand matching items from their bags into the input
// piles; once every pile holds its recipe line the ingredients are used up, the "generate"
// animation plays and drops a weapon box onto the output pile. Its upgrade pad raises the level,
// which changes the look and the recipe.
class WeaponGenerator : public platform::Component, public RecordOwner<WeaponGeneratorData> {
public:
    static constexpr double ItemGenerateDelay = 0.5;
    // Each character hands over one item per recipe line this often.
    static constexpr double kHandOverInterval = 0.6;
    // How often the piles are looked at while ingredients come in.
    static constexpr double kRecipeCheckInterval = 2.0;
    static inline const int AnimationKey = platform::Animator::StringToHash("generate");
    static inline const int AnimationSpeedKey = platform::Animator::StringToHash("speed");

    std::shared_ptr<WeaponGeneratorData> data;
    // Seconds of one crafting animation: the animator's "speed" is its inverse.
    platform::ValueRef<float> generateInterval{1.0f};
    // Kept for the designer; the hand-over runs at kHandOverInterval.
    platform::ValueRef<float> collectItemFrequency{0.6f};
    // Price of each level-up by current level; its count is the number of level-ups.
    const platform::ValueList<int>* levelUpPrize = nullptr;
    // Recipe of each level: one more than the level-ups.
    const platform::ValueList<RecipeData>* recipeValueList = nullptr;
    WeaponGeneratorUpgrade* upgradeController = nullptr;
    StackController* generatedItemStack = nullptr;
    RandomPositionSelector* botTargetPosition = nullptr;
    platform::Text* levelInfoText = nullptr;
    platform::Animator* factoryAnimator = nullptr;
    std::vector<StackController*> receivedItemStacks;
    std::vector<platform::Image*> recipeItemIcons;
    platform::GameObject* plusIcon = nullptr;
    std::vector<platform::Handle<CrewController>> _insideCrews;
    platform::Handle<OwnerController> _owner;
    RecipeData _recipe;
    bool _isAnimationDone = false;
    const platform::Material* level1Material = nullptr;
    const platform::Material* level2Material = nullptr;
    platform::GameObject* level2Part = nullptr;
    platform::GameObject* level3Part = nullptr;
    const platform::Template* upgradeParticle = nullptr;
    platform::MeshRenderer* bodyMesh = nullptr;
    std::vector<platform::MeshRenderer*> headMeshes;

    void Init(const std::shared_ptr<WeaponGeneratorData>& record) override;
    void StartRoutines();
    void SetLevelInfo();
    void UpgradeVisual(int level);
    void OnLevelUp();

    // The "generate" animation's events.
    void ItemGenerateProcessStarted();
    void SpawnItem();
    void ItemGenerateProcessEnded();

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    platform::Routine ReceiveRecipeItemsProgress();
    platform::Routine GenerateWeaponProgress();
    void StopStationRoutines();
    static int LandedCount(const StackController& stack);
    bool AnyPileHasLanded() const;
    bool RecipeIsReady() const;
    RecipeData RecipeOfLevel(int level) const;
    void ForgetDeadCrews();

    platform::RoutineHandle receiveRoutine_;
    platform::RoutineHandle generateRoutine_;
    platform::DelayedCall levelUpCall_;
    std::vector<int> _insideContacts;
    // The ingredients of the cycle running now; they leave with it.
    std::vector<platform::Handle<StackItem>> consumed_;
};

}  // namespace Production
