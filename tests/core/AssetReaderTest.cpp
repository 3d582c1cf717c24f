/*
 * Feeds small JSON texts to AssetReader and checks the ContentError it fills with the file, the
 * path of the value and the reason. A table of refusals runs through one loop; two further tests
 * cover a reader with a largest number and several reads on one reader. A refused read returns
 * false and leaves its output as it was. The first fault sits in the error itself and later ones
 * go to its more list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/AssetReader.h"

namespace {

using content::AssetReader;
using platform::Json;

// What the designer files' own tests do not reach: bounds and limits no shipped file uses, and
// the order in which two faults of one value are told.
TEST(AssetReaderTest, TheBadValueIsNamedByItsPathWithTheReason) {
    // The read call must return false, and field and reason must then match the error exactly;
    // what only labels a failure.
    struct Case {
        const char* what;
        const char* json;
        std::function<bool(AssetReader&, const Json&)> read;
        const char* field;
        const char* reason;
    };
    // The lambdas capture these by reference, so they must outlive the loop over the cases.
    float number = 0.0f;
    int whole = 0;
    glm::vec3 vector(0.0f);
    std::string text;
    // The string passed after the JSON value is the path of the object that holds the member. With
    // path o, member v and a bad second element, the error names o.v[1], as indices count from
    // zero.
    const Case cases[] = {
        {"a fractional lower bound", R"({"a": 0.1})",
         [&](AssetReader& r, const Json& j) { return r.AtLeast(j, "", "a", 0.25f, number); }, "a",
         "must be at least 0.25"},
        {"fractional ends of a range", R"({"o": {"a": 2}})",
         [&](AssetReader& r, const Json& j) { return r.Between(j["o"], "o", "a", 0.5f, 1.5f, number); },
         "o.a", "must be between 0.5 and 1.5"},
        {"a file's own wording", R"({"a": 0})",
         [&](AssetReader& r, const Json& j) {
             return r.Above(j, "", "a", 0.0f, number, "must be greater than 0");
         },
         "a", "must be greater than 0"},
        {"beyond what a float holds", R"({"a": 1e39})",
         [&](AssetReader& r, const Json& j) { return r.Number(j, "", "a", number); }, "a",
         "is beyond what a float holds"},
        {"2.0 is no integer", R"({"a": 2.0})",
         [&](AssetReader& r, const Json& j) { return r.Integer(j, "", "a", 1, 3, whole); }, "a",
         "must be a whole number"},
        {"an integer out of its range", R"({"a": 4})",
         [&](AssetReader& r, const Json& j) { return r.Integer(j, "", "a", 1, 3, whole); }, "a",
         "must be from 1 to 3"},
        {"a bad element", R"({"o": {"v": [1, "x", 3]}})",
         [&](AssetReader& r, const Json& j) { return r.Vec(j["o"], "o", "v", vector); }, "o.v[1]",
         "must be a number"},
        {"a short vector", R"({"v": [1, 2]})",
         [&](AssetReader& r, const Json& j) { return r.Vec(j, "", "v", vector); }, "v",
         "must be an array of 3 numbers"},
        {"a member of a list", R"([1, 2])",
         [&](AssetReader& r, const Json& j) { return r.Number(j, "pile", "a", number); }, "pile.a",
         "missing"},
        {"missing is told before unknown", R"({"b": 1, "zz": 2})",
         [&](AssetReader& r, const Json& j) {
             // Both faults apply here, since a is absent and zz is not listed, yet the error must
             // name a.
             return r.Exactly(j, "", {"a", "b"});
         },
         "a", "missing"},
        {"unknown in a file's own words", R"({"o": {"a": 1, "q": 2}})",
         [&](AssetReader& r, const Json& j) { return r.OnlyMembers(j["o"], "o", {"a"}, "unknown member"); },
         "o.q", "unknown member"},
        {"no object", R"({"o": [1]})",
         [&](AssetReader& r, const Json& j) { return r.OnlyMembers(j["o"], "o", {"a"}, "unknown member"); },
         "o", "must be an object"},
        {"no array", R"({"a": {}})",
         [&](AssetReader& r, const Json& j) { return r.Array(j, "", "a") != nullptr; }, "a",
         "must be an array"},
        {"an empty name", R"({"a": ""})",
         [&](AssetReader& r, const Json& j) { return r.NonEmptyText(j, "", "a", text); }, "a",
         "must be a non-empty string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content::ContentError error;
        // A shared error would keep the first case's fault in field and reason, so later cases
        // would be compared with the wrong one.
        AssetReader read("test.json", error);
        EXPECT_FALSE(c.read(read, Json::parse(c.json)));
        EXPECT_EQ(error.file, "test.json");
        EXPECT_EQ(error.field, c.field);
        EXPECT_EQ(error.reason, c.reason);
    }
}

TEST(AssetReaderTest, ALargestNumberRefusesWhatLiesBeyondIt) {
    const Json json = Json::parse(R"({"edge": 1e9, "beyond": -2e9})");
    content::ContentError error;
    // The third argument bounds numbers on both sides: 1e9 itself passes, while -2e9 is refused
    // although a float can hold it.
    AssetReader read("test.json", error, 1e9);
    float number = 0.0f;
    EXPECT_TRUE(read.Number(json, "", "edge", number));
    EXPECT_FLOAT_EQ(number, 1e9f);
    EXPECT_FALSE(read.Number(json, "", "beyond", number));
    EXPECT_EQ(error.field, "beyond");
    EXPECT_EQ(error.reason, "must lie between -1000000000 and 1000000000");
    EXPECT_FLOAT_EQ(number, 1e9f);
}

TEST(AssetReaderTest, WholeNumbersMayBeWrittenWithAPointAndARefusedReadKeepsTheOldValue) {
    const Json json =
        Json::parse(R"({"count": 2.0, "half": 2.5, "v": [1, 2, "x"], "low": -1, "huge": 1e10})");
    content::ContentError error;
    AssetReader read("test.json", error);
    int whole = 7;
    // The value counts here, not the spelling: 2.0 is taken as 2, where Integer in the table above
    // refuses it.
    EXPECT_TRUE(read.WholeAtLeast(json, "", "count", 1, whole));
    EXPECT_EQ(whole, 2);
    EXPECT_FALSE(read.WholeAtLeast(json, "", "half", 1, whole));
    EXPECT_EQ(whole, 2);
    // 1e10 is whole and above the minimum but exceeds 2147483647, the largest 32-bit int. As the
    // second fault after half, it lands in more[0].
    EXPECT_FALSE(read.WholeAtLeast(json, "", "huge", 1, whole));
    ASSERT_EQ(error.more.size(), 1u);
    EXPECT_EQ(error.more[0].reason, "is too large");
    EXPECT_EQ(whole, 2);

    glm::vec3 vector(5.0f);
    // The fault comes third, after 1 and 2 have read well, so writing straight into the vector
    // would leave (1, 2, 5).
    EXPECT_FALSE(read.Vec(json, "", "v", vector));
    EXPECT_EQ(vector, glm::vec3(5.0f)) << "the first two numbers are not taken either";
    float number = 3.0f;
    EXPECT_FALSE(read.AtLeast(json, "", "low", 0.0f, number));
    EXPECT_FLOAT_EQ(number, 3.0f);
    double seconds = 4.0;
    EXPECT_FALSE(read.NotNegative(json, "", "low", seconds));
    EXPECT_DOUBLE_EQ(seconds, 4.0);
}

}  // namespace
