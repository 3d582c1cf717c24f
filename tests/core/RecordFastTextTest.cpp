#include <gtest/gtest.h>

#include <string>

#include "IslandWorld.h"
#include "core/RecordText.h"

namespace core_testing {
namespace {

namespace record_text = DataManagement::record_text;

// The store writes and reads handler texts itself, for speed. Whatever it does, the record and
// the text must be the platform's: when the quick reader takes a text, the platform's reader
// must read the same record from it, and when the platform refuses one, so must the quick one.
template <class Record>
bool ExpectSameAsThePlatform(const std::string& text) {
    SCOPED_TRACE(text);
    Record platformRead{};
    const bool platformOk = platform::FromJsonText(text, platformRead);
    Record quickRead{};
    const bool quickOk = record_text::Read(text, quickRead);
    if (!platformOk) {
        EXPECT_FALSE(quickOk);
        return quickOk;
    }
    if (quickOk) {
        EXPECT_EQ(platform::ToJsonText(quickRead), platform::ToJsonText(platformRead));
    }
    EXPECT_EQ(record_text::Write(platformRead), platform::ToJsonText(platformRead));
    return quickOk;
}

using RecordFastTextTest = IslandWorld;

TEST_F(RecordFastTextTest, QuickReadsAndWritesAgreeWithThePlatform) {
    const char* stores[] = {
        R"({"list":[{"slotID":3,"stack":{"itemData":[{"type":"Gold","received":true,"collectableFromGround":false}]},)"
        R"("clientData":{"paymentGold":7,"stack":{"itemData":[]},"orderList":[{"type":"Corn","amount":3}]}}],)"
        R"("clientLevel":4})",
        R"({"list":[{"slotID":0,"clientData":null}]})",
        R"( { "list" : [ { "slotID" : -2 } ] , "clientLevel" : 0 } )",
        R"({"list":[],"clientLevel":1,"clientLevel":2})",                 // a member twice
        R"({"list":[{"slotID":1,"slotID":2,"stack":{"itemData":[]}}]})",  // the same in a record
        R"({"list":[{"slotID":1,"stack":{"itemData":[{"type":"A"}]},"stack":{"itemData":[]}}]})",
        R"({"list":[],"extra":{"a":[1,2.5e3,-0.1,true,null,"x\"y"]},"clientLevel":3})",  // unknown member
        R"({"list":[],"extra":01})",                                                     // not JSON
        R"({"list":[],"extra":1.})",
        R"({"list":[],"extra":-})",
        R"({"list":[],"clientLevel":1.0})",         // a float for an int
        R"({"list":[],"clientLevel":3000000000})",  // out of range
        R"({"list":[],"clientLevel":-2147483648})",
        R"({"list":[],"clientLevel":99999999999999999999999})",
        R"({"list":[{"slotID":0,"stack":{"itemData":[{"type":"Br\u00fccke"}]}}]})",
        "{\"list\":[{\"slotID\":0,\"stack\":{\"itemData\":[{\"type\":\"Br\xC3\xBC\"}]}}]}",
        "{\"list\":[{\"slotID\":0,\"stack\":{\"itemData\":[{\"type\":\"bad \xC3\"}]}}]}",
        "{\"list\":[{\"slotID\":0,\"stack\":{\"itemData\":[{\"type\":\"tab\tin\"}]}}]}",
        R"({"list":[{"slotID":0,"stack":{"itemData":[{"type":"a\/b\\c\n"}]}}]})",
        R"({"list":[null]})",
        R"({"list":[],"clientLevel":true})",
        R"({"list":[]} x)",
        R"({"list":[],})",
        R"([])",
        "",
    };
    for (const char* text : stores)
        ExpectSameAsThePlatform<StoreContainer>(text);

    const char* others[] = {
        R"({"chapterNumber":2,"enemyDefeatStatuses":[true,false,false,true]})",
        R"({"chapterNumber":2,"enemyDefeatStatuses":[1]})",
        R"({"chapterNumber":2,"enemyDefeatStatuses":[]})",
    };
    for (const char* text : others)
        ExpectSameAsThePlatform<ChapterStatus>(text);
    const char* points[] = {
        R"({"list":[{"slotID":2,"paidAmount":4,"unlockGoldAmount":10,"unlockItemKey":"StoreKey","name":"s"}]})",
        R"({"list":[{"slotID":2,"unlockItemKey":null}]})",
        R"({"list":[{"slotID":2,"unlockItemKey":"NoSuchKey"}]})",
        R"({"list":[{"slotID":2,"unlockItemKey":7}]})",
    };
    for (const char* text : points)
        ExpectSameAsThePlatform<UnlockPointContainer>(text);
}

}  // namespace
}  // namespace core_testing
