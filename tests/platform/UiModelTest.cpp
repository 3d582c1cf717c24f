/*
 * Drives the UI components in a live object tree and checks the state they end in, what their
 * calls return and which notifications they send. SetUp builds canvas, page, panel and widget,
 * each under the one before; a test usually adds a control to the widget, changes a fade group or
 * an active flag higher up, and reads the effect below, because gates and alpha come down from
 * ancestors. Listeners push into local vectors, so the number and order of notifications are
 * compared along with the values. Layout tests add rows under the widget and call Rebuild
 * themselves after their changes.
 */
#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/UiElements.h"
#include "support/TestWorld.h"

namespace {

using platform::Button;
using platform::Canvas;
using platform::FadeGroup;
using platform::GameObject;
using platform::ScreenRect;
using platform::Slider;
using platform::TextInput;
using platform::UiRect;
using platform::VerticalLayout;

// Canvas > Page (fade group) > Panel (fade group) > Widget: the nesting of a real screen.
class UiModelTest : public testing_support::TestWorld {
protected:
    // The engine holds these objects and the pointers only reach them. Destroying the canvas takes
    // the whole branch with it, so all of them are stale until SetUp runs again.
    GameObject* canvas = nullptr;
    GameObject* page = nullptr;
    GameObject* panel = nullptr;
    GameObject* widget = nullptr;
    FadeGroup* pageGroup = nullptr;
    FadeGroup* panelGroup = nullptr;

    // Each object needs its parent's transform, so the order of creation is fixed. Canvas and
    // widget get no fade group: a walk up from the widget meets the panel's group, then the
    // page's. The button test also calls this directly to rebuild the tree between cases.
    void SetUp() override {
        canvas = &engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        page = &engine.CreateObject("Page", &canvas->transform());
        pageGroup = &page->AddComponent<FadeGroup>();
        panel = &engine.CreateObject("Panel", &page->transform());
        panelGroup = &panel->AddComponent<FadeGroup>();
        widget = &engine.CreateObject("Widget", &panel->transform());
    }
};

// --- Button ------------------------------------------------------------------------------------

TEST_F(UiModelTest, ButtonClickHonoursEveryGate) {
    // Each setUp starts from a clickable button and changes one thing, so a failure points at a
    // single gate. The lambdas capture this and read page and the groups when they run, so they
    // reach the tree rebuilt for their own case rather than the one that stood when the table was
    // made.
    const struct {
        const char* name;
        std::function<void(Button&)> setUp;
        bool clicks;
    } cases[] = {
        {"plain button", [](Button&) {}, true},
        {"not interactable", [](Button& b) { b.interactable = false; }, false},
        {"component disabled", [](Button& b) { b.SetEnabled(false); }, false},
        {"own object inactive", [](Button& b) { b.gameObject().SetActive(false); }, false},
        {"ancestor inactive", [this](Button&) { page->SetActive(false); }, false},
        {"parent group not interactable", [this](Button&) { panelGroup->interactable = false; }, false},
        {"grandparent group not interactable", [this](Button&) { pageGroup->interactable = false; }, false},
        {"group on the button's own object",
         [](Button& b) { b.gameObject().AddComponent<FadeGroup>().interactable = false; }, false},
        // A disabled group has no say; an invisible but interactable one does not gate clicks.
        {"disabled group",
         [this](Button&) {
             // With interactable already false, the click can succeed only if the disabled group
             // is skipped altogether.
             pageGroup->interactable = false;
             pageGroup->SetEnabled(false);
         },
         true},
        {"transparent group", [this](Button&) { pageGroup->alpha = 0.0f; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The button is a child of the widget, so a case can deactivate it or give it a group of
        // its own without touching the shared objects.
        Button& button = engine.CreateObject("Button", &widget->transform()).AddComponent<Button>();
        std::vector<int> heard;
        // Two listeners with different numbers show the order of the calls as well as that each is
        // called once.
        button.onClick.Add([&] { heard.push_back(1); });
        button.onClick.Add([&] { heard.push_back(2); });
        c.setUp(button);

        EXPECT_EQ(button.IsClickable(), c.clicks);
        EXPECT_EQ(button.Click(), c.clicks);
        EXPECT_EQ(heard, c.clicks ? (std::vector<int>{1, 2}) : (std::vector<int>{}));
        // The listeners hold a reference to heard, which ends with this pass, so the button has to
        // go before the next one. SetUp then refills the pointers that the destruction left stale.
        engine.Destroy(canvas);  // outside a frame: gone at once
        SetUp();
    }
}

// --- Fade groups -------------------------------------------------------------------------------

TEST_F(UiModelTest, EffectiveAlphaMultipliesEnabledAncestorGroups) {
    pageGroup->alpha = 0.5f;
    panelGroup->alpha = 0.5f;
    // The widget sees both groups, 0.5 × 0.5 = 0.25. The page counts its own group and nothing
    // below it, 0.5; the canvas has no group on it or above it, so it stays at 1.
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(*widget), 0.25f);
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(*page), 0.5f);
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(*canvas), 1.0f);

    panelGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(*widget), 0.5f);

    // An overshooting tween must not brighten the subtree past opaque or below clear.
    panelGroup->SetEnabled(true);
    panelGroup->alpha = 1.5f;
    // Each factor is clamped before it is multiplied: 1.5 counts as 1 and gives 0.5. Clamping only
    // the product would let 0.5 × 1.5 = 0.75 through.
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(*widget), 0.5f);
    panelGroup->alpha = -0.5f;
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(*widget), 0.0f);
    // NaN would spread through the product and slip past ordinary range comparisons, so it has to
    // count as 0, which hides the subtree.
    panelGroup->alpha = std::nanf("");
    EXPECT_FLOAT_EQ(FadeGroup::EffectiveAlpha(*widget), 0.0f);
}

TEST_F(UiModelTest, InteractableAndBlocksInputAreFalseIfAnyAncestorSaysSo) {
    // Nothing has been set yet, so these also pin the defaults: a new group is interactable and
    // blocks input.
    EXPECT_TRUE(FadeGroup::IsInteractable(*widget));
    EXPECT_TRUE(FadeGroup::BlocksInput(*widget));

    // A map overlay closing: inert and letting touches through, while the page above it is not.
    panelGroup->interactable = false;
    panelGroup->blocksInput = false;
    EXPECT_FALSE(FadeGroup::IsInteractable(*widget));
    EXPECT_FALSE(FadeGroup::BlocksInput(*widget));
    // Flags act on the object and its descendants only; the page must not pick up what the panel
    // below it says.
    EXPECT_TRUE(FadeGroup::IsInteractable(*page));
    EXPECT_TRUE(FadeGroup::BlocksInput(*page));

    panelGroup->interactable = true;
    panelGroup->blocksInput = true;
    // Only the page's interactable is false now. The widget turns inert yet still blocks input, so
    // the two flags are resolved separately.
    pageGroup->interactable = false;
    EXPECT_FALSE(FadeGroup::IsInteractable(*widget));
    EXPECT_TRUE(FadeGroup::BlocksInput(*widget));
}

// --- Slider -------------------------------------------------------------------------------------

TEST_F(UiModelTest, SliderClampsAndNotifiesOncePerChange) {
    Slider& slider = widget->AddComponent<Slider>();
    std::vector<float> heard;
    const auto subscription = slider.onValueChanged.Subscribe([&](const float& v) { heard.push_back(v); });

    // The steps share one slider, so their order matters: 3.0 is silent only because 2.0 has
    // already left the value at 1.0. The first step is heard because a new slider does not start
    // at 0.5.
    const struct {
        float set;
        float value;
        std::vector<float> heard;
    } steps[] = {
        {0.5f, 0.5f, {0.5f}},  {0.5f, 0.5f, {}},  // same value: nothing to tell
        {2.0f, 1.0f, {1.0f}},  {3.0f, 1.0f, {}},  // clamps to where it already is
        {-1.0f, 0.0f, {0.0f}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.set);
        heard.clear();
        // The result says that the input was accepted, not that the value changed: it is true for
        // a repeated 0.5 and for a clamped 3.0.
        EXPECT_TRUE(slider.SetValue(step.set));
        EXPECT_FLOAT_EQ(slider.value, step.value);
        EXPECT_EQ(heard, step.heard);
    }

    heard.clear();
    // NaN has no place in the range to clamp to, so it is refused outright; the 0.0 left by the
    // last step stays and nobody is told.
    EXPECT_FALSE(slider.SetValue(std::nanf("")));
    EXPECT_FLOAT_EQ(slider.value, 0.0f);
    EXPECT_TRUE(heard.empty());
}

TEST_F(UiModelTest, SliderRangeChangeReclampsTheValue) {
    Slider& slider = widget->AddComponent<Slider>();
    // The range has to grow first: under the default range, 8.0 would be clamped to 1.0. Here it
    // normalizes to (8 − 0) / (10 − 0) = 0.8.
    ASSERT_TRUE(slider.SetRange(0.0f, 10.0f));
    slider.SetValue(8.0f);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.8f);

    std::vector<float> heard;
    const auto subscription = slider.onValueChanged.Subscribe([&](const float& v) { heard.push_back(v); });
    // Shrinking the range to 0..4 pulls 8.0 down to 4.0. That counts as a change of value, so it
    // is announced once, although nobody called SetValue.
    EXPECT_TRUE(slider.SetRange(0.0f, 4.0f));
    EXPECT_FLOAT_EQ(slider.value, 4.0f);
    EXPECT_EQ(heard, std::vector<float>{4.0f});

    // Refused ranges leave everything as it was.
    EXPECT_FALSE(slider.SetRange(3.0f, 1.0f));
    EXPECT_FALSE(slider.SetRange(std::nanf(""), 1.0f));
    // Both bounds are checked before either is stored; otherwise the refused 3..1 could leave the
    // minimum at 3.
    EXPECT_FLOAT_EQ(slider.minValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider.maxValue(), 4.0f);
    EXPECT_EQ(heard.size(), 1u);

    // A range of no width is allowed and moves the value from 4.0 to 2.0. Normalizing it would be
    // 0 / 0, so it is defined as 0 rather than NaN.
    ASSERT_TRUE(slider.SetRange(2.0f, 2.0f));
    EXPECT_FLOAT_EQ(slider.value, 2.0f);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.0f);
}

// A slider the player drags lands on the range's steps from its low end, and only while it may
// be dragged; a gauge never moves under the pointer.
TEST_F(UiModelTest, ADraggedSliderSnapsToItsStepsAndHonoursItsGates) {
    Slider& slider = widget->AddComponent<Slider>();
    ASSERT_TRUE(slider.SetRange(10.0f, 20.0f));
    // A new slider is not interactable, so a drag is refused until code opts in. The value is 10.0
    // because the range change lifted it to the new low end.
    EXPECT_FALSE(slider.DragTo(0.5f)) << "a gauge";
    EXPECT_FLOAT_EQ(slider.value, 10.0f);

    slider.interactable = true;
    slider.step = 2.5f;
    std::vector<float> heard;
    const auto subscription = slider.onValueChanged.Subscribe([&](const float& v) { heard.push_back(v); });
    // The fraction is mapped onto 10..20 and rounded to the nearest step counted from 10: 0.34
    // gives 13.4, or 1.36 steps, so 12.5; 0.13 gives 11.3, or 0.52 steps, so 12.5 as well; 0.9
    // gives 19, or 3.6 steps, so 20. Fractions outside 0..1 end at the nearer end.
    const struct {
        float fraction;
        float value;
    } drags[] = {{0.3f, 12.5f}, {0.34f, 12.5f}, {0.9f, 20.0f}, {1.7f, 20.0f}, {-0.5f, 10.0f}, {0.13f, 12.5f}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.fraction);
        EXPECT_TRUE(slider.DragTo(drag.fraction));
        EXPECT_FLOAT_EQ(slider.value, drag.value);
    }
    // Six accepted drags give four notifications: 0.34 lands on 12.5 again and 1.7 on 20.0 again,
    // and neither is a change.
    EXPECT_EQ(heard, (std::vector<float>{12.5f, 20.0f, 10.0f, 12.5f})) << "once per change";
    EXPECT_FALSE(slider.DragTo(std::nanf("")));

    panelGroup->interactable = false;
    EXPECT_FALSE(slider.IsDraggable());
    EXPECT_FALSE(slider.DragTo(1.0f));
    // The group is opened again before the page is deactivated, so each refusal has one cause.
    panelGroup->interactable = true;
    page->SetActive(false);
    EXPECT_FALSE(slider.DragTo(1.0f));
    // An accepted drag to 1.0 would have moved the value to 20.0, so 12.5 shows that neither
    // refused drag touched it.
    EXPECT_FLOAT_EQ(slider.value, 12.5f);
    // Code still sets what it shows.
    EXPECT_TRUE(slider.SetValue(15.0f));
}

// --- Toggle -------------------------------------------------------------------------------------

TEST_F(UiModelTest, AToggleFlipsOnATapThroughTheGatesAndTellsEachChangeOnce) {
    platform::Toggle& toggle = widget->AddComponent<platform::Toggle>();
    std::vector<bool> heard;
    const auto subscription = toggle.onValueChanged.Subscribe([&](const bool& on) { heard.push_back(on); });
    // A new toggle is off, so setting it to off changes nothing and stays silent.
    toggle.SetIsOn(false);
    EXPECT_TRUE(heard.empty()) << "no change";
    toggle.SetIsOn(true);
    // SetIsOn(true) and two clicks give on, off, on. The toggle ends on, which the gate cases
    // below start from.
    EXPECT_TRUE(toggle.Click());
    EXPECT_TRUE(toggle.Click());
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));

    // The cases share one toggle, so each close comes with an open that undoes it; a gate left
    // shut would make the later cases pass for the wrong reason.
    const struct {
        const char* name;
        std::function<void()> close;
        std::function<void()> open;
    } gates[] = {
        {"not interactable", [&] { toggle.interactable = false; }, [&] { toggle.interactable = true; }},
        {"disabled", [&] { toggle.SetEnabled(false); }, [&] { toggle.SetEnabled(true); }},
        {"ancestor inactive", [&] { page->SetActive(false); }, [&] { page->SetActive(true); }},
        {"group not interactable", [&] { pageGroup->interactable = false; },
         [&] { pageGroup->interactable = true; }},
    };
    for (const auto& gate : gates) {
        SCOPED_TRACE(gate.name);
        heard.clear();
        gate.close();
        EXPECT_FALSE(toggle.IsClickable());
        EXPECT_FALSE(toggle.Click());
        EXPECT_TRUE(toggle.isOn());
        // A stored setting is shown however the switch is gated.
        toggle.SetIsOn(false);
        // Going off and on again proves that code can set the toggle both ways, and leaves it on
        // for the next gate.
        toggle.SetIsOn(true);
        // heard was emptied before the gate closed, so exactly two entries also show that the
        // refused click told nobody.
        EXPECT_EQ(heard, (std::vector<bool>{false, true}));
        gate.open();
        EXPECT_TRUE(toggle.IsClickable());
    }
}

// --- Image --------------------------------------------------------------------------------------

TEST_F(UiModelTest, ImageFillIsClampedAndRefusesNaN) {
    platform::Image& image = widget->AddComponent<platform::Image>();
    // The first entry names std::pair so that the list's type can be deduced; the bare braces
    // after it convert to that type. A clamped amount still counts as accepted.
    for (const auto& [set, expected] : {std::pair{0.25f, 0.25f}, {1.7f, 1.0f}, {-0.2f, 0.0f}}) {
        EXPECT_TRUE(image.SetFillAmount(set));
        EXPECT_FLOAT_EQ(image.fillAmount, expected);
    }
    EXPECT_FALSE(image.SetFillAmount(std::nanf("")));
    EXPECT_FLOAT_EQ(image.fillAmount, 0.0f);
}

// --- TextInput ----------------------------------------------------------------------------------

struct TypingCase {
    const char* name;
    // Counted in characters, not bytes. 0 means no limit: the 13 characters of the plain name pass
    // whole.
    int limit;
    // A std::string rather than a C string, because one case has a NUL in the middle, which would
    // end a C string early.
    std::string typed;
    std::string expected;
    // True when nothing was dropped or cut off; TypeText and SetText are both expected to return
    // it.
    bool whole;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.name;
}

// Expected is what remains after bad or unwanted characters are dropped; the good ones around them
// stay. A hex escape swallows every hex digit after it, so a following b or A has to stand in its
// own literal. Limits show the counting: five two-byte letters, ten bytes, fit a limit of 5, and
// with a limit of 3 "ab" leaves room for one four-byte emoji, while the second is dropped whole.
const TypingCase kTypingCases[] = {
    {"plain name", 0, "Captain Flint", "Captain Flint", true},
    {"empty", 0, "", "", true},
    {"ascii controls", 0,
     "Ca\tp\n\r\x01\x1b\x7f"
     "tain",
     "Captain", false},
    {"NUL inside", 0, std::string("ab\0cd", 5), "abcd", false},
    {"C1 control (NEL)", 0,
     "a\xC2\x85"
     "b",
     "ab", false},
    {"lone continuation byte", 0,
     "a\x80"
     "b",
     "ab", false},
    {"truncated sequence resyncs", 0,
     "\xE2\x82"
     "A",
     "A", false},
    {"truncated at the end", 0, "ok\xF0\x9F\x99", "ok", false},
    {"overlong slash", 0,
     "a\xC0\xAF"
     "b",
     "ab", false},
    {"overlong three-byte", 0,
     "a\xE0\x80\xAF"
     "b",
     "ab", false},
    {"surrogate half", 0,
     "a\xED\xA0\x80"
     "b",
     "ab", false},
    {"above U+10FFFF", 0,
     "a\xF4\x90\x80\x80"
     "b",
     "ab", false},
    {"never-valid bytes", 0,
     "a\xFF\xFE"
     "b",
     "ab", false},
    {"emoji", 0, "hi \xF0\x9F\x99\x82", "hi \xF0\x9F\x99\x82", true},
    {"joined emoji keeps its joiners", 0, "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80",
     "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80", true},
    {"right-to-left override", 0, "adm\xE2\x80\xAEnim", "admnim", false},
    {"line separator", 0,
     "a\xE2\x80\xA8"
     "b",
     "ab", false},
    {"byte-order mark", 0, "\xEF\xBB\xBFname", "name", false},
    {"two-byte letters exactly at the limit", 5, "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9",
     "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9", true},
    {"one past the limit", 5, "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9X",
     "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9", false},
    {"emoji at the limit is kept whole or not at all", 3, "ab\xF0\x9F\x99\x82\xF0\x9F\x99\x82",
     "ab\xF0\x9F\x99\x82", false},
    {"three-byte letters over the limit", 2, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
     "\xE6\x97\xA5\xE6\x9C\xAC", false},
    {"dropped characters do not count", 2,
     "a\x01\x02"
     "b",
     "ab", false},
    {"long name", 12, std::string(200, 'x'), std::string(12, 'x'), false},
};

// Takes the object tree from the fixture and the case from the parameter interface; each case runs
// as its own test with a fresh widget.
class TextInputTyping : public UiModelTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(TextInputTyping, KeepsOnlyCleanTextWithinTheLimit) {
    const TypingCase& c = GetParam();
    TextInput& input = widget->AddComponent<TextInput>();
    // The limit is set while the text is still empty and before anyone listens, so whatever is
    // heard later comes from the typing.
    ASSERT_TRUE(input.SetCharacterLimit(c.limit));
    std::vector<std::string> heard;
    const auto subscription =
        input.onValueChanged.Subscribe([&](const std::string& t) { heard.push_back(t); });

    // False means that something was left out, not that nothing was typed: the accepted characters
    // still go in.
    EXPECT_EQ(input.TypeText(c.typed), c.whole);
    EXPECT_EQ(input.text(), c.expected);
    // One call gives one notification with the full text, however many characters it brought, and
    // none if the text stayed empty.
    EXPECT_EQ(heard, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});

    // Setting the same text from code gives the same result.
    TextInput& other = widget->AddComponent<TextInput>();
    // A second input on the same object keeps its own text and limit, so it starts empty whatever
    // was typed into the first.
    other.SetCharacterLimit(c.limit);
    EXPECT_EQ(other.SetText(c.typed), c.whole);
    EXPECT_EQ(other.text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(OddInputs, TextInputTyping, testing::ValuesIn(kTypingCases), [](const auto& info) {
    // GoogleTest allows only letters, digits and underscores in a parameter name, so everything
    // else becomes an underscore. The results must stay unique: two case names that differ only in
    // punctuation would collide.
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST_F(UiModelTest, TextInputLimitHoldsAcrossCallsAndBackspaceRemovesWholeCharacters) {
    TextInput& input = widget->AddComponent<TextInput>();
    input.SetCharacterLimit(4);
    EXPECT_TRUE(input.TypeText("ab"));
    // "ab" has used two of the four places. The two-byte and the four-byte character fill the rest
    // and z is left out, so the call returns false although it added text.
    EXPECT_FALSE(input.TypeText("\xC3\xA9\xF0\x9F\x99\x82z"));
    EXPECT_EQ(input.text(), "ab\xC3\xA9\xF0\x9F\x99\x82");

    // Removes four bytes and then two, one whole character each time. Taking off single bytes
    // would leave a broken sequence at the end.
    EXPECT_TRUE(input.Backspace());
    EXPECT_EQ(input.text(), "ab\xC3\xA9");
    EXPECT_TRUE(input.Backspace());
    EXPECT_EQ(input.text(), "ab");
    EXPECT_TRUE(input.TypeText("cd"));
    EXPECT_EQ(input.text(), "abcd");

    // A lower limit shortens the text on a character boundary.
    input.SetText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    // Four two-byte characters are cut to the first two, four bytes. The limit itself was
    // accepted, so the call returns true even though text was lost.
    EXPECT_TRUE(input.SetCharacterLimit(2));
    EXPECT_EQ(input.text(), "\xC3\xA9\xC3\xA9");
    EXPECT_FALSE(input.SetCharacterLimit(-1));
    EXPECT_EQ(input.characterLimit(), 2);

    input.SetText("");
    EXPECT_FALSE(input.Backspace());
}

TEST_F(UiModelTest, TextInputIgnoresTypingWhileNotClickableAndReportsEndEdit) {
    TextInput& input = widget->AddComponent<TextInput>();
    // Set before anyone subscribes, so "Flint" does not appear among the changes.
    input.SetText("Flint");
    std::vector<std::string> changed;
    std::vector<std::string> ended;
    const auto a = input.onValueChanged.Subscribe([&](const std::string& t) { changed.push_back(t); });
    const auto b = input.onEndEdit.Subscribe([&](const std::string& t) { ended.push_back(t); });

    pageGroup->interactable = false;
    EXPECT_FALSE(input.TypeText("x"));
    EXPECT_FALSE(input.Backspace());
    // The group is opened before the input's own flag is cleared, so each refusal has a single
    // cause.
    pageGroup->interactable = true;
    input.interactable = false;
    EXPECT_FALSE(input.TypeText("x"));
    EXPECT_EQ(input.text(), "Flint");
    EXPECT_TRUE(changed.empty());

    // Typing only dropped characters changes nothing, so nobody is told.
    input.interactable = true;
    EXPECT_FALSE(input.TypeText("\x01\x02"));
    EXPECT_TRUE(changed.empty());

    input.TypeText("!");
    input.EndEdit();
    // Both listeners get the whole text, not just the typed "!". Ending the edit sends no second
    // change notification.
    EXPECT_EQ(changed, std::vector<std::string>{"Flint!"});
    EXPECT_EQ(ended, std::vector<std::string>{"Flint!"});
}

// --- Placement ---------------------------------------------------------------------------------

TEST_F(UiModelTest, RectPlacementComposesAnchorsAndPivotsDownToTheCanvas) {
    canvas->GetComponent<Canvas>()->referenceSize = {1000.0f, 2000.0f};
    // Page has no rect: it covers the canvas. Panel sits in the bottom-right corner, 10 in.
    UiRect& panelRect = UiRect::Of(*panel);
    // The anchor picks a point in the parent, the position offsets it, and the pivot says which
    // point of the rect lands there. The panel's bottom-right corner is at (1000 − 10, 2000 − 10),
    // so its min is (990 − 200, 1990 − 100) = (790, 1890). y grows downwards.
    panelRect.anchor = {1.0f, 1.0f};
    panelRect.pivot = {1.0f, 1.0f};
    panelRect.anchoredPosition = {-10.0f, -10.0f};
    panelRect.size = {200.0f, 100.0f};
    // Widget centred in the panel.
    UiRect& widgetRect = UiRect::Of(*widget);
    widgetRect.size = {50.0f, 20.0f};
    // Of adds a rect the first time and returns that same one afterwards, so a reference kept from
    // an earlier call still names the live rect.
    EXPECT_EQ(&UiRect::Of(*widget), &widgetRect);

    const ScreenRect panelArea = UiRect::CanvasRectOf(*panel);
    EXPECT_EQ(panelArea.min, glm::vec2(790.0f, 1890.0f));
    const ScreenRect widgetArea = UiRect::CanvasRectOf(*widget);
    // The default anchor and pivot are the centre: the panel's middle is (890, 1940), less half of
    // 50 × 20 gives (865, 1930).
    EXPECT_EQ(widgetArea.min, glm::vec2(865.0f, 1930.0f));
    EXPECT_EQ(widgetArea.size, glm::vec2(50.0f, 20.0f));
    EXPECT_TRUE(widgetArea.Contains({890.0f, 1940.0f}));
    EXPECT_FALSE(widgetArea.Contains({864.0f, 1940.0f}));
}

TEST_F(UiModelTest, CanvasVisibilityAndWorldAnchor) {
    auto& pad = engine.CreateObject("UnlockPoint");
    pad.transform().SetPosition({4.0f, 0.0f, -2.0f});
    auto& label = engine.CreateObject("Label", &pad.transform());
    label.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    Canvas& world = label.AddComponent<Canvas>();
    world.space = Canvas::Space::World;
    world.worldOffset = {0.0f, 0.5f, 0.0f};
    // Pad, label and offset add up: heights 0 + 1 + 0.5 = 1.5, with x and z from the pad. These
    // values are exact in binary, so plain equality is enough.
    EXPECT_EQ(world.WorldAnchor(), glm::vec3(4.0f, 1.5f, -2.0f));

    EXPECT_TRUE(world.visible());
    world.SetEnabled(false);
    EXPECT_FALSE(world.visible());
    world.SetEnabled(true);
    // The pad is the label's parent. The canvas is still enabled and its own object was not
    // switched off, yet an inactive ancestor hides it.
    pad.SetActive(false);
    EXPECT_FALSE(world.visible());
}

// --- ScrollArea --------------------------------------------------------------------------------

TEST_F(UiModelTest, AScrollAreaScrollsItsContentBetweenItsEnds) {
    // A 300-unit window (the widget) onto a list of 1000 units, its top at the window's top.
    UiRect& view = UiRect::Of(*widget);
    view.anchor = view.pivot = glm::vec2(0.0f);
    view.size = {400.0f, 300.0f};
    GameObject& list = engine.CreateObject("List", &widget->transform());
    UiRect& content = UiRect::Of(list);
    // With anchor and pivot at the top left, anchoredPosition.y is the content's top measured from
    // the window's top, which is what the table lists.
    content.anchor = content.pivot = glm::vec2(0.0f);
    content.size = {400.0f, 1000.0f};
    auto& area = widget->AddComponent<platform::ScrollArea>();
    area.content = &list;

    // The new top is from − by, normally kept within 300 − 1000 = −700 and 0: −600 − 250 = −850
    // stops at −700. A top that code placed outside may move towards the range without being
    // snapped into it, 150 − 100 = 50, but never further away.
    const struct {
        const char* name;
        float from;  // the content's top, set by code
        float by;
        bool moved;
        float to;
    } cases[] = {
        {"down the list", 0.0f, 250.0f, true, -250.0f},
        {"no further than the last row at the bottom", -600.0f, 250.0f, true, -700.0f},
        {"back up, no further than the first row at the top", -100.0f, -250.0f, true, 0.0f},
        {"at the top already", 0.0f, -10.0f, false, 0.0f},
        {"centred on the first row by code: not pulled back", 150.0f, 100.0f, true, 50.0f},
        {"nor pushed further out", 150.0f, -100.0f, false, 150.0f},
        {"not a number", -100.0f, std::nanf(""), false, -100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        content.anchoredPosition.y = c.from;
        EXPECT_EQ(area.ScrollBy(c.by), c.moved);
        EXPECT_FLOAT_EQ(content.anchoredPosition.y, c.to);
    }

    // A list as short as its window does not scroll, and nothing scrolls while the panel is inert.
    content.anchoredPosition.y = 0.0f;
    panelGroup->interactable = false;
    EXPECT_FALSE(area.ScrollBy(100.0f));
    // Opened again before the list is shortened, so the next refusal comes from the length alone:
    // 200 units fit in the window of 300.
    panelGroup->interactable = true;
    content.size.y = 200.0f;
    EXPECT_FALSE(area.ScrollBy(100.0f));
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0.0f);
}

class VerticalLayoutTest : public UiModelTest {
protected:
    VerticalLayout* layout = nullptr;
    // Kept in the order of creation, so an index still names the same row after the siblings are
    // reordered.
    std::vector<GameObject*> rows;

    // A list whose own rect sits at (100, 200) of the canvas, with rows of the given heights.
    void Build(const std::vector<float>& heights) {
        UiRect& own = UiRect::Of(*widget);
        own.anchor = own.pivot = glm::vec2(0.0f);
        own.anchoredPosition = {100.0f, 200.0f};
        own.size = {300.0f, 600.0f};
        layout = &widget->AddComponent<VerticalLayout>();
        // Left, right, top, bottom: rows start at x = 100 + 10 and y = 200 + 20, with 5 added
        // below the last. Build does not place the rows; each test calls Rebuild once its own
        // changes are made.
        layout->padding = {10.0f, 0.0f, 20.0f, 5.0f};
        layout->spacing = 4.0f;
        for (float height : heights) {
            GameObject& row = engine.CreateObject("Row", &widget->transform());
            UiRect& rect = UiRect::Of(row);
            rect.size = {120.0f, height};
            rows.push_back(&row);
        }
    }
    // In canvas coordinates, so the list's own offset of 200 is included.
    float TopOf(int row) const { return UiRect::CanvasRectOf(*rows[row]).min.y; }
};

TEST_F(VerticalLayoutTest, RebuildStacksActiveChildrenByTheirHeights) {
    Build({30.0f, 50.0f, 40.0f, 25.0f});
    rows[1]->SetActive(false);
    engine.CreateObject("NotUi", &widget->transform());  // no rect: not part of the list
    UiRect::Of(*rows[3]).pivot = {0.5f, 1.0f};           // the child's own pivot does not matter

    layout->Rebuild();
    // The inactive row leaves neither its height nor a gap: 220, then 220 + 30 + 4 = 254, then 254
    // + 40 + 4 = 298.
    EXPECT_FLOAT_EQ(TopOf(0), 220.0f);
    EXPECT_FLOAT_EQ(TopOf(2), 254.0f);
    EXPECT_FLOAT_EQ(TopOf(3), 298.0f);
    for (int i : {0, 2, 3})
        EXPECT_FLOAT_EQ(UiRect::CanvasRectOf(*rows[i]).min.x, 110.0f) << i;
    EXPECT_FLOAT_EQ(layout->contentHeight(), 20.0f + 30.0f + 4.0f + 40.0f + 4.0f + 25.0f + 5.0f);

    rows[1]->SetActive(true);
    layout->Rebuild();
    // Row 1 is back in its old place and pushes the later rows down by its height and one gap, 50
    // + 4 = 54.
    EXPECT_FLOAT_EQ(TopOf(1), 254.0f);
    EXPECT_FLOAT_EQ(TopOf(2), 308.0f);
    EXPECT_FLOAT_EQ(TopOf(3), 352.0f);

    // Reordering the children reorders the list.
    rows[3]->transform().SetSiblingIndex(0);
    layout->Rebuild();
    // Row 3, 25 high, now comes first, so row 0 starts at 220 + 25 + 4 = 249.
    EXPECT_FLOAT_EQ(TopOf(3), 220.0f);
    EXPECT_FLOAT_EQ(TopOf(0), 249.0f);
}

TEST_F(VerticalLayoutTest, RowsDestroyedThisFrameAreLeftOut) {
    Build({30.0f, 30.0f, 30.0f});
    // A list refresh: drop the old first row and rebuild within the same frame.
    engine.After(0.0, [&] {
        // Inside a frame a destroyed object is not gone at once, so Rebuild may still meet the old
        // row among the children and has to pass over it.
        engine.Destroy(rows[0]);
        layout->Rebuild();
    });
    RunFrames(1);
    EXPECT_FLOAT_EQ(TopOf(1), 220.0f);
    EXPECT_FLOAT_EQ(TopOf(2), 254.0f);
    EXPECT_FLOAT_EQ(layout->contentHeight(), 20.0f + 30.0f + 4.0f + 30.0f + 5.0f);
}

TEST_F(VerticalLayoutTest, EmptyListIsJustItsPadding) {
    Build({});
    layout->Rebuild();
    // Top and bottom padding only, 20 + 5. Spacing lies between rows, so an empty list must not
    // count −1 gaps and come to 21.
    EXPECT_FLOAT_EQ(layout->contentHeight(), 25.0f);
}

}  // namespace
