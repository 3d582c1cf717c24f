#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "stack/StackData.h"

namespace platform {
class GameObject;
}

// The saved records that are not stations: the player, the army, the crew bots and the progress
// of the battle map and of the onboarding. `view`/`View` fields are never saved.

// One carrier's bag: the player's own, or a crew bot's.
struct CrewData {
    StackData bagStackData;
    platform::Handle<platform::GameObject> view;  // not saved: set by the carrier

    template <class V>
    void Fields(V& v) {
        v("bagStackData", bagStackData);
    }
};

struct PlayerData {
    CrewData crewData;
    int goldAmount = 0;  // saved copy of the shared gold count
    int level = 0;       // saved copy of the shared player level

    template <class V>
    void Fields(V& v) {
        v("crewData", crewData);
        v("goldAmount", goldAmount);
        v("level", level);
    }
};

struct SoldierData {
    int index = 0;                                // place in the formation
    std::string type;                             // "Archer" or "Warrior"; also picks the template
    platform::Handle<platform::GameObject> View;  // not saved

    template <class V>
    void Fields(V& v) {
        v("index", index);
        v("type", type);
    }
};

struct ArmyContainer {
    std::vector<std::shared_ptr<SoldierData>> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};

struct BotCrewData {
    int botSpawnID = 0;
    CrewData crewData;
    platform::Handle<platform::GameObject> view;  // not saved

    template <class V>
    void Fields(V& v) {
        v("botSpawnID", botSpawnID);
        v("crewData", crewData);
    }
};

struct CrewContainer {
    std::vector<std::shared_ptr<BotCrewData>> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};

// A new game sets four undefeated islands; a record read from an older text keeps what it says.
struct ChapterStatus {
    int chapterNumber = 1;
    std::vector<bool> enemyDefeatStatuses;

    template <class V>
    void Fields(V& v) {
        v("chapterNumber", chapterNumber);
        v("enemyDefeatStatuses", enemyDefeatStatuses);
    }
};

struct BattleData {
    int battleID = 0;

    template <class V>
    void Fields(V& v) {
        v("battleID", battleID);
    }
};

struct OnBoardingData {
    bool onBoarding = true;
    bool didUsedTrashBin = false;
    StackData groundGoldStack;  // the loose coins on the ground

    template <class V>
    void Fields(V& v) {
        v("onBoarding", onBoarding);
        v("didUsedTrashBin", didUsedTrashBin);
        v("groundGoldStack", groundGoldStack);
    }
};
