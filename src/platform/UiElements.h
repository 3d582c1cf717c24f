#pragma once

// The UI model. Screens, panels, labels and gauges are ordinary game objects with the components
// below; together they hold only state. The desktop front end walks the visible canvases, draws
// what it finds with ImGui and routes the user's clicks, drags and typing back through
// Button::Click, Toggle::Click, Slider::DragTo and TextInput::TypeText; headless runs, tests and the
// automatic player read and drive the same state directly, so nothing here knows about windows or fonts.
//
// Placement: every UI object carries one UiRect (its anchored position, size, anchor and pivot
// inside the parent's rectangle). Units are the canvas's reference pixels, x right and y down
// (0,0 is the top-left corner), the way the drawer lays things out. An object without a UiRect
// covers its parent's rectangle, which suits full-screen overlays.
//
// Visibility and input: an element shows while its object is active; a disabled Canvas hides its
// subtree. FadeGroups multiply their alpha down the hierarchy, and any non-interactable group
// above an element switches its buttons and input fields off (a page fading in stays inert).

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/CallbackList.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"

namespace platform {

class GameObject;

// An axis-aligned rectangle in canvas units (y down).
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    bool Contains(const glm::vec2& point) const {
        return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x && point.y <= min.y + size.y;
    }
};

// Where a UI object sits inside its parent's rectangle. The anchor is a point of the parent's
// rectangle and the pivot a point of this one, both as fractions 0..1 of their sizes (0,0 is the
// top-left corner); anchoredPosition is the offset from the anchor to the pivot.
class UiRect : public Component {
public:
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 anchor{0.5f};
    glm::vec2 pivot{0.5f};

    // This rectangle placed inside `parent`.
    ScreenRect PlaceIn(const ScreenRect& parent) const;

    // The object's UiRect, added when it has none yet.
    static UiRect& Of(GameObject& object);
    // The object's rectangle in its canvas: the placements composed from the nearest Canvas
    // above it (or the top of the hierarchy) down to the object.
    static ScreenRect CanvasRectOf(const GameObject& object);
};

// The root of one screen or one label over the world. Screen-space canvases cover the screen,
// laid out in referenceSize units that the drawer scales to the window; world canvases are drawn
// with the centre of their rectangle at the projected world anchor.
class Canvas : public Component {
public:
    enum class Space { Screen, World };

    Space space = Space::Screen;
    glm::vec3 worldOffset{0.0f};  // world canvases: added to the object's world position
    int sortOrder = 0;            // higher draws on top and takes clicks first
    glm::vec2 referenceSize{1080.0f, 1920.0f};
    // World canvases that fly into a screen element (points flying from a coin into a score):
    // drawn `flight` of the way (0..1) from the projected anchor to the middle of `flyTo`'s
    // rectangle, over the screen canvases. One inside a screen canvas is still drawn on its own.
    Handle<GameObject> flyTo;
    float flight = 0.0f;

    // Shown while its object is active and the component is enabled ("enable the canvas").
    bool visible() const { return isActiveAndEnabled(); }
    glm::vec3 WorldAnchor() const;
    ScreenRect rect() const { return ScreenRect{glm::vec2(0.0f), referenceSize}; }
};

// Fades and gates a whole subtree: a page that fades in, a panel that must not take touches while
// hidden. One per object; a disabled group has no effect.
class FadeGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;  // false switches off every button and input field below
    bool blocksInput = true;   // false lets touches pass through the subtree to what is behind

    // The product of the alphas of the groups on the element's object and above it (each
    // clamped to 0..1).
    static float EffectiveAlpha(const GameObject& element);
    // False if a group on the element's object or above it is not interactable.
    static bool IsInteractable(const GameObject& element);
    // False if a group on the element's object or above it lets input through.
    static bool BlocksInput(const GameObject& element);
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    std::string text;
    glm::vec4 color{1.0f};
    float fontSize = 24.0f;
    TextAlign alignment = TextAlign::Left;
};

class Image : public Component {
public:
    enum class FillMethod { None, Horizontal, Radial };

    std::string sprite;  // resource path, e.g. "OrderIcons/Wood"; empty draws a plain rectangle
    glm::vec4 color{1.0f};
    // The drawn part, 0..1, used when fillMethod is not None. Write it through SetFillAmount to
    // keep it in range; the drawer clamps what it reads as well.
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::None;

    // Clamps to 0..1. A NaN is refused (false) and the old amount kept.
    bool SetFillAmount(float amount);
};

// A bar between minValue and maxValue (health, experience, a volume). Read `value` freely; write
// it through SetValue so it stays in range and the listeners hear about it. An interactable one
// is a control the player drags (the front end calls DragTo); a gauge only shows its value.
class Slider : public Component {
public:
    float value = 0.0f;
    bool interactable = false;
    // Where the player's drag lands: multiples of `step` from minValue (0 takes any value). Keeps a
    // drag from telling the listeners about every pixel it crosses.
    float step = 0.0f;
    // How the drawer paints the filled part and the track behind it (a transparent track lets a
    // slider underneath show through, as a health bar's delayed part does).
    glm::vec4 fillColor{0.36f, 0.86f, 0.38f, 1.0f};
    glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.45f};
    // Raised with the new value once per change that SetValue or SetRange makes.
    Channel<float> onValueChanged;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    // Clamps into the range; raises onValueChanged only when the value changed. A NaN is refused.
    bool SetValue(float newValue);
    // Refuses a NaN bound or min > max; otherwise clamps the value into the new range.
    bool SetRange(float minValue, float maxValue);
    // 0..1 across the range (0 for an empty range), what the drawer fills.
    float normalizedValue() const;
    // The player's drag: the value at `fraction` (clamped to 0..1) of the range, snapped to the
    // step, set as SetValue would. Refused (false) for a NaN or while the slider is not draggable.
    bool DragTo(float fraction);
    // Interactable, active and enabled, and under no non-interactable fade group.
    bool IsDraggable() const;

private:
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
};

class Button : public Component {
public:
    bool interactable = true;
    // Run in order on each accepted click.
    CallbackList<> onClick;

    // The front end (or a test, or the automatic player) presses the button. The listeners run
    // only if the button is active and enabled, interactable, and under no non-interactable
    // fade group; returns whether they ran.
    bool Click();
    bool IsClickable() const;
};

// An on/off switch (music on, vibration off). Read isOn freely; the player flips it through Click,
// code sets it through SetIsOn, and either way the listeners hear each change once.
class Toggle : public Component {
public:
    bool interactable = true;
    // The drawer paints the track in one of these and the knob at the matching end.
    glm::vec4 onColor{0.27f, 0.7f, 0.33f, 1.0f};
    glm::vec4 offColor{0.38f, 0.41f, 0.46f, 1.0f};
    Channel<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // From code (a stored setting): taken whatever the gates say; raises only on a change.
    void SetIsOn(bool on);
    // The front end (or a test) taps it: flips it when it is clickable; returns whether it did.
    bool Click();
    // Interactable, active and enabled, and under no non-interactable fade group.
    bool IsClickable() const;

private:
    bool isOn_ = false;
};

// A one-line text field (the player's name). Whatever the player types, the text stays valid
// UTF-8 without control characters and within the character limit.
class TextInput : public Component {
public:
    std::string placeholder;  // shown while the text is empty
    bool interactable = true;
    Channel<std::string> onValueChanged;  // once per call that changed the text
    Channel<std::string> onEndEdit;       // the front end ends editing (Enter, focus lost)

    const std::string& text() const { return text_; }
    // Characters (code points, not bytes); 0 means no limit.
    int characterLimit() const { return characterLimit_; }

    // The user's typing, appended at the end: drops control characters (and the invisible ones
    // that reorder or break a line) and bytes that are not valid UTF-8, and stops at the
    // character limit without cutting a character in half. Ignored while the field is not
    // clickable. True when all of `typed` was taken.
    bool TypeText(std::string_view typed);
    // Removes the last character; false when there was none or the field is not clickable.
    bool Backspace();
    // Replaces the text from code (the saved name), cleaned and limited like typing. True when
    // all of `text` was kept.
    bool SetText(std::string_view text);
    // Refuses a negative limit; a lower limit shortens the current text.
    bool SetCharacterLimit(int limit);
    void EndEdit() { onEndEdit.Raise(text_); }
    // Active and enabled, interactable, and under no non-interactable fade group.
    bool IsClickable() const;

private:
    // Appends the clean part of `input` that fits; true when nothing had to be dropped.
    bool Append(std::string_view input);

    std::string text_;
    int characterLimit_ = 0;
};

// Clips its subtree to its own rectangle, the window onto a list that scrolls by moving its
// content: what lies outside is neither drawn nor touched.
class RectMask : public Component {};

// A list the player scrolls with the wheel or by dragging: `content` moves up and down (by its
// UiRect) under this object's rectangle, which a RectMask usually clips. The player scrolls no
// further than puts the content's top or bottom edge at the rectangle's; content that code has
// moved beyond that (a list centred on its first row) is not pulled back, only kept from going
// further out.
class ScrollArea : public Component {
public:
    GameObject* content = nullptr;
    float wheelStep = 120.0f;  // canvas units per notch of the wheel

    // Moves the content up by `units` canvas units (down when negative), showing what lies
    // further down. False when nothing moved: not scrollable, nothing to scroll, at the end.
    bool ScrollBy(float units);
    // Active and enabled, and under no non-interactable fade group.
    bool IsScrollable() const;
};

// Stacks the active children top to bottom (a leaderboard, an order panel). Call Rebuild after
// changing the list; children without a UiRect, and those being destroyed, are left out.
class VerticalLayout : public Component {
public:
    struct Padding {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    float spacing = 0.0f;
    Padding padding;

    // Anchors each laid-out child at this rectangle's top-left corner and places it below the
    // previous one by its own height.
    void Rebuild();
    // Padding, children and the spacing between them, as of the last Rebuild.
    float contentHeight() const { return contentHeight_; }

private:
    float contentHeight_ = 0.0f;
};

}  // namespace platform
