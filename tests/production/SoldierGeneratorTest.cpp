#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "characters/OwnerController.h"
#include "content/DataHandlers.h"
#include "content/IslandLayout.h"
#include "content/ItemTemplates.h"
#include "content/SoldierGeneratorTemplates.h"
#include "content/StoreTemplates.h"
#include "core/ArmyDataHandler.h"
#include "core/ArmyRoster.h"
#include "core/GameManager.h"
#include "core/RecordOwner.h"
#include "core/SavedCounts.h"
#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/UiElements.h"
#include "production/CoinPayment.h"
#include "production/DummyController.h"
#include "production/SoldierFactory.h"
#include "production/SoldierGenerator.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"
#include "support/PayingPlayer.h"
#include "support/TestWorld.h"

namespace {

using DataManagement::Handlers::ArmyDataHandler;

// Stands in for a soldier: joining the army puts its record into the army's list, as the roster
// does when it gives the soldier its stand.
class FakeSoldier final : public platform::Component, public RecordOwner<SoldierData>, public SoldierSpawn {
public:
    void Init(const std::shared_ptr<SoldierData>& r) override { record = r; }
    void OnSpawn() override {
        spawnedAt = transform().position();
        if (army != nullptr) army->container.list.push_back(record);
    }
    std::shared_ptr<SoldierData> record;
    ArmyDataHandler* army = nullptr;
    glm::vec3 spawnedAt{0.0f};
};

// Stands in for the roster: full when the test says so.
class FakeRoster final : public ArmyRoster {
public:
    void Init() override {}
    bool ArmyIsFull() const override { return full; }
    bool full = false;
};

// A station from the real templates at the origin, with stand-in soldiers and army, and a
// player the test moves into the zone.
class SoldierGeneratorTest : public testing_support::TestWorld {
protected:
    static constexpr glm::vec3 kInZone{0.0f, 0.0f, -1.9f};
    static constexpr glm::vec3 kAway{0.0f, 0.0f, -14.0f};

    ArmyDataHandler army{"ArmyDataHandler"};
    FakeRoster roster;
    std::shared_ptr<GeneratorData> record = std::make_shared<GeneratorData>();
    Production::SoldierGenerator* generator = nullptr;
    Production::SoldierFactory* factory = nullptr;
    platform::GameObject* player = nullptr;
    bool withSoldiers = true;

    void SetUp() override {
        content::RegisterItemTemplates(engine);
        content::ContentError error;
        ASSERT_TRUE(content::RegisterStores(engine, error)) << error.Describe();
        ASSERT_TRUE(content::RegisterSoldierGenerators(engine, error)) << error.Describe();
        for (const char* type : {"Warrior", "Archer"}) {
            if (!withSoldiers) break;
            engine.templates().Register(std::string("Soldiers/") + type, [this](platform::GameObject& root) {
                root.AddComponent<FakeSoldier>().army = &army;
            });
        }
        army.warriorCount = engine.assets().Var<int>("warriorCount");
        army.archerCount = engine.assets().Var<int>("archerCount");
        platform::GameObject& manager = engine.CreateObject("GameManager");
        manager.AddComponent<GameManager>().armyController = &roster;
        engine.assets().Var<float>(content::kSoldierDeliveryDelayVariable).SetValue(1.0f);
        engine.assets().Var<float>(content::kSoldierGenerateIntervalVariable).SetValue(2.0f);
    }

    // Soldiers already in the army.
    void Soldiers(const char* type, int count) {
        for (int i = 0; i < count; ++i) {
            auto soldier = std::make_shared<SoldierData>();
            soldier->type = type;
            soldier->index = static_cast<int>(army.container.list.size());
            army.container.list.push_back(soldier);
        }
    }
    int Count(const char* type) const {
        int n = 0;
        for (const auto& soldier : army.container.list)
            n += soldier->type == type ? 1 : 0;
        return n;
    }

    // The warrior station priced 20 + 5 per warrior, opened with the record as it stands.
    Production::SoldierGenerator& Open(std::string_view path = content::kWarriorGeneratorTemplate,
                                       int goldNeed = 20, int increment = 5) {
        platform::GameObject* object = engine.Instantiate(path);
        factory = object->GetComponent<Production::SoldierFactory>();
        generator = object->GetComponent<Production::SoldierGenerator>();
        factory->armyDataHandler = &army;
        generator->armyDataHandler = &army;
        factory->goldNeed = goldNeed;
        factory->increment = increment;
        record->key = path == content::kWarriorGeneratorTemplate ? "WarriorGenerator" : "ArcherGenerator";
        factory->Init(record);
        return *generator;
    }

    void MakePlayer(int coins) {
        player = &testing_support::MakePayingPlayer(engine, kAway, gold(), coins);
        RunFrames(1);
    }
    void Enter() { player->transform().SetPosition(kInZone); }
    void Leave() { player->transform().SetPosition(kAway); }

    platform::Variable<int>& gold() { return engine.assets().Var<int>("goldAmount"); }
    double Now() const { return engine.time().time; }
    std::string Sign() const { return generator->goldText->text; }
    float SignAlpha() const { return generator->dummyController->hireCanvas->alpha; }

    // The game time of every coin paid within `seconds`.
    std::vector<double> CoinTimes(double seconds) {
        std::vector<double> times;
        int last = record->paidGoldAmount;
        const double end = Now() + seconds;
        while (Now() < end) {
            RunFrames(1);
            for (; last < record->paidGoldAmount; ++last)
                times.push_back(Now());
        }
        return times;
    }
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) {
            if (done()) return true;
            RunFrames(1);
        }
        return done();
    }
};

TEST(PaymentStepWait, TheDivisorIsCappedByTheGoldAndNothingToPayWaitsNoTime) {
    const struct {
        int gold;
        int divisor;
        double wait;
    } cases[] = {
        {1000, 35, 1.0 / 35},
        {34, 35, 1.0 / 35},
        {4, 35, 0.2},
        {1, 35, 0.5},
        {0, 35, 1.0},
        // A count gone negative waits like no gold; a price of 0 would divide into infinity.
        {-3, 35, 1.0},
        {5, 0, 0.0},
        {0, 0, 0.0},
        {5, -2, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Production::PaymentStepWait(1.0f, c.gold, c.divisor), c.wait)
            << c.gold << " gold, divisor " << c.divisor;
}

// Base 20, increment 5: every warrior makes the next one 5 dearer; archers count only at their
// own station.
TEST_F(SoldierGeneratorTest, ThePriceRisesWithTheSoldiersOfItsOwnTypeOnly) {
    Soldiers("Warrior", 3);
    Soldiers("Archer", 4);
    MakePlayer(100);
    Open();
    EXPECT_EQ(generator->_goldNeed, 35);
    EXPECT_EQ(Sign(), "35");
    Enter();
    ASSERT_TRUE(RunUntil([this] { return Count("Warrior") == 4; }, 10.0));
    EXPECT_EQ(gold().value(), 65);
    EXPECT_EQ(record->paidGoldAmount, 0);
    EXPECT_EQ(generator->_goldNeed, 40);
    // The recruit appeared where the figure stood, and the figure went.
    FakeSoldier* recruit = army.container.list.back()->View->GetComponent<FakeSoldier>();
    EXPECT_LT(glm::distance(recruit->spawnedAt, generator->dummyController->standPosition->position()), 0.3f);
    EXPECT_FALSE(generator->dummyController->IsShown());
    EXPECT_EQ(SignAlpha(), 0.0f);
    // The next figure walks in after the pause, priced for four warriors.
    RunSeconds(2.1);
    EXPECT_TRUE(generator->dummyController->IsShown());
    EXPECT_EQ(Sign(), std::to_string(40 - record->paidGoldAmount));
}

TEST_F(SoldierGeneratorTest, ArchersAtTheArcherStationAreNotPricedByWarriors) {
    Soldiers("Warrior", 6);
    Soldiers("Archer", 1);
    Open(content::kArcherGeneratorTemplate, 25, 10);
    EXPECT_EQ(generator->_goldNeed, 35);
}

// A restart keeps what was paid: the sign shows the rest, and exactly the rest completes it.
TEST_F(SoldierGeneratorTest, ARestartWithAHalfPaidRecruitShowsAndTakesOnlyTheRest) {
    Soldiers("Warrior", 3);
    record->paidGoldAmount = 12;
    MakePlayer(23);
    Open();
    EXPECT_EQ(Sign(), "23");
    // The station waits a frame for the army to be set up; then the figure walks from the base to
    // its stand, and the sign fades in once it is there.
    RunFrames(1);
    EXPECT_TRUE(generator->dummyController->IsShown());
    RunSeconds(0.9);
    EXPECT_EQ(SignAlpha(), 0.0f);
    RunSeconds(0.4);
    EXPECT_FLOAT_EQ(SignAlpha(), 1.0f);
    EXPECT_LT(glm::distance(generator->dummyController->figureAgent->transform().position(),
                            generator->dummyController->standPosition->position()),
              0.3f);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return Count("Warrior") == 4; }, 20.0));
    EXPECT_EQ(gold().value(), 0);
}

struct PaceCase {
    int gold;
    int paid;                   // toward the recruit before the player comes
    std::vector<double> waits;  // before each coin
};

class SoldierPaymentPace : public SoldierGeneratorTest, public ::testing::WithParamInterface<PaceCase> {};

// The divisor is the whole price (35), not what is left of it, and the player's gold as it falls.
TEST_P(SoldierPaymentPace, TheWaitBeforeEachCoinFollowsThePlayersGoldAndThePrice) {
    const PaceCase& c = GetParam();
    Soldiers("Warrior", 3);
    record->paidGoldAmount = c.paid;
    MakePlayer(c.gold);
    Open();
    RunSeconds(1.5);
    Enter();
    const double entered = Now();
    const std::vector<double> times = CoinTimes(c.gold >= 35 ? 1.0 : 5.0);
    ASSERT_GE(times.size(), c.waits.size());
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
        const double previous = i == 0 ? entered : times[i - 1];
        // The wait, plus the step's frame and the rounding to frames.
        if (i > 0) {
            EXPECT_GE(times[i] - previous, c.waits[i] - 1e-6) << "coin " << i;
        }
        EXPECT_LE(times[i] - previous, c.waits[i] + 3 * kFrame + 1e-6) << "coin " << i;
    }
    if (c.gold < 35 - c.paid) {
        // Out of gold: every further step waits the whole delay and pays nothing.
        EXPECT_EQ(times.size(), c.waits.size());
        EXPECT_EQ(Sign(), std::to_string(35 - c.paid - c.gold));
    }
}

INSTANTIATE_TEST_SUITE_P(Gold, SoldierPaymentPace,
                         ::testing::Values(PaceCase{1000, 0, std::vector<double>(20, 1.0 / 35)},
                                           PaceCase{4, 0, {0.2, 0.25, 1.0 / 3, 0.5}},
                                           // The last coins of a rich player come as fast as the
                                           // first: the divisor stays the price, not the rest.
                                           PaceCase{1000, 32, std::vector<double>(3, 1.0 / 35)}));

struct BattleCase {
    const char* what;
    int warriors;
    int lost;
    int paid;
    int priceAfter;
    int paidAfter;
    const char* sign;
};

class SoldierBattleEnd : public SoldierGeneratorTest, public ::testing::WithParamInterface<BattleCase> {};

// After a battle the price follows the army that came back, and gold already paid is folded into
// a lower price when that is cheaper for the player.
TEST_P(SoldierBattleEnd, RepricesFromTheSoldiersLeft) {
    const BattleCase& c = GetParam();
    Soldiers("Warrior", c.warriors);
    record->paidGoldAmount = c.paid;
    Open();
    army.container.list.resize(army.container.list.size() - static_cast<std::size_t>(c.lost));
    engine.assets().Chan<>("battleEndedEvent").Raise();
    EXPECT_EQ(generator->_goldNeed, c.priceAfter) << c.what;
    EXPECT_EQ(record->paidGoldAmount, c.paidAfter) << c.what;
    EXPECT_EQ(Sign(), c.sign) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, SoldierBattleEnd,
                         ::testing::Values(BattleCase{"2 of 5 warriors died", 5, 2, 10, 35, 10, "25"},
                                           // The paid amount, not a lowered price, keeps
                                           // the gold: a restart prices from the army again.
                                           BattleCase{"no losses", 3, 0, 10, 35, 10, "25"}));

// A price lowered below what was paid: the recruit counts as paid and comes at once, and no more
// gold is taken for it.
TEST_F(SoldierGeneratorTest, ABattleThatLowersThePriceBelowThePaidAmountBringsTheRecruit) {
    Soldiers("Warrior", 10);
    record->paidGoldAmount = 30;
    MakePlayer(100);
    Open();
    RunFrames(2);
    EXPECT_EQ(generator->_goldNeed, 70);
    army.container.list.clear();
    engine.assets().Chan<>("battleEndedEvent").Raise();
    EXPECT_EQ(generator->_goldNeed, 20);
    EXPECT_EQ(record->paidGoldAmount, 30);
    EXPECT_EQ(Sign(), "-10");
    Enter();
    RunFrames(2);
    EXPECT_EQ(Count("Warrior"), 1);
    EXPECT_EQ(record->paidGoldAmount, 0);
    EXPECT_EQ(generator->_goldNeed, 25);
    EXPECT_EQ(gold().value(), 100);
}

// A full army stops the station at once, with the figure where it was; room again brings the
// figure in again from the base, still owing what was left.
TEST_F(SoldierGeneratorTest, AFullArmyPausesTheStationAndRoomResumesItWithThePaidDownAmount) {
    Soldiers("Warrior", 3);
    MakePlayer(100);
    Open();
    RunSeconds(1.5);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return record->paidGoldAmount >= 5; }, 5.0));
    roster.full = true;
    engine.assets().Chan<bool>("isArmyFullEvent").Raise(true);
    const int paid = record->paidGoldAmount;
    EXPECT_FALSE(generator->IsRunning());
    RunSeconds(3.0);
    EXPECT_EQ(record->paidGoldAmount, paid);
    EXPECT_EQ(gold().value(), 100 - paid);
    EXPECT_EQ(Count("Warrior"), 3);
    EXPECT_TRUE(generator->dummyController->IsShown());

    roster.full = false;
    Leave();
    engine.assets().Chan<bool>("isArmyFullEvent").Raise(false);
    EXPECT_TRUE(generator->IsRunning());
    EXPECT_EQ(Sign(), std::to_string(35 - paid));
    EXPECT_LT(glm::distance(generator->dummyController->figureAgent->transform().position(),
                            generator->dummyController->basePosition->position()),
              0.01f);
    RunSeconds(1.0);
    EXPECT_EQ(record->paidGoldAmount, paid);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return Count("Warrior") == 4; }, 10.0));
    EXPECT_EQ(gold().value(), 65);
}

// At a start the stations open before the army has its soldiers back: a station must not send
// its figure in when the army turns out full a moment later.
TEST_F(SoldierGeneratorTest, AStationOpenedJustBeforeTheArmyFillsStaysHidden) {
    record->paidGoldAmount = 7;
    MakePlayer(100);
    Open();
    roster.full = true;
    engine.assets().Chan<bool>("isArmyFullEvent").Raise(true);
    Enter();
    RunSeconds(3.0);
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_FALSE(generator->dummyController->IsShown());
    EXPECT_EQ(SignAlpha(), 0.0f);
    EXPECT_EQ(gold().value(), 100);
    roster.full = false;
    Leave();
    engine.assets().Chan<bool>("isArmyFullEvent").Raise(false);
    EXPECT_TRUE(generator->dummyController->IsShown());
    EXPECT_EQ(Sign(), "13");
}

TEST_F(SoldierGeneratorTest, AStationOpenedWithAFullArmyWaitsForRoom) {
    roster.full = true;
    MakePlayer(100);
    Open();
    Enter();
    RunSeconds(3.0);
    EXPECT_FALSE(generator->IsRunning());
    EXPECT_FALSE(generator->dummyController->IsShown());
    EXPECT_EQ(gold().value(), 100);
    roster.full = false;
    engine.assets().Chan<bool>("isArmyFullEvent").Raise(false);
    ASSERT_TRUE(RunUntil([this] { return Count("Warrior") == 1; }, 10.0));
}

// The pile shows a few coins of the recruit being paid for and empties when it comes, so a long
// game leaves no heap of coins (nor coin objects) at the station.
TEST_F(SoldierGeneratorTest, CoinsPaidIntoTheStationDoNotPileUp) {
    MakePlayer(1000);
    Open(content::kWarriorGeneratorTemplate, 20, 0);
    Enter();
    const auto coinsInScene = [this] {
        int n = 0;
        for (StackItem* item : engine.FindObjectsOfType<StackItem>())
            n += item->data && item->data->type == "Gold" ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(RunUntil([this] { return record->paidGoldAmount >= 18; }, 10.0));
    RunSeconds(0.5);
    const StackController& pile = *generator->goldStack;
    const int shown = engine.assets()
                          .Object<content::SoldierGeneratorSettings>(content::kSoldierGeneratorSettingsAsset)
                          .shownCoins;
    EXPECT_LE(static_cast<int>(pile.items.size()), shown);
    ASSERT_TRUE(RunUntil([this] { return Count("Warrior") == 3; }, 20.0));
    // Every coin paid has landed and gone, save those of the recruit now being paid for: none
    // left hanging in the air.
    Leave();
    RunSeconds(1.0);
    EXPECT_LE(static_cast<int>(pile.items.size()), std::min(shown, record->paidGoldAmount));
    EXPECT_TRUE(pile.UpdateItems.empty());
    EXPECT_EQ(coinsInScene(), static_cast<int>(pile.items.size()));
}

// Without the soldier's template a recruit could not come: the station takes no coin, and gold
// already paid toward one stays paid.
class SoldierGeneratorWithoutSoldiersTest : public SoldierGeneratorTest {
protected:
    SoldierGeneratorWithoutSoldiersTest() { withSoldiers = false; }
};

TEST_F(SoldierGeneratorWithoutSoldiersTest, AStationWhoseSoldierCannotBeMadeTakesNoGold) {
    record->paidGoldAmount = 20;
    MakePlayer(100);
    Open();
    Enter();
    RunSeconds(5.0);
    EXPECT_EQ(gold().value(), 100);
    EXPECT_EQ(record->paidGoldAmount, 20);
    EXPECT_FALSE(generator->TakesGold());
}

// The dearest recruit the designer files allow, the dearest station's with the army full of its
// type, may be half paid in a save: that is no damage.
class SoldierSaveLimitTest : public testing_support::TestWorld {};

TEST_F(SoldierSaveLimitTest, TheSavedPaymentMayReachTheDearestRecruitTheFilesAllow) {
    content::RegisterItemTemplates(engine);
    content::ContentError error;
    ASSERT_TRUE(content::RegisterStores(engine, error)) << error.Describe();
    const platform::Json dear = platform::Json::parse(R"({
        "itemDeliveryDelay": 1.0, "generateInterval": 2.0, "shownCoins": 10,
        "WarriorGenerator": {"goldNeed": 100000, "increment": 100000},
        "ArcherGenerator": {"goldNeed": 5, "increment": 1}})");
    ASSERT_TRUE(content::RegisterSoldierGenerators(engine, dear, "soldier_generators.json", error))
        << error.Describe();
    content::IslandLayout island;
    island.standPositions.resize(12);
    content::FillSaveLimits(engine, island);
    const auto& limits = engine.assets().Object<DataManagement::SaveLimits>(content::kSaveLimitsAsset);
    EXPECT_EQ(limits.maxRecruitPrice, 1'300'000);
}

// With the army full the station takes no gold, and its sign says why in place of a price no one
// can pay; the price comes back when the army has room. The sign tells it from the start as well,
// before any recruit has walked in.
TEST_F(SoldierGeneratorTest, TheSignSaysTheArmyIsFullInPlaceOfThePrice) {
    const auto fullSign = [this]() -> platform::GameObject& {
        platform::Transform* sign = generator->transform().Find("ArmyFullSign");
        EXPECT_NE(sign, nullptr);
        return sign->gameObject();
    };
    const auto fullText = [&] {
        const platform::Text* text = fullSign().GetComponentInChildren<platform::Text>(true);
        return text != nullptr ? text->text : std::string();
    };
    const auto priceShown = [this] { return generator->goldText->gameObject().activeInHierarchy(); };

    Soldiers("Warrior", 2);
    Open();
    RunSeconds(1.5);
    EXPECT_FALSE(fullSign().activeInHierarchy());
    EXPECT_TRUE(priceShown());
    EXPECT_EQ(Sign(), "30");

    roster.full = true;
    engine.assets().Chan<bool>("isArmyFullEvent").Raise(true);
    EXPECT_TRUE(fullSign().activeInHierarchy());
    EXPECT_EQ(fullText(), "Army full");
    EXPECT_FALSE(priceShown());

    roster.full = false;
    engine.assets().Chan<bool>("isArmyFullEvent").Raise(false);
    RunSeconds(1.5);
    EXPECT_FALSE(fullSign().activeInHierarchy());
    EXPECT_TRUE(priceShown());
    EXPECT_EQ(Sign(), "30");

    generator->gameObject().engine().Destroy(&generator->gameObject());
    RunFrames(1);
    roster.full = true;
    Open();
    RunFrames(1);
    EXPECT_TRUE(fullSign().activeInHierarchy());
    EXPECT_FALSE(priceShown());
}

}  // namespace
