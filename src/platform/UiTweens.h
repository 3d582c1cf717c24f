#pragma once

#include <glm/glm.hpp>

#include "platform/Tween.h"

// Tweens of the UI model, run by the element's engine. Each one targets its element, so
// engine.tweens().Kill(&element) stops it, and dies with the element (or its object).

namespace platform {

class FadeGroup;
class Image;
class Slider;
class Text;

// A page fading in or out, a hurt flash fading away.
TweenHandle FadeTo(FadeGroup& group, float alpha, double seconds);
// A gauge or a selection circle filling up; through SetFillAmount, so it stays within 0..1.
TweenHandle FillTo(Image& image, float amount, double seconds);
TweenHandle ColorTo(Image& image, const glm::vec4& color, double seconds);
TweenHandle ColorTo(Text& text, const glm::vec4& color, double seconds);
// Through SetValue: the value stays in the slider's range and its listeners hear every step.
TweenHandle SliderTo(Slider& slider, float value, double seconds);

}  // namespace platform
