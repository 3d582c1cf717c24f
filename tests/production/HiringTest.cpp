#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "HiringWorld.h"
#include "platform/Tweens.h"

namespace hiring_testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class HiringTest : public HiringWorld {
protected:
    // Opens the station and runs until its first candidate has walked into the queue.
    Production::CrewHRItem& OpenWithLandedCandidate(int queueLimit = 1) {
        OpenStation(queueLimit);
        EXPECT_TRUE(RunUntil([this] { return station->FrontCandidate() != nullptr; }, 4.0));
        return *station->FrontCandidate();
    }
    // The game time of every coin the front candidate takes within `seconds`.
    std::vector<double> CoinTimes(double seconds) {
        std::vector<double> times;
        const std::shared_ptr<CrewHRItemData> front = record->crews.at(0);
        int last = front->payment;
        const double end = Now() + seconds;
        while (Now() < end) {
            RunFrames(1);
            for (; last > front->payment; --last)
                times.push_back(Now());
        }
        return times;
    }
};

TEST_F(HiringTest, TheFirstCandidateComesASecondAfterTheStationOpensPricedForNoBots) {
    OpenStation();
    RunSeconds(1.0 - 2 * kFrame);
    EXPECT_EQ(Waiting(), 0);
    RunSeconds(3 * kFrame);
    EXPECT_EQ(Payments(), std::vector<int>{10});
    ASSERT_NE(Candidate(0), nullptr);
    EXPECT_EQ(Tag(*Candidate(0)), 10);
    EXPECT_EQ(Candidate(0)->itemView->Type(), "Gold");
    // It walks in from the spawn point, and lands in the queue.
    EXPECT_TRUE(RunUntil([this] { return station->FrontCandidate() == Candidate(0); }, 2.0));
}

struct PaceCase {
    int gold;
    std::vector<double> waits;  // before each coin paid
    int tagAfter;
};

class PaymentPace : public HiringTest, public ::testing::WithParamInterface<PaceCase> {};

// The wait before each coin is itemDeliveryDelay ÷ min(gold + 1, still to pay); the player's
// gold falls with every coin, so a poor player pays slower and slower and then not at all.
TEST_P(PaymentPace, TheWaitBeforeEachCoinFollowsThePlayersGold) {
    const PaceCase& c = GetParam();
    MakePlayer(c.gold);
    OpenWithLandedCandidate();
    Enter();
    const double entered = Now();
    const std::vector<double> times = CoinTimes(4.0);
    ASSERT_EQ(times.size(), c.waits.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        // The first wait began before the zone noticed the player.
        const double previous = i == 0 ? entered : times[i - 1];
        const double lowest = i == 0 ? 0.0 : c.waits[i];
        // The wait itself, plus the frame of the payment step and the rounding to frames.
        EXPECT_GE(times[i] - previous, lowest - 1e-6) << "coin " << i;
        EXPECT_LE(times[i] - previous, c.waits[i] + 3 * kFrame + 1e-6) << "coin " << i;
    }
    EXPECT_EQ(Tag(*station->FrontCandidate()), c.tagAfter);
    EXPECT_EQ(gold().value(), c.gold - static_cast<int>(c.waits.size()));
    if (c.gold == 1000) {
        // About 2.93 s of waits and a frame per step.
        EXPECT_NEAR(times.back() - times.front(), 2.929 - 0.1 + 9 * kFrame, 9 * kFrame);
    }
}

INSTANTIATE_TEST_SUITE_P(Hiring, PaymentPace,
                         ::testing::Values(PaceCase{1000,
                                                    {1.0 / 10, 1.0 / 9, 1.0 / 8, 1.0 / 7, 1.0 / 6, 1.0 / 5,
                                                     1.0 / 4, 1.0 / 3, 1.0 / 2, 1.0},
                                                    0},
                                           PaceCase{3, {1.0 / 4, 1.0 / 3, 1.0 / 2}, 7}, PaceCase{0, {}, 10}));

TEST_F(HiringTest, TheLastCoinTurnsTheCandidateIntoABotAndItsPlatformLeaves) {
    prices.items = {3, 20, 30, 40, 50, 60, 70, 80};
    MakePlayer(1000);
    Production::CrewHRItem& candidate = OpenWithLandedCandidate();
    const platform::Handle<platform::GameObject> platformObject(candidate.gameObject());
    const glm::vec3 figure = candidate.crewDummy->transform().position();
    Enter();
    ASSERT_TRUE(RunUntil([this] { return record->crews.at(0)->payment == 0; }, 5.0));
    const double lastCoin = Now();
    RunSeconds(1.0 - 2 * kFrame);
    EXPECT_EQ(BotCount(), 0);
    EXPECT_EQ(Waiting(), 1);
    RunSeconds(3 * kFrame);
    ASSERT_EQ(BotCount(), 1);
    // The bot stands where the figure stood, the figure is gone, and the hire is booked at once.
    const platform::Transform* spawn = island.CrewSpawnPoint(0);
    ASSERT_EQ(spawn->children().size(), 1u);
    const glm::vec3 botAt = spawn->children()[0]->position();
    EXPECT_NEAR(glm::distance(botAt, figure), 0.0f, 1e-4f);
    EXPECT_EQ(candidate.crewDummy, nullptr);
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(engine.assets().Var<int>("farmerCount").value(), 1);

    // About two seconds after the last coin the next candidate's timer starts.
    ASSERT_TRUE(RunUntil([this, lastCoin] { return station->_nextCrewSpawnTime > lastCoin + 2.0; }, 2.0));
    EXPECT_NEAR(Now() - lastCoin, 2.0, 4 * kFrame);
    EXPECT_NEAR(station->_nextCrewSpawnTime, Now() + 3.0, 1e-6);
    // The platform walks to the leave point over a second and is gone.
    ASSERT_TRUE(platformObject);
    RunSeconds(0.5);
    const glm::vec3 leave = station->leavePoint->position();
    ASSERT_TRUE(platformObject);
    EXPECT_GT(glm::distance(platformObject->transform().position(), leave), 0.5f);
    RunSeconds(0.6);
    EXPECT_FALSE(platformObject);
    EXPECT_TRUE(station->crewStack->items.empty());
    // The next candidate costs the second price, once the spawn interval has passed.
    ASSERT_TRUE(RunUntil([this] { return Waiting() == 1; }, 4.0));
    EXPECT_EQ(Payments(), std::vector<int>{20});
}

// A bot that walks is teleported by its agent, so it stands on the walkable surface rather than
// in the air where the figure stood on its platform.
TEST_F(HiringTest, ABotWithAnAgentJoinsOnTheWalkableSurface) {
    engine.templates().Register("BotCrew", [](platform::GameObject& root) {
        root.AddComponent<FakeBot>();
        root.AddComponent<platform::NavAgent>();
    });
    platform::GameObject& ground = engine.CreateObject("Ground");
    ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground.AddComponent<platform::NavGeometry>(platform::NavGeometry::Kind::Ground,
                                               glm::vec3(80.0f, 1.0f, 80.0f));
    engine.System<platform::WalkableSurface>().Build();
    prices.items = {2, 20, 30, 40, 50, 60, 70, 80};
    MakePlayer(10);
    Production::CrewHRItem& candidate = OpenWithLandedCandidate();
    const glm::vec3 figure = candidate.crewDummy->transform().position();
    ASSERT_GT(figure.y, 0.1f);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return BotCount() == 1; }, 5.0));
    const glm::vec3 botAt = island.CrewSpawnPoint(0)->children().at(0)->position();
    EXPECT_NEAR(botAt.x, figure.x, 0.05f);
    EXPECT_NEAR(botAt.z, figure.z, 0.05f);
    EXPECT_NEAR(botAt.y, 0.0f, 0.05f);
}

// A restart finds the candidates where they were: a half-paid one with its remaining price, and
// one paid in full whose bot had not come yet joins now (the gold is not lost).
TEST_F(HiringTest, ARestartKeepsWhatEachCandidateStillOwes) {
    record->crews.push_back(std::make_shared<CrewHRItemData>(CrewHRItemData{8, {}}));
    MakePlayer(1000);
    OpenStation();
    ASSERT_NE(Candidate(0), nullptr);
    EXPECT_EQ(Tag(*Candidate(0)), 8);
    Enter();
    const std::vector<double> times = CoinTimes(6.0);
    EXPECT_EQ(times.size(), 8u);
    EXPECT_EQ(gold().value(), 992);
    EXPECT_EQ(BotCount(), 1);
}

TEST_F(HiringTest, ACandidateSavedPaidInFullStillBecomesABot) {
    record->crews.push_back(std::make_shared<CrewHRItemData>(CrewHRItemData{0, {}}));
    OpenStation();
    RunSeconds(1.0 + 2 * kFrame);
    EXPECT_EQ(BotCount(), 1);
    EXPECT_EQ(Waiting(), 0);
}

class BattleWhileWalkingIn : public HiringTest, public ::testing::WithParamInterface<int> {};

// Bots hired while the battle ran lower the list price; the front candidate never pays more than
// the price it would have now.
TEST_P(BattleWhileWalkingIn, CandidatesLeaveForTheBattleAndComeBackToTheirPlaces) {
    const int botsDuringBattle = GetParam();
    prices.items = {50, 30, 30, 30, 30, 30, 30, 30};
    OpenStation(2);
    ASSERT_TRUE(RunUntil([this] { return !station->crewStack->UpdateItems.empty(); }, 2.0));
    RunFrames(3);
    ASSERT_FALSE(station->crewStack->UpdateItems.empty());
    const int queued = Waiting();
    station->OnBattleStart();
    RunFrames(1);
    EXPECT_TRUE(station->crewStack->UpdateItems.empty());
    ASSERT_EQ(station->crewStack->items.size(), static_cast<std::size_t>(queued));
    std::vector<glm::vec3> slots;
    for (const auto& item : station->crewStack->items)
        slots.push_back(item->transform().position());
    RunSeconds(0.1);
    RunSeconds(1.0 + 2 * kFrame);
    const glm::vec3 leave = station->leavePoint->position();
    for (const auto& item : station->crewStack->items)
        EXPECT_NEAR(glm::distance(item->transform().position(), leave), 0.0f, 1e-4f);
    EXPECT_EQ(Waiting(), queued);
    // Nothing is produced or paid while the battle runs.
    RunSeconds(5.0);
    EXPECT_EQ(Waiting(), queued);

    Bots(botsDuringBattle);
    station->OnBattleEnd();
    for (std::size_t i = 0; i < slots.size(); ++i)
        EXPECT_NEAR(glm::distance(station->crewStack->items[i]->transform().position(), slots[i]), 0.0f,
                    1e-4f);
    const int expected = botsDuringBattle > 0 ? 30 : 50;
    EXPECT_EQ(record->crews[0]->payment, expected);
    EXPECT_EQ(Tag(*Candidate(0)), expected);
    // Only the first candidate is repriced.
    if (queued > 1) {
        EXPECT_EQ(record->crews[1]->payment, 50);
    }
    RunFrames(2);
    EXPECT_NEAR(glm::distance(station->crewStack->items[0]->transform().position(), slots[0]), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Hiring, BattleWhileWalkingIn, ::testing::Values(0, 1));

TEST_F(HiringTest, ABattleEndingAtAnEmptyStationHoldsTheNextCandidateForFiveSeconds) {
    OpenStation();
    RunSeconds(0.5);
    station->OnBattleStart();
    RunSeconds(2.0);
    station->OnBattleEnd();
    const double ended = Now();
    ASSERT_TRUE(RunUntil([this] { return Waiting() > 0; }, 8.0));
    EXPECT_GE(Now() - ended, 5.0 - 1e-6);
    EXPECT_LE(Now() - ended, 5.0 + 3 * kFrame);
}

// Bot n stands on spawn point n, so every waiting candidate holds a point: a candidate comes only
// while bots and waiting candidates are fewer than the points.
TEST_F(HiringTest, CandidatesComeOnlyForSpawnPointsStillFree) {
    const struct {
        int spawnPoints;
        int bots;
        int queueLimit;
        int waiting;
    } cases[] = {
        {2, 2, 2, 0},  // every point has its bot
        {2, 1, 2, 1},  // one point left: one candidate, though the queue has room for two
        {2, 0, 2, 2},
        {8, 0, 2, 2},  // the queue is the limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.spawnPoints << " points, " << c.bots << " bots");
        crews.container.list.clear();
        island.SetCrewSpawnPoints({});
        SpawnPoints(c.spawnPoints);
        Bots(c.bots);
        record = std::make_shared<CrewHRData>();
        if (station != nullptr) engine.Destroy(&station->gameObject());
        RunFrames(1);
        OpenStation(c.queueLimit);
        RunSeconds(10.0);
        EXPECT_EQ(Waiting(), c.waiting);
    }
}

// A queue restored with more candidates than free points (an older save, a longer queue): the
// first is hired, the next takes no coin, and no two bots share a point.
TEST_F(HiringTest, NoCandidateIsPaidWhenEveryPointHasItsBot) {
    island.SetCrewSpawnPoints({});
    SpawnPoints(2);
    Bots(1);
    record->crews.push_back(std::make_shared<CrewHRItemData>(CrewHRItemData{3, {}}));
    record->crews.push_back(std::make_shared<CrewHRItemData>(CrewHRItemData{3, {}}));
    MakePlayer(100);
    OpenStation(2);
    Enter();
    ASSERT_TRUE(RunUntil([this] { return BotCount() == 2; }, 6.0));
    RunSeconds(10.0);
    EXPECT_EQ(BotCount(), 2);
    EXPECT_EQ(Payments(), std::vector<int>{3});
    EXPECT_EQ(gold().value(), 97);
    ASSERT_NE(station->FrontCandidate(), nullptr);
    EXPECT_EQ(Tag(*station->FrontCandidate()), 3);
}

// Coins paid for a candidate that cannot create its bot would be gone for nothing: it takes none,
// and once it can hire the station brings its bot rather than wait for ever.
TEST_F(HiringTest, ACandidateWithoutCrewRecordsTakesNoCoinAndTheStationDoesNotStall) {
    record->crews.push_back(std::make_shared<CrewHRItemData>(CrewHRItemData{3, {}}));
    MakePlayer(100);
    OpenStation();
    ASSERT_NE(Candidate(0), nullptr);
    Candidate(0)->crewDataHandler = nullptr;
    Enter();
    RunSeconds(8.0);
    EXPECT_EQ(gold().value(), 100);
    EXPECT_EQ(Payments(), std::vector<int>{3});
    EXPECT_EQ(BotCount(), 0);

    Candidate(0)->crewDataHandler = &crews;
    ASSERT_TRUE(RunUntil([this] { return BotCount() == 1; }, 6.0));
    EXPECT_EQ(gold().value(), 97);
    EXPECT_EQ(Waiting(), 0);
}

TEST_F(HiringTest, APaidCandidateWhoseBotCannotComeKeepsItsRecordUntilItCan) {
    record->crews.push_back(std::make_shared<CrewHRItemData>(CrewHRItemData{0, {}}));
    OpenStation();
    ASSERT_NE(Candidate(0), nullptr);
    Candidate(0)->crewDataHandler = nullptr;
    RunSeconds(8.0);
    // Saved as paid: a later start with the crew records brings the bot, the gold is not lost.
    EXPECT_EQ(Payments(), std::vector<int>{0});
    EXPECT_FALSE(Candidate(0)->IsJoining());
    EXPECT_EQ(BotCount(), 0);

    Candidate(0)->crewDataHandler = &crews;
    ASSERT_TRUE(RunUntil([this] { return BotCount() == 1; }, 4.0));
    EXPECT_EQ(Waiting(), 0);
    // And the station goes on: the next candidate comes.
    EXPECT_TRUE(RunUntil([this] { return Waiting() == 1 && Candidate(0) != nullptr; }, 8.0));
}

// A save may hold more waiting candidates than the queue has places: the ones beyond it wait
// with what was paid for them and walk in, before any new candidate, once there is room.
TEST_F(HiringTest, CandidatesBeyondTheQueueWaitForRoomWithWhatTheyPaid) {
    for (const int owed : {5, 10, 10})
        record->crews.push_back(std::make_shared<CrewHRItemData>(CrewHRItemData{owed, {}}));
    const std::shared_ptr<CrewHRItemData> third = record->crews[2];
    MakePlayer(1000);
    OpenStation(2);
    EXPECT_EQ(Payments(), (std::vector<int>{5, 10, 10}));
    EXPECT_NE(Candidate(1), nullptr);
    EXPECT_EQ(Candidate(2), nullptr);
    RunSeconds(5.0);
    EXPECT_EQ(Waiting(), 3) << "no new candidate while one waits";

    Enter();
    ASSERT_TRUE(RunUntil([this] { return BotCount() == 1; }, 5.0));
    Leave();
    EXPECT_EQ(gold().value(), 995);
    ASSERT_TRUE(RunUntil([third] { return static_cast<bool>(third->view); }, 8.0));
    EXPECT_EQ(Payments(), (std::vector<int>{10, 10}));
    EXPECT_EQ(record->crews[1], third);
    EXPECT_EQ(Tag(*Candidate(1)), 10);
    RunSeconds(10.0);
    EXPECT_EQ(Waiting(), 2);
}

}  // namespace
}  // namespace hiring_testing
