/*
 * Checks the gold counter: how an amount is shortened to text, and how the view follows the shared
 * gold variable. A GoldView writes the text and pulses its object's scale when created and at each
 * change of the variable. One test wires a view by hand, the other uses the one that comes with
 * the player.
 */
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "content/PlayerTemplate.h"
#include "economy/GoldView.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;

// Whole units only, cut and never rounded: 1999 gives 1K, and 999999 gives 999K rather than 1M.
// There is no step above millions, so 1.5 billion reads 1500M.
TEST(GoldViewShorthand, DropsTheFractionAndStopsAtMillions) {
    const struct {
        std::int64_t amount;
        const char* shown;
    } cases[] = {
        {0, "0"},          {999, "999"},      {1'000, "1K"},     {1'999, "1K"},
        {999'999, "999K"}, {1'000'000, "1M"}, {2'500'000, "2M"}, {1'500'000'000, "1500M"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GoldView::GetShorthandedVersion(c.amount), c.shown) << c.amount;
    }
}

class GoldViewTest : public testing_support::TestWorld {
protected:
    // The same named variable that the player's counter reads, so setting it here drives both the
    // hand-made view and the built one.
    platform::Variable<int>& gold = engine.assets().Var<int>(content::kGoldAmountVariable, 0);

    float Scale(const GameObject& counter) const { return counter.transform().localScale().x; }
};

TEST_F(GoldViewTest, ShowsTheAmountWhenCreatedWithOnePulse) {
    gold.SetValue(12'345);
    // The view's two pointers are filled in between BeginBuild and EndBuild, so it has them when
    // it starts and shows the amount at once.
    engine.BeginBuild();
    GameObject& counter = engine.CreateObject("Counter");
    auto& text = counter.AddComponent<platform::Text>();
    auto& view = counter.AddComponent<GoldView>();
    view.goldValues = &gold;
    view.text = &text;
    engine.EndBuild();
    EXPECT_EQ(text.text, "12K");

    // A pulse lasts 0.3 s and peaks at 1.2 halfway. The second wait adds one frame so that the end
    // is surely passed.
    RunSeconds(0.15);
    EXPECT_FLOAT_EQ(Scale(counter), 1.2f);
    RunSeconds(0.15 + 1.0 / 60);
    EXPECT_FLOAT_EQ(Scale(counter), 1.0f);
    EXPECT_FALSE(engine.tweens().IsTweening(&counter.transform()));
}

TEST_F(GoldViewTest, TheSceneCounterRefreshesAndPulsesOnEveryChange) {
    content::ContentError error;
    ASSERT_TRUE(content::RegisterPlayer(engine, error)) << error.Describe();
    ASSERT_NE(content::BuildPlayerInGame(engine, {}), nullptr);
    auto* view = engine.FindObjectOfType<GoldView>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->text, nullptr);
    EXPECT_EQ(view->text->text, "0");
    // Waits out the pulse from creation, so growth seen later comes from the changes.
    RunSeconds(0.5);
    ASSERT_FLOAT_EQ(Scale(view->gameObject()), 1.0f);

    // Coins arriving a few frames apart, as they do from a payment pile.
    for (const int amount : {999, 1'000, 1'001, 2'000'000}) {
        gold.SetValue(amount);
        EXPECT_EQ(view->text->text, GoldView::GetShorthandedVersion(amount));
        // Three frames are much shorter than a pulse, so the next change arrives while this one is
        // still running.
        RunFrames(3);
        EXPECT_GT(Scale(view->gameObject()), 1.0f) << amount << " pulses";
    }
    RunSeconds(0.3 + 1.0 / 60);
    // Pulses that overlap must not add up or leave the counter enlarged.
    EXPECT_FLOAT_EQ(Scale(view->gameObject()), 1.0f) << "back to its own size after the last pulse";
    EXPECT_EQ(view->text->text, "2M");
}

}  // namespace
