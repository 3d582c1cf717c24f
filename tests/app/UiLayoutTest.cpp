/*
 * Checks how a tree of canvases and elements becomes a flat list of window rectangles, and which
 * of them a touch reaches. A test builds game objects through the fixture's helpers, calls Build,
 * then looks items up by object with Find or by point with HitTest. The list is a snapshot, so the
 * tests build again before they look at the effect of a change, and copy a rectangle they want to
 * compare with a later one. Screen canvases come first, then world canvases, which are projected
 * through the camera and moved clear of panels.
 */
#include <gtest/gtest.h>

#include "app/CameraView.h"
#include "app/UiLayout.h"
#include "platform/Transform.h"
#include "support/TestWorld.h"

namespace {

using app::UiItem;
using app::UiLayout;
using platform::GameObject;
using platform::ScreenRect;

// Landscape, while a canvas's default reference is portrait. Tests that want one canvas unit to
// equal one pixel set referenceSize to this value.
constexpr glm::vec2 kWindow{1280.0f, 720.0f};

class UiLayoutTest : public testing_support::TestWorld {
protected:
    UiLayout layout;
    app::CameraView camera{platform::CameraPose{}, kWindow};  // at the origin, looking along +z

    // Leaves referenceSize at its default, which gives a scale of 2/3 in this window. The canvas
    // with the higher sortOrder is asked first for touches.
    GameObject& ScreenCanvas(const char* name, int sortOrder = 0) {
        GameObject& canvas = engine.CreateObject(name);
        canvas.AddComponent<platform::Canvas>().sortOrder = sortOrder;
        return canvas;
    }
    // Size and position are in canvas units, anchor is a fraction of the parent's rectangle and
    // pivot a fraction of the element's own. The pivot ends up at the anchor point plus position,
    // with y growing downwards: anchor and pivot {1, 1} with position {-30, -30} leave 30 units
    // free at the right and bottom edges.
    GameObject& Element(const char* name, GameObject& parent, glm::vec2 size, glm::vec2 anchor,
                        glm::vec2 pivot, glm::vec2 position = glm::vec2(0.0f)) {
        GameObject& element = engine.CreateObject(name, &parent.transform());
        auto& rect = platform::UiRect::Of(element);
        rect.size = size;
        rect.anchor = anchor;
        rect.pivot = pivot;
        rect.anchoredPosition = position;
        return element;
    }
    // Returns a pointer into the layout's current list, or null when the object has no item there,
    // as for a hidden object or a bare canvas. Look the item up again after another Build instead
    // of keeping the pointer.
    const UiItem* Find(const GameObject& object) const {
        for (const UiItem& item : layout.items()) {
            if (item.object == &object) return &item;
        }
        return nullptr;
    }
    void Build() { layout.Build(engine, camera, kWindow); }
};

void ExpectRect(const ScreenRect& rect, glm::vec2 min, glm::vec2 size) {
    EXPECT_NEAR(rect.min.x, min.x, 1e-2f);
    EXPECT_NEAR(rect.min.y, min.y, 1e-2f);
    EXPECT_NEAR(rect.size.x, size.x, 1e-2f);
    EXPECT_NEAR(rect.size.y, size.y, 1e-2f);
}

TEST_F(UiLayoutTest, ScreenCanvasesScaleToTheWindowAndAnchorToItsEdges) {
    // The game's portrait reference on a landscape window: the geometric mean of 1280/1080 and
    // 720/1920 is 2/3, so the canvas spans 1920 x 1080 units.
    EXPECT_NEAR(UiLayout::ScreenScale(kWindow, {1080.0f, 1920.0f}), 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(UiLayout::ScreenScale(kWindow, kWindow), 1.0f, 1e-6f);

    GameObject& canvas = ScreenCanvas("Hud");
    GameObject& counter = Element("Counter", canvas, {300, 90}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 60});
    counter.AddComponent<platform::Image>();
    GameObject& corner = Element("Corner", canvas, {120, 120}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-30, -30});
    // Assigned as one character: `= "7"` here makes GCC 12 warn of a huge copy in Release builds.
    corner.AddComponent<platform::Text>().text.assign(1, '7');
    // Anchored to the middle of the counter's left edge, pixel (540, 70), and not to the canvas.
    // Ten units to the right make 6.67 pixels, and the pivot at half height puts the top 10 pixels
    // higher, at 60.
    GameObject& label = Element("Label", counter, {100, 30}, {0.0f, 0.5f}, {0.0f, 0.5f}, {10, 0});
    label.AddComponent<platform::Text>().text = "Gold";
    Build();

    ASSERT_EQ(layout.items().size(), 3u);
    ExpectRect(Find(counter)->rect, {640.0f - 100.0f, 40.0f}, {200.0f, 60.0f});
    ExpectRect(Find(corner)->rect, {1280.0f - 20.0f - 80.0f, 720.0f - 20.0f - 80.0f}, {80.0f, 80.0f});
    ExpectRect(Find(label)->rect, {540.0f + 10.0f * 2 / 3, 40.0f + 30.0f - 10.0f}, {200.0f / 3, 20.0f});
    EXPECT_NEAR(Find(label)->scale, 2.0f / 3.0f, 1e-5f);
}

TEST_F(UiLayoutTest, TransformScalePulsesTheSubtreeAboutItsPivotAndFadesMultiply) {
    GameObject& canvas = ScreenCanvas("Hud");
    canvas.GetComponent<platform::Canvas>()->referenceSize = kWindow;
    GameObject& panel = Element("Panel", canvas, {200, 100}, {0.0f, 0.0f}, {0.0f, 0.0f}, {100, 100});
    panel.AddComponent<platform::Image>();
    panel.AddComponent<platform::FadeGroup>().alpha = 0.5f;
    GameObject& icon = Element("Icon", panel, {50, 50}, {1.0f, 1.0f}, {1.0f, 1.0f});
    icon.AddComponent<platform::Image>();
    icon.AddComponent<platform::FadeGroup>().alpha = 0.5f;
    panel.transform().SetLocalScale(glm::vec3(1.2f));  // the counter's pulse
    Build();

    ExpectRect(Find(panel)->rect, {100.0f, 100.0f}, {240.0f, 120.0f});  // grown about its top-left pivot
    // Unscaled, the icon's corner is (150, 50) from the panel's: 200 - 50 and 100 - 50. The pulse
    // stretches that offset to (180, 60) as well as the size to 60, which puts the corner at (280,
    // 160).
    ExpectRect(Find(icon)->rect, {100.0f + 150.0f * 1.2f, 100.0f + 50.0f * 1.2f}, {60.0f, 60.0f});
    EXPECT_NEAR(Find(icon)->scale, 1.2f, 1e-5f);
    EXPECT_FLOAT_EQ(Find(panel)->alpha, 0.5f);
    EXPECT_FLOAT_EQ(Find(icon)->alpha, 0.25f);

    panel.SetActive(false);
    Build();
    EXPECT_TRUE(layout.items().empty());
    // The panel comes back first, so that the next empty list can be put down to the disabled
    // canvas alone.
    panel.SetActive(true);
    canvas.GetComponent<platform::Canvas>()->SetEnabled(false);
    Build();
    EXPECT_TRUE(layout.items().empty()) << "a disabled canvas hides its subtree";
}

TEST_F(UiLayoutTest, TouchesGoToTheTopmostElementThatTakesThem) {
    GameObject& hud = ScreenCanvas("Hud", 10);
    hud.GetComponent<platform::Canvas>()->referenceSize = kWindow;
    GameObject& popup = ScreenCanvas("Popup", 20);
    popup.GetComponent<platform::Canvas>()->referenceSize = kWindow;
    GameObject& intro = ScreenCanvas("Intro", 30);
    intro.GetComponent<platform::Canvas>()->referenceSize = kWindow;
    // The group sits on the canvas, so its blocksInput has to reach down to the veil. Without it
    // the veil, which fills the window on the highest canvas, would take each of the points tested
    // below.
    auto& passThrough = intro.AddComponent<platform::FadeGroup>();
    passThrough.blocksInput = false;

    const glm::vec2 centre{0.5f, 0.5f};
    GameObject& under = Element("Under", hud, {400, 400}, centre, centre);
    auto& underButton = under.AddComponent<platform::Button>();
    GameObject& over = Element("Over", popup, {200, 200}, centre, centre);
    over.AddComponent<platform::Image>();
    auto& overButton = over.AddComponent<platform::Button>();
    // Covers both buttons from the popup canvas. If text took touches, the second point below
    // would hit this label instead of underButton.
    Element("Label", popup, {600, 600}, centre, centre).AddComponent<platform::Text>().text =
        "words take no touch";
    Element("Veil", intro, {1280, 720}, centre, centre).AddComponent<platform::Image>();
    Build();

    const struct {
        const char* name;
        glm::vec2 point;
        const platform::Button* expected;
        bool taken;
    } cases[] = {
        {"the higher canvas wins where both are", {640, 360}, &overButton, true},
        {"the lower one is reached around it", {640 + 150, 360}, &underButton, true},
        {"empty screen belongs to the game", {20, 20}, nullptr, false},
    };
    // Under spans x 440 to 840 and Over 540 to 740, so x = 640 lies in both and x = 790 in Under
    // alone. The point (20, 20) lies in the veil and in nothing else.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UiItem* hit = layout.HitTest(c.point);
        EXPECT_EQ(hit != nullptr, c.taken);
        if (hit) {
            EXPECT_EQ(hit->button, c.expected);
        }
    }

    // A button that cannot be clicked still covers what is under it on a screen canvas.
    overButton.interactable = false;
    Build();
    const UiItem* hit = layout.HitTest({640, 360});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &over);
}

TEST_F(UiLayoutTest, AMaskClipsItsSubtreeForDrawingAndTouches) {
    GameObject& screen = ScreenCanvas("List");
    screen.GetComponent<platform::Canvas>()->referenceSize = kWindow;
    const glm::vec2 top{0.5f, 0.0f};
    // A 400 x 200 window onto a list whose second row reaches 100 units below it, and inside it
    // a nested mask over its left half only.
    GameObject& view = Element("View", screen, {400, 200}, top, top, {0, 100});
    view.AddComponent<platform::RectMask>();
    view.AddComponent<platform::Image>();
    GameObject& content = Element("Content", view, {400, 300}, top, top);
    GameObject& first = Element("First", content, {400, 150}, top, top);
    first.AddComponent<platform::Button>();
    GameObject& second = Element("Second", content, {400, 150}, top, top, {0, 150});
    second.AddComponent<platform::Button>();
    // Spans x 340 to 540, starting 100 units left of the outer mask, so both masks together let
    // through x 440 to 540 and y 100 to 250.
    GameObject& inner = Element("Inner", first, {200, 150}, {0, 0}, {0, 0}, {-100, 0});
    inner.AddComponent<platform::RectMask>();
    // Spans x 340 to 740, well past the inner mask on the right, so that x = 600 is inside its
    // rectangle but outside its clip.
    GameObject& badge = Element("Badge", inner, {400, 50}, {0, 0}, {0, 0});
    badge.AddComponent<platform::Image>();
    Build();

    const UiItem* viewItem = Find(view);
    ASSERT_TRUE(viewItem && Find(second) && Find(badge));
    EXPECT_FALSE(viewItem->clipped);  // the mask's own picture is not cut by itself
    ASSERT_TRUE(Find(second)->clipped);
    // The clip is the mask's rectangle, not its overlap with the row, which would be {440, 250}
    // with size {400, 50}.
    ExpectRect(Find(second)->clip, {440, 100}, {400, 200});
    // Nested masks clip to where both let through, off the left edge of the outer one too.
    ExpectRect(Find(badge)->clip, {440, 100}, {100, 150});

    EXPECT_EQ(layout.HitTest({640, 280})->object, &second);  // the part of the row in view
    EXPECT_EQ(layout.HitTest({640, 350}), nullptr);          // the part below the window
    EXPECT_EQ(layout.HitTest({520, 120})->object, &badge);
    EXPECT_EQ(layout.HitTest({600, 120})->object, &first);  // the badge is cut off there
}

TEST_F(UiLayoutTest, WorldCanvasesSitOnTheirAnchorBelowTheScreenAndTakeOnlyClicks) {
    GameObject& label = engine.CreateObject("Label");
    label.transform().SetPosition({0, 0, 10});
    auto& canvas = label.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.worldOffset = {0, 0, 10};  // 20 m ahead
    canvas.referenceSize = {200, 100};
    GameObject& plate = Element("Plate", label, {200, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
    plate.AddComponent<platform::Image>();
    GameObject& hud = ScreenCanvas("Hud", -5);  // any screen canvas draws over world ones
    Element("Bar", hud, {10, 10}, {0, 0}, {0, 0}).AddComponent<platform::Image>();
    Build();

    ASSERT_EQ(layout.items().size(), 2u);
    // Items run from back to front: the world plate comes first although the hud's order is
    // negative.
    EXPECT_EQ(layout.items()[0].object, &plate);
    const UiItem& item = layout.items()[0];
    EXPECT_TRUE(item.worldSpace);
    // The distance is the object's 10 plus the offset's 10. A unit of a world canvas has a fixed
    // length in metres, so its size in pixels follows from the depth and not from the window's
    // scale.
    const float scale = UiLayout::kWorldMetresPerUnit * camera.PixelsPerMetreAt(20.0f);
    EXPECT_NEAR(item.scale, scale, 1e-5f);
    ExpectRect(item.rect, glm::vec2(640.0f, 360.0f) - glm::vec2(100.0f, 50.0f) * scale,
               glm::vec2(200, 100) * scale);
    EXPECT_EQ(layout.HitTest({640, 360}), nullptr) << "a world panel's picture lets the stick have the touch";

    plate.AddComponent<platform::Button>();
    Build();
    ASSERT_NE(layout.HitTest({640, 360}), nullptr) << "but its buttons take clicks";

    // With the offset of 10 the anchor is at z = -20. The label drops out of the list and the
    // hud's bar is left.
    label.transform().SetPosition({0, 0, -30});  // behind the camera
    Build();
    EXPECT_EQ(layout.items().size(), 1u);
}

// An order card over a store at the top of the view, the gold counter above it, and the player
// standing under another label: the labels give way, the one riding on the player does not.
TEST_F(UiLayoutTest, WorldLabelsKeepClearOfTheScreenPanelsAndOfTheCharacter) {
    // Returns the plate and not the object that holds the canvas, because the plate is what has an
    // item. SetPosition takes world coordinates, so overHead and onBack start in the same place
    // though one has a parent, and one free rectangle serves for both.
    const auto label = [&](const char* name, glm::vec3 at,
                           platform::Transform* parent = nullptr) -> GameObject& {
        GameObject& object = engine.CreateObject(name, parent);
        object.transform().SetPosition(at);
        auto& canvas = object.AddComponent<platform::Canvas>();
        canvas.space = platform::Canvas::Space::World;
        canvas.referenceSize = {200, 100};
        GameObject& plate = Element("Plate", object, {200, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
        plate.AddComponent<platform::Image>();
        return plate;
    };
    GameObject& hud = ScreenCanvas("Hud");
    hud.GetComponent<platform::Canvas>()->referenceSize = kWindow;
    GameObject& counter = Element("Counter", hud, {300, 90}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 40});
    counter.AddComponent<platform::Image>();
    // Straight ahead and a little up: its top under the counter (y 40 to 130).
    GameObject& card = label("Card", {0, 3.4f, 10});
    GameObject& character = engine.CreateObject("Character");
    character.transform().SetPosition({-3, -2, 10});
    GameObject& overHead = label("Over the character", {-3, -1, 10});
    GameObject& onBack = label("On its back", {-3, -1, 10}, &character.transform());
    GameObject& cutOff = label("Cut off at the top", {4, 5.6f, 10});
    GameObject& offLeft = label("Cut off on the left", {-10.8f, -3, 10});
    GameObject& outside = label("Wholly below", {0, -9, 10});

    // The first build has neither counter nor character, which shows where the labels stand when
    // nothing pushes them.
    counter.SetActive(false);
    layout.Build(engine, camera, kWindow);
    const ScreenRect free = Find(card)->rect;
    ASSERT_LT(free.min.y, 130.0f) << "the case needs an overlap with where the counter goes";
    const ScreenRect before = Find(overHead)->rect;

    counter.SetActive(true);
    // The character goes in as an object and a position: onBack is told apart by its parent, and
    // the position gives the space that other labels must leave free.
    layout.Build(engine, camera, kWindow, &character, character.transform().position());
    const ScreenRect counterRect = Find(counter)->rect;
    const ScreenRect moved = Find(card)->rect;
    EXPECT_GE(moved.min.y, counterRect.max().y) << "below the counter";
    EXPECT_NEAR(moved.min.x, free.min.x, 1e-4f);
    EXPECT_NEAR(moved.size.y, free.size.y, 1e-4f);
    const auto body = UiLayout::CharacterRect(camera, character.transform().position());
    ASSERT_TRUE(body);
    // With y growing downwards, max().y is the label's lower edge and body->min.y the top of the
    // head.
    EXPECT_LE(Find(overHead)->rect.max().y, body->min.y) << "above the character's head";
    EXPECT_NEAR(Find(overHead)->rect.min.x, before.min.x, 1e-4f) << "only up, not aside";
    EXPECT_NEAR(Find(onBack)->rect.min.y, before.min.y, 1e-4f) << "what rides on it stays";
    EXPECT_NEAR(Find(cutOff)->rect.min.y, 0.0f, 1e-3f) << "brought in at the top of the window";
    EXPECT_NEAR(Find(offLeft)->rect.min.x, 0.0f, 1e-3f) << "and at the left";
    EXPECT_GT(Find(outside)->rect.min.y, 720.0f) << "what is wholly off the window stays off it";
}

// A sign on the character marks the top of its bag, which may rise under the counter or off the
// window: it keeps its height (or comes in at the top edge) and steps aside of the counter, never
// down into the pile it marks.
TEST_F(UiLayoutTest, ALabelOnTheCharacterStepsAsideOfAPanelAtItsOwnHeight) {
    GameObject& hud = ScreenCanvas("Hud");
    hud.GetComponent<platform::Canvas>()->referenceSize = kWindow;
    GameObject& counter = Element("Counter", hud, {300, 90}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 40});
    counter.AddComponent<platform::Image>();
    GameObject& character = engine.CreateObject("Character");
    character.transform().SetPosition({0, -2, 10});
    const struct {
        const char* what;
        glm::vec3 at;
        float top;  // where the label's top edge ends up; below 0: where it stands alone
    } cases[] = {
        {"under the counter", {0.3f, 3.4f, 10}, -1.0f},
        {"cut off at the top", {-0.3f, 5.6f, 10}, 0.0f},
        {"wholly above the window", {0.3f, 30.0f, 10}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& sign = engine.CreateObject("Sign", &character.transform());
        sign.transform().SetPosition(c.at);
        auto& canvas = sign.AddComponent<platform::Canvas>();
        canvas.space = platform::Canvas::Space::World;
        canvas.referenceSize = {200, 100};
        GameObject& plate = Element("Plate", sign, {200, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
        plate.AddComponent<platform::Image>();

        // Both builds get the character, so the counter is the one thing that differs between free
        // and placed.
        counter.SetActive(false);
        layout.Build(engine, camera, kWindow, &character, character.transform().position());
        const ScreenRect free = Find(plate)->rect;
        counter.SetActive(true);
        layout.Build(engine, camera, kWindow, &character, character.transform().position());
        const ScreenRect placed = Find(plate)->rect;
        const ScreenRect counterRect = Find(counter)->rect;
        // The first case keeps the height of the free build, the other two end at 0. A label that
        // does not ride on the character would stay off the window when wholly outside; this one,
        // from 30 m up, is brought in.
        EXPECT_NEAR(placed.min.y, c.top < 0.0f ? free.min.y : c.top, 1e-3f) << "no lower";
        // Touching edges count as clear. The counter spans x 490 to 790 around 640, so the signs
        // at x = 0.3 m end up at 790 or beyond and the one at -0.3 m ends by 490.
        EXPECT_TRUE(placed.max().x <= counterRect.min.x || placed.min.x >= counterRect.max().x)
            << "beside the counter, at x " << placed.min.x;
        // Aside to the nearer side.
        EXPECT_EQ(placed.min.x > counterRect.center().x, free.center().x > counterRect.center().x);
        sign.SetActive(false);
    }
}

}  // namespace

namespace {

glm::vec2 Centre(const UiItem& item) {
    return item.rect.center();
}

// The flight value moves the label's centre on a straight line from the projected anchor at 0 to
// the centre of flyTo at 1. Halfway that is (380, 205).
TEST_F(UiLayoutTest, AFlyingWorldLabelTravelsFromItsAnchorIntoItsScreenTargetOverTheScreen) {
    GameObject& hud = ScreenCanvas("Hud", 5);
    GameObject& score = Element("Score", hud, {300, 90}, {0, 0}, {0, 0}, {30, 30});
    score.AddComponent<platform::Text>().text = "0";
    // Inside the screen canvas, as the scoreboard makes it, and still drawn as a world label.
    GameObject& points = engine.CreateObject("Points", &score.transform());
    points.transform().SetPosition({0, 0, 20});
    auto& canvas = points.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.referenceSize = {200, 100};
    canvas.flyTo = &score;
    points.AddComponent<platform::Text>().text = "+1";

    const glm::vec2 target{120.0f, 50.0f};  // (30, 30) + (150, 45) units at 2/3 of a pixel each
    const struct {
        float flight;
        glm::vec2 centre;
    } cases[] = {
        {0.0f, {640.0f, 360.0f}}, {0.5f, (glm::vec2(640.0f, 360.0f) + target) * 0.5f}, {1.0f, target}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flight);
        canvas.flight = c.flight;
        Build();
        ASSERT_EQ(layout.items().size(), 2u);
        // The last item is drawn on top, whereas a world label without a target comes before the
        // screen items. This already holds at flight 0.
        const UiItem& label = layout.items().back();
        EXPECT_EQ(label.object, &points) << "over the screen canvases";
        EXPECT_TRUE(label.worldSpace);
        EXPECT_NEAR(Centre(label).x, c.centre.x, 1e-2f);
        EXPECT_NEAR(Centre(label).y, c.centre.y, 1e-2f);
        ASSERT_NE(Find(score), nullptr);
        // The label is a child of the score, yet its flight must not move the score itself.
        EXPECT_NEAR(Centre(*Find(score)).x, target.x, 1e-2f);
    }
}

}  // namespace
