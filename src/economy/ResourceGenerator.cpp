#include "economy/ResourceGenerator.h"

#include <algorithm>

#include "characters/CrewController.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ParticleEffect.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace ResourceSource {

namespace {

constexpr const char* kHarvesterTag = "Player";
// A popped item appears at this world height, whatever the node stands on.
constexpr float kSpawnHeight = 1.0f;
// The drop point is this far above the node itself.
constexpr float kDropLift = 1.0f;

const std::string& EmptyType() {
    static const std::string empty;
    return empty;
}

}  // namespace

void ResourceGenerator::Awake() {
    // A field's Init fills its nodes again; a node placed on its own starts full too.
    Initialize();
}

void ResourceGenerator::Initialize() {
    _resourceLevel = std::max(maxResourceLevel, 0);
    OnResourceLevelChanged();
}

const std::string& ResourceGenerator::ItemType() const {
    return stackItemKey != nullptr ? stackItemKey->value() : EmptyType();
}

glm::vec3 ResourceGenerator::GetBotTargetPosition() const {
    return botTargetPosition != nullptr ? botTargetPosition->position() : transform().position();
}

void ResourceGenerator::OnResourceLevelChanged() {
    if (resourceParent == nullptr) return;
    const int last = std::min(maxResourceLevel, resourceParent->childCount() - 1);
    for (int i = 0; i <= last; ++i)
        resourceParent->GetChild(i)->gameObject().SetActive(false);
    if (_resourceLevel >= 0 && _resourceLevel < resourceParent->childCount()) {
        resourceParent->GetChild(_resourceLevel)->gameObject().SetActive(true);
    }
}

bool ResourceGenerator::TryToDecreaseResourceLevel() {
    if (_resourceLevel <= 0) return false;
    --_resourceLevel;
    OnResourceLevelChanged();
    if (hitParticle != nullptr) hitParticle->Play();
    if (_resourceLevel == 0) {
        // Real time: an emptied node comes back on schedule even while the game runs slowed down,
        // and whoever keeps standing in it does not hold it back.
        engine().After(
            regrowthDuration, [this] { ResetResourceLevel(); }, platform::Clock::Real, this);
    }
    return true;
}

void ResourceGenerator::ResetResourceLevel() {
    if (_resourceLevel == maxResourceLevel) return;
    _resourceLevel = maxResourceLevel;
    if (resourceParent != nullptr) {
        platform::Tweens& tweens = engine().tweens();
        platform::Sequence squash = tweens.CreateSequence();
        squash.Append(tweens.Scale(*resourceParent, _shakeVector, kRegrowthSquashSeconds))
            .Append(tweens.Scale(*resourceParent, glm::vec3(1.0f), kSquashBackSeconds))
            .SetLink(resourceParent->gameObject());
    }
    OnResourceLevelChanged();
}

void ResourceGenerator::GetResource(CrewController* crewMember) {
    if (!TryToDecreaseResourceLevel()) return;
    if (resourceParent == nullptr) return;
    // The harvester may be gone by the time the item arrives; then the item has nowhere to go.
    platform::Handle<CrewController> harvester(crewMember);
    platform::Transform* visual = resourceParent;
    engine()
        .tweens()
        .Scale(*visual, _shakeVector, kHitSquashSeconds)
        .SetLink(*this)
        .OnComplete([this, harvester, visual] {
            platform::Tweens& tweens = engine().tweens();
            if (StackItem* item = GenerateItem()) {
                onGenerateItem.Invoke(item, harvester.get());
                platform::Handle<StackItem> popped(item);
                tweens.Move(item->transform(), GetTargetPositionForResource(), moveDuration)
                    .OnComplete([harvester, popped] {
                        StackItem* landed = popped.get();
                        if (landed == nullptr) return;
                        StackController* bag = harvester ? harvester->bagStack : nullptr;
                        // A bag that filled up meanwhile loses the item; the unit stays taken.
                        if (bag == nullptr || bag->IsFull() || !bag->AddItem(landed)) {
                            landed->engine().Destroy(&landed->gameObject());
                        }
                    });
            }
            tweens.Scale(*visual, glm::vec3(1.0f), kSquashBackSeconds);
        });
}

StackItem* ResourceGenerator::GenerateItem() {
    const std::string& type = ItemType();
    if (type.empty()) return nullptr;
    const glm::vec3 node = transform().position();
    platform::GameObject* object = engine().Instantiate(type);
    if (object == nullptr) return nullptr;
    StackItem* item = object->GetComponent<StackItem>();
    if (item == nullptr) {
        // Something of that name that no stack can hold.
        engine().Destroy(object);
        return nullptr;
    }
    object->transform().SetPosition({node.x, kSpawnHeight, node.z});
    return item;
}

glm::vec3 ResourceGenerator::GetTargetPositionForResource() {
    const glm::vec2 disc = engine().random().InsideUnitCircle();
    return transform().position() + glm::vec3(SpawnPushPower * disc.x, kDropLift, SpawnPushPower * disc.y);
}

void ResourceGenerator::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag(kHarvesterTag)) return;
    _insideCrews.emplace_back(&other);
    // Someone is back: the refill waiting for an empty zone is off. The real-time regrowth of an
    // emptied node stays scheduled.
    StopAllRoutines();
}

void ResourceGenerator::OnTriggerExit(platform::Collider& other) {
    if (!other.gameObject().CompareTag(kHarvesterTag)) return;
    const auto found = std::find(_insideCrews.begin(), _insideCrews.end(), &other);
    if (found != _insideCrews.end()) _insideCrews.erase(found);
    // A collider destroyed without its leave would otherwise keep the zone busy for good.
    std::erase_if(_insideCrews, [](const platform::Handle<platform::Collider>& c) { return !c; });
    // A node being switched off itself hears the leaves too; it starts nothing then.
    if (_insideCrews.empty() && gameObject().activeInHierarchy() && !gameObject().destroying()) {
        StartRoutine(RegrowthProgress());
    }
}

platform::Routine ResourceGenerator::RegrowthProgress() {
    co_await platform::WaitSeconds(regrowthDuration);
    ResetResourceLevel();
}

}  // namespace ResourceSource
