/*
 * Blends one value of a UI component over time. Each function wraps a raw pointer to the component
 * in a getter and a setter, and a shared helper hands them to the engine's tweens.
 */
#include "platform/UiTweens.h"

#include "platform/Engine.h"
#include "platform/UiElements.h"

namespace platform {

namespace {
// Callers must spell out T, as it cannot be deduced from a lambda passed for a std::function.
template <class T>
TweenHandle ElementTween(Component& element, std::function<T()> get, std::function<void(const T&)> set,
                         const T& end, double seconds) {
    // Passing the element as owner ends the tween with it, so the captured pointers are not used
    // after its destruction.
    TweenHandle tween =
        element.engine().tweens().To<T>(std::move(get), std::move(set), end, seconds, &element);
    // Kill and IsTweening take this component's address, not its game object's.
    tween.SetTarget(&element);
    return tween;
}
}  // namespace

TweenHandle FadeTo(FadeGroup& group, float alpha, double seconds) {
    FadeGroup* const g = &group;
    return ElementTween<float>(
        group, [g] { return g->alpha; }, [g](const float& v) { g->alpha = v; }, alpha, seconds);
}

TweenHandle FillTo(Image& image, float amount, double seconds) {
    Image* const i = &image;
    return ElementTween<float>(
        image, [i] { return i->fillAmount; }, [i](const float& v) { i->SetFillAmount(v); }, amount, seconds);
}

TweenHandle ColorTo(Image& image, const glm::vec4& color, double seconds) {
    Image* const i = &image;
    return ElementTween<glm::vec4>(
        image, [i] { return i->color; }, [i](const glm::vec4& v) { i->color = v; }, color, seconds);
}

TweenHandle ColorTo(Text& text, const glm::vec4& color, double seconds) {
    Text* const t = &text;
    return ElementTween<glm::vec4>(
        text, [t] { return t->color; }, [t](const glm::vec4& v) { t->color = v; }, color, seconds);
}

// Going through SetValue clamps and notifies listeners at every changed step: in a 0..1 range, a
// target of 1.5 ends at 1.
TweenHandle SliderTo(Slider& slider, float value, double seconds) {
    Slider* const s = &slider;
    return ElementTween<float>(
        slider, [s] { return s->value; }, [s](const float& v) { s->SetValue(v); }, value, seconds);
}

}  // namespace platform
