#pragma once

#include <vector>

#include "battle/ChapterInfo.h"
#include "platform/Component.h"

// The battle map of the chapters. For now it holds the chapters the battle reads; the map
// overlay builds on it.
class BattleMapController : public platform::Component {
public:
    std::vector<ChapterInfo> chapterInfos;  // chapter number n is chapterInfos[n - 1]
};
