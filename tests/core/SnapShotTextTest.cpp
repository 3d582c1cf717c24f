/*
 * Checks the text form of a snapshot in both directions, ToText against the platform's JSON writer
 * and FromText against its reader. FromText reports on two levels: it returns false with an error
 * text when no snapshot could be read, and true with a list of damaged entries when one was read
 * but something in it would be lost. The cases go from awkward characters through other spellings
 * to damaged texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SnapShot.h"

namespace {

using DataManagement::SnapShot;

// The store writes and reads the outer text itself, for speed; it must agree with the platform's
// JSON writer and reader byte for byte, whatever the handler texts hold.
TEST(SnapShotTextTest, TheOuterTextIsThePlatformsJsonOfTheRecord) {
    SnapShot snapshot;
    snapshot.Data.Add("StoreDataHandler", R"({"list":[],"clientLevel":0})");
    snapshot.Data.Add("quotes \" and \\ backslashes", R"({"type":"a\"b\\c\/d"})");
    // The space after \x1f ends the hex escape; without it the e of "end" would be taken as a
    // further digit.
    snapshot.Data.Add("controls", "tab\tnew\nline\r\b\f\x01\x1f end");
    snapshot.Data.Add("unicode", "Brücke \xE2\x9C\x93");
    snapshot.Data.Add("broken", "bad \xC3 byte");
    snapshot.Data.Add("", "");
    const std::string text = snapshot.ToText();
    EXPECT_EQ(text, platform::ToJsonText(snapshot));

    SnapShot read;
    std::vector<SnapShot::DamagedEntry> damaged;
    ASSERT_TRUE(SnapShot::FromText(text, read, damaged, nullptr));
    EXPECT_TRUE(damaged.empty());
    SnapShot expected;
    ASSERT_TRUE(platform::FromJsonText(text, expected));
    // The comparison is with the platform's reading of the text, not with the snapshot, because
    // 0xC3 followed by a space is not valid UTF-8 and need not come back unchanged.
    EXPECT_EQ(read.Data, expected.Data);
    EXPECT_EQ(*read.Data.Find("controls"), *snapshot.Data.Find("controls"));
}

TEST(SnapShotTextTest, OtherSpellingsOfTheSameSnapshotReadTheSame) {
    const char* texts[] = {
        R"({"Data":{"a":"{\"x\":1}","b":"\u0041"}})",
        "{ \"Data\" : { \"a\" : \"{\\\"x\\\":1}\" , \"b\" : \"A\" } }",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SnapShot read;
        std::vector<SnapShot::DamagedEntry> damaged;
        ASSERT_TRUE(SnapShot::FromText(text, read, damaged, nullptr));
        ASSERT_EQ(read.Data.size(), 2u);
        EXPECT_EQ(*read.Data.Find("a"), R"({"x":1})");
        EXPECT_EQ(*read.Data.Find("b"), "A");
    }
}

TEST(SnapShotTextTest, DamageIsToldApartFromAnIslandWithNothingOnIt) {
    const struct {
        const char* text;
        bool readable;
        const char* problem;  // the reason, or the damaged entry's name
    } cases[] = {
        {R"({"Data":{}})", true, ""},
        {R"({"Data":{"a":"x","b":7}})", true, "b: its entry is not a text"},
        // What the next save would drop: a member beside Data, an entry given twice.
        {R"({"Other":1,"Data":{"a":"x"}})", true, ": unknown member \"Other\""},
        {R"({"Data":{"a":"x","b":"y","a":"z"}})", true, ": member \"Data.a\" given twice"},
        {R"({"Data":{"a":"x")", false, "parse error"},
        {R"({"data":{}})", false, "no \"Data\" object"},
        {R"({"Data":[]})", false, "no \"Data\" object"},
        {"", false, "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SnapShot read;
        std::vector<SnapShot::DamagedEntry> damaged;
        std::string error;
        EXPECT_EQ(SnapShot::FromText(c.text, read, damaged, &error), c.readable);
        // Damage that belongs to no single entry carries an empty name, so its expected text
        // begins with the colon.
        const std::string problem =
            c.readable ? (damaged.empty() ? "" : damaged[0].name + ": " + damaged[0].reason) : error;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

}  // namespace
