#pragma once

#include <vector>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

// Sets a walking speed from the speed table of its upgrade step (the last entry for any step past
// the table, the first below it) and follows the step's changes. The speed is a shared value that
// a PlayerMovementController reads (its speed limit), so the change takes effect on the next
// physics step.
class MovementSpeedUpgrade : public platform::Component {
public:
    platform::Variable<int>* upgradeIndex = nullptr;
    platform::Variable<float>* speed = nullptr;
    // Speed at step 0, 1, 2, ...; empty leaves the speed alone.
    std::vector<float> speeds;

    void Awake() override;
    void OnDestroy() override { subscription_.Reset(); }
    float Speed() const;

private:
    void Apply();

    platform::Subscription subscription_;
};
