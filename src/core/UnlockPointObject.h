#pragma once

#include <memory>

#include "core/UnlockPointData.h"

// The designer's record of one unlock point. A point created during play pays into this very
// record, so it is shared rather than copied.
class UnlockPointObject {
public:
    std::shared_ptr<UnlockPointData> data = std::make_shared<UnlockPointData>();

    void SetBackToDefault() {
        if (data) data->paidAmount = 0;
    }
};
