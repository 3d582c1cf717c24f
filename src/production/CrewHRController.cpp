/*
 * Runs a queue of paid hires with two endless routines that share data->crews, the records, and
 * crewStack, the objects standing in line. SpawnProgress fills the queue through GenerateCrew;
 * PreparePaymentProgress passes the player's gold to the front candidate and, once nothing is left
 * to pay, waits for OnCrewJoined to drop the record before sending the platform away. A record can
 * wait without an object, and a hired platform stays in the stack for a while after its record has
 * gone. A battle stops both routines until OnBattleEnd starts them again.
 */
#include "production/CrewHRController.h"

#include <algorithm>
#include <vector>

#include "characters/OwnerController.h"
#include "core/CrewDataHandler.h"
#include "core/IslandSlots.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"
#include "production/CoinPayment.h"
#include "production/CrewHRItem.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace Production {

namespace {

// The station's rhythm.
constexpr double kFirstCandidateDelay = 1.0;
// Longer than the second a candidate takes to join, so the record has normally left the list when
// this wait ends.
constexpr double kHiredLeaveDelay = 2.0;
constexpr double kLeaveDuration = 1.0;
// Longer than kLeaveDuration, so the payment loop does not find the departing platform still at
// the front and send it off a second time.
constexpr double kAfterLeaveDelay = 2.0;
constexpr double kBattleLeaveDelay = 0.1;  // real time
constexpr double kEmptyStationDelay = 5.0;

}  // namespace

void CrewHRController::Init(const std::shared_ptr<CrewHRData>& record) {
    if (!record) return;
    data = record;
    data->view = platform::Handle<platform::GameObject>(gameObject());
    if (crewStack != nullptr) {
        crewStackData_ = StackData{};
        crewStack->Init(crewStackData_);
    }
    _nextCrewSpawnTime = engine().time().time + kFirstCandidateDelay;
    // A copy, because GenerateCrew erases a record from data->crews when no candidate object can
    // be made for it, which would break a loop over the list itself.
    const std::vector<std::shared_ptr<CrewHRItemData>> waiting = data->crews;
    for (const std::shared_ptr<CrewHRItemData>& crew : waiting)
        GenerateCrew(crew);
    StartAllRoutines();
}

void CrewHRController::GenerateCrew(const std::shared_ptr<CrewHRItemData>& crewData) {
    if (!crewData || !data || crewStack == nullptr) return;
    const bool listed = std::find(data->crews.begin(), data->crews.end(), crewData) != data->crews.end();
    if (crewStack->IsFull()) {
        // A save with a longer queue than this station has: the record waits, with what was
        // paid for it, until the queue has room (SpawnProgress serves it first).
        if (!listed) data->crews.push_back(crewData);
        return;
    }
    auto itemData = std::make_shared<StackItemData>();
    itemData->type = kCandidateTemplate;
    StackItem* const item = crewStack->GenerateItem(itemData);
    CrewHRItem* const candidate = item != nullptr ? item->gameObject().GetComponent<CrewHRItem>() : nullptr;
    if (candidate == nullptr) {
        // No object: a record without its candidate could never be paid, and would hold a spawn
        // point.
        if (item != nullptr) engine().Destroy(&item->gameObject());
        if (listed) RemoveRecord(crewData.get());
        return;
    }
    if (spawnPoint != nullptr) item->transform().SetPosition(spawnPoint->position());
    // Both links are set before Init, which starts the join at once for a record with nothing left
    // to pay; that join reads the handler and reports to the station.
    candidate->station = platform::Handle<CrewHRController>(*this);
    if (crewDataHandler != nullptr) candidate->crewDataHandler = crewDataHandler;
    candidate->Init(crewData);
    crewStack->AddItem(item);
    if (!listed) data->crews.push_back(crewData);
}

std::shared_ptr<CrewHRItemData> CrewHRController::CreateCrewHRItemData() const {
    auto record = std::make_shared<CrewHRItemData>();
    record->payment = PriceFor(BotCount());
    return record;
}

int CrewHRController::PriceFor(int bots) const {
    if (crewPriceList == nullptr || crewPriceList->empty()) return 0;
    const int last = static_cast<int>(crewPriceList->size()) - 1;
    // With prices 5, 10 and 20, no bots gives 5, two give 20 and seven still give 20.
    return (*crewPriceList)[static_cast<std::size_t>(std::clamp(bots, 0, last))];
}

int CrewHRController::BotCount() const {
    return crewDataHandler != nullptr ? static_cast<int>(crewDataHandler->container.list.size()) : 0;
}

int CrewHRController::CrewLimit() const {
    if (crewDataHandler == nullptr || crewDataHandler->island == nullptr) return 0;
    return crewDataHandler->island->crewSpawnPointCount();
}

std::shared_ptr<CrewHRItemData> CrewHRController::WaitingOutsideTheQueue() const {
    if (!data) return nullptr;
    for (const std::shared_ptr<CrewHRItemData>& crew : data->crews) {
        if (crew && !crew->view) return crew;
    }
    return nullptr;
}

bool CrewHRController::CanProduce() const {
    const int waiting = data ? static_cast<int>(data->crews.size()) : 0;
    // Each waiting record has a spawn point reserved: with 5 points, 3 bots and 1 candidate allow
    // one more, and then 3 + 2 stops production.
    return BotCount() + waiting < CrewLimit();
}

CrewHRItem* CrewHRController::FrontCandidate() const {
    if (crewStack == nullptr || crewStack->items.empty()) return nullptr;
    StackItem* const front = crewStack->items.front().get();
    return front != nullptr ? front->gameObject().GetComponent<CrewHRItem>() : nullptr;
}

void CrewHRController::StartAllRoutines() {
    // Stopping first keeps a repeated start from leaving two payment loops that both take coins.
    StopStationRoutines();
    spawnRoutine_ = StartRoutine(SpawnProgress());
    paymentRoutine_ = StartRoutine(PreparePaymentProgress());
}

void CrewHRController::StopStationRoutines() {
    StopRoutine(spawnRoutine_);
    StopRoutine(paymentRoutine_);
}

void CrewHRController::RemoveRecord(const CrewHRItemData* crewData) {
    if (!data) return;
    std::erase_if(data->crews,
                  [crewData](const std::shared_ptr<CrewHRItemData>& r) { return r.get() == crewData; });
}

void CrewHRController::OnCrewJoined(const std::shared_ptr<CrewHRItemData>& crewData) {
    RemoveRecord(crewData.get());
}

platform::Routine CrewHRController::SpawnProgress() {
    co_await platform::WaitSeconds(kFirstCandidateDelay);
    while (true) {
        // Records without an object skip the CanProduce limit, which counts them already, but
        // still need queue room and the start time. Nothing here moves that time on, so the next
        // candidate can follow as soon as the conditions hold.
        co_await platform::WaitUntil([this] {
            return (WaitingOutsideTheQueue() || CanProduce()) && crewStack != nullptr &&
                   !crewStack->IsFull() &&
                   engine().time().time >= _nextCrewSpawnTime - platform::kTimeEpsilon;
        });
        // A record restored beyond the queue's length was promised a place before any new one.
        const std::shared_ptr<CrewHRItemData> waiting = WaitingOutsideTheQueue();
        GenerateCrew(waiting ? waiting : CreateCrewHRItemData());
    }
}

platform::Routine CrewHRController::PreparePaymentProgress() {
    co_await platform::NextFrame();
    while (true) {
        // A handle rather than a pointer: the candidate can be destroyed during the waits below,
        // so it is checked again after them.
        const platform::Handle<CrewHRItem> front(FrontCandidate());
        if (!front || !front->data) {
            co_await platform::NextFrame();
            continue;
        }
        // Faster for a rich player: the price is paid in delay × (1 + 1/2 + … + 1/p) once the
        // gold covers it, the divisor being what is still to pay.
        co_await platform::WaitSeconds(
            PaymentStepWait(itemDeliveryDelay.value(), goldValue.value(), front->data->payment));
        if (!front || !front->data) {
            co_await platform::NextFrame();
            continue;
        }
        if (front->data->payment <= 0) {
            // Hired: the bot comes a second after the last coin and takes the record with it.
            const CrewHRItemData* const hired = front->data.get();
            co_await platform::WaitSeconds(kHiredLeaveDelay);
            // A candidate that cannot bring its bot (no crew records to join) keeps its record,
            // so the gold paid is not lost; the station looks again rather than wait for ever.
            const platform::Handle<CrewHRItem>* const candidate = &front;
            // A successful join leaves IsJoining true, so in that case the removed record ends the
            // wait; a join that gave up clears the flag instead. The record pointer is only
            // compared, never read, so the record need not be alive.
            co_await platform::WaitUntil([this, hired, candidate] {
                return !data || !*candidate || !(*candidate)->IsJoining() ||
                       std::none_of(data->crews.begin(), data->crews.end(),
                                    [hired](const auto& r) { return r.get() == hired; });
            });
            // Still listed means no bot was made. StartJoining ignores the call while a join is
            // running, so each pass can ask again.
            if (data && std::any_of(data->crews.begin(), data->crews.end(),
                                    [hired](const auto& r) { return r.get() == hired; })) {
                if (CrewHRItem* stuck = front.get(); stuck != nullptr && stuck->CanBeHired())
                    stuck->StartJoining();
                co_await platform::NextFrame();
                continue;
            }
            _nextCrewSpawnTime = engine().time().time + spawnInterval.value();
            if (CrewHRItem* platformLeft = front.get()) {
                const platform::Handle<StackItem> item(platformLeft->gameObject().GetComponent<StackItem>());
                engine()
                    .tweens()
                    .Move(
                        platformLeft->transform(),
                        leavePoint != nullptr ? leavePoint->position() : platformLeft->transform().position(),
                        kLeaveDuration)
                    .OnComplete([this, item] {
                        // The item may have been destroyed during the walk. It leaves the stack
                        // before the destroy, so the queue does not keep a handle to a dead
                        // object.
                        StackItem* const left = item.get();
                        if (left == nullptr) return;
                        if (crewStack != nullptr) crewStack->RemoveItem(left);
                        engine().Destroy(&left->gameObject());
                    });
            }
            co_await platform::WaitSeconds(kAfterLeaveDelay);
            co_await platform::NextFrame();
            continue;
        }
        OwnerController* const owner = _insideOwner.get();
        // Every spawn point has its bot: this candidate could not be placed, so it takes no gold.
        // Nor does one that could not turn the coins into a bot.
        if (owner != nullptr && front->CanBeHired() && BotCount() < CrewLimit()) {
            // One coin per pass: Take lowers the payment, so the next wait is worked out from a
            // smaller divisor, and the last coin starts the join.
            if (StackItem* const coin = owner->TakeGold()) front->Take(coin);
        }
        co_await platform::NextFrame();
    }
}

void CrewHRController::OnBattleStart() {
    if (crewStack != nullptr) {
        for (StackUpdateItem& entry : crewStack->UpdateItems)
            entry.IsDone = true;
    }
    battleLeave_.Cancel();
    battleLeave_ = engine().After(
        kBattleLeaveDelay,
        [this] {
            if (crewStack == nullptr) return;
            const glm::vec3 target = leavePoint != nullptr ? leavePoint->position() : transform().position();
            for (const platform::Handle<StackItem>& item : crewStack->items) {
                if (item) engine().tweens().Move(item->transform(), target, kLeaveDuration);
            }
        },
        platform::Clock::Real, &gameObject());
    // Only the station's own routines stop; a join already begun runs on the candidate and can
    // still remove its record during the battle.
    StopStationRoutines();
}

void CrewHRController::OnBattleEnd() {
    battleLeave_.Cancel();
    if (data && !data->crews.empty() && data->crews.front()) {
        CrewHRItemData& first = *data->crews.front();
        // The price can fall but not rise, so coins already paid keep counting: with 4 still due,
        // a list price of 10 leaves 4 and a price of 3 makes it 3.
        first.payment = std::min(PriceFor(BotCount()), first.payment);
        if (platform::GameObject* object = first.view.get()) {
            if (CrewHRItem* candidate = object->GetComponent<CrewHRItem>()) candidate->UpdatePrice();
        }
    }
    // SpawnProgress restarts below with its own one-second wait, which runs within these five
    // seconds rather than on top of them.
    if (BotCount() == 0 && (!data || data->crews.empty()))
        _nextCrewSpawnTime = engine().time().time + kEmptyStationDelay;
    if (crewStack != nullptr) {
        // A walk to the leave point still under way would carry the candidate off again.
        // A copy: finishing a hired platform's walk takes it out of the queue.
        const std::vector<platform::Handle<StackItem>> queued = crewStack->items;
        for (const platform::Handle<StackItem>& item : queued) {
            if (item) engine().tweens().Kill(&item->transform(), true);
        }
        crewStack->ReOrder();
    }
    // A hired platform whose departure was cut off by the battle still has nothing to pay, so the
    // restarted payment loop goes through the hired branch again and sends it off.
    StartAllRoutines();
}

void CrewHRController::OnTriggerEnter(platform::Collider& other) {
    if (OwnerController* owner = PayingPlayer(other)) _insideOwner = owner;
}

void CrewHRController::OnTriggerExit(platform::Collider& other) {
    OwnerController* const owner = PayingPlayer(other);
    if (owner != nullptr && _insideOwner.get() == owner) _insideOwner.reset();
}

}  // namespace Production
