#pragma once

#include <vector>

#include "core/UnlockPointObject.h"

// Every unlock point of the game. The points are shared asset objects that outlive the scene.
class UnlockPointHolder {
public:
    std::vector<UnlockPointObject*> unlockPoints;

    // A new game: payments made into the designer's records during earlier play start over.
    void SetPointsToDefault() {
        for (UnlockPointObject* point : unlockPoints) {
            if (point != nullptr) point->SetBackToDefault();
        }
    }
};
