/*
 * Runs the transfer stations as the content layer builds them, and checks the reader of their
 * settings file. The fixture registers the transfer content before each test. MakePlayer then puts
 * a player beside a station and sets the shared player and bag pointers, after which the tests let
 * frames pass and look at stacks, gold, signs and the onboarding record. The settings tests need
 * no world: they load the shipped JSON, spoil it in one place per case, and expect the reader to
 * name the field at fault and leave the settings alone.
 */
#include <functional>
#include <string>
#include <vector>

#include "Near.h"
#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/TransferTemplates.h"
#include "core/OnBoardingDataHandler.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/UiElements.h"
#include "stack/FreeStackController.h"
#include "stack/StackController.h"
#include "stack/TrashBinController.h"
#include "support/GameWorld.h"

namespace {

using platform::GameObject;

using stack_testing::Near;

// The real content with the transfer stations registered, and a player: the scene's own when it
// has one, otherwise a small stand-in with a bag and a counting gold stack.
class TransferContentTest : public testing_support::GameWorld {
protected:
    platform::Variable<int>& gold = engine.assets().Var<int>("goldAmount", 0);
    OwnerController* player = nullptr;
    StackController* bag = nullptr;

    void SetUp() override {
        GameWorld::SetUp();
        content::ContentError error;
        ASSERT_TRUE(content::RegisterTransfer(engine, error)) << error.Describe();
    }

    DataManagement::Handlers::OnBoardingDataHandler& onBoarding() {
        return *engine.assets().Find<DataManagement::Handlers::OnBoardingDataHandler>(
            "OnBoardingDataHandler");
    }

    // Looks for a player already in the world before building one, so a test that wants the
    // scene's own must load the scene first. Sets both player and bag, which are null until this
    // has run.
    void MakePlayer(const glm::vec3& at) {
        player = engine.FindObjectOfType<OwnerController>();
        if (player == nullptr) {
            engine.BeginBuild();
            GameObject& root = engine.CreateObject("Player");
            root.SetTag("Player");
            root.AddComponent<platform::Rigidbody>().isKinematic = true;
            root.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
            GameObject& bagObject = engine.CreateObject("Bag", &root.transform());
            auto& bagStack = bagObject.AddComponent<StackController>();
            // With no flight time, an item added to the bag has landed one frame later.
            bagStack.moveDuration = 0.0f;
            bagStack.itemLimit = 20;
            auto& crew = root.AddComponent<CrewController>();
            crew.bagStack = &bagStack;
            GameObject& goldObject = engine.CreateObject("GoldStack", &root.transform());
            auto& goldStack = goldObject.AddComponent<StackController>();
            goldStack.moveDuration = 0.1f;
            goldStack.itemLimit = 50;
            auto& owner = root.AddComponent<OwnerController>();
            owner.goldStack = &goldStack;
            owner.crewController = &crew;
            goldStack.onAddItem.Add([&owner](StackItem* coin) { owner.OnGoldAdded(coin); });
            engine.EndBuild();
            player = &owner;
        }
        // The scene's player goes to its spawn point when it starts: let it start first.
        RunFrames(1);
        player->transform().SetPosition(at);
        RunFrames(1);
        bag = player->crewController->bagStack;
    }
};

// --- Trash bin --------------------------------------------------------------------------------

TEST_F(TransferContentTest, TheTrashBinDestroysWhatItTakesSquashesAndMarksItselfUsed) {
    GameObject* bin = content::BuildTrashBin(engine, {4, 0, 4});
    ASSERT_NE(bin, nullptr);
    EXPECT_TRUE(Near(bin->transform().position(), {4, 0, 4}));
    auto* looks = bin->GetComponentInChildren<TrashBinController>();
    ASSERT_NE(looks, nullptr);
    GameObject& sign = *looks->warningSignImage;
    EXPECT_FALSE(sign.activeSelf());
    // Cleared first, so that a true at the end must have been set during this test.
    onBoarding().data.didUsedTrashBin = false;

    // A store that cannot use what the player carries sends the player here.
    engine.assets().Chan<>(content::TransferSettingsOf(engine).trashBin.warningEvent).Raise();
    EXPECT_TRUE(sign.activeSelf());

    // The player stands 0.8 to the side of the bin's centre, close enough for the bin to serve it.
    MakePlayer({4.8f, 0, 4});
    ASSERT_TRUE(bag->AddItem(engine.Instantiate("Stone")->GetComponent<StackItem>()));
    RunFrames(1);
    StackController& binStack = *bin->GetComponent<StackController>();
    // Handles instead of plain pointers: the bin destroys the item after it lands, and a handle
    // can still be asked whether its object exists, where a pointer would dangle.
    std::vector<platform::Handle<StackItem>> landed;
    binStack.onAddItem.Add([&landed](StackItem* item) { landed.emplace_back(item); });

    // Named over the bin, and a puff from its mouth for what it takes.
    platform::Transform* label = bin->transform().Find(content::kTrashBinLabel);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->gameObject().GetComponent<platform::Canvas>(), nullptr);
    EXPECT_EQ(label->Find("Name")->gameObject().GetComponent<platform::Text>()->text, "TRASH");
    auto* puff = bin->GetComponentInChildren<platform::ParticleEffect>();
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->particleCount(), 0u) << "nothing thrown yet";

    const content::TrashBinSettings& settings = content::TransferSettingsOf(engine).trashBin;
    // Allows 0.2 seconds for the bin to take the item, plus its flight. The flight time comes from
    // the settings, so retuning the file does not break the test.
    RunSeconds(0.2 + settings.moveDuration);
    ASSERT_EQ(landed.size(), 1u);
    RunFrames(2);
    EXPECT_GT(puff->particleCount(), 0u);
    EXPECT_TRUE(bag->items.empty());
    // Gone from the scene, but its record stays with the bin.
    EXPECT_FALSE(landed[0]);
    EXPECT_EQ(binStack.data->itemData.size(), 1u);
    EXPECT_TRUE(onBoarding().data.didUsedTrashBin);
    EXPECT_FALSE(sign.activeSelf());

    // The frame in which the squash peaks is not known here, so the largest scale is gathered axis
    // by axis over 30 frames.
    glm::vec3 largest = looks->transform().localScale();
    for (int frame = 0; frame < 30; ++frame) {
        RunFrames(1);
        largest = glm::max(largest, looks->transform().localScale());
    }
    // An axis that the squash shrinks is never larger than at rest, hence the maximum of both. A
    // rest scale of (1, 1, 1) and a squash of (1.2, 0.8, 1.2) would give (1.2, 1, 1.2).
    EXPECT_TRUE(Near(largest, glm::max(settings.squashScale, looks->tempScale)));
    EXPECT_TRUE(Near(looks->transform().localScale(), looks->tempScale));
}

TEST_F(TransferContentTest, TheWarningSignBouncesAndOnlyATakenDownSignMarksTheBinUsed) {
    GameObject* bin = content::BuildTrashBin(engine, {0, 0, 0});
    auto& looks = *bin->GetComponentInChildren<TrashBinController>();
    GameObject& sign = *looks.warningSignImage;
    onBoarding().data.didUsedTrashBin = false;

    // The sign has not been raised yet, so taking it down must leave the onboarding flag alone.
    looks.DisableWarningSign();
    EXPECT_FALSE(onBoarding().data.didUsedTrashBin);

    looks.EnableWarningSign();
    RunSeconds(0.5);
    // One bounce lasts a second: the sign is at height 1 after the first half and back at 0 after
    // the second.
    EXPECT_NEAR(sign.transform().localPosition().y, 1.0f, 1e-4f);
    RunSeconds(0.5);
    EXPECT_NEAR(sign.transform().localPosition().y, 0.0f, 1e-4f);

    looks.DisableWarningSign();
    EXPECT_TRUE(onBoarding().data.didUsedTrashBin);
    EXPECT_FALSE(sign.activeSelf());
    // Taking the sign down must also end its bounce, or the tween would go on moving a hidden
    // object.
    EXPECT_FALSE(engine.tweens().IsTweening(&sign.transform()));
}

// --- The ground pile in the game --------------------------------------------------------------

TEST_F(TransferContentTest, TheGroundPileHandsItsTenCoinsToThePlayerAndTheSaveForgetsThem) {
    ASSERT_TRUE(engine.LoadScene("Game"));
    GameObject* pileObject = engine.Find("GroundGoldStack");
    ASSERT_NE(pileObject, nullptr);
    StackController& pile = *pileObject->GetComponent<StackController>();
    // The loaded scene may already have the hand-out on its pile; it is added only when absent, so
    // the pile does not get two.
    if (pileObject->GetComponent<FreeStackController>() == nullptr) {
        content::BuildGroundPileHandOut(engine, pile);
    }
    ASSERT_EQ(pile.items.size(), 10u);
    // Loading the scene may leave gold in the variable, so the test compares the gain and not the
    // total.
    const int before = gold.value();

    MakePlayer(pileObject->transform().position() + glm::vec3(0.5f, 0, 0));
    RunSeconds(2.0);
    EXPECT_EQ(gold.value(), before + 10);
    EXPECT_TRUE(pile.items.empty());
    // The onboarding record is what gets saved, so it has to empty along with the pile or the
    // coins would come back.
    EXPECT_TRUE(onBoarding().data.groundGoldStack.itemData.empty());
}

// --- The designer file ------------------------------------------------------------------------

struct BadSetting {
    // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    // Edits a good document in place, so that one thing alone is wrong with it.
    std::function<void(platform::Json&)> spoil;
    // The dotted path the reader is expected to report, from the section down to the key.
    const char* field;
};

class TransferSettingsTest : public ::testing::TestWithParam<BadSetting> {
protected:
    // Uses EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value.
    // If the file cannot be read, the failure is recorded and the case goes on with an empty
    // document.
    static platform::Json Good() {
        content::ContentError error;
        auto json = content::ReadAssetFile(content::kTransferFile, error);
        EXPECT_TRUE(json) << error.Describe();
        return json ? *json : platform::Json();
    }
};

TEST(TransferSettings, TheShippedFileLoads) {
    content::ContentError error;
    const auto json = content::ReadAssetFile(content::kTransferFile, error);
    ASSERT_TRUE(json) << error.Describe();
    content::TransferSettings settings;
    ASSERT_TRUE(content::ReadTransferSettings(*json, content::kTransferFile, settings, error))
        << error.Describe();
    // The record of a destroyed item stays in the bin's stack, so a small limit could fill up with
    // use.
    EXPECT_GT(settings.trashBin.itemLimit, 1000);
    EXPECT_FALSE(settings.trashBin.warningEvent.empty());
}

TEST_P(TransferSettingsTest, ABadValueNamesItsFieldAndChangesNothing) {
    platform::Json json = Good();
    GetParam().spoil(json);
    content::TransferSettings settings;
    // A marker value set before the call. If the reader wrote to the settings before it had
    // finished checking, 42 could be lost; nothing computes with it, so exact comparison is fine.
    settings.groundPileHandOutRadius = 42.0f;
    content::ContentError error;
    EXPECT_FALSE(content::ReadTransferSettings(json, content::kTransferFile, settings, error));
    EXPECT_EQ(error.file, "transfer.json");
    EXPECT_EQ(error.field, GetParam().field);
    EXPECT_FALSE(error.reason.empty());
    EXPECT_EQ(settings.groundPileHandOutRadius, 42.0f);
}

// Each case breaks one rule: a missing section, a number out of range, a fraction where a whole
// number belongs, a wrong type, an empty name or an unknown key. For the misspelt key the error
// names the key as written. The last lambda turns the case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferSettingsTest,
    ::testing::Values(
        BadSetting{"NoTrashBin", [](platform::Json& j) { j.erase("trashBin"); }, "trashBin"},
        BadSetting{"ZeroZone", [](platform::Json& j) { j["trashBin"]["zoneRadius"] = 0; },
                   "trashBin.zoneRadius"},
        BadSetting{"BodyFillsTheZone", [](platform::Json& j) { j["trashBin"]["bodyRadius"] = 5; },
                   "trashBin.bodyRadius"},
        BadSetting{"FractionalLimit", [](platform::Json& j) { j["trashBin"]["itemLimit"] = 2.5; },
                   "trashBin.itemLimit"},
        BadSetting{"ShortSquash",
                   [](platform::Json& j) {
                       // Two components where the scale needs three.
                       j["trashBin"]["squashScale"] = {1, 1};
                   },
                   "trashBin.squashScale"},
        BadSetting{"FlatSquash",
                   [](platform::Json& j) {
                       // Three components, but a height of zero.
                       j["trashBin"]["squashScale"] = {1, 0, 1};
                   },
                   "trashBin.squashScale"},
        BadSetting{"TextAsNumber", [](platform::Json& j) { j["trashBin"]["moveDuration"] = "fast"; },
                   "trashBin.moveDuration"},
        BadSetting{"NoEvent", [](platform::Json& j) { j["trashBin"]["warningEvent"] = ""; },
                   "trashBin.warningEvent"},
        BadSetting{"Misspelt", [](platform::Json& j) { j["groundPile"]["handOutRadus"] = 1; },
                   "groundPile.handOutRadus"},
        BadSetting{"ZeroHandOut", [](platform::Json& j) { j["groundPile"]["handOutRadius"] = 0; },
                   "groundPile.handOutRadius"},
        BadSetting{"EmptyGrid",
                   [](platform::Json& j) {
                       // One zero side is enough to leave the grid without a single slot.
                       j["loosePile"]["groundSize"] = {0, 2};
                   },
                   "loosePile.groundSize"}),
    [](const ::testing::TestParamInfo<BadSetting>& info) { return std::string(info.param.name); });

}  // namespace
