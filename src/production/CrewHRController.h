#pragma once

#include <memory>

#include "core/RecordOwner.h"
#include "core/StationRecords.h"
#include "platform/Component.h"
#include "platform/DelayedCalls.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/ValueList.h"
#include "platform/ValueRef.h"
#include "stack/StackData.h"

namespace DataManagement {
class IslandSlots;
}
namespace DataManagement::Handlers {
class CrewDataHandler;
}
namespace platform {
class Collider;
class Transform;
}  // namespace platform
class OwnerController;
class StackController;

namespace Production {

class CrewHRItem;

// The crew hiring station. Candidates walk in from the spawn point and queue in the crew stack,
// each priced by the number of bots already hired; while the player stands in the zone, gold
// flows coin by coin to the front candidate, faster the more gold the player has. A paid
// candidate becomes a farming bot and its empty platform walks off.
//
// Every waiting candidate is a bot to come, and bot n stands on crew spawn point n: so a
// candidate is produced only while bots and waiting candidates together are fewer than the spawn
// points, and the front candidate takes no coin while every spawn point has its bot (a queue
// restored from an older save may hold more candidates than there are points left).
class CrewHRController : public platform::Component, public RecordOwner<CrewHRData> {
public:
    static constexpr const char* kCandidateTemplate = "CrewHRItem";

    // Base seconds per payment step.
    platform::ValueRef<float> itemDeliveryDelay{1.0f};
    // The player's gold count.
    platform::ValueRef<int> goldValue;
    // The station's record, shared with its handler.
    std::shared_ptr<CrewHRData> data;
    // Pause after a hire before the next candidate may appear, seconds.
    platform::ValueRef<float> spawnInterval{1.0f};
    platform::Transform* spawnPoint = nullptr;
    platform::Transform* leavePoint = nullptr;
    // The queue; its itemLimit is the queue's length. Not saved.
    StackController* crewStack = nullptr;
    // A candidate's price by the number of bots hired so far.
    const platform::ValueList<int>* crewPriceList = nullptr;
    platform::Handle<OwnerController> _insideOwner;
    // Game clock time before which no new candidate is produced.
    double _nextCrewSpawnTime = 0.0;
    // The bot records: their number prices candidates, and they create the bots.
    DataManagement::Handlers::CrewDataHandler* crewDataHandler = nullptr;

    void Init(const std::shared_ptr<CrewHRData>& record) override;
    // A candidate object for the record, walking from the spawn point into the queue. With the
    // queue full the record is kept without an object until the queue has room.
    void GenerateCrew(const std::shared_ptr<CrewHRItemData>& crewData);
    // A new record priced by the current number of bots.
    std::shared_ptr<CrewHRItemData> CreateCrewHRItemData() const;
    void StartAllRoutines();

    // Bound to the battle channels.
    void OnBattleStart();
    void OnBattleEnd();

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    // The candidate's bot has been created: its record leaves the queue in the same frame, so a
    // save never holds both the bot and the candidate, nor neither.
    void OnCrewJoined(const std::shared_ptr<CrewHRItemData>& crewData);

    // Hired bots.
    int BotCount() const;
    // The island's crew spawn points: the most bots there can be.
    int CrewLimit() const;
    // The front candidate of the queue, when it has landed.
    CrewHRItem* FrontCandidate() const;
    // Price of the next candidate: the list's entry for `bots` (its last one beyond its end).
    int PriceFor(int bots) const;

private:
    platform::Routine SpawnProgress();
    platform::Routine PreparePaymentProgress();
    void StopStationRoutines();
    void RemoveRecord(const CrewHRItemData* crewData);
    bool CanProduce() const;
    // The first record that has no candidate object (restored beyond the queue's length).
    std::shared_ptr<CrewHRItemData> WaitingOutsideTheQueue() const;

    StackData crewStackData_;
    platform::RoutineHandle spawnRoutine_;
    platform::RoutineHandle paymentRoutine_;
    // The walk-off of a battle that has just begun; a battle over sooner leaves it unwalked.
    platform::DelayedCall battleLeave_;
};

}  // namespace Production
