#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "core/PlayerRecords.h"
#include "core/RecordOwner.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Random.h"
#include "platform/Routine.h"

namespace platform {
class NavAgent;
}
namespace ResourceSource {
class ResourceGenerator;
class SourceCollectHandler;
}  // namespace ResourceSource
class CrewController;
class StackController;
class StoreController;
struct ClientData;
struct Product;

// A hired crew member that farms on its own, for ever: it picks a store whose client waits,
// throws away a bag load that client cannot use, walks to a node of something the client ordered
// (a field where nobody works if there is one), lets its harvester fill the bag, walks into the
// store's drop area, where the store takes what it wants, waits there and starts over.
//
// The phase is not saved: a bot built again from its record starts by choosing a store, with the
// bag it had.
class BotCrewController : public platform::Component, public RecordOwner<BotCrewData> {
public:
    CrewController* crew = nullptr;
    // Switched on at a node and off once the bag is full.
    ResourceSource::SourceCollectHandler* sourceCollectHandler = nullptr;
    platform::NavAgent* agent = nullptr;
    // Only the float "speed" is written: 1 while walking, 0 on arrival.
    platform::Animator* animator = nullptr;
    // The same stack as crew->bagStack.
    StackController* bagStack = nullptr;
    // Seconds in the store's drop area after each delivery walk.
    float farmingInterval = 3.0f;
    // Seconds between switching the harvester on and the first look at the bag.
    float waitBeforeBagCheck = 1.0f;
    // The bot's record, shared with the crew records' handler.
    std::shared_ptr<BotCrewData> data;

    static constexpr int SpeedAnimationKey = platform::Animator::StringToHash("speed");
    // How often a bot at its node looks at the bag and at the node.
    static constexpr double kFarmingCheckSeconds = 0.25;

    // Binds the record (the bag is rebuilt from it) and starts farming.
    void Init(const std::shared_ptr<BotCrewData>& botCrewData) override;
    // Stops whatever the bot was doing and starts the loop from the store choice.
    void StartFarming();

    // One store of the scene at random: returned when its client has an order line, else null.
    StoreController* TryToGetRandomStore();
    // Empties the bag when nothing in it is wanted by the store's client (a line above 0) and the
    // client orders something a field of the scene yields; a client who orders only crafted
    // products leaves the bag whole and sends the bot back to the store choice.
    platform::Routine HandleUnwantedBagItems(StoreController& selectedStore);
    platform::Routine RemoveUnwantedItems();
    // A node of something the store's client ordered, preferring fields where nobody works; null
    // when no field yields any of it.
    ResourceSource::ResourceGenerator* TryToGetRandomResourceSource(StoreController& selectedStore);
    // Harvests until the bag is full, roaming to same-type nodes while the target is exhausted.
    platform::Routine WaitUntilFarmingProcessDone(ResourceSource::ResourceGenerator& targetResource);
    platform::Routine MoveToPositionProgress(glm::vec3 target);
    platform::Routine WaitUntilPathCompleted();

    // Back from a deactivation, which ended the loop with the bot's other routines: it starts
    // again from the store choice.
    void OnEnable() override;

private:
    platform::Routine FarmProgress();
    // Whether a line above 0 of the client is of a type some field of the scene yields.
    bool OrdersAnythingToHarvest(const ClientData& client);
    void SetSpeed(float value);

    // Reused by every choice, so a trip allocates nothing once they have grown.
    std::vector<std::pair<platform::Guid, const Product*>> _shuffledLines;
    std::vector<ResourceSource::ResourceGenerator*> _roamTargets;
    platform::RoutineHandle farming_;
    // Set by the last bag check when it kept an unwanted bag because nothing ordered can be farmed.
    bool _bagKeptForUnfarmableOrder = false;
};
