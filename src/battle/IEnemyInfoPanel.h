#pragma once

#include "battle/ChapterInfo.h"

// What a map island tells about the enemy island it stands for.
class IEnemyInfoPanel {
public:
    virtual ~IEnemyInfoPanel() = default;
    virtual void FillInfo(const IslandInfo& info, bool isAlreadyDefeated, int index) = 0;
};
