#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PlayReport.h"
#include "content/Content.h"
#include "content/Frame.h"
#include "content/MatchScoreboard.h"
#include "core/CrewDataHandler.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "frame/Match.h"
#include "frame/MatchRewardPanel.h"
#include "frame/ScoreBoardUser.h"
#include "frame/ScoreboardManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "production/SoldierGenerator.h"

namespace {

using app::PlayReport;
using DataManagement::Handlers::CrewDataHandler;
using DataManagement::Handlers::WeaponGeneratorDataHandler;
using Kind = PlayReport::ProductionEvent::Kind;

constexpr double kFrame = 1.0 / 60.0;

// The crew and crafting figures come from the records alone: with the real content but no island
// (the empty scene) the handlers keep records and build nothing, so the records can be moved by
// hand the way the stations move them.
class PlayReportProductionTest : public ::testing::Test {
protected:
    platform::Engine engine{platform::Services::Headless(1)};
    PlayReport* report = nullptr;
    CrewDataHandler* crew = nullptr;
    WeaponGeneratorDataHandler* generators = nullptr;

    void SetUp() override {
        content::ContentError error;
        ASSERT_TRUE(content::Register(engine, error)) << error.Describe();
        ASSERT_TRUE(engine.LoadScene("Empty"));
        crew = engine.assets().Find<CrewDataHandler>("CrewDataHandler");
        generators = engine.assets().Find<WeaponGeneratorDataHandler>("WeaponGeneratorDataHandler");
        ASSERT_NE(crew, nullptr);
        ASSERT_NE(generators, nullptr);
        report = &engine.System<PlayReport>();
        report->upgradeVariables = {"speedStep", "noSuchUpgrade", "bagStep"};
        engine.assets().Var<int>("speedStep");
        engine.assets().Var<int>("bagStep");
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Tick(kFrame);
    }
    static std::shared_ptr<StackItemData> Item(const char* type) {
        auto item = std::make_shared<StackItemData>();
        item->type = type;
        return item;
    }
    // A bot's record, as a hire appends it (without an island there is no spawn point to build on).
    void Hire() {
        auto bot = std::make_shared<BotCrewData>();
        bot->botSpawnID = static_cast<int>(crew->container.list.size());
        crew->container.list.push_back(std::move(bot));
    }
    std::vector<std::shared_ptr<StackItemData>>& OutputOf(std::size_t generator) {
        return generators->container.list.at(generator)->generatedItemStack.itemData;
    }
};

TEST_F(PlayReportProductionTest, WithNothingHiredOrCraftedItShowsZerosAndNoSecondChart) {
    Frames(700);  // past a few samples
    const platform::Json json = report->ToJson();
    const platform::Json& production = json["production"];
    EXPECT_EQ(production["hires"], 0);
    EXPECT_EQ(production["boxesCrafted"], 0);
    EXPECT_EQ(production["generatorLevels"], platform::Json::array());
    EXPECT_EQ(production["upgradesBought"], 0);
    EXPECT_EQ(production["events"], platform::Json::array());
    EXPECT_EQ(production["samples"].size(), json["samples"].size());
    EXPECT_EQ(report->ToSvg().find("Crew and crafting"), std::string::npos);
}

TEST_F(PlayReportProductionTest, CountsEachBoxOnceAndNotesHiresLevelsAndUpgrades) {
    generators->CreateWeaponGeneratorData(12);
    Frames(1);
    // Two boxes land; a frame later one is carried off just as the next one lands.
    OutputOf(0).push_back(Item("WeaponBox"));
    OutputOf(0).push_back(Item("WeaponBox"));
    Frames(1);
    OutputOf(0).erase(OutputOf(0).begin());
    OutputOf(0).push_back(Item("WeaponBox"));
    Frames(1);
    // Something else on the pile is no box.
    OutputOf(0).push_back(Item("Wood"));
    Frames(1);
    EXPECT_EQ(report->boxesCrafted(), 3);

    Hire();
    Hire();
    generators->container.list[0]->level = 1;
    engine.assets().Var<int>("bagStep").SetValue(2);
    Frames(1);

    const auto& events = report->productionEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, Kind::GeneratorLevel);
    EXPECT_EQ(events[0].what, "12");
    EXPECT_EQ(events[0].value, 1);
    EXPECT_EQ(events[1].kind, Kind::Hire);
    EXPECT_EQ(events[1].value, 1);
    EXPECT_EQ(events[2].kind, Kind::Hire);
    EXPECT_EQ(events[2].value, 2);
    EXPECT_EQ(events[3].kind, Kind::Upgrade);
    EXPECT_EQ(events[3].what, "bagStep");
    EXPECT_EQ(events[3].value, 2);

    const PlayReport::ProductionSample now = report->Production();
    EXPECT_EQ(now.hires, 2);
    EXPECT_EQ(now.boxesCrafted, 3);
    EXPECT_EQ(now.generatorLevels, (std::vector<PlayReport::GeneratorLevel>{{12, 1}}));
    EXPECT_EQ(now.upgrades, (std::vector<PlayReport::Upgrade>{{"speedStep", 0}, {"bagStep", 2}}));
}

// Each soldier a station makes is noted at its price, the one paid, not the dearer one the station
// asks next; a station that comes later (a new unlock) is watched as well.
TEST_F(PlayReportProductionTest, NotesEachRecruitWithItsTypeAndPrice) {
    const auto station = [this](const char* type, int price) {
        auto& generator = engine.CreateObject("Generator").AddComponent<Production::SoldierGenerator>();
        generator._itemType = type;
        generator._goldNeed = price;
        return &generator;
    };
    // As the station does: the next recruit costs more once this one is made.
    const auto recruit = [](Production::SoldierGenerator* generator) {
        generator->onGenerateItem.Invoke();
        generator->_goldNeed += 5;
    };
    Production::SoldierGenerator* warriors = station("Warrior", 20);
    Frames(1);
    recruit(warriors);
    Frames(1);
    recruit(warriors);
    Production::SoldierGenerator* archers = station("Archer", 30);
    Frames(1);
    recruit(archers);
    Frames(1);

    const auto& events = report->productionEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, Kind::Recruit);
    EXPECT_EQ(events[0].what, "Warrior");
    EXPECT_EQ(events[0].value, 20);
    EXPECT_EQ(events[1].value, 25);
    EXPECT_EQ(events[2].what, "Archer");
    EXPECT_EQ(events[2].value, 30);
    const platform::Json json = report->ToJson();
    const platform::Json& last = json["production"]["events"].at(2);
    EXPECT_EQ(last,
              (platform::Json{
                  {"seconds", events[2].seconds}, {"kind", "recruit"}, {"what", "Archer"}, {"value", 30}}));
}

TEST_F(PlayReportProductionTest, TheIslandReadBackFromItsSaveCountsNothingAgain) {
    generators->CreateWeaponGeneratorData(12);
    Hire();
    Frames(1);
    OutputOf(0).push_back(Item("WeaponBox"));
    OutputOf(0).push_back(Item("WeaponBox"));
    Frames(1);
    ASSERT_EQ(report->boxesCrafted(), 2);
    const std::size_t eventsBefore = report->productionEvents().size();

    // New records with the same contents, as a start-up restoring the snapshot makes them.
    std::string error;
    ASSERT_TRUE(generators->Load(generators->GetSaveData(), &error)) << error;
    ASSERT_TRUE(crew->Load(crew->GetSaveData(), &error)) << error;
    Frames(1);
    EXPECT_EQ(report->boxesCrafted(), 2);
    EXPECT_EQ(report->productionEvents().size(), eventsBefore);

    // The watch goes on with the new records.
    OutputOf(0).push_back(Item("WeaponBox"));
    Frames(1);
    EXPECT_EQ(report->boxesCrafted(), 3);

    Frames(600);
    const platform::Json json = report->ToJson();
    const platform::Json& production = json["production"];
    EXPECT_EQ(production["hires"], 1);
    EXPECT_EQ(production["boxesCrafted"], 3);
    EXPECT_EQ(production["generatorLevels"], (platform::Json::parse(R"([{"slot":12,"level":0}])")));
    const platform::Json& last = production["samples"].back();
    EXPECT_EQ(last["hires"], 1);
    EXPECT_EQ(last["boxesCrafted"], 3);
    // The chart gets its second part once anything has happened.
    const std::string svg = report->ToSvg();
    EXPECT_NE(svg.find("Crew and crafting"), std::string::npos);
    EXPECT_NE(svg.find("weapon boxes crafted"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// Matches made by hand over a scene holding only the scoreboard: the report takes the opponent
// and the scores from the board, the result at the end, and the profile once the lobby granted it.
class PlayReportMatchTest : public PlayReportProductionTest {
protected:
    void SetUp() override {
        PlayReportProductionTest::SetUp();
        if (HasFatalFailure()) return;
        engine.RegisterScene("Board", [](platform::Engine& e) { content::BuildScoreboardInGame(e); });
        engine.RegisterScene("Lobby", [](platform::Engine& e) { content::BuildMatchRewardPanel(e); });
        content::EnsureUserManager(engine);
    }
    void TearDown() override { Match::Instance = nullptr; }

    Match& StartMatch(const char* opponent, int matchTime) {
        platform::GameObject& object = engine.CreateObject("MatchController");
        engine.DontDestroyOnLoad(object);
        Match& match = object.AddComponent<Match>();
        Match::Instance = &match;
        match.Data.players = {{"me", "Player1234", false}, {"Bot", opponent, true}};
        match.Settings.MatchTime = matchTime;
        EXPECT_TRUE(engine.LoadScene("Board"));
        Frames(1);
        match.Begin();
        return match;
    }
    ScoreboardManager& Board() { return *engine.FindObjectOfType<ScoreboardManager>(); }
};

TEST_F(PlayReportMatchTest, EveryMatchWithItsScoresResultAndTheCupsAndLevelItLeft) {
    StartMatch("SaltyKraken", 10);
    Board().IncrementScore(Team::Blue, 30, glm::vec3(0.0f));
    Frames(60 * 5);
    ASSERT_EQ(report->matches().size(), 1u);
    EXPECT_EQ(report->matches()[0].result, "playing");
    Frames(60 * 6);
    ASSERT_EQ(engine.activeScene(), "Lobby");
    Frames(1);

    Match& left = StartMatch("Barnacle", 60);
    Frames(60);
    engine.Destroy(&left.gameObject());  // the game closing in the middle of it
    Frames(2);

    const platform::Json matches = report->ToJson()["matches"];
    ASSERT_EQ(matches.size(), 2u) << matches.dump();
    const platform::Json& first = matches[0];
    EXPECT_EQ(first["opponent"], "SaltyKraken");
    EXPECT_EQ(first["score"], 30);
    const int red = first["opponentScore"].get<int>();
    EXPECT_GT(red, 0);
    const MatchResultType result = red < 30   ? MatchResultType::Win
                                   : red > 30 ? MatchResultType::Lose
                                              : MatchResultType::Draw;
    EXPECT_EQ(first["result"], result == MatchResultType::Win    ? "won"
                               : result == MatchResultType::Lose ? "lost"
                                                                 : "draw");
    EXPECT_EQ(first["cups"], MatchRewardPanel::RewardCups(result)) << "after the lobby's reward";
    EXPECT_EQ(first["level"], 1);
    EXPECT_NEAR(first["endSeconds"].get<double>() - first["seconds"].get<double>(), 10.0, 0.05);

    EXPECT_EQ(matches[1]["opponent"], "Barnacle");
    EXPECT_EQ(matches[1]["result"], "left");
}

}  // namespace
