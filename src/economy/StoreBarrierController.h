#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

// A barrier that closes part of the island until enough stores are built: it goes for good as
// soon as `storeCount` reaches `storeId`.
class StoreBarrierController : public platform::Component {
public:
    platform::Variable<int>* storeCount = nullptr;
    int storeId = 1;

    void Awake() override;
    void OnDestroy() override;

private:
    void Check(bool starting);

    platform::Subscription storeCountSubscription_;
    bool removing_ = false;
};
