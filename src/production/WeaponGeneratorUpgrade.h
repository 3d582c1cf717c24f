#pragma once

#include <memory>

#include "core/StationRecords.h"
#include "platform/CallbackList.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "stack/StackData.h"

namespace platform {
class Collider;
class Text;
}  // namespace platform
class OwnerController;
class StackController;

namespace Production {

// The generator's upgrade pad: the player standing on it pays the next level's price coin by
// coin; the last coin levels the generator up through OnLevelUp.
class WeaponGeneratorUpgrade : public platform::Component {
public:
    platform::Text* amountText = nullptr;
    // Where paid coins land; emptied at every level-up and never saved.
    StackController* goldStack = nullptr;
    platform::Handle<OwnerController> _owner;
    platform::CallbackList<> OnLevelUp;
    std::shared_ptr<WeaponGeneratorData> _data;
    // The price still to pay when the pad was last initialised; sets the pace of every payment
    // routine.
    int upgradeCost = 0;

    // Binds the record and starts one more payment routine; those started before keep running
    // beside it, so later levels are paid faster.
    void Init(const std::shared_ptr<WeaponGeneratorData>& data);

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    platform::Routine ReceiveGoldProgress();
    void ShowAmount();

    StackData goldStackData_;
    int ownerContacts_ = 0;
};

}  // namespace Production
