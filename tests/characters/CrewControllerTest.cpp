/*
 * Checks how a character's crew part is tied to its saved record, and how it answers battle
 * channels and trigger zones. The player from PlayerWorld serves as the owner with input, while a
 * bare bot serves as the character without. The record is shared, not copied: the crew part and
 * its bag keep pointing into it, so changes to the bag show up in the record, and a record made by
 * a test has to outlive its use by the bot.
 */
#include <memory>
#include <string>

#include "characters/CrewController.h"
#include "characters/PlayerWorld.h"
#include "platform/SphereCollider.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace {

using platform::GameObject;
using testing_support::PlayerWorld;

std::shared_ptr<StackItemData> Record(const std::string& type) {
    auto record = std::make_shared<StackItemData>();
    record->type = type;
    record->received = true;
    return record;
}

class CrewControllerTest : public PlayerWorld {
protected:
    // A farming bot's crew part: a bag on its own child, no input of its own.
    CrewController& Bot(CrewData& record) {
        GameObject& bot = engine.CreateObject("Bot");
        GameObject& bag = engine.CreateObject("Bag", &bot.transform());
        CrewController& bots = bot.AddComponent<CrewController>();
        // The bag has to be assigned before Init, which binds it to the record and builds its
        // items from there.
        bots.bagStack = &bag.AddComponent<StackController>();
        bots.Init(record, false);
        return bots;
    }
    // The zones differ in tag and place only, so a different reaction to two of them can come from
    // nothing but the tag.
    GameObject& Zone(const char* tag, const glm::vec3& where) {
        GameObject& zone = engine.CreateObject(tag);
        zone.SetTag(tag);
        zone.transform().SetPosition(where);
        auto& trigger = zone.AddComponent<platform::SphereCollider>();
        trigger.isTrigger = true;
        trigger.SetRadius(2.0f);
        return zone;
    }
};

TEST_F(CrewControllerTest, InitBindsTheRecordAndRebuildsTheBag) {
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_TRUE(crew->IsOwner);
    EXPECT_EQ(crew->Input, static_cast<IInput*>(owner));
    ASSERT_NE(crew->data, nullptr);
    EXPECT_EQ(crew->data->view.get(), player);
    EXPECT_EQ(crew->bagStack->data, &crew->data->bagStackData) << "the bag edits the saved record in place";

    CrewData record;
    record.bagStackData.itemData = {Record("Wood"), Record("Stone"), Record("Wood")};
    // Kept to compare identity later: both wood records look alike, and only the pointer tells
    // index 2, the top, from index 0.
    const auto topWood = record.bagStackData.itemData[2];
    CrewController& bot = Bot(record);
    EXPECT_FALSE(bot.IsOwner);
    EXPECT_EQ(bot.Input, nullptr);
    EXPECT_EQ(record.view.get(), &bot.gameObject());
    ASSERT_EQ(bot.bagStack->items.size(), 3u);

    StackItem* wood = bot.TakeItem("Wood");
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->data, topWood) << "the topmost of that type";
    // Taking an item removes it from the record too, which leaves Wood and Stone.
    EXPECT_EQ(record.bagStackData.itemData.size(), 2u);
    EXPECT_EQ(bot.TakeItem("Metal"), nullptr);
    // One "Wood" is still in the bag at this point, so the null result comes from the different
    // case and not from an empty supply.
    EXPECT_EQ(bot.TakeItem("wood"), nullptr) << "types compare exactly";
}

// Put away and back once the clouds over the trips have met, not in view at either end.
TEST_F(CrewControllerTest, TheBagHidesDuringTheFight) {
    ASSERT_NO_FATAL_FAILURE(Build());
    GameObject& bag = crew->bagStack->gameObject();
    const double delay = crew->bagSwapDelay;
    // The checks below sit 0.05 s before and after the delay, which makes sense only if there is a
    // delay.
    ASSERT_GT(delay, 0.0);
    channel(content::kBattleStartedChannel).Raise();
    RunSeconds(delay - 0.05);
    EXPECT_TRUE(bag.activeSelf()) << "the clouds are still closing";
    RunSeconds(0.1);
    EXPECT_FALSE(bag.activeSelf());
    EXPECT_TRUE(player->activeSelf()) << "only the bag";
    channel(content::kBattleEndedChannel).Raise();
    RunSeconds(delay - 0.05);
    EXPECT_FALSE(bag.activeSelf());
    RunSeconds(0.1);
    EXPECT_TRUE(bag.activeSelf());

    // The later of the two wins: an end before the start's swap leaves the bag on.
    channel(content::kBattleStartedChannel).Raise();
    RunSeconds(delay * 0.5);
    channel(content::kBattleEndedChannel).Raise();
    // The start's swap falls due after one delay and the end's after one and a half. At two and a
    // half delays both are past, so this is the lasting state.
    RunSeconds(delay * 2.0);
    EXPECT_TRUE(bag.activeSelf());
}

TEST_F(CrewControllerTest, IsOnRaftWhileInsideARaftSpaceZoneOnly) {
    ASSERT_NO_FATAL_FAILURE(Build());
    Zone("RaftSpace", {10.0f, 0.0f, 0.0f});
    Zone("BattleTrigger", {-10.0f, 0.0f, 0.0f});
    player->transform().SetPosition({-10.0f, 0.0f, 0.0f});
    // Zones are noticed by the physics, so the moves are followed by physics steps and not by
    // frames.
    RunSteps(2);
    EXPECT_FALSE(crew->IsOnRaft);
    player->transform().SetPosition({10.0f, 0.0f, 0.5f});
    RunSteps(2);
    EXPECT_TRUE(crew->IsOnRaft);
    // The origin is 10 units from both zone centres, well outside their radius of 2, so the flag
    // must be cleared on leaving.
    player->transform().SetPosition({0.0f, 0.0f, 0.0f});
    RunSteps(2);
    EXPECT_FALSE(crew->IsOnRaft);
}

}  // namespace
