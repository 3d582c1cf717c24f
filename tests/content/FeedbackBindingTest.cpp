/*
 * Plays real actions in the Game scene and checks the feedback they cause, from the raised channel
 * to the sound and the haptic pulse. FeedbackScene loads the scene and records what arrives on the
 * dispatcher's channels as text, which the tests search by presence or by order. Further tests
 * compare channel addresses between raisers and dispatcher, and count subscribers to see that
 * bindings end with their scene. FeedbackOutput adds a poll after each frame that collects newly
 * started sounds. Most tests run the scene until an event arrives or a limit of frames is used up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "audio/HapticManager.h"
#include "audio/SoundController.h"
#include "audio/SoundKeys.h"
#include "audio/SoundManager.h"
#include "battle/Archer.h"
#include "battle/BattleManager.h"
#include "battle/BattleTrigger.h"
#include "battle/CameraShakeEffect.h"
#include "battle/CombatReactors.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "battle/PlayerAttackHandler.h"
#include "battle/Projectile.h"
#include "battle/Warrior.h"
#include "characters/CharacterHealth.h"
#include "characters/OwnerController.h"
#include "content/AudioSettings.h"
#include "content/BattleTriggerTemplate.h"
#include "content/Chapters.h"
#include "content/CombatParts.h"
#include "content/CrewTemplates.h"
#include "content/DataHandlers.h"
#include "content/Feedback.h"
#include "content/GameScene.h"
#include "content/PlayerTemplate.h"
#include "content/ResourceTemplates.h"
#include "content/StoreTemplates.h"
#include "content/UnlockPointTemplate.h"
#include "core/ArmyDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/IslandSlots.h"
#include "economy/ResourceGenerator.h"
#include "economy/ResourceSourceController.h"
#include "economy/SourceCollectHandler.h"
#include "economy/StoreController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Handle.h"
#include "platform/Haptics.h"
#include "production/CrewHRController.h"
#include "production/CrewHRItem.h"
#include "production/WeaponGenerator.h"
#include "progression/PaymentController.h"
#include "progression/UnlockPoint.h"
#include "stack/StackItem.h"
#include "support/GameWorld.h"

namespace {

using Game::Script::UnlockPoints::PaymentController;

// Slots of the real island that no unlock point of a new game stands on.
constexpr int kForestSlot = 4;
constexpr int kStoreSlot = 5;
constexpr int kCrewHRSlot = 11;
constexpr int kWeaponGeneratorSlot = 12;
constexpr int kBattleTriggerSlot = 13;
// Where the player is parked when he has to leave a zone or must not harvest by himself.
constexpr glm::vec3 kAway{0.0f, 0.0f, -20.0f};

// The real "Game" scene after its first frame, with everything its dispatcher hears written down
// as "channel:payload", in the order heard. It listens through the dispatcher's own fields, so
// what it hears is what the dispatcher would.
class FeedbackScene : public testing_support::GameWorld {
public:
    using GameWorld::engine;
    // Plain pointers into the scene that SetUp loaded. A test that loads another scene has to look
    // the dispatcher up again.
    HapticManager* manager = nullptr;
    OwnerController* player = nullptr;
    // Grows from SetUp on and is not cleared by the helpers, so Heard also finds things that
    // happened before the action under test.
    std::vector<std::string> heard;

    // The order matters: the first frame has to run before the dispatcher's fields are used, and
    // Listen comes last because it reads them.
    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        RunFrames(1);
        manager = engine.FindObjectOfType<HapticManager>();
        player = engine.FindObjectOfType<OwnerController>();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(player, nullptr);
        Listen();
    }

    // Creates the data record for the slot and returns the object that then stands there. EXPECT
    // is used because ASSERT cannot return from a function with a result, so a refused record is
    // reported and the lookup still runs.
    platform::GameObject& Build(const char* key, int slot) {
        auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        auto* slots = engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
        EXPECT_TRUE(creation->CreateData(key, slot)) << key;
        return slots->Slot(slot)->gameObject();
    }
    void StandAt(const glm::vec3& where) { player->transform().SetPosition(where); }
    bool Heard(const std::string& what) const {
        return std::find(heard.begin(), heard.end(), what) != heard.end();
    }
    // Counts 60 frames to the second, so 2.0 allows up to 120 frames. The condition is asked
    // before each frame and once more at the end, so it has to bear repeated calls; one already
    // met runs no frame.
    template <class Predicate>
    bool RunUntil(Predicate done, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0) && !done(); ++frame)
            RunFrames(1);
        return done();
    }
    // Several actions ignore the result: if the time runs out, the missing entry makes the later
    // order check fail.
    bool RunUntilHeard(const std::string& what, double seconds) {
        return RunUntil([&] { return Heard(what); }, seconds);
    }

private:
    void Note(std::string what) { heard.push_back(std::move(what)); }
    // Subscribes to the channels through the dispatcher's fields instead of looking them up by
    // name, so a field wired to the wrong channel shows up as a missing or misplaced entry.
    void Listen() {
        HapticManager& m = *manager;
        // A null item, or one without a record, is noted as "?" so that the event still appears in
        // the list.
        auto type = [](StackItem* const& item) {
            return item != nullptr && item->data ? item->data->type : std::string("?");
        };
        // The name is captured by value, since the parameter is gone by the time the channel is
        // raised.
        auto plain = [this](platform::Channel<>* channel, std::string name) {
            subscriptions_.push_back(channel->Subscribe([this, name] { Note(name); }));
        };
        // Hits are noted by channel name alone; their HitInfo payload is dropped.
        auto hit = [this](HitChannel* channel, std::string name) {
            subscriptions_.push_back(channel->Subscribe([this, name](const HitInfo&) { Note(name); }));
        };
        // A variable rather than a channel: its new value becomes the payload, as in
        // "battleMode:true".
        subscriptions_.push_back(m.battleMode->Subscribe(
            [this](const bool& in) { Note(std::string("battleMode:") + (in ? "true" : "false")); }));
        subscriptions_.push_back(
            m.unlockEvent->Subscribe([this](const int& slot) { Note("unlock:" + std::to_string(slot)); }));
        subscriptions_.push_back(m.itemTransferEvent->Subscribe(
            [this, type](StackItem* const& item) { Note("itemTransfer:" + type(item)); }));
        subscriptions_.push_back(m.generateItemEvent->Subscribe(
            [this, type](StackItem* const& item) { Note("generateItem:" + type(item)); }));
        subscriptions_.push_back(m.onResourceCollect->Subscribe(
            [this](const std::string& item) { Note("onResourceCollect:" + item); }));
        plain(m.unlockTriggerEvent, "unlockTrigger");
        plain(m.battleStartEvent, "battleStart");
        plain(m.battleEndEvent, "battleEnd");
        plain(m.victoryEvent, "victory");
        plain(m.sinkEvent, "sink");
        plain(m.crewGenerateEvent, "crewGenerate");
        plain(m.orderCompleteEvent, "orderComplete");
        plain(m.receiveDamageEvent, "receiveDamage");
        plain(m.killEvent, "kill");
        plain(m.deathEvent, "death");
        plain(m.arrowShootEvent, "arrowShoot");
        plain(m.enemyDeathEvent, "enemyDeath");
        hit(m.hitEvent, "hit");
        hit(m.crewHitEvent, "crewHit");
    }

    // Holds the subscriptions for as long as the fixture lives. As a member of the derived class
    // it is destroyed before the GameWorld part.
    std::vector<platform::Subscription> subscriptions_;
};

// `expected` appears in `heard` in this order, other things between allowed.
bool InOrder(const std::vector<std::string>& heard, const std::vector<std::string>& expected) {
    // The search goes on behind the last match, so an entry is used once: {a, b, a} contains {a,
    // a} in order, but {a, b} does not. An empty expectation is met by anything.
    auto at = heard.begin();
    for (const std::string& next : expected) {
        at = std::find(at, heard.end(), next);
        if (at == heard.end()) return false;
        ++at;
    }
    return true;
}

// One thing a player does and what the dispatcher hears of it. `act` may add what it can only
// know once the scene runs (the slot a pad stands on).
struct GameAction {
    const char* name;
    // Receives the test's own copy of the expected list; what it appends is checked after the
    // entries given in the table.
    std::function<void(FeedbackScene&, std::vector<std::string>& expected)> act;
    // Written exactly as Note records them, for example "itemTransfer:Wood" or plain "victory".
    std::vector<std::string> expected;
};

// GoogleTest finds this overload by the argument's namespace and prints the action's name in place
// of the raw bytes of the struct.
void PrintTo(const GameAction& action, std::ostream* out) {
    *out << action.name;
}

class GameActionFeedback : public FeedbackScene, public testing::WithParamInterface<GameAction> {};

// Copies the expected list because the parameter is const and shared. An ASSERT that fails within
// the action leaves that action alone, so the order check still runs and prints what was heard.
TEST_P(GameActionFeedback, RaisesTheDispatchersChannelWithItsPayload) {
    std::vector<std::string> expected = GetParam().expected;
    GetParam().act(*this, expected);
    EXPECT_TRUE(InOrder(heard, expected)) << testing::PrintToString(heard);
}

// Each action brings about its own starting state in a fresh scene and then waits for the last
// event it needs. The waits are upper limits, not fixed delays.
const GameAction kGameActions[] = {
    {"HarvestingWoodFillsTheBag",
     [](FeedbackScene& s, std::vector<std::string>&) {
         auto* forest = s.Build("Forest", kForestSlot)
                            .GetComponentInChildren<ResourceSource::ResourceSourceController>();
         ASSERT_NE(forest, nullptr);
         // The spot from which a bot would work the node is also within the player's reach, so he
         // starts to harvest with no further input.
         s.StandAt(forest->generators[0]->GetBotTargetPosition());
         s.RunUntilHeard("itemTransfer:Wood", 10.0);
     },
     {"onResourceCollect:Wood", "itemTransfer:Wood"}},
    {"ACoinLandsOnThePlayersGoldStack",
     [](FeedbackScene& s, std::vector<std::string>&) {
         s.StandAt(kAway);
         ASSERT_TRUE(s.player->AddGold(s.engine.Instantiate("Gold")->GetComponent<StackItem>()));
         s.RunUntilHeard("itemTransfer:Gold", 2.0);
     },
     {"itemTransfer:Gold"}},
    {"TheWeaponGeneratorMakesABox",
     [](FeedbackScene& s, std::vector<std::string>&) {
         auto* generator = s.Build("WeaponGenerator", kWeaponGeneratorSlot)
                               .GetComponentInChildren<Production::WeaponGenerator>();
         ASSERT_NE(generator, nullptr);
         // Called directly, so the test does not depend on the generator's production time.
         generator->SpawnItem();
     },
     {"generateItem:WeaponBox"}},
    {"ThePlayerWalksIntoTheBattleTriggerAndOut",
     [](FeedbackScene& s, std::vector<std::string>&) {
         auto* trigger =
             s.Build("BattleTrigger", kBattleTriggerSlot).GetComponentInChildren<BattleTrigger>(true);
         ASSERT_NE(trigger, nullptr);
         const auto* zone = trigger->GetComponent<platform::BoxCollider>();
         // The collider's centre is given in the trigger's local space and has to be converted to
         // a world position before the player is put there.
         s.StandAt(trigger->transform().TransformPoint(zone->center()));
         s.RunUntilHeard("battleMode:true", 1.0);
         s.StandAt(kAway);
         s.RunUntilHeard("battleMode:false", 1.0);
     },
     {"battleMode:true", "battleMode:false"}},
    {"ThePlayerStepsOntoAnUnlockPointAndPaysIt",
     [](FeedbackScene& s, std::vector<std::string>& expected) {
         PaymentController* pad = nullptr;
         // The pad may not exist yet after the first frame, so the search is repeated each frame
         // and keeps the pointer it finds.
         s.RunUntil([&] { return (pad = s.engine.FindObjectOfType<PaymentController>()) != nullptr; }, 5.0);
         ASSERT_NE(pad, nullptr);
         const int slot = pad->data->slotID;
         // Added behind the fixed entries, so the complete order is stepping on, a coin landing,
         // and the unlock of this very slot.
         expected.push_back("unlock:" + std::to_string(slot));
         // Exactly the price, so the pad can be paid in full with nothing left over.
         s.engine.assets().Var<int>(content::kGoldAmountVariable).SetValue(pad->data->unlockGoldAmount);
         s.StandAt(pad->transform().position());
         s.RunUntilHeard(expected.back(), 15.0);
     },
     {"unlockTrigger", "itemTransfer:Gold"}},
    {"AHiredCandidateJoinsTheCrew",
     [](FeedbackScene& s, std::vector<std::string>&) {
         auto* station =
             s.Build("CrewHR", kCrewHRSlot).GetComponentInChildren<Production::CrewHRController>();
         ASSERT_NE(station, nullptr);
         // The front candidate has to be in place before his price can be changed and a coin
         // handed to him.
         s.RunUntil([&] { return station->FrontCandidate() != nullptr; }, 5.0);
         Production::CrewHRItem* front = station->FrontCandidate();
         ASSERT_NE(front, nullptr);
         s.engine.assets().Var<int>(content::kGoldAmountVariable).SetValue(5);
         // With a price of 1 the single coin from TakeGold completes the payment.
         front->data->payment = 1;
         front->Take(s.player->TakeGold());
         s.RunUntilHeard("crewGenerate", 3.0);
     },
     {"itemTransfer:Gold", "crewGenerate"}},
    // The battle flow against the first island, its enemies felled as the fight begins.
    {"TheEnemyIslandIsBeaten",
     [](FeedbackScene& s, std::vector<std::string>&) {
         const auto* book = s.engine.assets().Find<content::ChapterBook>(content::kChapterBookAsset);
         ASSERT_NE(book, nullptr);
         BattleManager* battle = BattleManager::Instance;
         ASSERT_NE(battle, nullptr);
         battle->OnBattleStarted(book->chapters.at(0).at(0).info);
         // Waits for both the island and the start event, since the enemies are read from the
         // island right afterwards.
         s.RunUntil([&] { return battle->EnemyIsland != nullptr && s.Heard("battleStart"); }, 2.0);
         ASSERT_NE(battle->EnemyIsland, nullptr);
         ASSERT_FALSE(battle->EnemyIsland->Enemies.empty());
         // A copy, so the loop does not depend on the island's own list staying unchanged while
         // enemies fall.
         const std::vector<EnemySoldierController*> enemies = battle->EnemyIsland->Enemies;
         for (EnemySoldierController* enemy : enemies)
             enemy->GetComponent<CharacterHealth>()->health.SetValue(0);
         s.RunUntilHeard("victory", 3.0);
         EXPECT_EQ(std::count(s.heard.begin(), s.heard.end(), "sink"), 1) << "once per island";
     },
     {"battleStart", "enemyDeath", "sink", "victory"}},
    {"ThePlayerCharacterIsHurtAndFalls",
     [](FeedbackScene& s, std::vector<std::string>&) {
         platform::Variable<int>& health = s.player->GetComponent<CharacterHealth>()->health;
         // Two separate changes: a loss that leaves him alive, then the fatal one. With a base
         // health of 1 the halving would already give 0 and the two would merge.
         health.SetValue(health.value() / 2);
         health.SetValue(0);
     },
     {"receiveDamage", "death"}},
};

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Game, GameActionFeedback, testing::ValuesIn(kGameActions),
                         [](const testing::TestParamInfo<GameAction>& info) { return info.param.name; });

// The channels that fights and stores raise, seen from the raising components themselves: the
// very channel objects the dispatcher holds.
TEST_F(FeedbackScene, TheRaisersOfTheGameHoldTheDispatchersChannels) {
    // Makes one of each raiser through the same paths the game uses, soldiers from the army's data
    // and the others from their templates, so the fields compared are the ones those templates
    // set.
    auto& army = *engine.assets().Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");
    platform::GameObject* warrior = army.CreateSoldier("Warrior");
    platform::GameObject* archer = army.CreateSoldier("Archer");
    platform::GameObject* enemy = engine.Instantiate("EnemySoldiers/Warrior");
    platform::GameObject* arrow = engine.Instantiate("Arrows/Archer");
    platform::GameObject* enemyArrow = engine.Instantiate("Arrows/EnemyArcher");
    auto* store = Build("Store", kStoreSlot).GetComponentInChildren<StoreController>();
    ASSERT_NE(warrior, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(enemyArrow, nullptr);
    ASSERT_NE(store, nullptr);
    BattleManager* battle = BattleManager::Instance;
    ASSERT_NE(battle, nullptr);

    // The channels differ in type, so they are compared as plain addresses. Equal addresses mean
    // that what one side raises the other hears.
    const struct {
        const char* what;
        const void* raised;
        const void* heard;
    } cases[] = {
        {"battle start", battle->battleStartedEvent, manager->battleStartEvent},
        {"battle end", battle->battleEndedEvent, manager->battleEndEvent},
        {"victory", battle->victoryEvent, manager->victoryEvent},
        {"player's hits", player->GetComponent<PlayerAttackHandler>()->hitEvent, manager->hitEvent},
        {"warrior's hits", warrior->GetComponent<Warrior>()->hitEvent, manager->crewHitEvent},
        {"archer's hits", archer->GetComponent<Archer>()->hitEvent, manager->crewHitEvent},
        {"arrow shot", arrow->GetComponent<Projectile>()->onArrowShoot, manager->arrowShootEvent},
        {"enemy arrow shot", enemyArrow->GetComponent<Projectile>()->onArrowShoot, manager->arrowShootEvent},
        {"enemy death", enemy->GetComponent<EnemySoldierController>()->enemyDeathEvent,
         manager->enemyDeathEvent},
        {"player hurt", player->GetComponent<HurtEventReceiver>()->hurtEvent, manager->receiveDamageEvent},
        {"player dead", player->deadEvent, manager->deathEvent},
        {"order complete", store->orderCompleteEvent, manager->orderCompleteEvent},
    };
    for (const auto& c : cases) {
        // Asked separately because two null fields would compare as equal.
        EXPECT_NE(c.raised, nullptr) << c.what;
        EXPECT_EQ(c.raised, c.heard) << c.what;
    }
    EXPECT_NE(manager->crewHitEvent, manager->hitEvent) << "the player's hits sound apart from the army's";
}

// Every field set: the follow camera's shake, a channel for each meaning, and the settings'
// switches, on for a new player.
TEST_F(FeedbackScene, TheSceneHasOneDispatcherWithEveryFieldSet) {
    EXPECT_EQ(engine.FindObjectsOfType<HapticManager>().size(), 1u);
    ASSERT_NE(manager->cameraShake, nullptr);
    EXPECT_EQ(manager->cameraShake->gameObject().name(), content::kFollowCamera);
    // Held as untyped addresses because the element types differ. The number in a failure message
    // counts from 0 along these rows, so field 8 is sinkEvent.
    const void* fields[] = {
        manager->battleMode,        manager->unlockEvent,        manager->itemTransferEvent,
        manager->onResourceCollect, manager->unlockTriggerEvent, manager->battleStartEvent,
        manager->battleEndEvent,    manager->victoryEvent,       manager->sinkEvent,
        manager->crewGenerateEvent, manager->orderCompleteEvent, manager->receiveDamageEvent,
        manager->killEvent,         manager->deathEvent,         manager->arrowShootEvent,
        manager->hitEvent,          manager->crewHitEvent,       manager->generateItemEvent,
        manager->enemyDeathEvent};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_NE(fields[i], nullptr) << "channel field " << i;
    // Both carry a StackItem pointer, so the compiler would accept one in place of the other.
    EXPECT_NE(manager->itemTransferEvent, manager->generateItemEvent);

    platform::Assets& assets = engine.assets();
    const struct {
        platform::Variable<bool>* field;
        std::string_view name;
    } switches[] = {{manager->music, content::kMusicSwitchVariable},
                    {manager->sound, content::kSoundSwitchVariable},
                    {manager->vibration, content::kVibrationSwitchVariable}};
    for (const auto& s : switches) {
        // Compares the variable itself and not just its value: a switch wired to another variable
        // that happens to be on would otherwise pass.
        EXPECT_EQ(s.field, assets.FindVar<bool>(s.name)) << s.name;
        ASSERT_NE(s.field, nullptr) << s.name;
        EXPECT_TRUE(s.field->value()) << s.name;
    }
}

// A switch the player turned off before the game scene stays off: the scene only creates the
// switches that are not there yet.
TEST_F(FeedbackScene, ASwitchAlreadyOffStaysOffInTheNextScene) {
    // SetUp has already run the scene once with the switch on. The second load has to find it off
    // and leave it so.
    engine.assets().Var<bool>(content::kSoundSwitchVariable).SetValue(false);
    ASSERT_TRUE(engine.LoadScene(content::kGameScene));
    RunFrames(1);
    // The fixture's manager belongs to the scene just replaced, so the new dispatcher is looked
    // up.
    auto* next = engine.FindObjectOfType<HapticManager>();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->sound->value());
    // The other switch is the control: turning one off must not affect it.
    EXPECT_TRUE(next->music->value());
}

// The health reaction hears the player character's own health, and the binding ends with the
// dispatcher: a change after it has gone reaches nobody.
TEST_F(FeedbackScene, TheHealthBindingEndsWithTheDispatcher) {
    platform::Variable<int>& health = player->GetComponent<CharacterHealth>()->health;
    // Taken as a difference, because others may listen to the player's health as well; exactly one
    // listener has to go.
    const std::size_t bound = health.ChangedWithHistory.subscriberCount();
    engine.Destroy(&manager->gameObject());
    RunFrames(1);
    EXPECT_EQ(health.ChangedWithHistory.subscriberCount(), bound - 1);
    // The player outlives the dispatcher here, so his health can still change. From line to line
    // the manager pointer is no longer usable.
    health.SetValue(0);  // nothing left to call
}

// Every load of the game scene makes its own dispatcher, wired to the same app-wide channels and
// to the new scene's camera; the old one goes with its scene.
TEST_F(FeedbackScene, AReloadedSceneGetsAFreshDispatcher) {
    // Handles turn false once their object is gone, whereas the fixture's raw pointers could not
    // be tested after the load.
    const platform::Handle<HapticManager> first(manager);
    const platform::Handle<CameraShakeEffect> firstCamera(manager->cameraShake);
    // Saved before the load, because the old dispatcher cannot be asked for its fields afterwards.
    auto* const battleStart = manager->battleStartEvent;
    auto* const transfers = manager->itemTransferEvent;
    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(2);
    EXPECT_FALSE(first) << "the first scene's dispatcher ended with it";
    EXPECT_FALSE(firstCamera);
    ASSERT_EQ(engine.FindObjectsOfType<HapticManager>().size(), 1u);
    HapticManager* second = engine.FindObjectOfType<HapticManager>();
    EXPECT_EQ(second->battleStartEvent, battleStart);
    EXPECT_EQ(second->itemTransferEvent, transfers);
    ASSERT_NE(second->cameraShake, nullptr);
    // The camera has to be the one found in the new scene; a reference kept from the first would
    // point to a destroyed object.
    EXPECT_EQ(second->cameraShake, engine.FindObjectOfType<CameraShakeEffect>());
}

// The channels belong to the app and the dispatcher to the scene: once the scene has ended every
// channel has the listeners it had before the scene, so raising them touches no dead dispatcher.
class FeedbackLifetime : public testing_support::GameWorld {};

TEST_F(FeedbackLifetime, TheDispatchersSubscriptionsEndWithTheScene) {
    platform::Assets& assets = engine.assets();
    // The count needs a baseline without the game scene, so this fixture starts in the empty one
    // instead of deriving from FeedbackScene.
    ASSERT_TRUE(engine.LoadScene("Empty"));
    RunFrames(1);
    // Looks each variable and channel up by name at the time of the call and lists the subscriber
    // counts in a fixed order, so two results can be compared entry by entry and a difference
    // points to its channel.
    auto counts = [&] {
        return std::vector<std::size_t>{
            assets.Var<bool>(content::kMusicSwitchVariable, true).Changed.subscriberCount(),
            assets.Var<bool>(content::kInBattleTriggerVariable).Changed.subscriberCount(),
            assets.Chan<int>(content::kOnUnlockChannel).subscriberCount(),
            assets.Chan<StackItem*>(content::kItemTransferChannel).subscriberCount(),
            assets.Chan<std::string>(content::kResourceCollectChannel).subscriberCount(),
            assets.Chan<std::string>(content::kPlayerResourceCollectChannel).subscriberCount(),
            assets.Chan<>(content::kOwnerTriggerChannel).subscriberCount(),
            assets.Chan<>(content::kBattleStartedChannel).subscriberCount(),
            assets.Chan<>(content::kBattleEndedChannel).subscriberCount(),
            assets.Chan<>(content::kVictoryChannel).subscriberCount(),
            assets.Chan<>(content::kSinkChannel).subscriberCount(),
            assets.Chan<>(content::kCrewGenerateChannel).subscriberCount(),
            assets.Chan<>(content::kOrderCompleteChannel).subscriberCount(),
            assets.Chan<>(content::kPlayerHurtChannel).subscriberCount(),
            assets.Chan<>(content::kDeadChannel).subscriberCount(),
            assets.Chan<>(content::kArrowShootChannel).subscriberCount(),
            assets.Chan<HitInfo>(content::kPlayerHitChannel).subscriberCount(),
            assets.Chan<HitInfo>(content::kSoldierHitChannel).subscriberCount(),
            assets.Chan<StackItem*>(content::kGenerateItemChannel).subscriberCount(),
            assets.Chan<>(content::kEnemyDeathChannel).subscriberCount()};
    };
    const std::vector<std::size_t> before = counts();

    ASSERT_TRUE(engine.LoadSceneAsync(content::kGameScene));
    RunFrames(3);  // the dispatcher has started and subscribed
    HapticManager* manager = engine.FindObjectOfType<HapticManager>();
    ASSERT_NE(manager, nullptr);
    // Without this link the counts could match simply because the dispatcher had subscribed to
    // some other channel.
    EXPECT_EQ(manager->battleStartEvent, &assets.Chan<>(content::kBattleStartedChannel))
        << "the dispatcher holds the app's channel, not one of its own";
    const platform::Handle<HapticManager> dispatcher(manager);

    ASSERT_TRUE(engine.LoadSceneAsync("Empty"));
    RunFrames(2);
    // Checked first: as long as the dispatcher lives, its subscriptions are rightly still there
    // and the comparison would mean nothing.
    ASSERT_FALSE(dispatcher);
    EXPECT_EQ(counts(), before);

    // No expectation follows these calls; the test passes when they run through. A subscription
    // left behind would call into an object that has been destroyed.
    assets.Var<bool>(content::kMusicSwitchVariable).SetValue(false);
    assets.Var<bool>(content::kInBattleTriggerVariable).SetValue(true);
    assets.Chan<int>(content::kOnUnlockChannel).Raise(3);
    assets.Chan<std::string>(content::kResourceCollectChannel).Raise("Wood");
    assets.Chan<std::string>(content::kPlayerResourceCollectChannel).Raise("Wood");
    assets.Chan<>(content::kBattleStartedChannel).Raise();
    assets.Chan<>(content::kVictoryChannel).Raise();
    assets.Chan<>(content::kSinkChannel).Raise();
    assets.Chan<HitInfo>(content::kPlayerHitChannel).Raise(HitInfo{});
    RunFrames(1);
}

// Only the player character's harvests reach the dispatcher: a farming bot's swings and the items
// they pop stay off its channels, though the swings still go on the harvesters' own channel.
TEST_F(FeedbackScene, AFarmingBotsHarvestsStayQuiet) {
    auto* forest =
        Build("Forest", kForestSlot).GetComponentInChildren<ResourceSource::ResourceSourceController>();
    ASSERT_NE(forest, nullptr);
    // Counted on the harvesters' own channel, which shows that the bot really worked. Otherwise
    // the silence checked below could come from a bot that stood idle.
    int botSwings = 0;
    const platform::Subscription swings = engine.assets()
                                              .Chan<std::string>(content::kResourceCollectChannel)
                                              .Subscribe([&](const std::string&) { ++botSwings; });
    // Keeps the player away from the trees, so a harvest heard on the dispatcher's channels could
    // not be his.
    StandAt(kAway);
    platform::GameObject* bot = engine.Instantiate(std::string(content::kBotCrewTemplate));
    ASSERT_NE(bot, nullptr);
    bot->transform().SetPosition(forest->generators[0]->GetBotTargetPosition());
    // As the bot's farming does at its first node.
    bot->GetComponent<ResourceSource::SourceCollectHandler>()->SetEnabled(true);
    // Waits for a second swing so that the quiet is tested over more than the first contact with
    // the node.
    ASSERT_TRUE(RunUntil([&] { return botSwings >= 2; }, 10.0)) << "the bot harvests";
    RunFrames(120);  // the popped items land
    for (const std::string& what : heard) {
        // rfind with position 0 matches only at the beginning, so this tests for the prefix
        // whatever item follows it.
        EXPECT_EQ(what.rfind("onResourceCollect:", 0), std::string::npos) << what;
        EXPECT_EQ(what.rfind("generateItem:", 0), std::string::npos) << what;
    }
}

// The resource nodes make the island's wood, metal and fish: each item a player's hit pops out of
// a node is a generated item, as it sets off, before it lands in the bag.
struct NodeHarvest {
    // The key of the resource field to build, paired below with the item type to look for among
    // its nodes.
    const char* field;
    const char* itemType;
};

// Prints a failing parameter as field and item, for example "CornFarm/Fish".
void PrintTo(const NodeHarvest& harvest, std::ostream* out) {
    *out << harvest.field << "/" << harvest.itemType;
}

class PlayerHarvest : public FeedbackScene, public testing::WithParamInterface<NodeHarvest> {};

TEST_P(PlayerHarvest, EveryPoppedItemIsAGeneratedItem) {
    const std::string type = GetParam().itemType;
    // All three fields are built on the same slot; each parameter runs in a scene of its own, so
    // they do not meet.
    auto* field = Build(GetParam().field, kForestSlot)
                      .GetComponentInChildren<ResourceSource::ResourceSourceController>();
    ASSERT_NE(field, nullptr);
    ResourceSource::ResourceGenerator* node = nullptr;
    // A field may hold nodes of different kinds, so the node is chosen by its item type. The loop
    // does not stop at a match, and the last one is used.
    for (ResourceSource::ResourceGenerator* candidate : field->generators)
        if (candidate->ItemType() == type) node = candidate;
    ASSERT_NE(node, nullptr) << type;
    StandAt(node->transform().position());
    // Waits for the later of the two events; the item's creation must by then stand ahead of it in
    // the list.
    ASSERT_TRUE(RunUntilHeard("itemTransfer:" + type, 10.0)) << testing::PrintToString(heard);
    EXPECT_TRUE(InOrder(heard, {"generateItem:" + type, "itemTransfer:" + type}))
        << testing::PrintToString(heard);
}

INSTANTIATE_TEST_SUITE_P(Game, PlayerHarvest,
                         testing::Values(NodeHarvest{"Forest", "Wood"}, NodeHarvest{"StoneMine", "Metal"},
                                         NodeHarvest{"CornFarm", "Fish"}),
                         [](const testing::TestParamInfo<NodeHarvest>& info) {
                             // The item type names the test, so two entries with the same type
                             // would clash.
                             return std::string(info.param.itemType);
                         });

// The game scene's feedback as the player gets it: what sounds (every instance SoundManager
// starts, by key, in start order) and what pulses, from real game actions.
class FeedbackOutput : public FeedbackScene {
public:
    // One key per sound instance, in the order Poll first saw them. Entries stay after the sound
    // has ended.
    std::vector<std::string> played;

    void SetUp() override {
        FeedbackScene::SetUp();
        if (HasFatalFailure()) return;
        // Drops pulses from the scene's start, so a test counts those of its own actions.
        haptics().Clear();
        Step(3);  // the sea music's set loads
    }

    // The cast is unchecked and relies on the test engine having been set up with the recorder.
    platform::HapticsRecorder& haptics() { return static_cast<platform::HapticsRecorder&>(engine.haptics()); }
    // Polls after each single frame. Tests that look at sounds use this and not RunFrames, since a
    // sound that began and ended between two polls would be missed.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            RunFrames(1);
            Poll();
        }
    }
    // The counterpart of RunUntil that also polls the sounds, with the same limit of 60 frames to
    // the second.
    template <class Predicate>
    bool StepUntil(Predicate done, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0) && !done(); ++frame)
            Step();
        return done();
    }
    // Looks at everything played since SetUp, so it returns at once for a key heard earlier and
    // cannot wait for a second play.
    bool StepUntilPlayed(std::string_view key, double seconds) {
        return StepUntil([&] { return Plays(key) > 0; }, seconds);
    }
    int Plays(std::string_view key) const {
        return static_cast<int>(std::count(played.begin(), played.end(), key));
    }
    bool Pulsed(platform::HapticPattern pattern) { return haptics().Count(pattern) > 0; }
    // Tells instances apart by identity, not by key, so two sounds with the same key count twice
    // while one that plays on counts once.
    void Poll() {
        // Dead handles go first, which keeps the list short and leaves just live instances to
        // compare with.
        std::erase_if(seen_, [](const platform::Handle<SoundController>& s) { return !s; });
        for (SoundController* sound : SoundManager::ActiveSounds()) {
            if (std::none_of(seen_.begin(), seen_.end(), [&](const auto& s) { return s.get() == sound; })) {
                seen_.emplace_back(sound);
                played.push_back(sound->key);
            }
        }
    }
    // Builds a forest on its slot with each call, so a test calls it once and keeps the result. It
    // gives null if the forest has no nodes.
    ResourceSource::ResourceGenerator* Tree() {
        auto* forest =
            Build("Forest", kForestSlot).GetComponentInChildren<ResourceSource::ResourceSourceController>();
        return forest != nullptr && !forest->generators.empty() ? forest->generators[0] : nullptr;
    }
    // The first island's battle, its enemies felled at once.
    void WinTheFirstBattle() {
        // The ASSERTs in here end this helper but not the test that called it, so the caller has
        // to ask HasFatalFailure afterwards.
        const auto* book = engine.assets().Find<content::ChapterBook>(content::kChapterBookAsset);
        ASSERT_NE(book, nullptr);
        BattleManager* battle = BattleManager::Instance;
        ASSERT_NE(battle, nullptr);
        battle->OnBattleStarted(book->chapters.at(0).at(0).info);
        ASSERT_TRUE(StepUntil([&] { return battle->EnemyIsland != nullptr && Heard("battleStart"); }, 2.0));
        // The battle music must be playing before the enemies fall, or the victory would have
        // nothing to fade out.
        ASSERT_TRUE(StepUntilPlayed(kBattleMusicKey, 1.0));
        const std::vector<EnemySoldierController*> enemies = battle->EnemyIsland->Enemies;
        for (EnemySoldierController* enemy : enemies)
            enemy->GetComponent<CharacterHealth>()->health.SetValue(0);
        ASSERT_TRUE(StepUntil([&] { return Heard("victory"); }, 3.0));
    }

private:
    // The live sounds already written to played. Handles are used because a sound may end between
    // two polls.
    std::vector<platform::Handle<SoundController>> seen_;
};

TEST_F(FeedbackOutput, HarvestingWoodTicksAndSoundsTheChop) {
    ResourceSource::ResourceGenerator* tree = Tree();
    ASSERT_NE(tree, nullptr);
    StandAt(tree->GetBotTargetPosition());
    ASSERT_TRUE(StepUntilPlayed("wood_hit", 5.0));
    EXPECT_TRUE(Pulsed(platform::HapticPattern::Selection));
    // The waits follow the order of events, but each one merely asks whether the key has been
    // played, so they do not prove the order by themselves.
    EXPECT_TRUE(StepUntilPlayed("wood_factory", 2.0)) << "the chopped wood is made";
    EXPECT_TRUE(StepUntilPlayed("wood_take", 2.0)) << "and lands in the bag";
}

TEST_F(FeedbackOutput, CoinsLandingTogetherChimeOnce) {
    StandAt(kAway);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(player->AddGold(engine.Instantiate("Gold")->GetComponent<StackItem>()));
    std::vector<double> landed;
    // Notes the game time of each landing, because the expected number of chimes depends on how
    // far apart the coins come in.
    const platform::Subscription coins = manager->itemTransferEvent->Subscribe([&](StackItem* const& item) {
        if (item != nullptr && item->data && item->data->type == "Gold") landed.push_back(engine.time().time);
    });
    ASSERT_TRUE(StepUntil([&] { return landed.size() == 4; }, 3.0));
    // Gives a chime started by the last landing time to appear among the active sounds.
    Step(2);
    // What the throttle lets through: a coin more than a tenth of a second after the last one heard.
    int expected = 0;
    // Negative means that none has sounded yet. Landings at 1.00, 1.05, 1.08 and 1.20 give 2: the
    // first counts, the next two lie within a tenth of a second of it, and the last is 0.20 after
    // it.
    double last = -1.0;
    for (double at : landed)
        if (last < 0.0 || at - last > HapticManager::kThrottleSeconds) {
            ++expected;
            last = at;
        }
    // If the coins came in too far apart each would chime, and the test could not tell a throttle
    // from none.
    ASSERT_LT(expected, 4) << "the coins came in apart; the case shows nothing";
    EXPECT_EQ(Plays("gold_take"), expected);
}

TEST_F(FeedbackOutput, PayingAnUnlockPointSoundsTheSlot) {
    PaymentController* pad = nullptr;
    ASSERT_TRUE(
        StepUntil([&] { return (pad = engine.FindObjectOfType<PaymentController>()) != nullptr; }, 5.0));
    // The exact price in gold, so that standing on the pad is enough to complete the payment.
    engine.assets().Var<int>(content::kGoldAmountVariable).SetValue(pad->data->unlockGoldAmount);
    StandAt(pad->transform().position());
    ASSERT_TRUE(StepUntilPlayed("unlock_slot", 15.0));
    EXPECT_TRUE(Pulsed(platform::HapticPattern::Success));
}

// The charge and the battle music at the start; at the victory the music fades out and the win
// sounds a fifth of a second later.
TEST_F(FeedbackOutput, ABattleChargesWithItsMusicAndTheWinFollowsTheVictory) {
    // Returns in the step that heard the victory, so the next checks see the moment before the
    // delayed win sound.
    WinTheFirstBattle();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Plays("charge"), 1);
    EXPECT_EQ(Plays("win"), 0) << "not yet at the victory";
    // The music is still an active sound at this point; what has changed is the volume it is
    // heading for.
    SoundController* music = SoundManager::GetSound(kBattleMusicKey);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->volumeTarget(), 0.0f) << "fading out";
    // Real time is read here, and the delay is measured against the same clock.
    const double victory = engine.time().realTime;
    ASSERT_TRUE(StepUntilPlayed("win", 1.0));
    // The win's set loads on its first play, a frame after the call.
    EXPECT_GE(engine.time().realTime - victory, HapticManager::kWinDelaySeconds - 1e-9);
    EXPECT_LE(engine.time().realTime - victory, HapticManager::kWinDelaySeconds + 3.0 * kFrame);
    EXPECT_TRUE(StepUntil([] { return SoundManager::GetSound(kBattleMusicKey) == nullptr; }, 3.0))
        << "the faded battle music ends";
    // Shows that the fade is limited to the battle music.
    EXPECT_NE(SoundManager::GetSound(kSeaMusicKey), nullptr);
}

// The pair the health reaction gets must be (new, previous): a hit warns, the last one fails.
TEST_F(FeedbackOutput, ThePlayersHealthGoingDownWarnsAndReachingZeroFails) {
    platform::Variable<int>& health = player->GetComponent<CharacterHealth>()->health;
    health.SetValue(health.value() / 2);
    // Checked without running a frame: the pulse comes from within SetValue. Comparing the whole
    // list also rules out a second pulse.
    EXPECT_EQ(haptics().played(), std::vector<platform::HapticPattern>{platform::HapticPattern::Warning});
    health.SetValue(health.value() + 1);
    EXPECT_EQ(haptics().played().size(), 1u) << "healing is quiet";
    // The fatal change must give the failure pulse last, even though it is a loss of health too.
    health.SetValue(0);
    EXPECT_EQ(haptics().played().back(), platform::HapticPattern::Failure);
    // Unlike the pulses, sounds are seen by polling, so frames have to pass before they are
    // counted.
    Step(2);
    EXPECT_GE(Plays("hurt"), 1);
    EXPECT_EQ(Plays("die"), 1);
}

TEST_F(FeedbackOutput, TheSeaMusicPlaysFromTheStartAndItsSwitchCutsOnlyIt) {
    // The steps in SetUp have already let it load and start, so one play is on record before the
    // test does anything.
    EXPECT_EQ(Plays(kSeaMusicKey), 1);
    BattleManager::Instance->OnBattleStarted(
        engine.assets().Find<content::ChapterBook>(content::kChapterBookAsset)->chapters.at(0).at(0).info);
    ASSERT_TRUE(StepUntilPlayed(kBattleMusicKey, 2.0));
    // With both tracks active, one ending and the other playing on shows that the switch acts on
    // the sea music alone.
    manager->music->SetValue(false);
    Step(2);
    EXPECT_EQ(SoundManager::GetSound(kSeaMusicKey), nullptr);
    EXPECT_NE(SoundManager::GetSound(kBattleMusicKey), nullptr) << "the battle's music plays on";
    manager->music->SetValue(true);
    Step(3);
    // Turning the switch on starts a new instance, which Poll records as a second play; the first
    // ended when it was turned off.
    EXPECT_EQ(Plays(kSeaMusicKey), 2);
}

// With the sound off nothing new sounds, but the pulses still come.
TEST_F(FeedbackOutput, WithTheSoundOffThePulsesStillCome) {
    manager->sound->SetValue(false);
    // Taken after the switch is off. It still lists the sounds from the scene's start, so the
    // later comparison asks for nothing new rather than for an empty list.
    const std::vector<std::string> before = played;
    ResourceSource::ResourceGenerator* tree = Tree();
    ASSERT_NE(tree, nullptr);
    StandAt(tree->GetBotTargetPosition());
    // Waits on the channel and not on a sound, because no sound is due; the events still have to
    // reach the dispatcher.
    ASSERT_TRUE(StepUntil([&] { return Heard("itemTransfer:Wood"); }, 10.0));
    ASSERT_TRUE(player->AddGold(engine.Instantiate("Gold")->GetComponent<StackItem>()));
    ASSERT_TRUE(StepUntil([&] { return Heard("itemTransfer:Gold"); }, 3.0));
    Step(3);
    EXPECT_EQ(played, before);
    // A lower bound, since the player may swing more than once before the first wood lands.
    EXPECT_GE(haptics().Count(platform::HapticPattern::Selection), 3u) << "swing, wood and coin";
}

}  // namespace
