#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/CallbackList.h"
#include "platform/Component.h"
#include "platform/Curve.h"
#include "platform/Handle.h"
#include "platform/Transform.h"
#include "platform/ValueRef.h"
#include "stack/GridController.h"
#include "stack/StackData.h"
#include "stack/StackItem.h"
#include "stack/StackUpdateItem.h"

// The one container every item of the game moves through: bags, gold stacks, payment piles,
// generator piles, loose piles. Added items fly into their slot along an arc; the owner's saved
// record is kept in step with the contents at every moment, so saving the owner saves the stack.
//
// data->itemData lists everything the stack owns (landed or flying, bottom first), `items` the
// landed ones in slot order, UpdateItems the ones in flight. A flying item aims at the position
// of its record in itemData, so it re-targets when something below it is taken out.
class StackController : public platform::Component {
public:
    // The owner's record, edited in place. Points at a private empty record until Init.
    StackData* data = &unbound_;
    // Flight time of an added item, seconds.
    platform::ValueRef<float> moveDuration{0.5f};
    // Extra height of a flying item over its normalised flight time.
    platform::Curve movementYCurve;
    platform::ValueRef<int> itemLimit{10};
    // Its local position offsets the grid inside the stack; its world rotation is the rotation
    // of every landed item. Without one the stack's own origin and rotation serve.
    platform::Transform* stackPoint = nullptr;
    GridController grid;
    // Landed items in slot order. An entry turns null if something destroys its item.
    std::vector<platform::Handle<StackItem>> items;
    // When an added item starts its flight here (still where it was added from) / when it lands /
    // when an item is removed.
    platform::CallbackList<StackItem*> onStartItem;
    platform::CallbackList<StackItem*> onAddItem;
    platform::CallbackList<StackItem*> onRemoveItem;
    bool shouldScaleTheAddedItem = true;
    float itemScaleMultiply = 1.5f;
    float itemScaleDuration = 0.1f;
    // Items in flight, in order of addition. Read it, do not edit it.
    std::vector<StackUpdateItem> UpdateItems;

    // Binds the owner's record and rebuilds its items directly in their slots: no flights, no
    // onAddItem. Call once, before anything else.
    void Init(StackData& stackData);
    // Takes the item and starts its flight; false (changing nothing) without an item or when full.
    bool AddItem(StackItem* item);
    // Takes a landed item out and closes the gap. The item stays parented here until another
    // stack takes it: the caller decides what becomes of it.
    void RemoveItem(StackItem* item);
    // The top landed item, taken out; null when nothing has landed.
    StackItem* TakeLastItem();
    // The topmost landed item of that type, taken out; the items above it drop into the gap.
    StackItem* TakeLastItem(std::string_view type);
    // Snaps every landed item to its slot.
    void ReOrder();
    // Empties the record and destroys the landed items. Items still in flight land next frame,
    // unsaved.
    void Clear();
    // Items still in flight land next frame. For designer bindings.
    void ClearForBattle();
    // Flying items count.
    bool IsFull() const;

    // A new item object for the record (the template whose path is its type), holding that very
    // record; null when there is no such template.
    StackItem* GenerateItem(std::shared_ptr<StackItemData> record);
    glm::vec3 GetItemTargetPosition(int index) const;
    // Places a flying item `value` (0..1) of the way from where it started to `target`.
    void HandleItemMovement(StackUpdateItem& entry, const glm::vec3& target, float value);
    // The landing pulse: grows the item by itemScaleMultiply and back, itemScaleDuration each way.
    void ScaleUpTheItem(platform::Transform* item);

    // Advances every flight.
    void Update() override;

private:
    // Everything about the stack's placement a frame of flights needs, computed once.
    struct SlotFrame {
        glm::mat4 toWorld;
        glm::vec3 anchor;
        glm::quat rotation;
    };
    // An item whose flight ended this frame, waiting for its turn to land.
    struct Landing {
        platform::Handle<StackItem> item;
        int recordIndex;
    };
    // recordIndex values that are no position: look it up again / its record has left the list.
    static constexpr int kRecordUnknown = -1;
    static constexpr int kRecordGone = -2;

    SlotFrame CurrentSlotFrame() const;
    glm::vec3 SlotPosition(const SlotFrame& frame, int index) const;
    void Place(StackUpdateItem& entry, const glm::vec3& target, float t, const glm::quat& landed);
    // The item's slot while it flies or lands: its record's position, or the next free landed
    // slot once the record has left the list.
    int FlightSlot(int& recordIndex, const StackItemData* record);
    void Land(Landing& landing);
    // A record below some flights has left the list.
    void RecordRemovedAt(int index);
    // An item taken out while it was still on its way here stops flying here.
    void ForgetFlight(StackItem* item);

    StackData unbound_;
    // Reused every frame so flights allocate nothing.
    std::vector<Landing> landing_;
};
