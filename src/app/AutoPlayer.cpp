#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "app/CameraView.h"
#include "app/Replay.h"
#include "app/UiLayout.h"
#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/BattleTrigger.h"
#include "battle/BattleUIHandler.h"
#include "battle/EnemyInfoHandler.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/BattleMap.h"
#include "content/Frame.h"
#include "content/FrameScreens.h"
#include "content/SettingsScreen.h"
#include "content/UpgradePanel.h"
#include "core/ArmyDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "economy/ClientController.h"
#include "economy/OrderItemView.h"
#include "economy/ResourceGenerator.h"
#include "economy/ResourceSourceController.h"
#include "economy/SourceCollectHandler.h"
#include "economy/StoreController.h"
#include "platform/BoxCollider.h"
#include "platform/Cameras.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SphereCollider.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
#include "platform/WalkableSurface.h"
#include "production/CrewHRController.h"
#include "production/CrewHRItem.h"
#include "production/SoldierGenerator.h"
#include "production/UpgradeItem.h"
#include "production/UpgradePanelController.h"
#include "production/WeaponGenerator.h"
#include "production/WeaponGeneratorUpgrade.h"
#include "progression/PaymentController.h"
#include "progression/UnlockPoint.h"
#include "stack/FreeStackController.h"
#include "stack/StackController.h"
#include "stack/TrashBinController.h"

namespace app {

namespace {

using Game::Script::UnlockPoints::UnlockPoint;
using ResourceSource::ResourceGenerator;
using ResourceSource::ResourceSourceController;

// A person glances at the island a few times a second, not every frame.
constexpr double kDecisionInterval = 0.1;
// The way is asked for again now and then: stations built meanwhile may stand in it.
constexpr double kReplanInterval = 2.0;
// A corner counts as passed this close.
constexpr float kCornerReached = 0.4f;
// Closer than this to the goal the stick eases off, so the character does not overshoot.
constexpr float kEaseDistance = 1.2f;
constexpr float kSlowestStick = 0.25f;
// Holding the stick and moving less than this within the window means something is in the way.
constexpr double kStuckWindow = 0.5;
constexpr float kStuckDistance = 0.15f;
constexpr double kSidestepSeconds = 0.35;
// After the last client of a store is served the next one appears at once: worth waiting for.
constexpr double kNextClientPatience = 1.5;
// A payment pile this full is emptied before it refuses coins.
constexpr int kPileWorthEmptying = 40;
// Harvesting beyond the open orders, for the clients to come, only this close by.
constexpr float kTopUpRange = 4.5f;
// Spots keep this much inside a node's reach.
constexpr float kReachMargin = 0.25f;
// Unwanted items hit along with wanted ones clutter the bag.
constexpr double kClutterCost = 1.0;
constexpr double kTopUpWeight = 0.3;
// Legs of the way keep this far from solid things: the character's radius and a little.
constexpr float kBlockClearance = 0.55f;
// The zones it walks round: the character's radius, and the margin a way keeps off them.
constexpr float kCharacterRadius = 0.5f;
constexpr float kZoneClearance = 0.1f;
// This many items nobody orders, in a bag this close to full, are worth a walk to the bin.
constexpr int kClutterToTrash = 4;
// Running speed used to weigh distances against harvest time.
constexpr double kRunSpeed = 5.0;
constexpr double kHarvestOverhead = 3.0;
// Spending beyond the pads, as a share of the open pad's price that must be left over: crew pay
// for themselves soon, a generator level and an upgrade only once the island has grown.
constexpr double kHireReserve = 0.5;
constexpr double kLevelUpReserve = 1.0;
constexpr double kUpgradeReserve = 1.0;
// Soldiers earn nothing on the island: beyond a first squad, paid for before anything else once the
// station is open, they are paid from what the pads and the crew leave over.
constexpr int kFirstSquad = 4;
constexpr double kRecruitReserve = 1.0;
// Weapon boxes kept in stock (on the output piles and in the bag) while clients order them, and
// the boxes' worth of ingredients carried ahead into the generator's piles.
constexpr int kBoxStock = 5;
constexpr int kBoxesFedAhead = 3;
constexpr std::string_view kBoxType = "WeaponBox";
// The upgrade panel is looked at now and then; each press is one frame's touch.
constexpr double kPanelInterval = 0.5;
// How often it looks at the screens around the island.
constexpr double kScreenInterval = 0.25;
// On the enemy island: this far from the army's middle it walks back to it; below this share of
// its health it keeps the army between itself and the nearest enemy, this far behind the middle.
constexpr float kNearArmy = 2.5f;
constexpr double kHurtShare = 0.5;
constexpr float kBehindArmy = 3.0f;
// The window the screen's buttons are pressed on.
constexpr glm::vec2 kScreen{1280.0f, 720.0f};

float FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace

std::string_view AutoPlayer::TaskName(Task task) {
    switch (task) {
        case Task::Idle:
            return "idle";
        case Task::CollectLoose:
            return "collectLoose";
        case Task::PayPad:
            return "payPad";
        case Task::Deliver:
            return "deliver";
        case Task::CollectPile:
            return "collectPile";
        case Task::Harvest:
            return "harvest";
        case Task::Trash:
            return "trash";
        case Task::Hire:
            return "hire";
        case Task::Feed:
            return "feed";
        case Task::CollectBoxes:
            return "collectBoxes";
        case Task::LevelUp:
            return "levelUp";
        case Task::Recruit:
            return "recruit";
        case Task::Battle:
            return "battle";
        case Task::Fight:
            return "fight";
        case Task::Treasure:
            return "treasure";
    }
    return "idle";
}

void AutoPlayer::Tally::Add(std::string_view type, int count) {
    for (auto& [name, n] : counts_) {
        if (name == type) {
            n += count;
            return;
        }
    }
    counts_.emplace_back(std::string(type), count);
}

int AutoPlayer::Tally::Of(std::string_view type) const {
    for (const auto& [name, n] : counts_) {
        if (name == type) return n;
    }
    return 0;
}

AutoPlayer::AutoPlayer(platform::Engine& engine) : engine_(engine) {
    stores_.reserve(16);
    pads_.reserve(16);
    piles_.reserve(8);
    nodes_.reserve(128);
    fieldSpots_.reserve(16);
    path_.reserve(32);
    blocks_.reserve(64);
    hires_.reserve(4);
    recruits_.reserve(2);
    generators_.reserve(4);
    lastFrameTime_ = engine.time().time;
    // What it sees is the frame as drawn; what it does is read by the next frame's input.
    engine.AddFrameHook(platform::FramePhase::Draw, [this] { Frame(); });
    engine.AddFrameHook(platform::FramePhase::Input, [this] { RunPendingClick(); });
}

// ---------------------------------------------------------------------------------------------
// The frame

void AutoPlayer::Frame() {
    const double now = engine_.time().time;
    const double delta = now - lastFrameTime_;
    lastFrameTime_ = now;

    OwnerController* player = player_.get();
    if (player == nullptr) {
        // A new scene, or one without a player: everything seen before is gone.
        Forget();
        player = engine_.FindObjectOfType<OwnerController>();
        if (player == nullptr) {
            UseFrameScreens();
            return;
        }
        player_ = player;
    }
    secondsByTask_[static_cast<std::size_t>(goal_.task)] += delta;
    position_ = player->transform().position();
    // Settings a person opened over the island take every touch meant for its screens: closed
    // first, as on the frame's screens.
    if (const content::SettingsScreen* settings = content::ShownSettings(engine_);
        settings != nullptr && settings->closeButton != nullptr && !pendingClick_) {
        Press(*settings->closeButton);
    }
    if (now >= nextDecision_ - 1e-9) {
        Look(*player);
        Decide();
        nextDecision_ = now + kDecisionInterval;
        if (goal_.task == Task::Battle) {
            UseBattleMap();
        } else if (battle_.chosen) {
            // Nothing on the island's screens is worth a touch during a battle.
        } else if (battle_.mapOpen) {
            // A map it no longer means to use would take every touch meant for the island.
            if (platform::GameObject* close = engine_.Find(content::kBattleMapClose)) {
                if (auto* button = close->GetComponent<platform::Button>()) Press(*button);
            }
        } else if (now >= nextPanelLook_ - 1e-9) {
            UseUpgradePanel();
            nextPanelLook_ = now + kPanelInterval;
        }
    }
    // One finger: while it presses a button the stick is let go.
    if (pendingClick_) {
        Release();
        return;
    }
    if (goal_.task == Task::Fight || goal_.task == Task::Treasure) {
        SteerInBattle();
        return;
    }
    Steer();
}

void AutoPlayer::UseFrameScreens() {
    const double now = engine_.time().time;
    if (pendingClick_ || now < nextScreenLook_ - 1e-9) return;
    nextScreenLook_ = now + kScreenInterval;
    // What covers what: the settings (a person opened them) over everything, the leaderboard
    // over the results over the lobby; the terms, then the name.
    struct Step {
        std::string_view button;
        double dwell;  // seconds in sight before it moves on, reading what the screen says
    };
    static constexpr Step kSteps[] = {
        {content::kSettingsCloseButton, 1.0},     {content::kLeaderboardCloseButton, 3.0},
        {content::kRewardLeaderboardButton, 2.5}, {content::kRewardAgainButton, 2.5},
        {content::kLoginAcceptTermsButton, 1.0},  {content::kLoginSubmitNameButton, 1.0},
        {content::kLobbyPlayButton, 1.5},
    };
    for (const Step& step : kSteps) {
        platform::GameObject* object = engine_.Find(step.button);
        platform::Button* button = object != nullptr ? object->GetComponent<platform::Button>() : nullptr;
        if (button == nullptr || !button->IsClickable()) continue;
        if (screenButton_.get() != button) {
            screenButton_ = button;
            screenButtonSince_ = now;
        }
        if (now - screenButtonSince_ >= step.dwell - 1e-9 && Press(*button)) screenButton_.reset();
        return;
    }
    screenButton_.reset();
}

void AutoPlayer::Forget() {
    Release();
    player_.reset();
    stores_.clear();
    pads_.clear();
    piles_.clear();
    nodes_.clear();
    fieldSpots_.clear();
    hires_.clear();
    recruits_.clear();
    generators_.clear();
    battle_ = BattleSight{};
    fightingAt_.clear();
    pendingClick_.reset();
    nextPanelLook_ = 0.0;
    goal_ = Goal{};
    path_.clear();
    plannedAt_ = -1e9;
    sidestepUntil_ = -1.0;
    nextDecision_ = 0.0;
}

// ---------------------------------------------------------------------------------------------
// Looking

void AutoPlayer::Look(OwnerController& player) {
    gold_ = player.gold != nullptr ? player.gold->value() : 0;
    coinsComing_ = player.goldStack != nullptr ? static_cast<int>(player.goldStack->UpdateItems.size()) : 0;

    bag_.Clear();
    bagFree_ = 0;
    if (const CrewController* crew = player.crewController; crew != nullptr && crew->bagStack != nullptr) {
        const StackController& bag = *crew->bagStack;
        for (const auto& record : bag.data->itemData) {
            if (record != nullptr) bag_.Add(record->type, 1);
        }
        bagFree_ = std::max(0, bag.itemLimit.value() - static_cast<int>(bag.data->itemData.size()));
    }

    demand_.Clear();
    std::size_t count = 0;
    for (StoreController* store : engine_.FindObjectsOfType<StoreController>()) {
        if (!store->isActiveAndEnabled()) continue;
        const auto* zone = store->GetComponent<platform::BoxCollider>();
        if (zone == nullptr) continue;
        if (count == stores_.size()) stores_.emplace_back();
        StoreSight& sight = stores_[count++];
        sight.object = &store->gameObject();
        sight.zoneCentre = store->transform().TransformPoint(zone->center());
        sight.zoneHalf = glm::vec2(zone->size().x, zone->size().z) * 0.5f;
        sight.hasClient = static_cast<bool>(store->currentClient);
        sight.wants.Clear();
        if (sight.hasClient) {
            for (const auto& view : store->_views) {
                if (const OrderItemView* entry = view.get(); entry != nullptr && entry->GetItemCount() > 0) {
                    sight.wants.Add(entry->Type(), entry->GetItemCount());
                    demand_.Add(entry->Type(), entry->GetItemCount());
                }
            }
        }
        sight.pileCoins = 0;
        if (const StackController* pile = store->paymentStack) {
            sight.pileCoins = static_cast<int>(pile->data->itemData.size());
        }
    }
    stores_.resize(count);

    pads_.clear();
    for (UnlockPoint* point : engine_.FindObjectsOfType<UnlockPoint>()) {
        if (!point->isActiveAndEnabled() || point->paymentController == nullptr) continue;
        const auto* zone = point->GetComponent<platform::BoxCollider>();
        PadSight& pad = pads_.emplace_back();
        pad.object = &point->gameObject();
        pad.centre = zone != nullptr ? point->transform().TransformPoint(zone->center())
                                     : point->transform().position();
        pad.half = zone != nullptr ? glm::vec2(zone->size().x, zone->size().z) * 0.5f : glm::vec2(0.5f);
        pad.need = point->paymentController->needGoldAmount;
    }
    smallestPadNeed_ = 0;
    for (const PadSight& pad : pads_) {
        if (pad.need > 0 && (smallestPadNeed_ == 0 || pad.need < smallestPadNeed_))
            smallestPadNeed_ = pad.need;
    }

    piles_.clear();
    for (FreeStackController* loose : engine_.FindObjectsOfType<FreeStackController>()) {
        if (!loose->isActiveAndEnabled() || loose->stack == nullptr) continue;
        const int coins = static_cast<int>(loose->stack->items.size());
        if (coins == 0) continue;
        const auto* zone = loose->GetComponent<platform::SphereCollider>();
        PileSight& pile = piles_.emplace_back();
        pile.object = &loose->gameObject();
        pile.centre = loose->transform().position();
        pile.radius = zone != nullptr ? zone->radius() : 1.0f;
        pile.coins = coins;
    }

    hasTrashBin_ = false;
    if (const TrashBinController* bin = engine_.FindObjectOfType<TrashBinController>()) {
        hasTrashBin_ = true;
        trashBin_ = bin->transform().position();
    }

    LookAtProduction();
    LookAtFields();
    LookAtBattle();
}

int AutoPlayer::SoldiersNeeded(int enemyCount, int lostWith, int armyPlaces) {
    const int needed = std::max(enemyCount, lostWith) + 1;
    return armyPlaces > 0 ? std::min(needed, armyPlaces) : needed;
}

void AutoPlayer::LookAtBattle() {
    const BattleManager* manager = BattleManager::Instance;
    battle_.chosen = manager != nullptr && manager->isTargetSelected;
    armyPlaces_ = manager != nullptr && manager->armyController != nullptr
                      ? static_cast<int>(manager->armyController->standPositions.size())
                      : 0;

    // The end of a battle it was in: a loss makes it come back stronger.
    if (const EnemyIslandController* island = manager != nullptr ? manager->EnemyIsland : nullptr;
        island != nullptr && battle_.chosen) {
        if (fightingAt_.empty()) {
            fightingAt_ = island->Info.path;
            fightSoldiers_ = soldiers_;
        }
        fightWon_ = island->isDefeated;
    } else if (!battle_.chosen && !fightingAt_.empty()) {
        if (!fightWon_) {
            auto known = std::find_if(lostWith_.begin(), lostWith_.end(),
                                      [&](const auto& entry) { return entry.first == fightingAt_; });
            if (known == lostWith_.end())
                lostWith_.emplace_back(fightingAt_, fightSoldiers_);
            else
                known->second = std::max(known->second, fightSoldiers_);
        }
        fightingAt_.clear();
        fightWon_ = false;
    }

    battle_.hasTrigger = false;
    battle_.battleButton.reset();
    for (BattleTrigger* trigger : engine_.FindObjectsOfType<BattleTrigger>()) {
        if (!trigger->isActiveAndEnabled() || !ZoneOf(*trigger, battle_.trigger)) continue;
        battle_.hasTrigger = true;
        battle_.battleButton = trigger->battleButton;
        break;
    }

    battle_.easiest.reset();
    battle_.soldiersNeeded = 0;
    battle_.mapOpen = false;
    const platform::GameObject* mapObject = engine_.Find(content::kBattleMap);
    const BattleMapController* map =
        mapObject != nullptr ? mapObject->GetComponent<BattleMapController>() : nullptr;
    if (map == nullptr) return;
    if (const auto* overlay = mapObject->GetComponent<BattleUIHandler>()) battle_.mapOpen = overlay->IsOpen();
    const ChapterInfo* chapter = map->CurrentChapter();
    if (chapter == nullptr) return;
    int fewest = std::numeric_limits<int>::max();
    for (EnemyInfoHandler* place : map->dummyEnemies()) {
        if (place == nullptr || place->index < 0 || place->IsDefeated() ||
            static_cast<std::size_t>(place->index) >= chapter->islands.size())
            continue;
        const IslandInfo& info = chapter->islands[static_cast<std::size_t>(place->index)];
        if (info.enemyCount < fewest) {
            fewest = info.enemyCount;
            battle_.easiest = place;
            int lost = 0;
            for (const auto& [path, soldiers] : lostWith_) {
                if (path == info.path) lost = soldiers;
            }
            battle_.soldiersNeeded = SoldiersNeeded(info.enemyCount, lost, armyPlaces_);
        }
    }
}

bool AutoPlayer::ZoneOf(const platform::Component& station, ZoneSight& zone) const {
    zone.object = &station.gameObject();
    if (const auto* box = station.GetComponent<platform::BoxCollider>(); box != nullptr && box->isTrigger) {
        zone.centre = station.transform().TransformPoint(box->center());
        zone.half = glm::vec2(box->size().x, box->size().z) * 0.5f;
        return true;
    }
    if (const auto* sphere = station.GetComponent<platform::SphereCollider>();
        sphere != nullptr && sphere->isTrigger) {
        zone.centre = station.transform().TransformPoint(sphere->center());
        zone.half = glm::vec2(sphere->radius() * 0.7f);
        return true;
    }
    return false;
}

void AutoPlayer::LookAtProduction() {
    hires_.clear();
    for (const Production::CrewHRController* station :
         engine_.FindObjectsOfType<Production::CrewHRController>()) {
        if (!station->isActiveAndEnabled() || station->BotCount() >= station->CrewLimit()) continue;
        HireSight& sight = hires_.emplace_back();
        if (!ZoneOf(*station, sight.zone)) {
            hires_.pop_back();
            continue;
        }
        if (const Production::CrewHRItem* front = station->FrontCandidate();
            front != nullptr && front->data != nullptr && !front->IsJoining()) {
            sight.price = front->data->payment;
        }
    }

    // A recruit waits at a station that runs (it stops while the army is full).
    recruits_.clear();
    soldiers_ = 0;
    if (const auto* army =
            engine_.assets().Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler"))
        soldiers_ = static_cast<int>(army->container.list.size());
    for (const Production::SoldierGenerator* station :
         engine_.FindObjectsOfType<Production::SoldierGenerator>()) {
        if (!station->isActiveAndEnabled() || station->data == nullptr) continue;
        RecruitSight& sight = recruits_.emplace_back();
        if (!ZoneOf(*station, sight.zone)) {
            recruits_.pop_back();
            continue;
        }
        if (station->TakesGold()) sight.price = station->_goldNeed - station->data->paidGoldAmount;
    }

    // Clients of this level order boxes: the generator is worth feeding.
    boxesOrdered_ = demand_.Of(kBoxType) > 0;
    for (const StoreController* store : engine_.FindObjectsOfType<StoreController>()) {
        if (boxesOrdered_ || store->orderLevelData == nullptr) break;
        const int level = store->clientLevel.value();
        if (level < 0 || level >= static_cast<int>(store->orderLevelData->size())) continue;
        for (const ProductLimitData& line : (*store->orderLevelData)[static_cast<std::size_t>(level)].data)
            boxesOrdered_ = boxesOrdered_ || line.type == kBoxType;
    }

    generators_.clear();
    boxesAround_ = bag_.Of(kBoxType);
    for (const Production::WeaponGenerator* generator :
         engine_.FindObjectsOfType<Production::WeaponGenerator>()) {
        if (!generator->isActiveAndEnabled() || generator->data == nullptr) continue;
        GeneratorSight& sight = generators_.emplace_back();
        if (!ZoneOf(*generator, sight.zone)) {
            generators_.pop_back();
            continue;
        }
        const auto& lines = generator->_recipe.requirements;
        for (std::size_t i = 0; i < lines.size() && i < generator->receivedItemStacks.size(); ++i) {
            const StackController* pile = generator->receivedItemStacks[i];
            if (pile == nullptr) continue;
            const int held = static_cast<int>(pile->data->itemData.size());
            const int ahead = std::min(pile->itemLimit.value(), lines[i].amount * kBoxesFedAhead);
            sight.room.Add(lines[i].type, std::max(0, ahead - held));
        }
        if (const StackController* output = generator->generatedItemStack) {
            for (const auto& item : output->items) {
                if (item) ++sight.boxes;
            }
            sight.outputFull = output->IsFull();
            // The pickup's zone lies around the pile.
            if (!ZoneOf(*output, sight.output)) {
                sight.output.centre = output->transform().position();
                sight.output.half = glm::vec2(0.6f);
            }
        }
        if (const Production::WeaponGeneratorUpgrade* pad = generator->upgradeController;
            pad != nullptr && pad->isActiveAndEnabled()) {
            sight.hasPad = ZoneOf(*pad, sight.pad);
            sight.padNeed = generator->data->unlockGoldAmount;
        }
        boxesAround_ += sight.boxes;
    }
    // Ingredients the generator takes count as wanted, while boxes are ordered and the stock is low.
    if (boxesOrdered_ && boxesAround_ < kBoxStock) {
        for (const GeneratorSight& generator : generators_) {
            if (generator.outputFull) continue;
            for (const auto& [type, room] : generator.room.entries()) {
                if (room > 0) demand_.Add(type, room);
            }
        }
    }
}

void AutoPlayer::LookAtFields() {
    const auto& fields = engine_.FindObjectsOfType<ResourceSourceController>();
    bool same = fields.size() == fieldSpots_.size();
    for (std::size_t i = 0; same && i < fields.size(); ++i)
        same = fieldSpots_[i].field.get() == fields[i];
    if (!same) {
        // A field was built or went: where to stand is worked out once per field.
        float collectRadius = 1.0f;
        if (const OwnerController* player = player_.get()) {
            if (const auto* harvester = player->GetComponent<ResourceSource::SourceCollectHandler>()) {
                collectRadius = harvester->collectRadius;
            }
        }
        const platform::WalkableSurface* surface = engine_.FindSystem<platform::WalkableSurface>();
        nodes_.clear();
        fieldSpots_.clear();
        for (ResourceSourceController* field : fields) {
            FieldSpots& entry = fieldSpots_.emplace_back();
            entry.field = field;
            entry.firstNode = static_cast<int>(nodes_.size());
            for (const ResourceGenerator* node : field->generators) {
                NodeSight& sight = nodes_.emplace_back();
                sight.position = node->transform().position();
                const auto* zone = node->GetComponent<platform::SphereCollider>();
                sight.reach = collectRadius + (zone != nullptr ? zone->radius() : 0.0f);
            }
            const int first = entry.firstNode;
            const int last = static_cast<int>(nodes_.size());
            auto addSpot = [&](glm::vec3 at) {
                if (surface != nullptr && surface->hasSurface()) {
                    const auto onSurface = surface->NearestPoint(at);
                    if (!onSurface) return;
                    at = *onSurface;
                }
                Spot spot;
                spot.position = at;
                for (int k = first; k < last; ++k) {
                    if (FlatDistance(at, nodes_[k].position) < nodes_[k].reach - kReachMargin)
                        spot.nodes.push_back(k);
                }
                if (!spot.nodes.empty()) entry.spots.push_back(std::move(spot));
            };
            for (int i = first; i < last; ++i) {
                addSpot(field->generators[static_cast<std::size_t>(i - first)]->GetBotTargetPosition());
                for (int j = i + 1; j < last; ++j) {
                    const float apart = FlatDistance(nodes_[i].position, nodes_[j].position);
                    if (apart < nodes_[i].reach + nodes_[j].reach - 3.0f * kReachMargin) {
                        addSpot((nodes_[i].position + nodes_[j].position) * 0.5f);
                    }
                }
            }
        }
    }
    for (const FieldSpots& entry : fieldSpots_) {
        const ResourceSourceController* field = entry.field.get();
        if (field == nullptr) continue;
        for (std::size_t i = 0; i < field->generators.size(); ++i) {
            NodeSight& sight = nodes_[static_cast<std::size_t>(entry.firstNode) + i];
            sight.type = field->generators[i]->ItemType();
            sight.level = field->generators[i]->ResourceLevel();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Deciding

void AutoPlayer::Decide() {
    const Goal next = Choose();
    const bool same = next.task == goal_.task && next.object == goal_.object && next.spot == goal_.spot &&
                      next.field == goal_.field;
    // The spot picked in a zone stays put while the goal does: the way to it is not asked
    // for again at every glance.
    const glm::vec3 keptTarget = goal_.target;
    goal_ = next;
    if (same && goal_.task != Task::Idle) goal_.target = keptTarget;
    if (goal_.task == Task::Deliver) {
        for (const StoreSight& store : stores_) {
            if (store.object == goal_.object && !store.wants.entries().empty())
                lastClientSeen_ = engine_.time().time;
        }
    }
}

int AutoPlayer::Clutter() const {
    int clutter = 0;
    for (const auto& [type, count] : bag_.entries()) {
        if (demand_.Of(type) == 0) clutter += count;
    }
    return clutter;
}

int AutoPlayer::Fits(const GeneratorSight& generator) const {
    int fits = 0;
    for (const auto& [type, room] : generator.room.entries())
        fits += std::min(room, bag_.Of(type));
    return fits;
}

bool AutoPlayer::CanSpend(int price, double reserve, bool afterCrew) const {
    // The crew comes before the generator's levels and the upgrades: a candidate waiting is paid first.
    int crew = 0;
    if (afterCrew) {
        for (const HireSight& hire : hires_) {
            if (hire.price > 0 && (crew == 0 || hire.price < crew)) crew = hire.price;
        }
    }
    return price > 0 && gold_ + coinsComing_ >= price + reserve * smallestPadNeed_ + crew;
}

int AutoPlayer::Matched(const StoreSight& store) const {
    int matched = 0;
    for (const auto& [type, wanted] : store.wants.entries())
        matched += std::min(wanted, bag_.Of(type));
    return matched;
}

AutoPlayer::Goal AutoPlayer::Choose() const {
    const double now = engine_.time().time;
    Goal goal;
    goal.arriveRadius = 0.3f;
    auto atStore = [&goal](Task task, const StoreSight& store, const glm::vec3& target) {
        goal.task = task;
        goal.object = store.object;
        goal.target = target;
        return goal;
    };
    auto current = [this](Task task, const platform::Handle<platform::GameObject>& object) {
        return goal_.task == task && goal_.object == object;
    };

    // In a battle the island's tasks wait; where to stand is worked out frame by frame.
    if (battle_.chosen) {
        goal.task = Task::Fight;
        goal.target = position_;
        goal.arriveRadius = std::numeric_limits<float>::max();
        return goal;
    }

    // Coins lying about are free.
    const PileSight* loose = nullptr;
    for (const PileSight& pile : piles_) {
        if (loose == nullptr || DistanceTo(pile.centre) < DistanceTo(loose->centre)) loose = &pile;
    }
    if (loose != nullptr) {
        goal.task = Task::CollectLoose;
        goal.object = loose->object;
        goal.target = NearestInside(loose->centre, glm::vec2(loose->radius * 0.35f), 0.0f);
        return goal;
    }

    auto atZone = [&goal](Task task, const ZoneSight& zone, const glm::vec3& target) {
        goal.task = task;
        goal.object = zone.object;
        goal.target = target;
        return goal;
    };
    // A first squad, as soon as it is affordable. Once paying, it stays until the recruit is paid.
    for (const RecruitSight& recruit : recruits_) {
        const bool paying = current(Task::Recruit, recruit.zone.object) && recruit.price > 0 && gold_ > 0;
        if (soldiers_ < kFirstSquad &&
            (paying || (recruit.price > 0 && gold_ + coinsComing_ >= recruit.price)))
            return atZone(Task::Recruit, recruit.zone,
                          NearestInside(recruit.zone.centre, recruit.zone.half, 0.6f));
    }

    // An army strong enough for the easiest open island sails out, unless it is paying a pad.
    const int spendable = gold_ + coinsComing_;
    const bool payingPad = goal_.task == Task::PayPad && spendable > 0;
    if (battle_.hasTrigger && battle_.easiest && soldiers_ > 0 && soldiers_ >= battle_.soldiersNeeded &&
        !payingPad) {
        return atZone(Task::Battle, battle_.trigger,
                      NearestInside(battle_.trigger.centre, battle_.trigger.half, 0.6f));
    }

    // A pad it can pay opens the island further: nothing else comes first.
    const PadSight* pad = nullptr;
    int smallestNeed = std::numeric_limits<int>::max();
    for (const PadSight& candidate : pads_) {
        if (candidate.need <= 0) continue;  // paid, about to turn into its station
        smallestNeed = std::min(smallestNeed, candidate.need);
        const bool paying = current(Task::PayPad, candidate.object) && spendable > 0;
        if (paying || (candidate.need <= spendable &&
                       (pad == nullptr || DistanceTo(candidate.centre) < DistanceTo(pad->centre)))) {
            pad = &candidate;
            if (paying) break;
        }
    }
    if (pad != nullptr) {
        goal.task = Task::PayPad;
        goal.object = pad->object;
        goal.target = NearestInside(pad->centre, pad->half, 0.6f);
        return goal;
    }

    // A candidate it can pay: a bot farms for the island from then on. Once paying, it stays
    // until the candidate is hired.
    for (const HireSight& hire : hires_) {
        const bool paying = current(Task::Hire, hire.zone.object) && hire.price > 0 && gold_ > 0;
        if (paying || (hire.price > 0 && CanSpend(hire.price, kHireReserve, false)))
            return atZone(Task::Hire, hire.zone, NearestInside(hire.zone.centre, hire.zone.half, 0.6f));
    }
    // The generator's next level, from gold the pads can spare.
    for (const GeneratorSight& generator : generators_) {
        if (!generator.hasPad || generator.padNeed <= 0) continue;
        const bool paying = current(Task::LevelUp, generator.pad.object) && gold_ > 0;
        if (paying || CanSpend(generator.padNeed, kLevelUpReserve, true))
            return atZone(Task::LevelUp, generator.pad,
                          NearestInside(generator.pad.centre, generator.pad.half, 0.5f));
    }

    // A soldier, from gold the pads and the crew can spare. Once paying, it stays until the
    // recruit is paid.
    for (const RecruitSight& recruit : recruits_) {
        const bool paying = current(Task::Recruit, recruit.zone.object) && recruit.price > 0 && gold_ > 0;
        if (paying || CanSpend(recruit.price, kRecruitReserve, true))
            return atZone(Task::Recruit, recruit.zone,
                          NearestInside(recruit.zone.centre, recruit.zone.half, 0.6f));
    }

    // Once at a store, it stays while the store takes from the bag, and a moment for the next
    // client, who comes at once.
    for (const StoreSight& store : stores_) {
        if (!current(Task::Deliver, store.object)) continue;
        const bool served = !store.hasClient || store.wants.entries().empty();
        const bool nextClientDue =
            served && !bag_.entries().empty() && now - lastClientSeen_ < kNextClientPatience;
        if (Matched(store) > 0 || nextClientDue) {
            return atStore(Task::Deliver, store, NearestInside(store.zoneCentre, store.zoneHalf, 0.7f));
        }
    }

    // Coins on the store piles: fetched when they pay for a pad, or before a pile overflows.
    int pileCoins = 0;
    for (const StoreSight& store : stores_)
        pileCoins += store.pileCoins;
    const bool buysAPad = pileCoins > 0 && smallestNeed != std::numeric_limits<int>::max() &&
                          spendable + pileCoins >= smallestNeed;
    const StoreSight* pileAt = nullptr;
    for (const StoreSight& store : stores_) {
        if (store.pileCoins == 0) continue;
        if (current(Task::CollectPile, store.object)) {
            pileAt = &store;
            break;
        }
        if (!buysAPad && store.pileCoins < kPileWorthEmptying) continue;
        if (pileAt == nullptr || DistanceTo(store.zoneCentre) < DistanceTo(pileAt->zoneCentre))
            pileAt = &store;
    }
    if (pileAt != nullptr) {
        return atStore(Task::CollectPile, *pileAt, NearestInside(pileAt->zoneCentre, pileAt->zoneHalf, 0.7f));
    }

    // Boxes the clients want, waiting on an output pile.
    const int boxesWanted = demand_.Of(kBoxType) - bag_.Of(kBoxType);
    for (const GeneratorSight& generator : generators_) {
        if (generator.boxes == 0 || bagFree_ <= 0) continue;
        if (boxesWanted > 0 || (current(Task::CollectBoxes, generator.output.object) && boxesWanted >= 0))
            return atZone(Task::CollectBoxes, generator.output,
                          NearestInside(generator.output.centre, generator.output.half * 0.7f, 0.0f));
    }
    // Once at the generator, it stays while the piles take from the bag.
    for (const GeneratorSight& generator : generators_) {
        if (current(Task::Feed, generator.zone.object) && Fits(generator) > 0)
            return atZone(Task::Feed, generator.zone,
                          NearestInside(generator.zone.centre, generator.zone.half, 0.6f));
    }

    const StoreSight* deliverTo = nullptr;
    double best = 0.0;
    for (const StoreSight& store : stores_) {
        const int matched = Matched(store);
        if (matched == 0) continue;
        const double score = matched / (1.0 + DistanceTo(store.zoneCentre) / 8.0);
        if (score > best) {
            best = score;
            deliverTo = &store;
        }
    }
    // A generator that takes more of the bag than any store is the better walk.
    const GeneratorSight* feed = nullptr;
    if (boxesOrdered_ && boxesAround_ < kBoxStock) {
        for (const GeneratorSight& generator : generators_) {
            const int fits = generator.outputFull ? 0 : Fits(generator);
            if (fits == 0) continue;
            const double score = fits / (1.0 + DistanceTo(generator.zone.centre) / 8.0);
            if (score > best) {
                best = score;
                feed = &generator;
            }
        }
    }
    if (feed != nullptr) deliverTo = nullptr;
    const bool carrying = deliverTo != nullptr || feed != nullptr;

    // Items nobody orders (picked up in passing) fill the bag: what is wanted is delivered
    // first, then the rest goes into the bin.
    const int clutter = Clutter();
    // Between two clients a store orders nothing for a moment: only a full set of orders tells
    // what nobody wants.
    bool allOrdering = !stores_.empty();
    for (const StoreSight& store : stores_)
        allOrdering = allOrdering && !store.wants.entries().empty();
    const bool cluttered = allOrdering && clutter >= kClutterToTrash && bagFree_ <= 1;
    const bool trashing = goal_.task == Task::Trash && clutter > 0;
    if (hasTrashBin_ && (cluttered || trashing) && (!carrying || trashing)) {
        goal.task = Task::Trash;
        const glm::vec3 away = position_ - trashBin_;
        const float length = glm::length(glm::vec2(away.x, away.z));
        const glm::vec3 side =
            length > 1e-3f ? glm::vec3(away.x, 0.0f, away.z) / length : glm::vec3(0, 0, -1);
        goal.target = trashBin_ + side * 1.1f;
        return goal;
    }

    // The bag is filled with what the clients want before it is carried over.
    if ((!cluttered || !carrying) && ChooseHarvest(goal)) return goal;
    if (feed != nullptr)
        return atZone(Task::Feed, feed->zone, NearestInside(feed->zone.centre, feed->zone.half, 0.6f));
    if (deliverTo != nullptr) {
        return atStore(Task::Deliver, *deliverTo,
                       NearestInside(deliverTo->zoneCentre, deliverTo->zoneHalf, 0.7f));
    }

    // Nothing pressing: the coins on any pile.
    for (const StoreSight& store : stores_) {
        if (store.pileCoins == 0) continue;
        if (pileAt == nullptr || DistanceTo(store.zoneCentre) < DistanceTo(pileAt->zoneCentre))
            pileAt = &store;
    }
    if (pileAt != nullptr) {
        return atStore(Task::CollectPile, *pileAt, NearestInside(pileAt->zoneCentre, pileAt->zoneHalf, 0.7f));
    }
    // Without any store, what gold there is may as well go into a pad.
    if (stores_.empty() && gold_ > 0) {
        for (const PadSight& candidate : pads_) {
            if (candidate.need <= 0) continue;
            if (pad == nullptr || DistanceTo(candidate.centre) < DistanceTo(pad->centre)) pad = &candidate;
        }
        if (pad != nullptr) {
            goal.task = Task::PayPad;
            goal.object = pad->object;
            goal.target = NearestInside(pad->centre, pad->half, 0.6f);
            return goal;
        }
    }
    goal.task = Task::Idle;
    goal.target = position_;
    goal.arriveRadius = std::numeric_limits<float>::max();
    return goal;
}

double AutoPlayer::HarvestValue(const Spot& spot, bool topUp) const {
    // Units within reach, by type (a spot reaches a few nodes only).
    std::array<std::pair<std::string_view, int>, 8> levels{};
    std::size_t types = 0;
    for (const int k : spot.nodes) {
        const NodeSight& node = nodes_[static_cast<std::size_t>(k)];
        if (node.level <= 0) continue;
        std::size_t t = 0;
        while (t < types && levels[t].first != node.type)
            ++t;
        if (t == types) {
            if (types == levels.size()) continue;
            levels[types++] = {node.type, 0};
        }
        levels[t].second += node.level;
    }
    double value = 0.0;
    for (std::size_t t = 0; t < types; ++t) {
        const auto [type, units] = levels[t];
        const int ordered = demand_.Of(type);
        const int deficit = ordered - bag_.Of(type);
        if (ordered == 0) {
            value -= kClutterCost * units;
        } else if (deficit > 0) {
            value += std::min(units, deficit);
            if (units > deficit) value += kTopUpWeight * (units - deficit);
        } else if (topUp) {
            value += kTopUpWeight * units;
        }
    }
    return std::min(value, static_cast<double>(bagFree_));
}

bool AutoPlayer::StillWorthHarvesting(const Goal& goal) const {
    if (goal.task != Task::Harvest || goal.field < 0 || goal.field >= static_cast<int>(fieldSpots_.size()))
        return false;
    const auto& spots = fieldSpots_[static_cast<std::size_t>(goal.field)].spots;
    if (goal.spot < 0 || goal.spot >= static_cast<int>(spots.size())) return false;
    return HarvestValue(spots[static_cast<std::size_t>(goal.spot)], true) > 0.0;
}

bool AutoPlayer::ChooseHarvest(Goal& goal) const {
    if (bagFree_ <= 0) return false;
    bool anyDeficit = false;
    for (const auto& [type, ordered] : demand_.entries())
        anyDeficit = anyDeficit || ordered > bag_.Of(type);
    const bool topUp = !anyDeficit;
    if (topUp && demand_.entries().empty()) return false;

    double best = 0.0;
    int bestField = -1;
    int bestSpot = -1;
    for (std::size_t f = 0; f < fieldSpots_.size(); ++f) {
        if (!fieldSpots_[f].field) continue;
        const auto& spots = fieldSpots_[f].spots;
        for (std::size_t s = 0; s < spots.size(); ++s) {
            const float distance = DistanceTo(spots[s].position);
            if (topUp && distance > kTopUpRange) continue;
            const double value = HarvestValue(spots[s], topUp);
            if (value <= 0.0) continue;
            double score = value / (kHarvestOverhead + distance / kRunSpeed);
            const bool current = goal_.task == Task::Harvest && goal_.field == static_cast<int>(f) &&
                                 goal_.spot == static_cast<int>(s);
            if (current) score *= 1.3;  // no dithering between spots of equal worth
            if (score > best) {
                best = score;
                bestField = static_cast<int>(f);
                bestSpot = static_cast<int>(s);
            }
        }
    }
    if (bestSpot < 0) return false;
    goal.task = Task::Harvest;
    goal.field = bestField;
    goal.spot = bestSpot;
    goal.object = &fieldSpots_[static_cast<std::size_t>(bestField)].field->gameObject();
    goal.target =
        fieldSpots_[static_cast<std::size_t>(bestField)].spots[static_cast<std::size_t>(bestSpot)].position;
    goal.arriveRadius = 0.3f;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Steering

void AutoPlayer::Steer() {
    const double now = engine_.time().time;
    const float remaining = DistanceTo(goal_.target);
    if (goal_.task == Task::Idle || remaining <= goal_.arriveRadius) {
        Release();
        path_.clear();
        windowStartTime_ = now;
        windowStart_ = position_;
        return;
    }
    if (now < sidestepUntil_) {
        Hold(sidestep_);
        return;
    }
    if (path_.empty() || FlatDistance(plannedFor_, goal_.target) > 0.3f ||
        now - plannedAt_ > kReplanInterval) {
        Plan();
    }
    while (corner_ + 1 < path_.size() && FlatDistance(position_, path_[corner_]) < kCornerReached)
        ++corner_;
    const glm::vec3 aim = corner_ < path_.size() ? path_[corner_] : goal_.target;
    glm::vec2 direction(aim.x - position_.x, aim.z - position_.z);
    const float length = glm::length(direction);
    if (length < 1e-4f) {
        Release();
        return;
    }
    direction /= length;
    const bool lastLeg = corner_ + 1 >= path_.size();
    const float strength = lastLeg ? std::clamp(remaining / kEaseDistance, kSlowestStick, 1.0f) : 1.0f;
    Hold(direction * strength);

    // Pushing against something that the way did not know of: step aside, then look again.
    if (now - windowStartTime_ >= kStuckWindow) {
        if (FlatDistance(position_, windowStart_) < kStuckDistance * static_cast<float>(strength)) {
            ++sidesteps_;
            const float side = (sidesteps_ % 2 == 0) ? 1.0f : -1.0f;
            sidestep_ = glm::vec2(-direction.y, direction.x) * side;
            sidestepUntil_ = now + kSidestepSeconds;
            plannedAt_ = -1e9;
        }
        windowStartTime_ = now;
        windowStart_ = position_;
    }
}

void AutoPlayer::Plan() {
    plannedFor_ = goal_.target;
    plannedAt_ = engine_.time().time;
    path_.clear();
    corner_ = 0;
    if (const platform::WalkableSurface* surface = engine_.FindSystem<platform::WalkableSurface>();
        surface != nullptr && surface->hasSurface()) {
        path_ = surface->FindPath(position_, goal_.target);
    }
    // The surface keeps off edges and obstacles; the goal itself may lie just beyond it.
    if (path_.empty() || FlatDistance(path_.back(), goal_.target) > 0.2f) path_.push_back(goal_.target);
    if (FlatDistance(path_.front(), position_) < kCornerReached) path_.erase(path_.begin());
    path_.insert(path_.begin(), position_);
    WalkAroundBlocks();
    // The first corner is where it stands.
    path_.erase(path_.begin());
}

void AutoPlayer::GatherBlocks() {
    blocks_.clear();
    auto add = [this](const platform::Collider& collider) {
        if (collider.isTrigger || !collider.isActiveAndEnabled() || collider.attachedRigidbody() != nullptr)
            return;
        const platform::ColliderShape shape = collider.Shape();
        const glm::vec3 centre = collider.transform().TransformPoint(collider.center());
        const glm::vec2 half =
            shape.kind == platform::ColliderShape::Kind::Box ? shape.halfExtents : glm::vec2(shape.radius);
        blocks_.push_back({glm::vec2(centre.x, centre.z) - half, glm::vec2(centre.x, centre.z) + half});
    };
    for (const platform::BoxCollider* box : engine_.FindObjectsOfType<platform::BoxCollider>())
        add(*box);
    for (const platform::SphereCollider* sphere : engine_.FindObjectsOfType<platform::SphereCollider>())
        add(*sphere);
    // Walking over a station's zone that takes gold pays it: only the zone it goes to is crossed.
    // (The generator's own zones take only what the bag holds for it, and are walked over.)
    auto avoid = [this](const ZoneSight& zone) {
        if (zone.object == goal_.object || !zone.object) return;
        // The zone grown by the character's radius, kept off by a hair: standing next to a zone
        // the way must still not cut across it.
        const glm::vec2 centre(zone.centre.x, zone.centre.z);
        const glm::vec2 half = zone.half + glm::vec2(kCharacterRadius);
        blocks_.push_back({centre - half, centre + half, kZoneClearance, true});
    };
    for (const HireSight& hire : hires_)
        avoid(hire.zone);
    for (const RecruitSight& recruit : recruits_)
        avoid(recruit.zone);
    for (const GeneratorSight& generator : generators_) {
        if (generator.hasPad) avoid(generator.pad);
    }
    // Passing by a node harvests it: the nodes of what nobody orders are given a wide berth, a
    // field's worth at once, so the way goes round the field rather than between its nodes.
    const std::size_t solid = blocks_.size();
    for (const NodeSight& node : nodes_) {
        if (node.level <= 0 || demand_.Of(node.type) > 0) continue;
        const float half = node.reach - kBlockClearance;
        if (half <= 0.0f) continue;
        const glm::vec2 centre(node.position.x, node.position.z);
        blocks_.push_back({centre - glm::vec2(half), centre + glm::vec2(half)});
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = solid; i < blocks_.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < blocks_.size() && !merged; ++j) {
                Block& a = blocks_[i];
                const Block& b = blocks_[j];
                const glm::vec2 gap(kBlockClearance * 2.0f);
                if (glm::any(glm::greaterThan(a.low, b.high + gap)) ||
                    glm::any(glm::greaterThan(b.low, a.high + gap)))
                    continue;
                a.low = glm::min(a.low, b.low);
                a.high = glm::max(a.high, b.high);
                blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
    }
}

namespace {

// Where the segment a-b runs inside the box: the entry along it (0..1), or none.
std::optional<float> Entry(glm::vec2 a, glm::vec2 b, glm::vec2 low, glm::vec2 high) {
    float enter = 0.0f;
    float leave = 1.0f;
    const glm::vec2 d = b - a;
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(d[axis]) < 1e-6f) {
            if (a[axis] <= low[axis] || a[axis] >= high[axis]) return std::nullopt;
            continue;
        }
        float t0 = (low[axis] - a[axis]) / d[axis];
        float t1 = (high[axis] - a[axis]) / d[axis];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    if (leave - enter <= 1e-4f) return std::nullopt;
    return enter;
}

bool Inside(glm::vec2 p, glm::vec2 low, glm::vec2 high) {
    return p.x > low.x && p.x < high.x && p.y > low.y && p.y < high.y;
}

}  // namespace

void AutoPlayer::WalkAroundBlocks() {
    // Solid things the surface was built without (a station built since) are walked around by
    // their corners, the shorter way.
    GatherBlocks();
    // A corner of the surface's way inside a paying zone (the narrow gap between two zones) moves
    // out of it the shortest way, so that the legs can go round.
    for (std::size_t i = 1; i + 1 < path_.size(); ++i) {
        glm::vec2 corner(path_[i].x, path_[i].z);
        for (const Block& block : blocks_) {
            if (!block.paying) continue;
            const glm::vec2 low = block.low - glm::vec2(block.clearance);
            const glm::vec2 high = block.high + glm::vec2(block.clearance);
            if (!Inside(corner, low, high)) continue;
            constexpr float kOut = 0.05f;
            const std::array<std::pair<float, glm::vec2>, 4> ways{
                {{corner.x - low.x, {low.x - kOut, corner.y}},
                 {high.x - corner.x, {high.x + kOut, corner.y}},
                 {corner.y - low.y, {corner.x, low.y - kOut}},
                 {high.y - corner.y, {corner.x, high.y + kOut}}}};
            corner = std::min_element(ways.begin(), ways.end(), [](const auto& a, const auto& b) {
                         return a.first < b.first;
                     })->second;
        }
        path_[i].x = corner.x;
        path_[i].z = corner.y;
    }

    for (std::size_t leg = 0, detours = 0; leg + 1 < path_.size() && detours < 8; ++leg) {
        const glm::vec2 a(path_[leg].x, path_[leg].z);
        const glm::vec2 b(path_[leg + 1].x, path_[leg + 1].z);
        const Block* first = nullptr;
        float firstEntry = 2.0f;
        for (const Block& block : blocks_) {
            const glm::vec2 low = block.low - glm::vec2(block.clearance);
            const glm::vec2 high = block.high + glm::vec2(block.clearance);
            if (Inside(a, low, high) || Inside(b, low, high)) continue;
            if (const auto entry = Entry(a, b, low, high); entry && *entry < firstEntry) {
                firstEntry = *entry;
                first = &block;
            }
        }
        if (first == nullptr) continue;
        const glm::vec2 low = first->low - glm::vec2(first->clearance);
        const glm::vec2 high = first->high + glm::vec2(first->clearance);
        const glm::vec2 outLow = first->low - glm::vec2(first->clearance + 0.2f);
        const glm::vec2 outHigh = first->high + glm::vec2(first->clearance + 0.2f);
        // The shortest way over the corners: a, the four corners, b; a few nodes only.
        const std::array<glm::vec2, 6> points{a,
                                              glm::vec2(outLow.x, outLow.y),
                                              glm::vec2(outHigh.x, outLow.y),
                                              glm::vec2(outHigh.x, outHigh.y),
                                              glm::vec2(outLow.x, outHigh.y),
                                              b};
        std::array<float, 6> cost{};
        std::array<int, 6> from{};
        std::array<bool, 6> done{};
        cost.fill(std::numeric_limits<float>::max());
        from.fill(-1);
        cost[0] = 0.0f;
        for (int round = 0; round < 6; ++round) {
            int u = -1;
            for (int i = 0; i < 6; ++i) {
                if (!done[i] && cost[i] < std::numeric_limits<float>::max() && (u < 0 || cost[i] < cost[u]))
                    u = i;
            }
            if (u < 0 || u == 5) break;
            done[u] = true;
            for (int v = 1; v < 6; ++v) {
                if (done[v] || Entry(points[u], points[v], low, high)) continue;
                const float through = cost[u] + glm::length(points[v] - points[u]);
                if (through < cost[v]) {
                    cost[v] = through;
                    from[v] = u;
                }
            }
        }
        if (from[5] < 0) continue;
        std::array<glm::vec3, 4> detour{};
        std::size_t count = 0;
        for (int at = from[5]; at > 0 && count < detour.size(); at = from[at]) {
            detour[count++] = glm::vec3(points[at].x, position_.y, points[at].y);
        }
        std::reverse(detour.begin(), detour.begin() + static_cast<std::ptrdiff_t>(count));
        path_.insert(path_.begin() + static_cast<std::ptrdiff_t>(leg + 1), detour.begin(),
                     detour.begin() + static_cast<std::ptrdiff_t>(count));
        ++detours;
    }
}

// ---------------------------------------------------------------------------------------------
// The screen's buttons

void AutoPlayer::UseUpgradePanel() {
    Production::UpgradePanelController* panel =
        engine_.FindObjectOfType<Production::UpgradePanelController>();
    if (panel == nullptr || pendingClick_) return;
    // The cheapest step it can pay from what the pads leave over.
    static const std::string crewBag = content::UpgradeIndexVariable(content::kCrewBagUpgrade);
    const platform::Variable<int>* farmers = engine_.assets().FindVar<int>("farmerCount");
    Production::UpgradeItem* buy = nullptr;
    int cheapest = std::numeric_limits<int>::max();
    for (Production::UpgradeItem* row : panel->rows) {
        if (row == nullptr || row->prizeConfig == nullptr || row->upgradeIndex == nullptr || row->IsMax() ||
            !row->IsEnoughGold())
            continue;
        // A bigger crew bag is worth nothing to an island without crew.
        if (row->upgradeIndex->name() == crewBag && (farmers == nullptr || farmers->value() == 0)) continue;
        const int price = (*row->prizeConfig)[static_cast<std::size_t>(row->upgradeIndex->value())];
        if (price > 0 && !CanSpend(price, kUpgradeReserve, true)) continue;
        if (price < cheapest) {
            cheapest = price;
            buy = row;
        }
    }
    auto button = [this](std::string_view name) -> platform::Button* {
        platform::GameObject* object = engine_.Find(name);
        return object != nullptr ? object->GetComponent<platform::Button>() : nullptr;
    };
    if (buy != nullptr && !panel->IsOpen()) {
        if (platform::Button* open = button(content::kUpgradePanelButton)) Press(*open);
    } else if (buy != nullptr) {
        if (buy->upgradeButton != nullptr) Press(*buy->upgradeButton);
    } else if (panel->IsOpen()) {
        if (platform::Button* close = button(content::kUpgradePanelClose)) Press(*close);
    }
}

void AutoPlayer::UseBattleMap() {
    if (pendingClick_ || battle_.chosen) return;
    if (battle_.mapOpen) {
        if (const EnemyInfoHandler* island = battle_.easiest.get();
            island != nullptr && island->button != nullptr)
            Press(*island->button);
        return;
    }
    // The upgrade panel over the screen would take the touch meant for the battle button.
    if (const auto* panel = engine_.FindObjectOfType<Production::UpgradePanelController>();
        panel != nullptr && panel->IsOpen()) {
        if (platform::GameObject* close = engine_.Find(content::kUpgradePanelClose)) {
            if (auto* button = close->GetComponent<platform::Button>()) Press(*button);
        }
        return;
    }
    // The panel opens once it stands in the zone.
    if (platform::Button* button = battle_.battleButton.get();
        button != nullptr && button->gameObject().activeInHierarchy())
        Press(*button);
}

void AutoPlayer::SteerInBattle() {
    const BattleManager* manager = BattleManager::Instance;
    const OwnerController* player = player_.get();
    const EnemyIslandController* island = manager != nullptr ? manager->EnemyIsland : nullptr;
    if (player == nullptr || island == nullptr || player->health.value() <= 0) {
        Release();
        return;
    }
    // The treasure's pickup zone opens when the last enemy falls.
    if (island->isDefeated) {
        goal_.task = Task::Treasure;
        const StackController* treasure = island->treasureStack;
        if (treasure == nullptr || treasure->data->itemData.empty() || island->treasureCollider == nullptr) {
            Release();
            return;
        }
        const platform::Collider& zone = *island->treasureCollider;
        SteerStraight(zone.transform().TransformPoint(zone.center()), 0.3f);
        return;
    }

    // The middle of the living army; the formation's place while there is none.
    glm::vec3 army = manager->formation != nullptr ? manager->formation->position() : position_;
    int count = 0;
    if (manager->armyController != nullptr) {
        glm::vec3 sum(0.0f);
        for (const auto& soldier : manager->armyController->soldiers) {
            if (soldier == nullptr || !soldier->View) continue;
            sum += soldier->View->transform().position();
            ++count;
        }
        if (count > 0) army = sum / static_cast<float>(count);
    }
    const EnemySoldierController* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (const EnemySoldierController* enemy : island->Enemies) {
        if (enemy == nullptr || enemy->health.value() <= 0) continue;
        const float distance = DistanceTo(enemy->transform().position());
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = enemy;
        }
    }
    // With the army gone there is nobody to stand behind, and no way home but the battle's end:
    // enemies beyond their sight would wait for ever, so it goes to them.
    if (count == 0 && nearest != nullptr) {
        SteerStraight(nearest->transform().position(), 1.0f);
        return;
    }
    const int full = std::max(1, player->baseHealth.value());
    const bool hurt = player->health.value() < kHurtShare * full;
    if (hurt && nearest != nullptr) {
        glm::vec3 away = army - nearest->transform().position();
        away.y = 0.0f;
        const float length = glm::length(away);
        const glm::vec3 back = length > 1e-3f ? away / length : glm::vec3(0.0f, 0.0f, -1.0f);
        SteerStraight(army + back * kBehindArmy, 0.5f);
        return;
    }
    if (DistanceTo(army) > kNearArmy) {
        SteerStraight(army, kNearArmy * 0.5f);
        return;
    }
    Release();
}

void AutoPlayer::SteerStraight(const glm::vec3& target, float arriveRadius) {
    const float remaining = DistanceTo(target);
    if (remaining <= arriveRadius) {
        Release();
        return;
    }
    const glm::vec2 direction = glm::vec2(target.x - position_.x, target.z - position_.z) / remaining;
    Hold(direction * std::clamp(remaining / kEaseDistance, kSlowestStick, 1.0f));
}

bool AutoPlayer::Press(platform::Button& button) {
    if (!button.IsClickable()) return false;
    platform::CameraPose pose = CameraView::Overview();
    if (const platform::Cameras* cameras = engine_.FindSystem<platform::Cameras>();
        cameras != nullptr && cameras->liveCamera() != nullptr) {
        pose = cameras->main();
    }
    const OwnerController* player = player_.get();
    UiLayout layout;
    layout.Build(engine_, CameraView(pose, kScreen), kScreen,
                 player != nullptr ? &player->gameObject() : nullptr, position_);
    for (const UiItem& item : layout.items()) {
        if (item.button != &button) continue;
        const UiItem* hit = layout.HitTest(item.rect.center());
        if (hit == nullptr || hit->button != &button) return false;
        pendingClick_ = &button;
        return true;
    }
    return false;
}

void AutoPlayer::RunPendingClick() {
    platform::Button* button = pendingClick_.get();
    pendingClick_.reset();
    if (button != nullptr && ui_actions::Click(*button)) ++clicks_;
}

void AutoPlayer::Hold(glm::vec2 stick) {
    // On a grid of 1/256 of the stick's range: the thumb moves in steps that a recording of the
    // run writes in a byte or two, not in the float noise of the steering.
    engine_.input().Hold(glm::round(stick * 256.0f) / 256.0f);
    holding_ = true;
}

void AutoPlayer::Release() {
    if (!holding_) return;
    engine_.input().Release();
    holding_ = false;
}

// The island's stations stand square to the world axes, and so do their zones.
glm::vec3 AutoPlayer::NearestInside(const glm::vec3& centre, glm::vec2 half, float margin) const {
    half = glm::max(half - glm::vec2(margin), glm::vec2(0.0f));
    return glm::vec3(std::clamp(position_.x, centre.x - half.x, centre.x + half.x), centre.y,
                     std::clamp(position_.z, centre.z - half.y, centre.z + half.y));
}

float AutoPlayer::DistanceTo(const glm::vec3& point) const {
    return FlatDistance(position_, point);
}

}  // namespace app
