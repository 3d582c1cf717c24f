/*
 * Checks how records become JSON text and come back, and what happens to texts that are broken,
 * mistyped, too deep or not UTF-8. A record lists its members once in Fields, and that list serves
 * both ToJsonText and FromJsonText; IntLink has no Fields and supplies ToJsonValue and
 * FromJsonValue instead. The tests compare the exact text, read it into fresh or prefilled
 * records, and look at the returned bool and the error message. Prefilled values show whether a
 * read has left a member alone.
 */
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::FromJsonText;
using platform::Json;
using platform::StringDictionary;
using platform::ToJsonText;

// Records shaped like the game's saved ones.
struct StackItemData {
    std::string type;
    bool received = false;
    bool collectableFromGround = false;
    // One visitor for both directions: the names become the JSON keys and the order of the calls
    // is the order in the text. A member not passed to v is neither written nor read.
    template <class V>
    void Fields(V& v) {
        v("type", type);
        v("received", received);
        v("collectableFromGround", collectableFromGround);
    }
};

struct StackData {
    std::vector<StackItemData> itemData;
    template <class V>
    void Fields(V& v) {
        v("itemData", itemData);
    }
};

struct Product {
    std::string type;
    int amount = 0;
    template <class V>
    void Fields(V& v) {
        v("type", type);
        v("amount", amount);
    }
};

struct ClientData {
    int payment = 0;
    std::vector<Product> order;
    template <class V>
    void Fields(V& v) {
        v("payment", payment);
        v("order", order);
    }
};

struct StoreData {
    int slotID = 0;
    StackData stack;
    // A null pointer is written as null, so the key is present in the text either way.
    std::unique_ptr<ClientData> clientData;
    int view = 0;  // not saved: Fields leaves it out
    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
        v("stack", stack);
        v("clientData", clientData);
    }
};

struct StoreContainer {
    std::vector<StoreData> list;
    int clientLevel = 0;
    template <class V>
    void Fields(V& v) {
        v("list", list);
        v("clientLevel", clientLevel);
    }
};

struct WeaponGeneratorData {
    int slotID = 0;
    int level = 0;
    int unlockGoldAmount = 0;
    StackData generatedItemStack;
    std::vector<StackData> receivedItemStacks;
    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
        v("level", level);
        v("unlockGoldAmount", unlockGoldAmount);
        v("generatedItemStack", generatedItemStack);
        v("receivedItemStacks", receivedItemStacks);
    }
};

struct ChapterStatus {
    int chapterNumber = 1;
    // std::vector<bool> hands out proxies rather than bool references, so element-wise reading and
    // writing needs its own check.
    std::vector<bool> enemyDefeatStatuses = {false, false, false, false};
    template <class V>
    void Fields(V& v) {
        v("chapterNumber", chapterNumber);
        v("enemyDefeatStatuses", enemyDefeatStatuses);
    }
};

struct OnBoardingData {
    bool onBoarding = true;
    bool didUsedTrashBin = false;
    StackData groundGoldStack;
    template <class V>
    void Fields(V& v) {
        v("onBoarding", onBoarding);
        v("didUsedTrashBin", didUsedTrashBin);
        v("groundGoldStack", groundGoldStack);
    }
};

struct SnapShot {
    StringDictionary Data;
    template <class V>
    void Fields(V& v) {
        v("Data", Data);
    }
};

enum class Shape { Circle = 0, Rectangle = 1 };

// One member per kind of value, with defaults that are not zero, so the default record already
// shows how floats, enums, vectors and maps are written.
struct Tuning {
    float speed = 1.0f;
    double half = 0.5;
    // 2^40 = 1099511627776 does not fit 32 bits, so a narrowing on the way would show.
    long long big = 1LL << 40;
    Shape shape = Shape::Rectangle;
    glm::vec2 groundSize{2.0f, 3.0f};
    glm::vec3 offset{1.0f, 2.5f, -3.0f};
    // A std::map is written in key order, Corn before Wood, unlike StringDictionary, which keeps
    // the order of insertion.
    std::map<std::string, int> prices = {{"Wood", 2}, {"Corn", 5}};
    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("half", half);
        v("big", big);
        v("shape", shape);
        v("groundSize", groundSize);
        v("offset", offset);
        v("prices", prices);
    }
};

// A link to a shared variable, written as the variable's name and resolved by name on reading:
// the custom form that argument-dependent lookup picks up.
struct NamedInt {
    std::string name;
    int value = 0;
};

// FromJsonValue resolves a name to one of these two objects and stores its address, which stays
// valid because they live as long as the program.
NamedInt storeKey{"StoreKey", 1};
NamedInt forestKey{"ForestKey", 2};

struct IntLink {
    const NamedInt* target = nullptr;
};

void ToJsonValue(Json& out, const IntLink& link) {
    if (link.target) {
        out = link.target->name;
    } else {
        out = nullptr;
    }
}

// Null clears the link and counts as success. A value that is not a string, or a name that matches
// no candidate, returns false and leaves the link as it was.
bool FromJsonValue(const Json& in, IntLink& link) {
    if (in.is_null()) {
        link.target = nullptr;
        return true;
    }
    if (!in.is_string()) return false;
    for (const NamedInt* candidate : {&storeKey, &forestKey}) {
        if (in.get<std::string>() == candidate->name) {
            link.target = candidate;
            return true;
        }
    }
    return false;
}

struct UnlockPointData {
    int slotID = 0;
    IntLink unlockItemKey;
    template <class V>
    void Fields(V& v) {
        v("slotID", slotID);
        v("unlockItemKey", unlockItemKey);
    }
};

// Takes the names by value so they can be moved into the items; both flags stay false.
StackData Stack(std::vector<std::string> types) {
    StackData stack;
    for (std::string& type : types)
        stack.itemData.push_back({std::move(type), false, false});
    return stack;
}

TEST(JsonTest, WritesCompactTextInDeclarationOrder) {
    // Each case builds its record inside a function, since the records have different types and
    // the table can hold just the text they give.
    const struct {
        const char* name;
        std::function<std::string()> write;
        const char* expected;
    } cases[] = {
        {"empty container", [] { return ToJsonText(StoreContainer{}); }, R"({"list":[],"clientLevel":0})"},
        {"store without a client",
         [] {
             StoreData store;
             store.slotID = 2;
             // A value other than the default, to show that view does not reach the text.
             store.view = 99;
             return ToJsonText(store);
         },
         R"({"slotID":2,"stack":{"itemData":[]},"clientData":null})"},
        {"weapon generator",
         [] {
             WeaponGeneratorData generator{4, 0, 100, {}, {StackData{}, StackData{}}};
             return ToJsonText(generator);
         },
         R"({"slotID":4,"level":0,"unlockGoldAmount":100,"generatedItemStack":{"itemData":[]},)"
         R"("receivedItemStacks":[{"itemData":[]},{"itemData":[]}]})"},
        {"list of bools", [] { return ToJsonText(ChapterStatus{}); },
         R"({"chapterNumber":1,"enemyDefeatStatuses":[false,false,false,false]})"},
        {"nested items",
         [] {
             return ToJsonText(OnBoardingData{true, false, Stack({"Gold", "Gold"})});
         },
         R"({"onBoarding":true,"didUsedTrashBin":false,"groundGoldStack":{"itemData":[)"
         R"({"type":"Gold","received":false,"collectableFromGround":false},)"
         R"({"type":"Gold","received":false,"collectableFromGround":false}]}})"},
        {"snapshot keeps insertion order and escapes the inner texts",
         [] {
             SnapShot snapShot;
             // Added before alpha although it sorts after it: the text must keep this order.
             snapShot.Data.Add("zeta", R"({"battleID":0})");
             snapShot.Data.Add("alpha", R"({"list":[]})");
             return ToJsonText(snapShot);
         },
         R"({"Data":{"zeta":"{\"battleID\":0}","alpha":"{\"list\":[]}"}})"},
        {"numbers, enum, vectors and map", [] { return ToJsonText(Tuning{}); },
         R"({"speed":1.0,"half":0.5,"big":1099511627776,"shape":1,"groundSize":{"x":2.0,"y":3.0},)"
         R"("offset":{"x":1.0,"y":2.5,"z":-3.0},"prices":{"Corn":5,"Wood":2}})"},
        {"custom form",
         [] {
             return ToJsonText(UnlockPointData{3, {&storeKey}});
         },
         R"({"slotID":3,"unlockItemKey":"StoreKey"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.write(), c.expected) << c.name;
}

TEST(JsonTest, ANestedRecordRoundTrips) {
    StoreContainer written;
    written.clientLevel = 3;
    written.list.push_back(StoreData{0, Stack({"Gold"}), nullptr});
    written.list.push_back(StoreData{5, Stack({}), std::make_unique<ClientData>()});
    written.list[1].clientData->payment = 12;
    written.list[1].clientData->order = {{"Wood", 2}, {"Corn", 1}};
    const std::string text = ToJsonText(written);

    StoreContainer read;
    ASSERT_TRUE(FromJsonText(text, read));
    // The records have no operator==, so equal texts stand for equal records.
    EXPECT_EQ(ToJsonText(read), text);
    ASSERT_EQ(read.list.size(), 2u);
    EXPECT_EQ(read.list[0].clientData, nullptr);
    ASSERT_NE(read.list[1].clientData, nullptr);
    EXPECT_EQ(read.list[1].clientData->order[0].type, "Wood");
    EXPECT_EQ(read.list[0].stack.itemData[0].type, "Gold");

    // A record read over an existing one: null empties the pointer, an object fills it.
    StoreData store{1, {}, std::make_unique<ClientData>()};
    ASSERT_TRUE(FromJsonText(R"({"clientData":null})", store));
    EXPECT_EQ(store.clientData, nullptr);
    ASSERT_TRUE(FromJsonText(R"({"clientData":{"payment":4}})", store));
    ASSERT_NE(store.clientData, nullptr);
    EXPECT_EQ(store.clientData->payment, 4);

    // Moved off its defaults, so a read that did nothing would be caught. Prices that were merged
    // with the default Wood and Corn, rather than replaced, would show too.
    Tuning tuning;
    tuning.speed = 0.25f;
    tuning.shape = Shape::Circle;
    tuning.offset = {-1.0f, 0.0f, 7.5f};
    tuning.prices = {{"Fish", 9}};
    Tuning tuningRead;
    ASSERT_TRUE(FromJsonText(ToJsonText(tuning), tuningRead));
    EXPECT_EQ(ToJsonText(tuningRead), ToJsonText(tuning));

    SnapShot snapShot;
    // The inner text already has escaped quotes, so it is escaped a second time when written and
    // must come back unchanged.
    snapShot.Data.Add("b", R"({"x":"\"quoted\""})");
    snapShot.Data.Add("a", "");
    SnapShot snapShotRead;
    ASSERT_TRUE(FromJsonText(ToJsonText(snapShot), snapShotRead));
    EXPECT_EQ(snapShotRead.Data, snapShot.Data);

    UnlockPointData point;
    ASSERT_TRUE(FromJsonText(R"({"slotID":6,"unlockItemKey":"ForestKey"})", point));
    EXPECT_EQ(point.unlockItemKey.target, &forestKey);
}

TEST(JsonTest, MissingMembersKeepTheirValuesAndUnknownOnesAreIgnored) {
    ChapterStatus status;
    // Values other than the defaults, so a read that reset missing members would fail the checks.
    status.chapterNumber = 3;
    status.enemyDefeatStatuses = {true, false};
    ASSERT_TRUE(FromJsonText("{}", status));
    EXPECT_EQ(status.chapterNumber, 3);
    EXPECT_EQ(status.enemyDefeatStatuses, (std::vector<bool>{true, false}));

    ASSERT_TRUE(FromJsonText(R"({"addedLater":{"x":1},"chapterNumber":2})", status));
    EXPECT_EQ(status.chapterNumber, 2);
    EXPECT_EQ(status.enemyDefeatStatuses, (std::vector<bool>{true, false}));

    // Array elements start from their defaults.
    StackData stack;
    // The second element names no member at all, yet it still becomes an item.
    ASSERT_TRUE(FromJsonText(R"({"itemData":[{"type":"Wood"},{}]})", stack));
    ASSERT_EQ(stack.itemData.size(), 2u);
    EXPECT_EQ(stack.itemData[0].type, "Wood");
    EXPECT_EQ(stack.itemData[1].type, "");
}

TEST(JsonTest, BrokenTextsAndWrongTypesFailWithoutThrowing) {
    // A null error marks a text that does not parse; the others parse but do not fit the record,
    // and the message gives the path to the member, such as list[0].stack.itemData[1].type.
    // 4294967296 is 2^32, which cut to 32 bits would pass as 0.
    const struct {
        const char* text;
        const char* error;  // the exact message when it says which member is wrong
    } cases[] = {
        {"", nullptr},
        {R"({"list":[)", nullptr},
        {"not json", nullptr},
        {R"({"list":[]} trailing)", nullptr},
        {"[]", "unexpected value []"},
        {R"({"list":{}})", "list: unexpected value {}"},
        {R"({"clientLevel":"3"})", R"(clientLevel: unexpected value "3")"},
        {R"({"clientLevel":3.5})", "clientLevel: 3.5 is not a whole number"},
        {R"({"clientLevel":4294967296})", "clientLevel: 4294967296 is beyond -2147483648..2147483647"},
        {R"({"clientLevel":null})", "clientLevel: unexpected value null"},
        {R"({"list":[{"slotID":1,"stack":{"itemData":[{"type":"Gold"},{"type":7}]}}]})",
         "list[0].stack.itemData[1].type: unexpected value 7"},
        {R"({"list":[{"clientData":5}]})", "list[0].clientData: unexpected value 5"},
        {R"({"list":[{"clientData":{"order":[{"amount":true}]}}]})",
         "list[0].clientData.order[0].amount: unexpected value true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        StoreContainer container;
        // Differs from the default 0, so a change made before the parse error would be seen.
        container.clientLevel = 8;
        std::string error;
        EXPECT_FALSE(FromJsonText(c.text, container, &error));
        if (c.error) {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_NE(error.find("parse error"), std::string::npos) << error;
            EXPECT_EQ(container.clientLevel, 8) << "a text that does not parse changes nothing";
        }
    }

    SnapShot snapShot;
    std::string error;
    // Dictionary values must be texts: the string "{}" is accepted for a, the object {} is refused
    // for b.
    EXPECT_FALSE(FromJsonText(R"({"Data":{"a":"{}","b":{}}})", snapShot, &error));
    EXPECT_EQ(error, "Data.b: unexpected value {}");
    UnlockPointData point;
    EXPECT_FALSE(FromJsonText(R"({"unlockItemKey":"NoSuchKey"})", point));
    glm::vec3 vector{};
    EXPECT_FALSE(FromJsonText(R"({"x":1,"y":"2"})", vector));

    // A number a double holds but a float does not is refused, not converted.
    for (const char* text : {R"({"speed":1e39})", R"({"speed":-3.5e38})"}) {
        SCOPED_TRACE(text);
        Tuning tuning;
        EXPECT_FALSE(FromJsonText(text, tuning, &error));
        // rfind from position 0 is a prefix check; how the number itself is printed is left open.
        EXPECT_EQ(error.rfind("speed: unexpected value", 0), 0u) << error;
    }
    // 3.4e38 is just under the largest float, about 3.4028e38, and 1e300 is fine for a double
    // member.
    Tuning largest;
    EXPECT_TRUE(FromJsonText(R"({"speed":3.4e38,"half":1e300})", largest));
    EXPECT_FLOAT_EQ(largest.speed, 3.4e38f);
}

// Printing or copying a tree recurses once per level: a text nested ten thousand levels deep
// would overflow the stack while its error is told.
TEST(JsonTest, TextsNestedTooDeepAreRefusedBeforeTheyAreParsed) {
    // As many openers as are still accepted; one more is refused.
    const std::string limit(platform::kDeepestJsonNesting, '[');
    // Brackets inside strings do not count, so the scan has to follow quotes and escapes. In the
    // closers case, a depth that sank to -100 would reach just -35 after the 65 openers, and the
    // excess would go unseen.
    const struct {
        const char* what;
        std::string text;
        bool deeper;
    } cases[] = {
        {"flat", R"({"a":[1,{"b":[]}]})", false},
        {"at the limit", limit + std::string(limit.size(), ']'), false},
        {"one level beyond", limit + "{}" + std::string(limit.size(), ']'), true},
        {"brackets inside strings", R"({"a":")" + limit + limit + R"("})", false},
        {"an escaped quote does not end a string", R"({"a":"\")" + limit + limit + R"("})", false},
        {"an escaped backslash does", R"({"a":"\\",")" + limit + R"(":)" + limit + limit + "}", true},
        {"closers do not hide openers", std::string(100, ']') + limit + "[", true},
        {"a hundred thousand levels", std::string(100000, '[') + std::string(100000, ']'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::NestsDeeperThan(c.text, platform::kDeepestJsonNesting), c.deeper);
    }

    // Would be valid JSON apart from its depth of 100001, so the refusal is for nesting alone.
    const std::string deep = R"({"list":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    StoreContainer container;
    container.clientLevel = 8;
    std::string error;
    EXPECT_FALSE(FromJsonText(deep, container, &error));
    EXPECT_EQ(error, "nested deeper than 64 levels");
    EXPECT_EQ(container.clientLevel, 8);
    // Given a value beforehand, so that a refusal that cleared the output would show.
    Json json = Json::object();
    EXPECT_FALSE(platform::ParseJson(deep, json, &error));
    EXPECT_EQ(json, Json::object()) << "a refused text changes nothing";
    EXPECT_TRUE(platform::ParseJson(R"({"a":[[]]})", json));
    EXPECT_EQ(json.dump(), R"({"a":[[]]})");
}

TEST(JsonTest, TextsThatAreNotUtf8AreWrittenWithReplacementCharacters) {
    // 0xFF occurs in no UTF-8 text; EF BF BD is the encoding of U+FFFD, the replacement character.
    Product product{"\xff", 1};
    EXPECT_EQ(ToJsonText(product), "{\"type\":\"\xEF\xBF\xBD\",\"amount\":1}");
}

}  // namespace
