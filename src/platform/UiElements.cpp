#include "platform/UiElements.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace platform {

namespace {

// Active and enabled, switched on, and under no non-interactable group: what buttons and input
// fields ask before they react.
bool CanInteract(const Component& element, bool interactable) {
    return interactable && element.isActiveAndEnabled() && FadeGroup::IsInteractable(element.gameObject());
}

// Calls visit(group) for each enabled fade group on the object and its ancestors, nearest first,
// until visit returns false.
template <class Visit>
void ForEachGroupAbove(const GameObject& element, Visit visit) {
    for (const Transform* t = &element.transform(); t; t = t->parent()) {
        const FadeGroup* group = t->gameObject().GetComponent<FadeGroup>();
        if (group && group->enabled() && !visit(*group)) return;
    }
}

// --- UTF-8 ---------------------------------------------------------------------------------------

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one well-formed UTF-8 character at the start of `bytes` (no overlong forms, no
// surrogates, nothing above U+10FFFF). Returns its byte length, or 0 when the first byte does
// not start one; the caller then drops that byte alone and reads on from the next.
std::size_t DecodeOne(std::string_view bytes, char32_t& codePoint) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // allowed range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(at(i))) return 0;
        codePoint = (codePoint << 6) | (at(i) & 0x3F);
    }
    return length;
}

// Control characters, plus the invisible ones that would break a one-line name or reorder the
// text around it on a leaderboard: line and paragraph separators, bidirectional marks, embeddings,
// overrides and isolates, and the byte-order mark. Joiners and variation selectors stay: emoji
// need them.
bool IsDropped(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 || c == 0xFEFF) return true;
    if (c >= 0x202A && c <= 0x202E) return true;
    return c >= 0x2066 && c <= 0x2069;
}

std::size_t CountCharacters(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char byte) {
        return !IsContinuation(static_cast<unsigned char>(byte));
    }));
}

// The byte length of the first `characters` characters of valid UTF-8.
std::size_t PrefixBytes(std::string_view utf8, std::size_t characters) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < utf8.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(utf8[i])) && seen++ == characters) break;
    }
    return i;
}

}  // namespace

// --- UiRect -------------------------------------------------------------------------------------

ScreenRect UiRect::PlaceIn(const ScreenRect& parent) const {
    const glm::vec2 pivotPoint = parent.min + anchor * parent.size + anchoredPosition;
    return ScreenRect{pivotPoint - pivot * size, size};
}

UiRect& UiRect::Of(GameObject& object) {
    if (UiRect* existing = object.GetComponent<UiRect>()) return *existing;
    return object.AddComponent<UiRect>();
}

ScreenRect UiRect::CanvasRectOf(const GameObject& object) {
    // Collect the chain up to the canvas, then place from the top down. Placement is for the
    // drawer and tests, not a per-frame path of the game, so the small vector is fine.
    std::vector<const GameObject*> chain;
    ScreenRect area;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject& current = t->gameObject();
        if (const Canvas* canvas = current.GetComponent<Canvas>()) {
            area = canvas->rect();
            break;
        }
        chain.push_back(&current);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (const UiRect* rect = (*it)->GetComponent<UiRect>()) area = rect->PlaceIn(area);
    }
    return area;
}

// --- Canvas -------------------------------------------------------------------------------------

glm::vec3 Canvas::WorldAnchor() const {
    return transform().position() + worldOffset;
}

// --- FadeGroup ----------------------------------------------------------------------------------

float FadeGroup::EffectiveAlpha(const GameObject& element) {
    float alpha = 1.0f;
    ForEachGroupAbove(element, [&](const FadeGroup& group) {
        alpha *= std::isnan(group.alpha) ? 0.0f : std::clamp(group.alpha, 0.0f, 1.0f);
        return true;
    });
    return alpha;
}

bool FadeGroup::IsInteractable(const GameObject& element) {
    bool result = true;
    ForEachGroupAbove(element, [&](const FadeGroup& group) { return result = group.interactable; });
    return result;
}

bool FadeGroup::BlocksInput(const GameObject& element) {
    bool result = true;
    ForEachGroupAbove(element, [&](const FadeGroup& group) { return result = group.blocksInput; });
    return result;
}

// --- Image --------------------------------------------------------------------------------------

bool Image::SetFillAmount(float amount) {
    if (std::isnan(amount)) return false;
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
    return true;
}

// --- Slider -------------------------------------------------------------------------------------

bool Slider::SetValue(float newValue) {
    if (std::isnan(newValue)) return false;
    const float clamped = std::clamp(newValue, minValue_, maxValue_);
    if (clamped != value) {
        value = clamped;
        onValueChanged.Raise(value);
    }
    return true;
}

bool Slider::SetRange(float minValue, float maxValue) {
    if (std::isnan(minValue) || std::isnan(maxValue) || minValue > maxValue) return false;
    minValue_ = minValue;
    maxValue_ = maxValue;
    SetValue(value);
    return true;
}

float Slider::normalizedValue() const {
    const float span = maxValue_ - minValue_;
    if (span <= 0.0f) return 0.0f;
    return std::clamp((value - minValue_) / span, 0.0f, 1.0f);
}

bool Slider::DragTo(float fraction) {
    if (std::isnan(fraction) || !IsDraggable()) return false;
    const double span = static_cast<double>(maxValue_) - minValue_;
    double offset = std::clamp(fraction, 0.0f, 1.0f) * span;
    if (step > 0.0f) {
        // The step as written (0.01, not the float nearest it), so 18 steps land on the float
        // nearest 0.18 and a stored value reads as the player saw it.
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, step);
        double exact = step;
        std::from_chars(text, written.ptr, exact);
        offset = std::round(offset / exact) * exact;
    }
    return SetValue(static_cast<float>(minValue_ + offset));
}

bool Slider::IsDraggable() const {
    return CanInteract(*this, interactable);
}

// --- Toggle -------------------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Raise(isOn_);
}

bool Toggle::Click() {
    if (!IsClickable()) return false;
    SetIsOn(!isOn_);
    return true;
}

bool Toggle::IsClickable() const {
    return CanInteract(*this, interactable);
}

// --- Button -------------------------------------------------------------------------------------

bool Button::Click() {
    if (!IsClickable()) return false;
    onClick.Invoke();
    return true;
}

bool Button::IsClickable() const {
    return CanInteract(*this, interactable);
}

// --- TextInput ----------------------------------------------------------------------------------

bool TextInput::IsClickable() const {
    return CanInteract(*this, interactable);
}

bool TextInput::Append(std::string_view input) {
    const std::size_t limit = characterLimit_ > 0 ? static_cast<std::size_t>(characterLimit_)
                                                  : std::numeric_limits<std::size_t>::max();
    std::size_t count = CountCharacters(text_);
    bool whole = true;
    std::size_t i = 0;
    while (i < input.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeOne(input.substr(i), codePoint);
        if (length == 0) {
            whole = false;
            ++i;
            continue;
        }
        if (IsDropped(codePoint)) {
            whole = false;
        } else if (count >= limit) {
            return false;
        } else {
            text_.append(input.substr(i, length));
            ++count;
        }
        i += length;
    }
    return whole;
}

bool TextInput::TypeText(std::string_view typed) {
    if (!IsClickable()) return false;
    const std::size_t before = text_.size();
    const bool whole = Append(typed);
    if (text_.size() != before) onValueChanged.Raise(text_);
    return whole;
}

bool TextInput::Backspace() {
    if (!IsClickable() || text_.empty()) return false;
    std::size_t end = text_.size() - 1;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text_[end])))
        --end;
    text_.resize(end);
    onValueChanged.Raise(text_);
    return true;
}

bool TextInput::SetText(std::string_view text) {
    const std::string before = std::exchange(text_, std::string());
    const bool whole = Append(text);
    if (text_ != before) onValueChanged.Raise(text_);
    return whole;
}

bool TextInput::SetCharacterLimit(int limit) {
    if (limit < 0) return false;
    characterLimit_ = limit;
    if (limit > 0 && CountCharacters(text_) > static_cast<std::size_t>(limit)) {
        text_.resize(PrefixBytes(text_, static_cast<std::size_t>(limit)));
        onValueChanged.Raise(text_);
    }
    return true;
}

// --- ScrollArea ---------------------------------------------------------------------------------

bool ScrollArea::IsScrollable() const {
    return isActiveAndEnabled() && FadeGroup::IsInteractable(gameObject());
}

bool ScrollArea::ScrollBy(float units) {
    if (content == nullptr || !std::isfinite(units) || units == 0.0f || !IsScrollable()) return false;
    UiRect* rect = content->GetComponent<UiRect>();
    if (rect == nullptr) return false;
    const ScreenRect view = UiRect::CanvasRectOf(gameObject());
    const ScreenRect placed = UiRect::CanvasRectOf(*content);
    float height = placed.size.y;
    if (const auto* layout = content->GetComponent<VerticalLayout>())
        height = std::max(height, layout->contentHeight());
    // The content's top below the view's top: 0 at the start of the list, negative further down.
    const float top = placed.min.y - view.min.y;
    const float lowest = std::min(0.0f, view.size.y - height);
    const float next = std::clamp(top - units, std::min(lowest, top), std::max(0.0f, top));
    if (next == top) return false;
    rect->anchoredPosition.y += next - top;
    return true;
}

// --- VerticalLayout -----------------------------------------------------------------------------

void VerticalLayout::Rebuild() {
    float y = padding.top;
    bool first = true;
    for (Transform* child : transform().children()) {
        GameObject& object = child->gameObject();
        // activeSelf, not activeInHierarchy: a hidden list still lays out for when it shows.
        if (!object.activeSelf() || object.destroying()) continue;
        UiRect* rect = object.GetComponent<UiRect>();
        if (!rect) continue;
        if (!first) y += spacing;
        first = false;
        rect->anchor = glm::vec2(0.0f);
        rect->anchoredPosition = glm::vec2(padding.left, y) + rect->pivot * rect->size;
        y += rect->size.y;
    }
    contentHeight_ = y + padding.bottom;
}

}  // namespace platform
