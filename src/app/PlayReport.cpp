/*
 * Keeps a log of a play session and turns it into JSON text or an SVG chart. A draw-phase hook
 * drives it: once a frame it compares the game's state with what the frame before left in its
 * members, appends events for the differences, and then takes samples on a fixed time grid.
 * Unlocks and finished chapters arrive over channels instead. Finish closes a battle that is still
 * on, so it belongs before ToJson and ToSvg, which read the logs together with the live scene.
 * WriteFile stands apart and only puts finished text on disk.
 */
#include "app/PlayReport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "app/SvgText.h"
#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/EnemyIslandController.h"
#include "content/BattleTriggerTemplate.h"
#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "content/UnlockPointTemplate.h"
#include "content/UpgradePanel.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/CrewDataHandler.h"
#include "core/DataManager.h"
#include "core/IslandInformation.h"
#include "core/UnlockPointData.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "frame/ExperienceModel.h"
#include "frame/LeagueModel.h"
#include "frame/Match.h"
#include "frame/ScoreBoardUser.h"
#include "frame/ScoreboardManager.h"
#include "platform/Engine.h"
#include "platform/Transform.h"
#include "production/SoldierGenerator.h"
#include "progression/UnlockPoint.h"

namespace app {

namespace {

using DataManagement::Handlers::CrewDataHandler;
using DataManagement::Handlers::WeaponGeneratorDataHandler;
using Game::Script::UnlockPoints::UnlockPoint;

// The item type that WatchProduction counts as a crafted box; other items on a pile are passed
// over.
constexpr std::string_view kBoxType = "WeaponBox";
// The crew and crafting chart below the gold chart: its height, and the room for its title.
constexpr double kProductionPanelHeight = 300.0;
// Measured from the panel's upper edge. With the 60 that ToSvg keeps free at the bottom, a plot of
// 300 - 60 - 60 = 180 is left.
constexpr double kProductionPanelTop = 60.0;

// The handler of a kind in the game's list, or null before the content is there.
template <class Handler>
const Handler* HandlerOf(platform::Engine& engine) {
    // Looked up afresh on each call, so a handler is found as soon as its content is there. The
    // first entry of the wanted type wins; a null entry fails the cast and is skipped.
    const auto* manager = engine.assets().Find<DataManagement::DataManager>(content::kDataManagerAsset);
    if (manager == nullptr) return nullptr;
    for (const DataManagement::DataHandler* handler : manager->dataHandlers()) {
        if (const auto* typed = dynamic_cast<const Handler*>(handler)) return typed;
    }
    return nullptr;
}

// A variable that does not exist reads as 0, so samples can be taken before the content is there.
int ValueOf(platform::Engine& engine, std::string_view name) {
    const platform::Variable<int>* variable = engine.assets().FindVar<int>(name);
    return variable != nullptr ? variable->value() : 0;
}

// The slot's station, if one stands there: an unlock pad is no station.
const platform::GameObject* StationOn(const platform::Transform& slot) {
    // An object being destroyed is still among the children, so it has to be skipped by hand. The
    // first child that is neither that nor a pad is the answer.
    for (const platform::Transform* child : slot.children()) {
        const platform::GameObject& object = child->gameObject();
        if (object.destroying() || object.GetComponent<UnlockPoint>() != nullptr) continue;
        return &object;
    }
    return nullptr;
}

// The index in this list is the slot number that OnUnlock and StandingStations work with. Without
// an island in the scene the list is empty, and both then find no stations.
std::vector<platform::Transform*> SlotsOf(platform::Engine& engine) {
    const IslandInformation* island = engine.FindObjectOfType<IslandInformation>();
    return island != nullptr ? island->GetSlots() : std::vector<platform::Transform*>{};
}

using svg::Escaped;
using svg::NiceStep;
using svg::Number;

}  // namespace

// These words go into the JSON as an event's kind and into the chart's tooltips, so changing one
// changes the output. The switch has no default, which lets a compiler warn about a kind without a
// case; the return after it only serves a value outside the enum.
std::string_view PlayReport::KindName(ProductionEvent::Kind kind) {
    switch (kind) {
        case ProductionEvent::Kind::Hire:
            return "hire";
        case ProductionEvent::Kind::GeneratorLevel:
            return "generatorLevel";
        case ProductionEvent::Kind::Upgrade:
            return "upgrade";
        case ProductionEvent::Kind::Recruit:
            return "recruit";
        case ProductionEvent::Kind::Battle:
            return "battle";
        case ProductionEvent::Kind::Chapter:
            return "chapter";
    }
    return "hire";
}

// Builds names only, one for each entry of kUpgradeNames and in that order; whether such a
// variable exists is tested later, where its value is read.
std::vector<std::string> PlayReport::GameUpgradeVariables() {
    std::vector<std::string> names;
    for (const std::string_view upgrade : content::kUpgradeNames)
        names.push_back(content::UpgradeIndexVariable(upgrade));
    return names;
}

// The subscriptions and the frame hook all capture this, so the report has to stay at one address
// for as long as the engine may call them.
PlayReport::PlayReport(platform::Engine& engine) : engine_(engine) {
    unlockSubscription_ =
        engine.assets().Chan<int>(content::kOnUnlockChannel).Subscribe([this](const int& slot) {
            OnUnlock(slot);
        });
    // Heard rather than read off the chapter's number: a chapter found done as the scene starts
    // has moved on before the first frame, and the last one is played again under its own number.
    chapterSubscription_ =
        engine.assets().Chan<int>(content::kChapterMovedOnChannel).Subscribe([this](const int& completed) {
            chaptersCompleted_.push_back(completed);
        });
    // The first sample is due at once, so the first Frame takes one stamped with the time of
    // construction.
    nextSample_ = engine.time().time;
    engine.AddFrameHook(platform::FramePhase::Draw, [this] { Frame(); });
}

// The watchers run before the sampling, so a box that WatchProduction counts in this frame is
// already in a sample taken in the same frame.
void PlayReport::Frame() {
    const double now = engine_.time().time;
    WatchRecruits();
    WatchProduction(now);
    WatchBattles(now);
    WatchMatches(now);
    // One frame can cover several sample points, and each gets its own entry with the values of
    // now. If the interval were 10 s, the next sample due at 20 and the clock at 41, entries for
    // 20, 30 and 40 would follow, all with the same gold. The small tolerance keeps rounding in
    // the clock from pushing a due sample to the next frame.
    while (now >= nextSample_ - 1e-6) {
        samples_.push_back({nextSample_, ValueOf(engine_, "goldAmount"), ValueOf(engine_, "clientLevel"),
                            ValueOf(engine_, "level")});
        ProductionSample production = Production();
        // Production stamps the clock's time; the grid time replaces it, so both sample lists
        // share the same moments.
        production.seconds = nextSample_;
        productionSamples_.push_back(std::move(production));
        nextSample_ += kSampleInterval;
    }
}

// Takes a snapshot of the crew, the army, the generators and the upgrades as they stand now. Frame
// stores one per sample point, while ToJson and the chart take a fresh one for the end of the run.
// Where a handler is not found, its field keeps its default.
PlayReport::ProductionSample PlayReport::Production() const {
    ProductionSample sample;
    sample.seconds = engine_.time().time;
    if (const CrewDataHandler* crew = HandlerOf<CrewDataHandler>(engine_))
        sample.hires = static_cast<int>(crew->container.list.size());
    if (const auto* army = HandlerOf<DataManagement::Handlers::ArmyDataHandler>(engine_))
        sample.soldiers = static_cast<int>(army->container.list.size());
    sample.boxesCrafted = boxesCrafted_;
    if (const WeaponGeneratorDataHandler* generators = HandlerOf<WeaponGeneratorDataHandler>(engine_)) {
        for (const auto& record : generators->container.list) {
            if (record != nullptr) sample.generatorLevels.push_back({record->slotID, record->level});
        }
        // Sorted by slot, so the output does not depend on the order in which the handler keeps
        // its records.
        std::sort(sample.generatorLevels.begin(), sample.generatorLevels.end(),
                  [](const GeneratorLevel& a, const GeneratorLevel& b) { return a.slot < b.slot; });
    }
    for (const std::string& name : upgradeVariables) {
        // A name without a variable is left out of the list here, while WatchProduction reads it
        // as 0.
        if (const platform::Variable<int>* variable = engine_.assets().FindVar<int>(name))
            sample.upgrades.push_back({name, variable->value()});
    }
    return sample;
}

// Finds level-ups, crafted boxes, hires and upgrades by comparing the counts of now with those
// stored at the last call. Each part ends by storing the new state, also when it fell, so that a
// later rise is measured from there.
void PlayReport::WatchProduction(double now) {
    using Kind = ProductionEvent::Kind;
    if (const WeaponGeneratorDataHandler* generators = HandlerOf<WeaponGeneratorDataHandler>(engine_)) {
        const auto& records = generators->container.list;
        // Piles of records that are gone (the island read back, a station removed) are dropped.
        std::erase_if(outputPiles_, [&](const OutputPile& pile) {
            // Records are matched by address, not by slot. A record read back as a new object for
            // the same slot therefore counts as first seen, and the boxes on it are not counted a
            // second time.
            return std::none_of(records.begin(), records.end(),
                                [&](const auto& record) { return record.get() == pile.record.get(); });
        });
        for (const auto& record : records) {
            if (record == nullptr) continue;
            auto pile = std::find_if(outputPiles_.begin(), outputPiles_.end(),
                                     [&](const OutputPile& p) { return p.record.get() == record.get(); });
            const auto& items = record->generatedItemStack.itemData;
            if (pile == outputPiles_.end()) {
                // First sight: what lies there was made before the watch, or before the save.
                OutputPile seen;
                seen.record = record;
                seen.slot = record->slotID;
                seen.level = record->level;
                seen.items.assign(items.begin(), items.end());
                outputPiles_.push_back(std::move(seen));
                continue;
            }
            // A rise of several levels within one frame gives a single event with the level
            // reached: from 1 to 3 there is one event with the value 3.
            if (record->level > pile->level) {
                productionEvents_.push_back(
                    {now, Kind::GeneratorLevel, std::to_string(record->slotID), record->level, {}, 0.0, 0});
            }
            pile->level = record->level;
            // The pile counts as unchanged only if the same objects lie in the same order. This
            // spares most frames the nested search below, and the size test comes first so that
            // the loop never reads past the shorter list.
            bool same = items.size() == pile->items.size();
            for (std::size_t i = 0; same && i < items.size(); ++i)
                same = items[i].get() == pile->items[i].get();
            if (same) continue;
            for (const auto& item : items) {
                if (item == nullptr || item->type != kBoxType) continue;
                // An item is new if its object was not on the pile at the last call. From A, B to
                // B, C only C adds to the count, and the removal of A takes nothing off, so
                // boxesCrafted_ is a running total and not the size of the pile.
                const bool known = std::any_of(pile->items.begin(), pile->items.end(),
                                               [&](const auto& old) { return old.get() == item.get(); });
                if (!known) ++boxesCrafted_;
            }
            // Stored for any change, also one that added no box, because the next call compares
            // against this list.
            pile->items.assign(items.begin(), items.end());
        }
    }

    const CrewDataHandler* crew = HandlerOf<CrewDataHandler>(engine_);
    // Without the handler the crew counts as 0.
    const int hires = crew != nullptr ? static_cast<int>(crew->container.list.size()) : 0;
    // While lastHires_ is negative there is nothing to compare with, so the count is only stored.
    // After that each new hire gets its own event: from 2 to 4 there are two, with the values 3
    // and 4. A smaller crew gives none.
    if (lastHires_ >= 0) {
        for (int count = lastHires_ + 1; count <= hires; ++count)
            productionEvents_.push_back({now, Kind::Hire, "", count, {}, 0.0, 0});
    }
    lastHires_ = hires;

    const std::vector<std::string>& names = upgradeVariables;
    // A stored list of another length means the names were set or changed since the last call. The
    // indices are then only taken over for one round, so upgrades bought earlier do not show up as
    // bought now.
    const bool first = lastUpgrades_.size() != names.size();
    lastUpgrades_.resize(names.size(), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const platform::Variable<int>* variable = engine_.assets().FindVar<int>(names[i]);
        const int index = variable != nullptr ? variable->value() : 0;
        // As with the levels, a jump of several steps within a frame is one event that carries the
        // index reached.
        if (!first && index > lastUpgrades_[i])
            productionEvents_.push_back({now, Kind::Upgrade, names[i], index, {}, 0.0, 0});
        lastUpgrades_[i] = index;
    }
}

// Follows one match at a time through the last entry of matches_. The entry is opened when a new
// Match is in its Begin state, gets its result once, and goes on taking cups and level until that
// Match is gone.
void PlayReport::WatchMatches(double now) {
    Match* match = Match::Instance;
    const ScoreboardManager* board = engine_.FindObjectOfType<ScoreboardManager>();
    // Comparing with watchedMatch_ keeps a match that stays in Begin for several frames from being
    // entered again.
    if (match != nullptr && watchedMatch_.get() != match && match->State == MatchState::Begin) {
        watchedMatch_ = match;
        MatchPlayed played;
        played.seconds = now;
        // The opponent is the second player in the list; with fewer than two players the name
        // keeps its default.
        if (match->Data.players.size() > 1) played.opponent = match->Data.players[1].Name;
        matches_.push_back(std::move(played));
        matchOpen_ = true;
    }
    if (!matchOpen_) return;
    MatchPlayed& played = matches_.back();
    // The null test is needed in its own right: with no match at all, two null pointers would
    // otherwise compare equal and pass for a running match.
    const bool current = match != nullptr && watchedMatch_.get() == match;
    // Once a result is set this block is skipped, so the scores and the end time are frozen from
    // then on.
    if (played.result == "playing") {
        // Read before the test for the end, so the scores of the final frame decide the result. If
        // the scoreboard or one of its users is missing, the last scores read stay and are used
        // instead.
        if (current && board != nullptr && board->blueUser != nullptr && board->redUser != nullptr) {
            played.score = board->blueUser->Data.Score;
            played.opponentScore = board->redUser->Data.Score;
        }
        // A match that vanished before it reached End was abandoned and is marked "left", with the
        // last scores seen. Otherwise the scores decide: 3 to 2 is "won", 2 to 2 is "draw".
        if (!current || match->State == MatchState::End) {
            played.endSeconds = now;
            if (current) {
                played.result = played.score > played.opponentScore   ? "won"
                                : played.score < played.opponentScore ? "lost"
                                                                      : "draw";
            } else {
                played.result = "left";
            }
        }
    }
    // The lobby grants the result when it has loaded, and then the match is gone.
    played.cups = engine_.assets().Var<LeagueModel>(content::kLeagueModelVariable).value().cups;
    played.level = engine_.assets().Var<ExperienceModel>(content::kExperienceModelVariable).value().level;
    // Closed only after cups and level were read, so the values of the frame in which the match is
    // found gone still get in.
    if (!current) matchOpen_ = false;
}

// Holds at most one open battle in battle_: it is opened when a target is chosen, watched for a
// win, and closed when the choice or the manager is gone. Both Frame and Finish call this, and
// finished chapters are written out here too.
void PlayReport::WatchBattles(double now) {
    using DataManagement::Handlers::ChapterDataHandler;
    const auto* army = HandlerOf<DataManagement::Handlers::ArmyDataHandler>(engine_);
    const int soldiers = army != nullptr ? static_cast<int>(army->container.list.size()) : 0;
    const ChapterDataHandler* chapters = HandlerOf<ChapterDataHandler>(engine_);
    const BattleManager* manager = BattleManager::Instance;
    const EnemyIslandController* island = manager != nullptr ? manager->EnemyIsland : nullptr;

    if (!battle_ && island != nullptr && manager->isTargetSelected) {
        Battle fight;
        fight.start = now;
        // The army's size at the start; EndBattle works out the losses from it.
        fight.soldiers = soldiers;
        fight.treasure = island->Info.goldCount;
        // Without the chapter handler the battle is booked under chapter 1.
        const int chapter = chapters != nullptr ? chapters->chapterStatus.chapterNumber : 1;
        int place = 0;
        if (const BattleMapController* map = manager->battleMapController) {
            if (const ChapterInfo* shown = map->CurrentChapter()) {
                // The place counts from 1, and the loop stops at the first island with the same
                // path. The third island of chapter 2 gives "2-3"; if the map or the island is not
                // found, the place stays 0 and the name is "2-0".
                for (std::size_t i = 0; i < shown->islands.size() && place == 0; ++i) {
                    if (shown->islands[i].path == island->Info.path) place = static_cast<int>(i) + 1;
                }
            }
        }
        fight.island = std::to_string(chapter) + "-" + std::to_string(place);
        battle_ = std::move(fight);
    }
    if (battle_) {
        // Once seen defeated, the island stays won for this battle, even if EnemyIsland is already
        // null in the frame that ends it.
        if (island != nullptr) battle_->won = battle_->won || island->isDefeated;
        // The battle is over once nobody is chosen any more, or the scene is gone with it.
        if (manager == nullptr || !manager->isTargetSelected)
            EndBattle(now, manager == nullptr ? "left" : battle_->won ? "won" : "lost", soldiers);
    }
    // After the battle that beat the chapter's last island.
    for (const int completed : chaptersCompleted_) {
        // The channel's handler only queues the numbers. Turning them into events here, behind
        // EndBattle, puts the chapter after its last battle in the log when both fall into the
        // same call.
        ProductionEvent event;
        event.seconds = now;
        event.kind = ProductionEvent::Kind::Chapter;
        event.what = std::to_string(completed);
        event.value = completed;
        productionEvents_.push_back(std::move(event));
    }
    // Emptied so that each completion gives one event only.
    chaptersCompleted_.clear();
}

// Needs an open battle: battle_ is read without a test. The reset comes last because the fields
// above are still taken from it.
void PlayReport::EndBattle(double now, std::string result, int soldiers) {
    ProductionEvent event;
    event.seconds = now;
    event.kind = ProductionEvent::Kind::Battle;
    event.what = battle_->island;
    event.result = std::move(result);
    // A won island stays won in the save, and its treasure is counted there even when the coins
    // were still lying: it came home.
    event.value = battle_->won ? battle_->treasure : 0;
    event.duration = now - battle_->start;
    // Soldiers can also join during the battle, so the difference is held at 0 or above: 12 at the
    // start and 9 at the end are 3 losses, while 14 at the end are 0 and not -2.
    event.losses = std::max(0, battle_->soldiers - soldiers);
    productionEvents_.push_back(std::move(event));
    battle_.reset();
}

// Meant as the last step of the run. The first call to WatchBattles catches a battle that has just
// ended and chapters still in the queue; only what is open after that is closed as "left". With
// the target still chosen, another call would open and log one more battle.
void PlayReport::Finish() {
    const double now = engine_.time().time;
    WatchBattles(now);
    // The run stops with the battle still on (a stop signal, the end of --seconds), before the
    // coins of a won island were all picked up too.
    if (battle_) {
        const auto* army = HandlerOf<DataManagement::Handlers::ArmyDataHandler>(engine_);
        EndBattle(now, "left", army != nullptr ? static_cast<int>(army->container.list.size()) : 0);
    }
}

// Stations can appear at any time, so this looks for new ones in each frame and hooks each of them
// once. Handles whose station is gone are dropped first.
void PlayReport::WatchRecruits() {
    std::erase_if(recruitStations_, [](const auto& station) { return !station; });
    for (Production::SoldierGenerator* station : engine_.FindObjectsOfType<Production::SoldierGenerator>()) {
        const bool watched = std::any_of(recruitStations_.begin(), recruitStations_.end(),
                                         [&](const auto& known) { return known.get() == station; });
        if (watched) continue;
        // Remembered so that the search above finds it in the next frame; a second handler on the
        // same station would log each recruit twice.
        recruitStations_.emplace_back(station);
        // Called while the station still holds the recruit's price; it raises it for the next one
        // only afterwards.
        station->onGenerateItem.Add([this, station] {
            // The event names the item type and has the price in gold as its value. It is timed by
            // the call itself and not by the frame hook.
            productionEvents_.push_back({engine_.time().time,
                                         ProductionEvent::Kind::Recruit,
                                         station->_itemType,
                                         station->_goldNeed,
                                         {},
                                         0.0,
                                         0});
        });
    }
}

// Runs inside the channel's call and copies what it needs from the pad, because the report
// outlives it. If no pad with this slot is found, name, key and price keep their defaults, but the
// unlock is still logged.
void PlayReport::OnUnlock(int slot) {
    Unlock unlock;
    unlock.seconds = engine_.time().time;
    unlock.slot = slot;
    // The pad is still there in this frame: it goes at the frame's end.
    for (const UnlockPoint* point : engine_.FindObjectsOfType<UnlockPoint>()) {
        if (point->data == nullptr || point->data->slotID != slot) continue;
        unlock.name = point->data->name;
        unlock.key = point->data->unlockItemKey.value();
        unlock.price = point->data->unlockGoldAmount;
        break;
    }
    const std::vector<platform::Transform*> slots = SlotsOf(engine_);
    // The range is tested before the index is used, so a slot outside the list just counts as
    // having no station. The answer is that of this moment: a station that comes later does not
    // change the entry, which the chart then shows in grey.
    unlock.stationBuilt = slot >= 0 && slot < static_cast<int>(slots.size()) &&
                          StationOn(*slots[static_cast<std::size_t>(slot)]);
    unlocks_.push_back(std::move(unlock));
}

// Works out the first unlock, the last one that brought a station, and the longest wait between
// two unlocks up to that point.
PlayReport::Summary PlayReport::Summarise() const {
    Summary summary;
    // The list's size stands for "none found", as no index can reach it.
    std::size_t lastStation = unlocks_.size();
    for (std::size_t i = 0; i < unlocks_.size(); ++i) {
        if (unlocks_[i].stationBuilt) lastStation = i;
    }
    if (!unlocks_.empty()) summary.firstUnlock = unlocks_.front().seconds;
    // Without any station, only the first unlock's time is filled in.
    if (lastStation == unlocks_.size()) return summary;
    summary.lastStationUnlock = unlocks_[lastStation].seconds;
    // Waits after the last station do not count. With unlocks at 10, 25, 70 and 200 s and the last
    // station at 70, the gaps are 15 and 45, so 45 is the longest and the 130 after it is left
    // out. Of two equal gaps the earlier one is kept.
    for (std::size_t i = 1; i <= lastStation; ++i) {
        const double gap = unlocks_[i].seconds - unlocks_[i - 1].seconds;
        if (gap > summary.longestGap) {
            summary.longestGap = gap;
            summary.gapAfter = unlocks_[i - 1].name;
            summary.gapBefore = unlocks_[i].name;
        }
    }
    return summary;
}

// Reads the live scene and not the log, so it also lists stations that were never unlocked while
// the report was listening.
std::vector<PlayReport::Station> PlayReport::StandingStations() const {
    std::vector<Station> stations;
    const std::vector<platform::Transform*> slots = SlotsOf(engine_);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // A station is built from the template its key names, and carries that name. Each one
        // is listed, so that two on one slot would show.
        for (const platform::Transform* child : slots[i]->children()) {
            const platform::GameObject& object = child->gameObject();
            // The same test for a station as in StationOn; the two have to agree, or the list and
            // stationBuilt would contradict each other.
            if (object.destroying() || object.GetComponent<UnlockPoint>() != nullptr) continue;
            stations.push_back({static_cast<int>(i), object.name()});
        }
    }
    return stations;
}

// Lists the pads still waiting to be paid, with what has been paid so far. Pads without data or
// about to go are skipped.
std::vector<PlayReport::OpenPoint> PlayReport::OpenPoints() const {
    std::vector<OpenPoint> points;
    for (const UnlockPoint* point : engine_.FindObjectsOfType<UnlockPoint>()) {
        if (point->data == nullptr || point->gameObject().destroying()) continue;
        points.push_back(
            {point->data->slotID, point->data->name, point->data->paidAmount, point->data->unlockGoldAmount});
    }
    // The scene search promises no order that the report could rely on, so the slots set it.
    std::sort(points.begin(), points.end(),
              [](const OpenPoint& a, const OpenPoint& b) { return a.slot < b.slot; });
    return points;
}

// Mixes two sources: unlocks, samples, matches and events come from the logs, while stations, open
// pads and the production totals are read from the scene at the time of the call. It has to run
// while that scene is still there.
platform::Json PlayReport::ToJson() const {
    using platform::Json;
    const Summary summary = Summarise();
    // A time that never came is written as null, which keeps it apart from an event at 0 s.
    auto optional = [](const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); };

    Json report = Json::object();
    report["seconds"] = engine_.time().time;
    report["summary"] = {{"unlockCount", unlocks_.size()},
                         {"firstUnlockSeconds", optional(summary.firstUnlock)},
                         {"lastStationUnlockSeconds", optional(summary.lastStationUnlock)},
                         {"longestGapSeconds", summary.longestGap},
                         {"longestGapAfter", summary.gapAfter},
                         {"longestGapBefore", summary.gapBefore}};
    Json unlocks = Json::array();
    for (const Unlock& unlock : unlocks_) {
        unlocks.push_back({{"seconds", unlock.seconds},
                           {"name", unlock.name},
                           {"key", unlock.key},
                           {"slot", unlock.slot},
                           {"price", unlock.price},
                           {"stationBuilt", unlock.stationBuilt}});
    }
    report["unlocks"] = std::move(unlocks);
    Json samples = Json::array();
    for (const Sample& sample : samples_) {
        samples.push_back({{"seconds", sample.seconds},
                           {"gold", sample.gold},
                           {"clientLevel", sample.clientLevel},
                           {"level", sample.level}});
    }
    report["samples"] = std::move(samples);
    Json matches = Json::array();
    for (const MatchPlayed& played : matches_) {
        matches.push_back({{"seconds", played.seconds},
                           {"endSeconds", played.endSeconds},
                           {"opponent", played.opponent},
                           {"score", played.score},
                           {"opponentScore", played.opponentScore},
                           {"result", played.result},
                           {"cups", played.cups},
                           {"level", played.level}});
    }
    report["matches"] = std::move(matches);
    Json stations = Json::array();
    for (const Station& station : StandingStations())
        stations.push_back({{"slot", station.slot}, {"key", station.key}});
    report["stations"] = std::move(stations);
    Json open = Json::array();
    for (const OpenPoint& point : OpenPoints()) {
        open.push_back(
            {{"slot", point.slot}, {"name", point.name}, {"paid", point.paid}, {"price", point.price}});
    }
    report["openUnlockPoints"] = std::move(open);

    // Appended after everything else, so the parts above read as they always did.
    auto levels = [](const std::vector<GeneratorLevel>& list) {
        Json out = Json::array();
        for (const GeneratorLevel& generator : list)
            out.push_back({{"slot", generator.slot}, {"level", generator.level}});
        return out;
    };
    // Adds up the indices: upgrades at 2 and 3 make 5 bought.
    auto bought = [](const std::vector<Upgrade>& list) {
        int total = 0;
        for (const Upgrade& upgrade : list)
            total += upgrade.index;
        return total;
    };
    // The state at the time of writing, which can be later than the last entry in
    // productionSamples_.
    const ProductionSample now = Production();
    Json production = Json::object();
    production["hires"] = now.hires;
    production["soldiers"] = now.soldiers;
    production["boxesCrafted"] = now.boxesCrafted;
    production["generatorLevels"] = levels(now.generatorLevels);
    Json upgrades = Json::array();
    for (const Upgrade& upgrade : now.upgrades)
        upgrades.push_back({{"name", upgrade.name}, {"index", upgrade.index}});
    production["upgrades"] = std::move(upgrades);
    production["upgradesBought"] = bought(now.upgrades);
    // The samples carry only the sum of the upgrades; the single names and indices are in the
    // totals above.
    Json productionSamples = Json::array();
    for (const ProductionSample& sample : productionSamples_) {
        productionSamples.push_back({{"seconds", sample.seconds},
                                     {"hires", sample.hires},
                                     {"soldiers", sample.soldiers},
                                     {"boxesCrafted", sample.boxesCrafted},
                                     {"generatorLevels", levels(sample.generatorLevels)},
                                     {"upgradesBought", bought(sample.upgrades)}});
    }
    production["samples"] = std::move(productionSamples);
    Json events = Json::array();
    for (const ProductionEvent& event : productionEvents_) {
        Json entry = {{"seconds", event.seconds},
                      {"kind", KindName(event.kind)},
                      {"what", event.what},
                      {"value", event.value}};
        // Only EndBattle fills these three, so other kinds leave the keys out instead of writing
        // empty values.
        if (event.kind == ProductionEvent::Kind::Battle) {
            entry["result"] = event.result;
            entry["duration"] = event.duration;
            entry["losses"] = event.losses;
        }
        events.push_back(std::move(entry));
    }
    production["events"] = std::move(events);
    report["production"] = std::move(production);
    return report;
}

// Draws gold over time with a marker for each unlock, and below it the production chart if there
// is anything for it. The plot measures 1200 - 80 - 30 = 1090 by 720 - 260 - 60 = 400.
std::string PlayReport::ToSvg() const {
    constexpr double width = 1200.0;
    constexpr double height = 720.0;
    constexpr double left = 80.0;
    constexpr double right = 30.0;
    constexpr double top = 260.0;  // room for the unlock labels, which stand upright above the plot
    constexpr double bottom = 60.0;
    constexpr double plotWidth = width - left - right;
    constexpr double plotHeight = height - top - bottom;

    // Both ranges start above zero, so the scales never divide by zero, even without samples or
    // gold.
    double endTime = kSampleInterval;
    int maxGold = 10;
    for (const Sample& sample : samples_) {
        endTime = std::max(endTime, sample.seconds);
        maxGold = std::max(maxGold, sample.gold);
    }
    // An unlock can fall after the last sample and must still fit on the axis.
    for (const Unlock& unlock : unlocks_)
        endTime = std::max(endTime, unlock.seconds);
    const double timeStep = NiceStep(endTime, 12);
    // Rounded up to a whole step, so the axis ends on a grid line: with a step of 50, an end at
    // 430 becomes 450.
    endTime = std::ceil(endTime / timeStep) * timeStep;
    const double goldStep = NiceStep(maxGold, 8);
    // Leaves at least 5 % above the highest value before rounding up: with a step of 50, a maximum
    // of 200 becomes 210 and then 250.
    const double goldTop = std::ceil(maxGold * 1.05 / goldStep) * goldStep;
    auto x = [&](double seconds) { return left + seconds / endTime * plotWidth; };
    // SVG counts y downwards, hence the subtraction: no gold lies at 660, the lower edge, and
    // goldTop at 260.
    auto y = [&](double gold) { return top + plotHeight - gold / goldTop * plotHeight; };
    // The gold at a moment, read off the samples.
    auto goldAt = [&](double seconds) {
        // Goes straight from sample to sample, like the polyline below, so the markers sit on the
        // line. With 100 at 10 s and 200 at 20 s, 15 s gives 150. Before the first sample the
        // answer is 0, after the last one it is that sample's gold. The samples lie in rising time
        // order, so the divisor is above zero.
        double gold = 0.0;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            if (samples_[i].seconds > seconds) {
                if (i == 0) break;
                const Sample& a = samples_[i - 1];
                const Sample& b = samples_[i];
                const double t = (seconds - a.seconds) / (b.seconds - a.seconds);
                return a.gold + (b.gold - a.gold) * t;
            }
            gold = samples_[i].gold;
        }
        return gold;
    };

    std::string svg;
    // The crew and crafting get a chart of their own below, once there is anything to show.
    const ProductionSample current = Production();
    // Levels and upgrades that were there at first sight have no event, so the current values are
    // tested as well.
    bool anyProduction = !productionEvents_.empty() || current.hires > 0 || current.boxesCrafted > 0;
    for (const GeneratorLevel& generator : current.generatorLevels)
        anyProduction = anyProduction || generator.level > 0;
    for (const Upgrade& upgrade : current.upgrades)
        anyProduction = anyProduction || upgrade.index > 0;
    const double totalHeight = anyProduction ? height + kProductionPanelHeight : height;
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(width, 0) + "\" height=\"" +
           Number(totalHeight, 0) + "\" viewBox=\"0 0 " + Number(width, 0) + " " + Number(totalHeight, 0) +
           "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    const Summary summary = Summarise();
    std::string title = "Isleforge: gold over game time, " + std::to_string(unlocks_.size()) + " unlocks";
    if (summary.lastStationUnlock)
        title += ", last station at " + Number(*summary.lastStationUnlock, 0) + " s";
    svg += "<text x=\"" + Number(left, 0) + "\" y=\"24\" font-size=\"16\" font-weight=\"bold\">" +
           Escaped(title) + "</text>\n";
    svg += "<text x=\"" + Number(width - right, 0) +
           "\" y=\"24\" text-anchor=\"end\"><tspan fill=\"#2a7ab8\">blue: a station was built</tspan>"
           "<tspan fill=\"#999999\">  grey: paid, its station is still to come</tspan></text>\n";

    // Grid and axes.
    for (double t = 0.0; t <= endTime + 1e-6; t += timeStep) {
        svg += "<line x1=\"" + Number(x(t)) + "\" y1=\"" + Number(top) + "\" x2=\"" + Number(x(t)) +
               "\" y2=\"" + Number(top + plotHeight) + "\" stroke=\"#eeeeee\"/>\n";
        svg += "<text x=\"" + Number(x(t)) + "\" y=\"" + Number(top + plotHeight + 18) +
               "\" text-anchor=\"middle\">" + Number(t, 0) + "</text>\n";
    }
    for (double g = 0.0; g <= goldTop + 1e-6; g += goldStep) {
        svg += "<line x1=\"" + Number(left) + "\" y1=\"" + Number(y(g)) + "\" x2=\"" +
               Number(left + plotWidth) + "\" y2=\"" + Number(y(g)) + "\" stroke=\"#eeeeee\"/>\n";
        svg += "<text x=\"" + Number(left - 8) + "\" y=\"" + Number(y(g) + 4) + "\" text-anchor=\"end\">" +
               Number(g, 0) + "</text>\n";
    }
    svg += "<line x1=\"" + Number(left) + "\" y1=\"" + Number(top + plotHeight) + "\" x2=\"" +
           Number(left + plotWidth) + "\" y2=\"" + Number(top + plotHeight) + "\" stroke=\"black\"/>\n";
    svg += "<line x1=\"" + Number(left) + "\" y1=\"" + Number(top) + "\" x2=\"" + Number(left) + "\" y2=\"" +
           Number(top + plotHeight) + "\" stroke=\"black\"/>\n";
    svg += "<text x=\"" + Number(left + plotWidth / 2) + "\" y=\"" + Number(height - 16) +
           "\" text-anchor=\"middle\">game time (seconds)</text>\n";
    svg += "<text transform=\"translate(22 " + Number(top + plotHeight / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">gold</text>\n";

    // The gold line.
    if (!samples_.empty()) {
        svg += "<polyline fill=\"none\" stroke=\"#d4a017\" stroke-width=\"2\" points=\"";
        for (const Sample& sample : samples_)
            svg += Number(x(sample.seconds)) + "," + Number(y(sample.gold)) + " ";
        svg += "\"/>\n";
    }

    // One marker per unlock; labels that would overlap move right, with a leader to their time.
    double lastLabel = -1e9;
    for (const Unlock& unlock : unlocks_) {
        const double at = x(unlock.seconds);
        // Labels keep at least 13 units between them. Markers at 100, 105 and 130 get labels at
        // 100, 113 and 130: the second is moved, while the third is already clear of 126. This
        // relies on unlocks_ being in time order.
        const double labelX = std::max(at, lastLabel + 13.0);
        lastLabel = labelX;
        const char* colour = unlock.stationBuilt ? "#2a7ab8" : "#999999";
        svg += "<line x1=\"" + Number(at) + "\" y1=\"" + Number(top) + "\" x2=\"" + Number(at) + "\" y2=\"" +
               Number(top + plotHeight) + "\" stroke=\"" + colour + "\" stroke-dasharray=\"3,3\"/>\n";
        svg += "<circle cx=\"" + Number(at) + "\" cy=\"" + Number(y(goldAt(unlock.seconds))) +
               "\" r=\"4\" fill=\"" + colour + "\"/>\n";
        // An exact comparison is enough, since max hands back the very same number when the label
        // was not moved.
        if (labelX != at) {
            svg += "<line x1=\"" + Number(at) + "\" y1=\"" + Number(top) + "\" x2=\"" + Number(labelX) +
                   "\" y2=\"" + Number(top - 6) + "\" stroke=\"" + colour + "\"/>\n";
        }
        const std::string label =
            unlock.name + " (" + std::to_string(unlock.price) + ") " + Number(unlock.seconds, 0) + " s";
        // Turned to read upwards from just above the plot; the 4 to the right brings the middle of
        // the letters near the marker's line.
        svg += "<text transform=\"translate(" + Number(labelX + 4) + " " + Number(top - 8) +
               ") rotate(-90)\" font-size=\"11\" fill=\"" + colour + "\">" + Escaped(label) + "</text>\n";
    }
    if (anyProduction) {
        // The plot starts at 720 + 60 = 780. The end time and the step are passed on, so the same
        // moment lies at the same x in both charts.
        DrawProduction(svg, height + kProductionPanelTop, left, plotWidth,
                       kProductionPanelHeight - kProductionPanelTop - bottom, endTime, timeStep);
    }
    svg += "</svg>\n";
    return svg;
}

// Appends the second chart to the svg text: step lines for hires, levels and upgrades on the left
// axis, boxes on the right one, and a dot for each event. The caller writes the closing tag.
void PlayReport::DrawProduction(std::string& svg, double top, double left, double plotWidth,
                                double plotHeight, double endTime, double timeStep) const {
    struct Series {
        const char* label;
        const char* colour;
        bool rightAxis;
        int (*value)(const ProductionSample&);
    };
    // The event dots further down take their colours from entries 0, 1 and 2, so the order
    // matters. The lambdas capture nothing, which lets them be stored as plain function pointers.
    static constexpr Series kSeries[] = {
        {"bots hired", "#2e8b57", false, [](const ProductionSample& s) { return s.hires; }},
        {"generator levels (sum)", "#8e44ad", false,
         [](const ProductionSample& s) {
             int sum = 0;
             for (const GeneratorLevel& g : s.generatorLevels)
                 sum += g.level;
             return sum;
         }},
        {"upgrades bought", "#d35400", false,
         [](const ProductionSample& s) {
             int sum = 0;
             for (const Upgrade& u : s.upgrades)
                 sum += u.index;
             return sum;
         }},
        {"weapon boxes crafted (right axis)", "#7f5a2e", true,
         [](const ProductionSample& s) { return s.boxesCrafted; }},
    };
    std::vector<ProductionSample> points = productionSamples_;
    points.push_back(Production());  // up to the end of the run, not the last sample only
    // Smallest ranges for the two axes; they keep a run with few counts from filling the plot and
    // the scales from dividing by zero.
    int leftTop = 4;
    int rightTop = 10;
    for (const ProductionSample& sample : points) {
        for (const Series& series : kSeries) {
            // Refers to the maximum of the axis the series belongs to, and hides the parameter top
            // inside this loop.
            int& top = series.rightAxis ? rightTop : leftTop;
            top = std::max(top, series.value(sample));
        }
    }
    // Counts are whole, so a step below 1 would print the same label more than once. With a
    // maximum of 4 and a step of 1, the 10 % on top gives 4.4 and the axis ends at 5.
    const double leftStep = NiceStep(leftTop, 4) < 1.0 ? 1.0 : NiceStep(leftTop, 4);
    const double leftMax = std::ceil(leftTop * 1.1 / leftStep) * leftStep;
    const double rightStep = NiceStep(rightTop, 4) < 1.0 ? 1.0 : NiceStep(rightTop, 4);
    const double rightMax = std::ceil(rightTop * 1.1 / rightStep) * rightStep;
    // The last point and late events can lie beyond the end time, which comes from the samples and
    // unlocks alone; they are held at the right edge.
    auto x = [&](double seconds) { return left + std::min(seconds, endTime) / endTime * plotWidth; };
    // Both axes share one height but have their own scale: with leftMax at 5, a count of 2 lies 2
    // / 5 of the way up, and rightMax plays no part in it.
    auto y = [&](double value, bool right) {
        return top + plotHeight - value / (right ? rightMax : leftMax) * plotHeight;
    };

    svg += "<text x=\"" + Number(left, 0) + "\" y=\"" + Number(top - 24) +
           "\" font-size=\"14\" font-weight=\"bold\">Crew and crafting</text>\n";
    std::string legend =
        "<text x=\"" + Number(left + plotWidth, 0) + "\" y=\"" + Number(top - 24) + "\" text-anchor=\"end\">";
    for (const Series& series : kSeries) {
        legend += "<tspan fill=\"" + std::string(series.colour) + "\">  " + series.label + "</tspan>";
    }
    svg += legend + "</text>\n";
    for (double t = 0.0; t <= endTime + 1e-6; t += timeStep) {
        svg += "<line x1=\"" + Number(x(t)) + "\" y1=\"" + Number(top) + "\" x2=\"" + Number(x(t)) +
               "\" y2=\"" + Number(top + plotHeight) + "\" stroke=\"#eeeeee\"/>\n";
        svg += "<text x=\"" + Number(x(t)) + "\" y=\"" + Number(top + plotHeight + 18) +
               "\" text-anchor=\"middle\">" + Number(t, 0) + "</text>\n";
    }
    for (double v = 0.0; v <= leftMax + 1e-6; v += leftStep) {
        svg += "<line x1=\"" + Number(left) + "\" y1=\"" + Number(y(v, false)) + "\" x2=\"" +
               Number(left + plotWidth) + "\" y2=\"" + Number(y(v, false)) + "\" stroke=\"#eeeeee\"/>\n";
        svg += "<text x=\"" + Number(left - 8) + "\" y=\"" + Number(y(v, false) + 4) +
               "\" text-anchor=\"end\">" + Number(v, 0) + "</text>\n";
    }
    // The right axis gets labels only; the grid lines follow the left one.
    for (double v = 0.0; v <= rightMax + 1e-6; v += rightStep) {
        svg += "<text x=\"" + Number(left + plotWidth + 6) + "\" y=\"" + Number(y(v, true) + 4) +
               "\" fill=\"#7f5a2e\">" + Number(v, 0) + "</text>\n";
    }
    svg += "<line x1=\"" + Number(left) + "\" y1=\"" + Number(top + plotHeight) + "\" x2=\"" +
           Number(left + plotWidth) + "\" y2=\"" + Number(top + plotHeight) + "\" stroke=\"black\"/>\n";
    svg += "<line x1=\"" + Number(left) + "\" y1=\"" + Number(top) + "\" x2=\"" + Number(left) + "\" y2=\"" +
           Number(top + plotHeight) + "\" stroke=\"black\"/>\n";
    svg += "<text transform=\"translate(22 " + Number(top + plotHeight / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">count</text>\n";

    // Counts change in steps: each line holds its value until the next sample.
    for (const Series& series : kSeries) {
        svg += "<polyline fill=\"none\" stroke=\"" + std::string(series.colour) + "\" stroke-width=\"2\"" +
               (series.rightAxis ? " stroke-dasharray=\"6,3\"" : "") + " points=\"";
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double value = series.value(points[i]);
            // For the left axis the old value is first repeated at the new time: 2 at 10 s and 3
            // at 20 s put in the points (20, 2) and (20, 3), which makes an upright step. The
            // boxes skip this and are joined by sloping lines.
            if (i > 0 && !series.rightAxis)
                svg +=
                    Number(x(points[i].seconds)) + "," + Number(y(series.value(points[i - 1]), false)) + " ";
            svg += Number(x(points[i].seconds)) + "," + Number(y(value, series.rightAxis)) + " ";
        }
        svg += "\"/>\n";
    }
    // The moments themselves, on the base line: a hire, a level-up, an upgrade, a recruit.
    static constexpr const char* kRecruitColour = "#c0392b";
    static constexpr const char* kBattleColour = "#2c3e50";
    for (const ProductionEvent& event : productionEvents_) {
        // Upgrades take the last branch, and so would a kind added later without a case of its
        // own.
        const char* colour =
            event.kind == ProductionEvent::Kind::Hire             ? kSeries[0].colour
            : event.kind == ProductionEvent::Kind::GeneratorLevel ? kSeries[1].colour
            : event.kind == ProductionEvent::Kind::Recruit        ? kRecruitColour
            : event.kind == ProductionEvent::Kind::Battle || event.kind == ProductionEvent::Kind::Chapter
                ? kBattleColour
                : kSeries[2].colour;
        // Gives "hire 3 at 42 s", for example. Hires have an empty what, so the extra space is
        // left out for them.
        std::string title = std::string(KindName(event.kind)) + (event.what.empty() ? "" : " " + event.what) +
                            " " + std::to_string(event.value) + " at " + Number(event.seconds, 0) + " s";
        svg += "<circle cx=\"" + Number(x(event.seconds)) + "\" cy=\"" + Number(top + plotHeight - 4) +
               "\" r=\"3\" fill=\"" + colour + "\"><title>" + Escaped(title) + "</title></circle>\n";
    }
}

// Writes to a file with ".partial" added to the name and then renames it, so a failed write leaves
// an earlier report under the final name as it was. Both lie in the same folder, so the rename
// need not cross file systems. On failure it returns false and sets error; on success error is not
// touched.
bool PlayReport::WriteFile(const std::filesystem::path& file, std::string_view text, std::string& error) {
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot open " + partial.string() + ": " + std::strerror(errno);
            return false;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closed before the test, because buffered text may only reach the disk now and a full
        // disk would show up no earlier.
        out.close();
        if (!out) {
            error = "cannot write " + partial.string() + ": " + std::strerror(errno);
            std::error_code ignored;
            // The error code is taken and dropped, so a failed clean-up neither throws nor
            // replaces the message about the write.
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(partial, file, code);
    if (code) {
        error = "cannot put " + partial.string() + " in place of " + file.string() + ": " + code.message();
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return false;
    }
    return true;
}

}  // namespace app
