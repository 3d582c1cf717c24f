#include "stack/StackController.h"

#include <algorithm>
#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace {

// Share of the flight done at `now`. The engine's wait rule applies: a flight of 0.2 s is over
// after twelve frames of 1/60 s even though they sum to a hair less.
float FlightFraction(double start, double duration, double now) {
    if (duration <= 0.0 || platform::Elapsed(start, duration, now)) return 1.0f;
    const double t = (now - start) / duration;
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

// Linear blend, normalised, along the shorter way.
glm::quat BlendRotation(const glm::quat& from, glm::quat to, float t) {
    if (glm::dot(from, to) < 0.0f) to = -to;
    return glm::normalize(from * (1.0f - t) + to * t);
}

}  // namespace

void StackController::Init(StackData& stackData) {
    data = &stackData;
    std::vector<std::shared_ptr<StackItemData>> records;
    records.swap(stackData.itemData);
    stackData.itemData.reserve(records.size());
    UpdateItems.clear();
    landing_.clear();
    for (std::shared_ptr<StackItemData>& record : records) {
        // A null entry of a damaged save holds nothing to restore.
        if (!record) continue;
        StackItem* item = GenerateItem(record);
        if (item) item->Receive();
        // Kept even without an object (no template for its type), so the next save loses nothing.
        stackData.itemData.push_back(std::move(record));
        if (item) items.emplace_back(item);
    }
    ReOrder();
}

bool StackController::AddItem(StackItem* item) {
    if (item == nullptr || !item->data || IsFull()) return false;
    item->Receive();
    platform::Transform& itemTransform = item->transform();
    itemTransform.SetParent(nullptr, true);
    data->itemData.push_back(item->data);
    StackUpdateItem& entry = UpdateItems.emplace_back();
    entry.Item = item;
    entry.StartTime = engine().time().time;
    entry.StartPosition = itemTransform.position();
    entry.StartRotation = itemTransform.rotation();
    entry.IsDone = false;
    entry.recordIndex = static_cast<int>(data->itemData.size()) - 1;
    // Last: a binding may add more, which moves the entry just made.
    onStartItem.Invoke(item);
    return true;
}

void StackController::RemoveItem(StackItem* item) {
    if (item == nullptr) return;
    auto& records = data->itemData;
    if (item->data) {
        const auto record = std::find(records.begin(), records.end(), item->data);
        if (record != records.end()) {
            const int index = static_cast<int>(record - records.begin());
            records.erase(record);
            RecordRemovedAt(index);
        }
    }
    const auto landed = std::find(items.begin(), items.end(), item);
    if (landed != items.end()) items.erase(landed);
    ForgetFlight(item);
    ReOrder();
    item->Release();
    onRemoveItem.Invoke(item);
}

StackItem* StackController::TakeLastItem() {
    // An entry whose item something destroyed cannot be handed out; the next one down can.
    for (std::size_t i = items.size(); i-- > 0;) {
        if (StackItem* item = items[i].get()) {
            RemoveItem(item);
            return item;
        }
    }
    return nullptr;
}

StackItem* StackController::TakeLastItem(std::string_view type) {
    for (std::size_t i = items.size(); i-- > 0;) {
        StackItem* item = items[i].get();
        if (item != nullptr && item->data && item->data->type == type) {
            RemoveItem(item);
            return item;
        }
    }
    return nullptr;
}

void StackController::ReOrder() {
    const SlotFrame frame = CurrentSlotFrame();
    for (std::size_t i = 0; i < items.size(); ++i) {
        StackItem* item = items[i].get();
        if (item == nullptr) continue;
        platform::Transform& itemTransform = item->transform();
        itemTransform.SetParent(&transform(), true);
        itemTransform.SetPositionAndRotation(SlotPosition(frame, static_cast<int>(i)), frame.rotation);
    }
}

void StackController::Clear() {
    for (StackUpdateItem& entry : UpdateItems) {
        entry.IsDone = true;
        entry.recordIndex = kRecordGone;
    }
    // Clear may be called from an onAddItem binding while other items wait to land.
    for (Landing& landing : landing_)
        landing.recordIndex = kRecordGone;
    data->itemData.clear();
    for (const platform::Handle<StackItem>& item : items) {
        if (item) engine().Destroy(&item->gameObject());
    }
    items.clear();
}

void StackController::ClearForBattle() {
    for (StackUpdateItem& entry : UpdateItems)
        entry.IsDone = true;
}

bool StackController::IsFull() const {
    const int limit = itemLimit.value();
    return limit <= 0 || data->itemData.size() >= static_cast<std::size_t>(limit);
}

StackItem* StackController::GenerateItem(std::shared_ptr<StackItemData> record) {
    if (!record) return nullptr;
    platform::GameObject* object = engine().Instantiate(record->type);
    if (object == nullptr) return nullptr;
    StackItem* item = object->GetComponent<StackItem>();
    if (item == nullptr) {
        // A template of that name that is no item: nothing a stack can hold.
        engine().Destroy(object);
        return nullptr;
    }
    item->data = std::move(record);
    return item;
}

glm::vec3 StackController::GetItemTargetPosition(int index) const {
    return SlotPosition(CurrentSlotFrame(), index);
}

void StackController::HandleItemMovement(StackUpdateItem& entry, const glm::vec3& target, float value) {
    Place(entry, target, std::clamp(value, 0.0f, 1.0f), CurrentSlotFrame().rotation);
}

void StackController::ScaleUpTheItem(platform::Transform* item) {
    if (item == nullptr) return;
    platform::GameObject& object = item->gameObject();
    if (!object.alive() || object.destroying()) return;
    StackItem* stackItem = object.GetComponent<StackItem>();
    glm::vec3 rest = item->localScale();
    if (stackItem != nullptr && stackItem->pulse_) {
        stackItem->pulse_.Kill();
        rest = stackItem->pulseRestScale_;
        item->SetLocalScale(rest);
    }
    platform::Tweens& tweens = engine().tweens();
    const double seconds = itemScaleDuration;
    const platform::Handle<platform::GameObject> target(object);
    const platform::Handle<StackItem> pulsed(stackItem);
    platform::TweenHandle grow = tweens.Scale(*item, rest * itemScaleMultiply, seconds);
    // The tween dies with the item, so the way back only starts for an item that still exists.
    grow.OnComplete([&tweens, target, pulsed, rest, seconds] {
        if (!target) return;
        platform::TweenHandle back = tweens.Scale(target->transform(), rest, seconds);
        if (pulsed) pulsed->pulse_ = back;
    });
    if (stackItem != nullptr) {
        stackItem->pulse_ = grow;
        stackItem->pulseRestScale_ = rest;
    }
}

void StackController::Update() {
    if (UpdateItems.empty()) return;
    const SlotFrame frame = CurrentSlotFrame();
    const double now = engine().time().time;
    const double duration = moveDuration.value();

    // Move every flight, and set aside the ones that are over, keeping the order. Landing runs
    // bindings that may change the stack, so it waits until this pass is done.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < UpdateItems.size(); ++i) {
        StackUpdateItem& entry = UpdateItems[i];
        StackItem* item = entry.Item.get();
        // Destroyed on the way: its record stays owned, like that of a landed item destroyed
        // by a binding, but there is nothing left to fly.
        if (item == nullptr) continue;
        // A forced landing (Clear, ClearForBattle) puts the item in its slot, not where it hung.
        const float t = entry.IsDone ? 1.0f : FlightFraction(entry.StartTime, duration, now);
        if (t >= 1.0f) {
            entry.IsDone = true;
            landing_.push_back({std::move(entry.Item), entry.recordIndex});
            continue;
        }
        const int slot = FlightSlot(entry.recordIndex, item->data.get());
        Place(entry, SlotPosition(frame, slot), t, frame.rotation);
        if (kept != i) UpdateItems[kept] = std::move(entry);
        ++kept;
    }
    UpdateItems.erase(UpdateItems.begin() + static_cast<std::ptrdiff_t>(kept), UpdateItems.end());

    // Index, not iterator: a binding may take an item that waits here (its handle turns null).
    for (std::size_t i = 0; i < landing_.size(); ++i)
        Land(landing_[i]);
    landing_.clear();
}

StackController::SlotFrame StackController::CurrentSlotFrame() const {
    const platform::Transform& own = transform();
    return {own.localToWorldMatrix(), stackPoint ? stackPoint->localPosition() : glm::vec3(0.0f),
            stackPoint ? stackPoint->rotation() : own.rotation()};
}

glm::vec3 StackController::SlotPosition(const SlotFrame& frame, int index) const {
    return glm::vec3(frame.toWorld * glm::vec4(grid.GetPosition(index) + frame.anchor, 1.0f));
}

void StackController::Place(StackUpdateItem& entry, const glm::vec3& target, float t,
                            const glm::quat& landed) {
    StackItem* item = entry.Item.get();
    if (item == nullptr) return;
    glm::vec3 position = entry.StartPosition + t * (target - entry.StartPosition);
    position.y += movementYCurve.Evaluate(t);
    item->transform().SetPositionAndRotation(position, BlendRotation(entry.StartRotation, landed, t));
}

int StackController::FlightSlot(int& recordIndex, const StackItemData* record) {
    const auto& records = data->itemData;
    const int count = static_cast<int>(records.size());
    if (recordIndex >= 0 && recordIndex < count &&
        records[static_cast<std::size_t>(recordIndex)].get() == record)
        return recordIndex;
    if (recordIndex != kRecordGone) {
        // The remembered position no longer holds the record (another item sharing it was taken
        // out): look it up once and remember it again.
        const auto found = std::find_if(records.begin(), records.end(),
                                        [record](const auto& r) { return r.get() == record; });
        recordIndex = found == records.end() ? kRecordGone : static_cast<int>(found - records.begin());
    }
    // Its record left with Clear: it lands on top of what has landed, and is not saved.
    return recordIndex >= 0 ? recordIndex : static_cast<int>(items.size());
}

void StackController::Land(Landing& landing) {
    StackItem* item = landing.item.get();
    if (item == nullptr) return;
    const SlotFrame frame = CurrentSlotFrame();
    const int slot = FlightSlot(landing.recordIndex, item->data.get());
    platform::Transform& itemTransform = item->transform();
    glm::vec3 position = SlotPosition(frame, slot);
    position.y += movementYCurve.Evaluate(1.0f);
    itemTransform.SetPositionAndRotation(position, frame.rotation);
    itemTransform.SetParent(&transform(), true);
    if (shouldScaleTheAddedItem) ScaleUpTheItem(&itemTransform);
    items.emplace_back(item);
    onAddItem.Invoke(item);
}

void StackController::RecordRemovedAt(int index) {
    const auto shift = [index](int& recordIndex) {
        if (recordIndex > index) {
            --recordIndex;
        } else if (recordIndex == index) {
            // The removed record was another item's (a record shared by two items).
            recordIndex = kRecordUnknown;
        }
    };
    for (StackUpdateItem& entry : UpdateItems)
        shift(entry.recordIndex);
    for (Landing& landing : landing_)
        shift(landing.recordIndex);
}

void StackController::ForgetFlight(StackItem* item) {
    const auto flight = std::find_if(UpdateItems.begin(), UpdateItems.end(),
                                     [item](const StackUpdateItem& entry) { return entry.Item == item; });
    if (flight != UpdateItems.end()) UpdateItems.erase(flight);
    for (Landing& landing : landing_) {
        if (landing.item == item) landing.item.reset();
    }
}
