#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/CallbackList.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Variable.h"

namespace platform {
class Collider;
class ParticleEffect;
class Transform;
}  // namespace platform
class CrewController;
class StackItem;

namespace ResourceSource {

// One harvestable node of a resource field: a tree, a rock, a corn patch. It holds a few units of
// one item type; every hit by a harvester takes one, which pops out of the node as an item and
// flies into the harvester's bag. A node grows back to full some seconds after it was emptied, or
// once nobody has stood in its zone for that long.
//
// The node's object carries its trigger zone on the "Resource" layer: harvesters find nodes by
// querying that layer, and characters tagged "Player" walking in and out drive the refill.
class ResourceGenerator : public platform::Component {
public:
    // The item type the node yields ("Wood", "Stone", "Metal", "Fish", "Corn").
    platform::Variable<std::string>* stackItemKey = nullptr;
    // The visual root. Child k is the look at level k (child 0 the depleted look); it is also what
    // squashes on a hit.
    platform::Transform* resourceParent = nullptr;
    // Where a farming bot stands to harvest this node.
    platform::Transform* botTargetPosition = nullptr;
    // Seconds before the node grows back.
    float regrowthDuration = 0.0f;
    // Units a full node holds.
    int maxResourceLevel = 0;
    // Seconds a popped item takes to reach its drop point.
    float moveDuration = 0.5f;
    // Radius of the drop area around the node.
    static constexpr float SpawnPushPower = 2.0f;
    // Played on every hit; optional.
    platform::ParticleEffect* hitParticle = nullptr;
    // Invoked with each item a hit pops out of the node, as it sets off, and the harvester it
    // flies to (null when that one has gone).
    platform::CallbackList<StackItem*, CrewController*> onGenerateItem;

    // One hit by this harvester: takes a unit, squashes the node and sends the item to the bag.
    void GetResource(CrewController* crewMember);
    // Takes one unit; false when the node is empty.
    bool TryToDecreaseResourceLevel();
    // Back to full, with a squash; nothing when already full.
    void ResetResourceLevel();
    // Full and shown, without a squash: how a node starts.
    void Initialize();

    int ResourceLevel() const { return _resourceLevel; }
    // Someone tagged "Player" stands in the zone.
    bool HasWorker() const { return !_insideCrews.empty(); }
    glm::vec3 GetBotTargetPosition() const;
    // The current item type, or an empty one without a key.
    const std::string& ItemType() const;

    // A new item of the node's type at the node, one unit above the ground; null when the type has
    // no item template.
    StackItem* GenerateItem();
    // A random point of the drop area: within SpawnPushPower around the node, one unit up.
    glm::vec3 GetTargetPositionForResource();

    const glm::vec3& shakeVector() const { return _shakeVector; }
    const std::vector<platform::Handle<platform::Collider>>& insideCrews() const { return _insideCrews; }

    void Awake() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    static constexpr double kHitSquashSeconds = 0.1;
    static constexpr double kRegrowthSquashSeconds = 0.2;
    static constexpr double kSquashBackSeconds = 0.1;

    // Shows the child of the current level and hides the others.
    void OnResourceLevelChanged();
    platform::Routine RegrowthProgress();

    glm::vec3 _shakeVector{0.85f, 1.15f, 0.85f};
    std::vector<platform::Handle<platform::Collider>> _insideCrews;
    int _resourceLevel = 0;
};

}  // namespace ResourceSource
