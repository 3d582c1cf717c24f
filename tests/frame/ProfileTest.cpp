/*
 * Checks how the user profile is loaded from the key-value store, saved back and repaired. A test
 * fills the store, calls Launch to act out an app start, and then compares the model variables,
 * the stored texts and the reports. Launch resets the variables but not the store, so a second
 * Launch shows what was really saved. An entry that cannot be read is copied under a key ending in
 * ".bad" and replaced by defaults, with a report on stderr and in the debug console list.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "frame/UserManager.h"
#include "platform/Assets.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "support/TestWorld.h"

namespace {

using platform::StoredValue;

class ProfileTest : public testing_support::TestWorld {
protected:
    platform::KeyValueStore& store() { return engine.store(); }
    platform::Variable<UserModel>& user() {
        return engine.assets().Var<UserModel>(content::kUserModelVariable);
    }
    platform::Variable<ExperienceModel>& experience() {
        return engine.assets().Var<ExperienceModel>(content::kExperienceModelVariable);
    }
    platform::Variable<LeagueModel>& league() {
        return engine.assets().Var<LeagueModel>(content::kLeagueModelVariable);
    }
    platform::Variable<int>& matches() { return engine.assets().Var<int>(content::kMatchCountVariable); }
    // The list lives with the assets and is not cleared by Launch, so reports from several
    // launches add up in it.
    const std::vector<std::string>& console() {
        return engine.assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset);
    }

    // A start of the app on whatever the store holds, the profile's variables as at launch.
    UserManager& Launch() {
        // The old manager has to be gone before a new one is asked for, and the destruction needs
        // a frame to complete. Otherwise the launch would not read the store afresh.
        if (auto* old = engine.FindObjectOfType<UserManager>()) {
            engine.Destroy(&old->gameObject());
            RunFrames(1);
        }
        // Set silently, so that tests which subscribe before a launch do not count these resets as
        // notices.
        user().SetSilently({});
        experience().SetSilently({});
        league().SetSilently({});
        matches().SetSilently(0);
        return content::EnsureUserManager(engine);
    }

    // A stored profile of this version with the three texts as given.
    void StoreProfile(int matchCount, std::string_view userText, std::string_view leagueText,
                      std::string_view experienceText) {
        // Written straight to the store, past the manager, so a test can plant texts the game
        // itself would not save. The version is the one the manager writes, so the profile counts
        // as current.
        store().SetInt("match_count", matchCount);
        store().SetInt("model_version", 4);
        store().SetString("user", userText);
        store().SetString("league", leagueText);
        store().SetString("experience", experienceText);
    }
};

TEST_F(ProfileTest, AFirstRunSavesAGeneratedNameAndTheDeviceId) {
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        engine.random().Reseed(seed);
        // An empty store makes every round a first run; otherwise the name saved under the
        // previous seed would be loaded and the new seed would not matter.
        store().DeleteAll();
        Launch();
        const std::string name = user().value().name;
        ASSERT_EQ(name.rfind("Player", 0), 0u) << name;
        // Skips the six letters of "Player". The number must lie from 1015 to 1499 under each of
        // the 40 seeds.
        const int number = std::stoi(name.substr(6));
        EXPECT_GE(number, 1015);
        EXPECT_LE(number, 1499);
        EXPECT_EQ(store().GetString("user"), R"({"id":"headless-device","name":")" + name + R"("})");
    }
    EXPECT_EQ(store().GetInt("model_version"), 4);
    // Compares the kind along with the value, so a zero saved as text, or no entry at all, would
    // fail.
    EXPECT_EQ(store().Get("match_count"), StoredValue::Int(0));
    EXPECT_EQ(store().GetString("league"), R"({"cups":0})");
    EXPECT_EQ(store().GetString("experience"), R"({"level":1,"exp":0})");
    EXPECT_TRUE(console().empty());
}

TEST_F(ProfileTest, AStoredProfileLoadsIntoTheSameRecordsWithoutNotifying) {
    // The name stands before the id here, so the text written back shows whether the record's own
    // order is used.
    StoreProfile(3, R"({"name":"Skipper","id":"abc"})", R"({"cups":42})", R"({"level":5,"exp":120})");
    int notices = 0;
    // Subscribed before the launch, because loading is exactly what must stay silent.
    const auto a = user().Changed.Subscribe([&](const UserModel&) { ++notices; });
    const auto b = league().Changed.Subscribe([&](const LeagueModel&) { ++notices; });
    const auto c = experience().Changed.Subscribe([&](const ExperienceModel&) { ++notices; });
    Launch();
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(user().value(), (UserModel{"abc", "Skipper"}));
    EXPECT_EQ(league().value().cups, 42);
    EXPECT_EQ(experience().value(), (ExperienceModel{5, 120}));
    EXPECT_EQ(matches().value(), 3);
    // Written back in the record's own member order.
    EXPECT_EQ(store().GetString("user"), R"({"id":"abc","name":"Skipper"})");
}

TEST_F(ProfileTest, AProfileOfAnotherVersionStartsAnew) {
    StoreProfile(7, R"({"id":"old","name":"Oldie"})", R"({"cups":300})", R"({"level":9,"exp":10})");
    // Replaces the current version that StoreProfile has just written. The three texts are
    // readable as they are, so the version alone makes the profile start anew.
    store().SetInt("model_version", 3);
    Launch();
    EXPECT_NE(user().value().name, "Oldie");
    EXPECT_EQ(user().value().id, "headless-device");
    EXPECT_EQ(league().value().cups, 0);
    EXPECT_EQ(experience().value(), ExperienceModel{});
    EXPECT_EQ(store().GetInt("model_version"), 4);
    EXPECT_EQ(store().GetString("league"), R"({"cups":0})");
    // What it held is kept as it was, and said once.
    EXPECT_EQ(store().GetString("user.bad"), R"({"id":"old","name":"Oldie"})");
    EXPECT_EQ(store().GetString("league.bad"), R"({"cups":300})");
    EXPECT_EQ(store().GetString("experience.bad"), R"({"level":9,"exp":10})");
    // Three entries were set aside, but the cause is one, so a single line is expected.
    ASSERT_EQ(console().size(), 1u);
    EXPECT_NE(console()[0].find("model_version 3"), std::string::npos) << console()[0];
}

// A missing version on an empty store is a first start and not a mismatch, so nothing is copied or
// reported.
TEST_F(ProfileTest, AFirstRunHasNothingToKeepAside) {
    Launch();
    EXPECT_FALSE(store().HasKey("user.bad"));
    EXPECT_TRUE(console().empty());
}

// Level n needs n * 100 experience to climb, and what is left over carries on to the next level.
TEST_F(ProfileTest, ExperienceClimbsLevelsAndCupsCountTheMatch) {
    struct Case {
        int level, exp, award, wantLevel, wantExp;
    };
    const Case cases[] = {
        {1, 0, 250, 2, 150},  // 100 to level 2, then 150 of level 2's 200
        {1, 0, 100, 2, 0},    // exactly the level's need
        {1, 0, 99, 1, 99},    // one short
        {1, 0, 1000, 5, 0},   // 100 + 200 + 300 + 400: four levels in one award
        {2, 150, 50, 3, 0},
    };
    UserManager& manager = Launch();
    for (const Case& c : cases) {
        // Each case starts from its own figures, set silently, so nothing is carried over from the
        // case before.
        experience().SetSilently({c.level, c.exp});
        manager.IncrementExp(c.award);
        EXPECT_EQ(experience().value(), (ExperienceModel{c.wantLevel, c.wantExp}))
            << c.level << "+" << c.award;
        // The stored text is checked after each award, as an award is saved at once.
        EXPECT_EQ(store().GetString("experience"), R"({"level":)" + std::to_string(c.wantLevel) +
                                                       R"(,"exp":)" + std::to_string(c.wantExp) + "}");
    }

    league().SetSilently({5});
    // Cups and the match count move together: 5 + 10 makes 15 with one match, and 15 - 20 makes -5
    // with two. The cups are not held at zero.
    manager.IncrementCup(10);
    EXPECT_EQ(league().value().cups, 15);
    EXPECT_EQ(matches().value(), 1);
    manager.IncrementCup(-20);  // a loss may cost cups; it is still a match played
    EXPECT_EQ(league().value().cups, -5);
    EXPECT_EQ(matches().value(), 2);
    EXPECT_EQ(store().GetString("league"), R"({"cups":-5})");
    EXPECT_EQ(store().GetInt("match_count"), 2);
}

// A stored figure may be as large as an int goes (an edited or very old save): what a match adds
// stops at the largest, never wraps round into a negative figure.
TEST_F(ProfileTest, AwardsOnStoredFiguresNearTheLargestIntStopThere) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kTop = UserManager::kHighestLevel;
    // Holds the stored figures, the awards and the expected outcome. Level 0 cannot occur in a
    // valid profile, which leaves it free to mark the case where no exact level is given.
    struct Case {
        int matches, cups, level, exp;
        int cupAward, expAward;
        int wantMatches, wantCups, wantLevel, wantExp;  // wantLevel 0: climbed, bar within its level
    };
    // The sums would leave the int range without a stop: three cups below the largest plus 10 must
    // give the largest, and three above the smallest minus 10 the smallest. At the highest level
    // the experience halts one below that level's need, so the bar does not fill.
    const Case cases[] = {
        {4, kMax - 3, 3, 10, 10, 50, 5, kMax, 3, 60},
        {4, kMin + 3, 3, 10, -10, 50, 5, kMin, 3, 60},
        {kMax, 0, 3, 10, 10, 50, kMax, 10, 3, 60},
        {4, 0, 3, kMax - 10, 10, 50, 5, 10, 0, 0},
        {4, 0, kTop - 1, (kTop - 1) * 100 - 10, 10, 50, 5, 10, kTop, 40},  // up to the highest level
        {4, 0, kTop, kMax - 10, 10, 50, 5, 10, kTop, kTop * 100 - 1},      // and no further
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.matches << " " << c.cups << " " << c.level << " " << c.exp);
        // Clears what the previous case saved, so each launch reads this case's figures alone.
        store().DeleteAll();
        StoreProfile(c.matches, R"({"name":"Skipper","id":"abc"})",
                     R"({"cups":)" + std::to_string(c.cups) + "}",
                     R"({"level":)" + std::to_string(c.level) + R"(,"exp":)" + std::to_string(c.exp) + "}");
        UserManager& manager = Launch();
        // Huge figures must load unchanged; taking them for damage would reset the profile before
        // the awards are tried.
        ASSERT_EQ(experience().value(), (ExperienceModel{c.level, c.exp})) << "a figure, not damage";
        manager.IncrementCup(c.cupAward);
        manager.IncrementExp(c.expAward);
        EXPECT_EQ(matches().value(), c.wantMatches);
        EXPECT_EQ(league().value().cups, c.wantCups);
        const ExperienceModel got = experience().value();
        // The climb goes through very many levels, so the rules are checked and not a figure: the
        // level has risen, and the experience is at least 0 and less than the level needs.
        if (c.wantLevel == 0) {
            EXPECT_GT(got.level, c.level);
            EXPECT_GE(got.exp, 0);
            EXPECT_LT(got.exp, got.level * 100);
        } else {
            EXPECT_EQ(got, (ExperienceModel{c.wantLevel, c.wantExp}));
        }
        EXPECT_EQ(store().GetInt("match_count"), c.wantMatches);
        EXPECT_EQ(store().GetString("league"), R"({"cups":)" + std::to_string(c.wantCups) + "}");
        // Built from the loaded record, so it also fits the case without an exact expectation.
        EXPECT_EQ(store().GetString("experience"), platform::ToJsonText(got));
        // What was saved loads again as it stands.
        Launch();
        EXPECT_EQ(experience().value(), got);
        EXPECT_TRUE(console().empty()) << console().front();
    }
}

TEST_F(ProfileTest, ADamagedEntryIsKeptAsideReportedAndOnlyItsPartStartsAnew) {
    const std::string goodUser = R"({"id":"me","name":"Skipper"})";
    const std::string goodLeague = R"({"cups":42})";
    const std::string goodExperience = R"({"level":5,"exp":120})";
    struct Case {
        const char* what;
        std::string key;
        // Keeps the kind as well as the value, so a number can be planted where a text belongs.
        std::optional<StoredValue> stored;  // none: the entry is missing
        const char* reason;
    };
    const Case cases[] = {
        {"user not JSON", "user", StoredValue::String("{\"id\":\"me\",\"na"), "not valid JSON"},
        {"user without a name", "user", StoredValue::String(R"({"id":"me"})"), "no member \"name\""},
        {"user as a list", "user", StoredValue::String("[1,2]"), "not a JSON object"},
        {"cups as text", "league", StoredValue::String(R"({"cups":"many"})"), "cups"},
        {"league as a number", "league", StoredValue::Int(42), "stored as a number"},
        {"experience missing", "experience", std::nullopt, "missing"},
        // Level 0 needs no experience to climb: an award would never end.
        {"level 0", "experience", StoredValue::String(R"({"level":0,"exp":5})"), "a level below 1"},
        {"negative exp", "experience", StoredValue::String(R"({"level":2,"exp":-1})"), "negative experience"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store().DeleteAll();
        StoreProfile(6, goodUser, goodLeague, goodExperience);
        // The good entry is removed first: the case without a value then leaves it missing, and
        // the others put their damaged one in its place with the right kind.
        store().DeleteKey(c.key);
        if (c.stored && c.stored->kind == platform::StoredKind::Int)
            store().SetInt(c.key, c.stored->intValue);
        if (c.stored && c.stored->kind == platform::StoredKind::String)
            store().SetString(c.key, c.stored->stringValue);
        // Earlier cases have left their reports in the console, so just the growth is compared.
        const std::size_t consoleBefore = console().size();

        testing::internal::CaptureStderr();
        Launch();
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_NE(said.find("the saved profile could not be read (" + c.key + ": "), std::string::npos)
            << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        ASSERT_EQ(console().size(), consoleBefore + 1);
        // The whole of stderr must be the console's line with its prefix and a line end, so one
        // extra message would fail.
        EXPECT_EQ("isleforge: " + console().back() + "\n", said);
        // A missing entry leaves nothing to copy. For the others the copy must match in kind too,
        // so the number 42 stays a number.
        if (c.stored) {
            EXPECT_EQ(store().Get(c.key + ".bad"), c.stored);
            EXPECT_NE(said.find("kept it as " + c.key + ".bad"), std::string::npos) << said;
        }
        // The rest of the profile is the user's still.
        EXPECT_EQ(matches().value(), 6);
        // One damaged entry resets its own part: with bad cups, for example, the name and level 5
        // with 120 experience must still be there.
        if (c.key != "user") EXPECT_EQ(user().value(), (UserModel{"me", "Skipper"}));
        if (c.key == "user") EXPECT_EQ(user().value().id, "headless-device");
        if (c.key != "league") EXPECT_EQ(league().value().cups, 42);
        if (c.key == "league") EXPECT_EQ(league().value().cups, 0);
        if (c.key != "experience") EXPECT_EQ(experience().value(), (ExperienceModel{5, 120}));
        if (c.key == "experience") EXPECT_EQ(experience().value(), ExperienceModel{});

        // Replaced: the next start reads it without a word.
        testing::internal::CaptureStderr();
        // Defaults were saved over the damaged entry, so this start has nothing to report and
        // stderr stays empty.
        Launch();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(ProfileTest, EveryDamagedCopyIsKeptAndTheMatchCountIsChecked) {
    StoreProfile(2, "garbage", R"({"cups":1})", R"({"level":1,"exp":0})");
    testing::internal::CaptureStderr();
    Launch();
    // Damages the same entry again after it was repaired. The first copy must not be overwritten,
    // so the second goes under "user.bad.2".
    store().SetString("user", "more garbage");
    Launch();
    // The count is a bare number and not a JSON text, so a text in its place is the damage. It is
    // kept like the others and replaced by the number 0.
    store().SetString("match_count", "three");
    Launch();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store().GetString("user.bad"), "garbage");
    EXPECT_EQ(store().GetString("user.bad.2"), "more garbage");
    EXPECT_EQ(store().GetString("match_count.bad"), "three");
    EXPECT_EQ(store().Get("match_count"), StoredValue::Int(0));
    EXPECT_NE(said.find("match_count: stored as a text"), std::string::npos) << said;
}

TEST_F(ProfileTest, AReportShowsNoRawBytesOfTheDamagedText) {
    // The text holds an escape sequence and a bell character, which a terminal would act on if the
    // report printed them as they are.
    StoreProfile(0, "{\"id\":\x1b[2J\x07", R"({"cups":1})", R"({"level":1,"exp":0})");
    testing::internal::CaptureStderr();
    Launch();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find('\x1b'), std::string::npos);
    EXPECT_EQ(said.find('\x07'), std::string::npos);
    // The report leaves those bytes out, but the copy keeps the text exactly, so nothing of the
    // user's data is altered.
    EXPECT_EQ(store().GetString("user.bad"), "{\"id\":\x1b[2J\x07");
}

}  // namespace
