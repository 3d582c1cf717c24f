#pragma once

#include <memory>

#include "core/ClientData.h"
#include "core/StationRecords.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "stack/StackData.h"

namespace DataManagement::Handlers {
class CrewDataHandler;
}
namespace platform {
class Animator;
class GameObject;
class Transform;
}  // namespace platform
class OrderItemView;
class StackController;
class StackItem;

namespace Production {

class CrewHRController;

// One candidate in the hiring station's queue: a platform with a figure on it and a price tag.
// Coins paid for it land on its own little pile; one second after the last coin the figure gives
// way to a farming bot.
class CrewHRItem : public platform::Component {
public:
    // The candidate's record, shared with the station's list.
    std::shared_ptr<CrewHRItemData> data;
    // Where the coins paid for this candidate land. Not saved.
    StackController* goldStack = nullptr;
    // The price tag: a "Gold" line showing what is still to pay.
    OrderItemView* itemView = nullptr;
    platform::Transform* boatTargetPoint = nullptr;
    // Raised once this candidate has become a crew member.
    platform::Channel<> crewGenerateEvent;
    // The figure on the platform; it carries the animator.
    platform::GameObject* crewDummy = nullptr;
    platform::Animator* animator = nullptr;
    DataManagement::Handlers::CrewDataHandler* crewDataHandler = nullptr;
    // The station whose queue this candidate stands in; it books the hire when the bot joins.
    platform::Handle<CrewHRController> station;

    // Binds and shows the candidate. A record already paid in full (saved in the second between
    // the last coin and the bot's arrival) joins as a bot a second later, as it would have.
    void Init(const std::shared_ptr<CrewHRItemData>& crewData);
    // Receives one coin.
    void Take(StackItem* item);
    // The price tag shows data.payment.
    void UpdatePrice();
    // Whether this candidate's bot is on its way (paid, not joined yet).
    bool IsJoining() const { return joining_; }
    // Whether coins paid for this candidate can become a bot: without the crew records nothing
    // could be created, and the gold would be gone.
    bool CanBeHired() const { return crewDataHandler != nullptr; }

    // Brings the bot a second from now, unless it is already on its way. The station calls it
    // again for a paid candidate whose bot could not come before.
    void StartJoining();

private:
    platform::Routine JoinToBoatProgress();

    StackData goldStackData_;
    std::shared_ptr<Product> price_;
    bool joining_ = false;
};

}  // namespace Production
