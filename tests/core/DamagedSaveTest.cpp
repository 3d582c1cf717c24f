#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "IslandWorld.h"

namespace core_testing {
namespace {

using DataManagement::DataManager;
using namespace DataManagement::Handlers;

// A saved island with something in every part that the cases below damage.
class DamagedSaveTest : public IslandWorld {
protected:
    std::string saved;

    void SetUp() override {
        IslandWorld::SetUp();
        dataManager->Init();
        creation().CreateData("Store", 0);
        Get<CrewDataHandler>().CreateCrewData();
        Int("goldAmount").SetValue(40);
        dataManager->Save();
        saved = StoredSnapshot();
    }

    // Restarts on the saved island with its snapshot text replaced.
    void RestartWith(const std::function<void(platform::MemoryKeyValueStore&)>& damage) {
        damage(*store);
        Restart();
        dataManager->utcStamp = [this] { return stamp; };
        testing::internal::CaptureStderr();
        dataManager->Init();
        stderrText = testing::internal::GetCapturedStderr();
    }
    static std::string Replace(std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }
    std::vector<std::string>& console() {
        return engine->assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset);
    }
    bool StoreKept() { return Get<StoreDataHandler>().container.list.size() == 1; }
    bool CrewKept() { return Get<CrewDataHandler>().container.list.size() == 1; }
    bool GoldKept() { return Int("goldAmount").value() == 40; }
    // Every key that holds a damaged copy, in key order.
    std::vector<std::string> DamagedCopies() const {
        std::vector<std::string> keys;
        for (const platform::StoredEntry& entry : store->Entries()) {
            if (entry.key.rfind(DataManager::DamagedSnapshotKey, 0) == 0) keys.push_back(entry.key);
        }
        return keys;
    }

    std::string stamp = "20261225T105300Z";
    std::string stderrText;
};

// A part that cannot be read starts anew; every part that can is kept; the text is kept aside.
TEST_F(DamagedSaveTest, AnUnreadablePartStartsAnewAndTheRestIsKept) {
    const std::string storeText = R"("StoreDataHandler":")";
    const std::string crewText = R"("CrewDataHandler":")";
    const std::string playerText = R"("PlayerDataHandler":")";
    const std::string deep(100000, '[');
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> damage;
        const char* reason;  // in the reported line
        bool storeKept, crewKept, goldKept;
    } cases[] = {
        {"one handler text is not JSON",
         [&](const std::string& s) { return Replace(s, crewText + "{", crewText + "{{"); },
         "handler CrewDataHandler: ", true, false, true},
        {"one handler text has a wrong member",
         [&](const std::string& s) {
             return Replace(s, storeText + R"({\"list\":[)", storeText + R"({\"list\":[5,)");
         },
         "handler StoreDataHandler: list[0]: unexpected value 5", false, true, true},
        {"one entry is not a text",
         [&](const std::string& s) {
             const auto from = s.find(storeText);
             const auto to = s.find(R"(","ResourceSourceDataHandler")");
             return s.substr(0, from) + R"("StoreDataHandler":{"list":[]})" + s.substr(to + 1);
         },
         "handler StoreDataHandler: its entry is not a text", false, true, true},
        // Whatever a record has no field for would be gone after the next save.
        {"a member name of a handler text is damaged",
         [&](const std::string& s) {
             return Replace(s, storeText + R"({\"list\")", storeText + R"({\"lisu\")");
         },
         "handler StoreDataHandler: lisu: no such member", false, true, true},
        {"a member name deep in a handler text is damaged",
         [&](const std::string& s) { return Replace(s, R"(\"botSpawnID\")", R"(\"botSpawnIE\")"); },
         "handler CrewDataHandler: list[0].botSpawnIE: no such member", true, false, true},
        {"a member is given twice",
         [&](const std::string& s) {
             return Replace(s, playerText + R"({)", playerText + R"({\"goldAmount\":7,)");
         },
         "handler PlayerDataHandler: member \"goldAmount\" given twice", true, true, false},
        {"a handler name is damaged",
         [&](const std::string& s) { return Replace(s, storeText, R"("StoreDataHandlez":")"); },
         "handler StoreDataHandlez: no part of the island has this name", false, true, true},
        {"the outer text has a member beside Data",
         [](const std::string& s) { return s.substr(0, s.size() - 1) + R"(,"Other":1})"; },
         "snapshot: unknown member \"Other\"", true, true, true},
        {"the outer text has a handler entry twice",
         [](const std::string& s) { return s.substr(0, s.size() - 2) + R"(,"BattleDataHandler":"{}"}})"; },
         "snapshot: member \"Data.BattleDataHandler\" given twice", true, true, true},
        {"the outer text is cut short", [](const std::string& s) { return s.substr(0, s.size() / 2); },
         "(snapshot: ", false, false, false},
        {"the outer text has no Data", [](const std::string&) { return std::string(R"({"data":{}})"); },
         "(snapshot: no \"Data\" object", false, false, false},
        // Telling what is wrong with a text this deep once overflowed the stack at every start.
        {"the outer text nests too deep",
         [&](const std::string&) { return deep + std::string(deep.size(), ']'); },
         "(snapshot: nested deeper than 64 levels", false, false, false},
        {"one handler text nests too deep",
         [&](const std::string& s) {
             const auto from = s.find(crewText) + crewText.size();
             const auto to = s.find(R"(",")", from);
             return s.substr(0, from) + R"({\"list\":)" + deep + std::string(deep.size(), ']') + "}" +
                    s.substr(to);
         },
         "handler CrewDataHandler: nested deeper than 64 levels", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = c.damage(saved);
        RestartWith(
            [&](platform::MemoryKeyValueStore& s) { s.SetString(DataManager::SnapshotKey, damaged); });

        const std::string kept = "SnapShot.bad." + stamp;
        EXPECT_EQ(DamagedCopies(), std::vector<std::string>{kept});
        EXPECT_EQ(store->GetString(kept), damaged);
        EXPECT_EQ(store->flushCount(), 1);  // the kept text is made durable at once
        EXPECT_EQ(StoreKept(), c.storeKept);
        EXPECT_EQ(CrewKept(), c.crewKept);
        EXPECT_EQ(GoldKept(), c.goldKept);
        // A part that starts anew builds a new game's objects: here, none.
        EXPECT_EQ(Slot(0).childCount(), c.storeKept ? 1 : 0);
        EXPECT_EQ(SpawnPoint(0).childCount(), c.crewKept ? 1 : 0);

        ASSERT_EQ(console().size(), 1u);
        EXPECT_EQ(console()[0].rfind("the saved island could not be read (", 0), 0u) << console()[0];
        EXPECT_NE(console()[0].find(c.reason), std::string::npos) << console()[0];
        EXPECT_NE(console()[0].find("; kept it as " + kept + " and started those parts anew"),
                  std::string::npos);
        EXPECT_EQ(stderrText, "isleforge: " + console()[0] + "\n");

        // The game goes on: the next save is whole again and reads back without complaint.
        dataManager->Save();
        Restart();
        testing::internal::CaptureStderr();
        dataManager->Init();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(console().empty());
        SetUp();  // a new island for the next case
    }
}

TEST_F(DamagedSaveTest, ASnapshotStoredAsANumberIsKeptAsText) {
    RestartWith([](platform::MemoryKeyValueStore& s) { s.SetInt(DataManager::SnapshotKey, 12); });
    EXPECT_EQ(store->GetString("SnapShot.bad." + stamp), "12");
    EXPECT_FALSE(StoreKept());
    ASSERT_EQ(console().size(), 1u);
    EXPECT_NE(console()[0].find("snapshot: it is stored as a number"), std::string::npos);
}

// A second damaged start must not overwrite the first copy, which may be the only one of an
// island; the copies are bounded, the oldest going first, the one of an older version included.
TEST_F(DamagedSaveTest, EveryDamagedCopyIsKeptUpToTheBoundOldestFirst) {
    store->SetString(DataManager::DamagedSnapshotKey, "from an older version");
    const std::vector<std::string> stamps = {"20261225T100000Z", "20261225T100000Z", "20261225T100001Z"};
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        stamp = stamps[i];
        RestartWith([&](platform::MemoryKeyValueStore& s) {
            s.SetString(DataManager::SnapshotKey, "broken " + std::to_string(i));
        });
        ASSERT_EQ(console().size(), 1u);
        const std::string key = i == 1 ? "SnapShot.bad.20261225T100000Z-2" : "SnapShot.bad." + stamp;
        EXPECT_NE(console()[0].find("kept it as " + key + " "), std::string::npos) << console()[0];
        EXPECT_EQ(store->GetString(key), "broken " + std::to_string(i));
    }
    EXPECT_EQ(DamagedCopies().size(), 4u);
    EXPECT_EQ(store->GetString(DataManager::DamagedSnapshotKey), "from an older version");

    // Up to the bound: the older version's copy goes first, then the oldest by time.
    for (int minute = 10; minute < 18; ++minute) {
        stamp = "20261225T10" + std::to_string(minute) + "00Z";
        RestartWith([&](platform::MemoryKeyValueStore& s) { s.SetString(DataManager::SnapshotKey, stamp); });
    }
    std::vector<std::string> expected = {"SnapShot.bad.20261225T100000Z-2", "SnapShot.bad.20261225T100001Z"};
    for (int minute = 10; minute < 18; ++minute)
        expected.push_back("SnapShot.bad.20261225T10" + std::to_string(minute) + "00Z");
    EXPECT_EQ(DamagedCopies(), expected);
    EXPECT_EQ(store->GetString("SnapShot.bad.20261225T101700Z"), "20261225T101700Z");
}

// A present snapshot is an island, even when "login" is gone (one damaged key in the file): a
// new game must not be saved over it.
TEST_F(DamagedSaveTest, ASnapshotWithoutLoginIsLoadedAndLoginPutBack) {
    RestartWith([](platform::MemoryKeyValueStore& s) { s.DeleteKey(DataManager::LoginKey); });
    EXPECT_TRUE(StoreKept());
    EXPECT_TRUE(CrewKept());
    EXPECT_TRUE(GoldKept());
    EXPECT_EQ(StoredSnapshot(), saved);
    EXPECT_EQ(store->Get(DataManager::LoginKey), platform::StoredValue::Int(0));
    EXPECT_GE(store->flushCount(), 1);  // put back for good
    EXPECT_TRUE(DamagedCopies().empty());
    ASSERT_EQ(console().size(), 1u);
    EXPECT_NE(console()[0].find("\"login\""), std::string::npos) << console()[0];
    EXPECT_EQ(stderrText, "isleforge: " + console()[0] + "\n");

    // And the next start is an ordinary one.
    Restart();
    testing::internal::CaptureStderr();
    dataManager->Init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(StoreKept());
}

// A save that cannot be made durable is said once, stays pending and goes out with the next
// save point; a failure after a success is said again.
TEST_F(DamagedSaveTest, AFailedSaveIsReportedOnceAndTriedAgainAtTheNextSavePoint) {
    const auto saveCapturing = [&] {
        testing::internal::CaptureStderr();
        const bool ok = dataManager->Save();
        stderrText = testing::internal::GetCapturedStderr();
        return ok;
    };
    store->setFlushResult(false);
    Int("goldAmount").SetValue(41);
    EXPECT_FALSE(saveCapturing());
    EXPECT_TRUE(dataManager->saveFailing());
    ASSERT_EQ(console().size(), 1u);
    EXPECT_NE(console()[0].find("could not be saved"), std::string::npos) << console()[0];
    EXPECT_EQ(stderrText, "isleforge: " + console()[0] + "\n");

    const int flushes = store->flushCount();
    Int("goldAmount").SetValue(42);
    EXPECT_FALSE(saveCapturing());
    EXPECT_EQ(store->flushCount(), flushes + 1);  // tried again
    EXPECT_EQ(stderrText, "");
    EXPECT_EQ(console().size(), 1u);

    store->setFlushResult(true);
    EXPECT_TRUE(saveCapturing());
    EXPECT_FALSE(dataManager->saveFailing());
    EXPECT_NE(StoredSnapshot().find(R"(\"goldAmount\":42)"), std::string::npos);
    ASSERT_EQ(console().size(), 2u);
    EXPECT_NE(console()[1].find("saved again"), std::string::npos) << console()[1];

    store->setFlushResult(false);
    EXPECT_FALSE(saveCapturing());
    EXPECT_EQ(console().size(), 3u);
    EXPECT_NE(stderrText.find("could not be saved"), std::string::npos);
}

TEST_F(DamagedSaveTest, AHandlerNewerThanTheSaveStartsAnewWithoutComplaint) {
    const auto from = saved.find(R"(,"CrewDataHandler":")");
    const auto to = saved.find(R"(,"ChapterDataHandler")");
    const std::string older = saved.substr(0, from) + saved.substr(to);
    RestartWith([&](platform::MemoryKeyValueStore& s) { s.SetString(DataManager::SnapshotKey, older); });
    EXPECT_TRUE(StoreKept());
    EXPECT_TRUE(GoldKept());
    EXPECT_FALSE(CrewKept());
    EXPECT_EQ(Int("farmerCount").value(), 0);
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_EQ(stderrText, "");
    EXPECT_TRUE(console().empty());
}

TEST_F(DamagedSaveTest, ALoginWithoutASnapshotIsAFirstStart) {
    RestartWith([](platform::MemoryKeyValueStore& s) { s.DeleteKey(DataManager::SnapshotKey); });
    EXPECT_FALSE(StoreKept());
    EXPECT_EQ(Get<OnBoardingDataHandler>().data.groundGoldStack.itemData.size(), 10u);
    // Saved at once, as a first start does.
    EXPECT_TRUE(store->HasKey(DataManager::SnapshotKey));
    EXPECT_EQ(store->flushCount(), 1);
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_EQ(stderrText, "");
}

// The snapshot's own key damaged: the island is under the odd key, and a new game saved in its
// place would hide it for good.
TEST_F(DamagedSaveTest, ASnapshotUnderADamagedKeyIsKeptAndLoaded) {
    RestartWith([&](platform::MemoryKeyValueStore& s) {
        s.DeleteKey(DataManager::SnapshotKey);
        s.SetString("SnapShou", saved);
    });
    EXPECT_TRUE(StoreKept());
    EXPECT_TRUE(CrewKept());
    EXPECT_TRUE(GoldKept());
    EXPECT_EQ(StoredSnapshot(), saved);
    EXPECT_EQ(store->GetString("SnapShou"), saved);
    ASSERT_EQ(DamagedCopies().size(), 1u);
    EXPECT_EQ(store->GetString(DamagedCopies()[0]), saved);
    ASSERT_EQ(console().size(), 1u);
    EXPECT_NE(console()[0].find("key \"SnapShou\" holds a snapshot; kept a copy as " + DamagedCopies()[0]),
              std::string::npos)
        << console()[0];

    // And the next start is an ordinary one.
    Restart();
    testing::internal::CaptureStderr();
    dataManager->Init();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(StoreKept());
}

TEST_F(DamagedSaveTest, ReportsShowNeitherRawBytesNorEndlessText) {
    const struct {
        std::string text;
        std::size_t max;
        std::string shown;
    } cases[] = {
        {"plain text, \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb2", 200,
         "plain text, \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8c\xb2"},
        {"a\x1b[31mb\x7f\tc\nd", 200, "a?[31mb??c d"},
        {"cut \xff\xfe, \xc3, \xc0\xaf, \xed\xa0\x80, \xf4\x90\x80\x80.", 200, "cut ??, ?, ??, ???, ????."},
        {std::string(250, 'x'), 200, std::string(200, 'x') + "..."},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataManager::Printable(c.text, c.max), c.shown) << c.text;

    // A handler name of kilobytes with a terminal escape in it, as a damaged save can hold.
    const std::string name = R"(Crew\u001b]0;x\u0007)" + std::string(5000, 'y');
    RestartWith([&](platform::MemoryKeyValueStore& s) {
        s.SetString(DataManager::SnapshotKey, Replace(saved, "\"CrewDataHandler\"", "\"" + name + "\""));
    });
    ASSERT_EQ(console().size(), 1u);
    EXPECT_NE(console()[0].find("handler Crew?]0;x?yyy"), std::string::npos) << console()[0];
    EXPECT_LT(console()[0].size(), 1100u);
    EXPECT_EQ(stderrText, "isleforge: " + console()[0] + "\n");
}

}  // namespace
}  // namespace core_testing
