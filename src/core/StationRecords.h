#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ClientData.h"
#include "platform/Handle.h"
#include "stack/StackData.h"

namespace platform {
class GameObject;
}

// The saved records of the stations on the island's slots, one container per kind. Stations keep
// the records their handler gives them and change them in place. `view` fields link a record to
// its object; they are set by the objects and never saved.

// One store: its payment pile and the client at its desk, if any (null when none).
struct StoreData {
    int slotID = 0;
    StackData stack;
    std::shared_ptr<ClientData> clientData;

    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
        v("stack", stack);
        v("clientData", clientData);
    }
};

struct StoreContainer {
    std::vector<std::shared_ptr<StoreData>> list;
    int clientLevel = 0;  // saved copy of the shared client level

    template <class V>
    void Fields(V& v) {
        v("list", list);
        v("clientLevel", clientLevel);
    }
};

// One resource field; its key ("Forest", "StoneMine", "CornFarm") also picks its template.
struct ResourceSourceData {
    int slotID = 0;
    std::string key;

    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
        v("key", key);
    }
};

struct ResourceSourceContainer {
    std::vector<std::shared_ptr<ResourceSourceData>> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};

// A crew candidate waiting at the hiring station.
struct CrewHRItemData {
    int payment = 0;
    platform::Handle<platform::GameObject> view;  // not saved

    template <class V>
    void Fields(V& v) {
        v("payment", payment);
    }
};

struct CrewHRData {
    int slotID = 0;
    std::vector<std::shared_ptr<CrewHRItemData>> crews;
    platform::Handle<platform::GameObject> view;  // not saved

    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
        v("crews", crews);
    }
};

struct HRContainer {
    std::vector<std::shared_ptr<CrewHRData>> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};

// A weapon generator. Its input piles are bound by position to the entries of
// receivedItemStacks, so those entries are shared and never move.
struct WeaponGeneratorData {
    int slotID = 0;
    int level = 0;
    int unlockGoldAmount = 0;  // price of the next upgrade
    StackData generatedItemStack;
    std::vector<std::shared_ptr<StackData>> receivedItemStacks;
    platform::Handle<platform::GameObject> view;  // not saved
    // Boxes whose ingredients are used up but which the animation has not dropped yet; a save
    // counts them onto the output pile, so a restart in between loses nothing. Not saved itself.
    int boxesOwed = 0;

    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
        v("level", level);
        v("unlockGoldAmount", unlockGoldAmount);
        v("generatedItemStack", generatedItemStack);
        v("receivedItemStacks", receivedItemStacks);
    }
};

struct WeaponGeneratorContainer {
    std::vector<std::shared_ptr<WeaponGeneratorData>> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};

struct BattleTriggerData {
    int slotID = 0;

    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
    }
};

struct BattleTriggerContainer {
    std::vector<std::shared_ptr<BattleTriggerData>> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};

// A soldier generator; its key ("ArcherGenerator", "WarriorGenerator") also picks its template.
struct GeneratorData {
    int slotID = 0;
    std::string key;
    int paidGoldAmount = 0;

    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
        v("key", key);
        v("paidGoldAmount", paidGoldAmount);
    }
};

struct GeneratorContainer {
    std::vector<std::shared_ptr<GeneratorData>> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};
