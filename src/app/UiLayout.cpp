#include "app/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "app/CameraView.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace app {

namespace {

using platform::Canvas;
using platform::GameObject;
using platform::ScreenRect;

float Clamp01(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// UI scales are uniform in the drawing: the larger of x and y, so a pulse that grows one axis
// still grows.
float UniformScale(const GameObject& object) {
    const glm::vec3 s = object.transform().localScale();
    const float scale = std::max(std::abs(s.x), std::abs(s.y));
    return std::isfinite(scale) ? scale : 1.0f;
}

}  // namespace

UiLayout::UiLayout() {
    items_.reserve(256);
    canvases_.reserve(32);
}

float UiLayout::ScreenScale(glm::vec2 windowPixels, glm::vec2 referenceSize) {
    if (referenceSize.x <= 0.0f || referenceSize.y <= 0.0f) return 1.0f;
    return std::sqrt(std::max(windowPixels.x, 1.0f) / referenceSize.x * std::max(windowPixels.y, 1.0f) /
                     referenceSize.y);
}

std::optional<ScreenRect> UiLayout::CharacterRect(const CameraView& camera, glm::vec3 feet) {
    constexpr float kHeight = 2.0f;
    constexpr float kHalfWidth = 0.5f;
    const auto bottom = camera.WorldToScreen(feet);
    const auto top = camera.WorldToScreen(feet + glm::vec3(0.0f, kHeight, 0.0f));
    if (!bottom || !top) return std::nullopt;
    const float half = kHalfWidth * camera.PixelsPerMetreAt(bottom->distance);
    const glm::vec2 min(std::min(bottom->pixels.x, top->pixels.x) - half,
                        std::min(bottom->pixels.y, top->pixels.y));
    const glm::vec2 max(std::max(bottom->pixels.x, top->pixels.x) + half,
                        std::max(bottom->pixels.y, top->pixels.y));
    return ScreenRect{min, max - min};
}

void UiLayout::Build(platform::Engine& engine, const CameraView& camera, glm::vec2 windowPixels,
                     const GameObject* character, glm::vec3 characterAt) {
    items_.clear();
    canvases_.clear();
    labels_.clear();
    for (const Canvas* canvas : engine.FindObjectsOfType<Canvas>()) {
        if (!canvas->visible()) continue;
        // A canvas inside another canvas's subtree is drawn by that walk, but for a world canvas
        // inside a screen one (points flying from the world into a score on the screen).
        bool nested = false;
        for (const platform::Transform* t = canvas->transform().parent(); t && !nested; t = t->parent()) {
            const Canvas* above = t->gameObject().GetComponent<Canvas>();
            nested = above != nullptr && above->visible() &&
                     !(canvas->space == Canvas::Space::World && above->space == Canvas::Space::Screen);
        }
        if (nested) continue;
        if (canvas->space == Canvas::Space::World) {
            const auto point = camera.WorldToScreen(canvas->WorldAnchor());
            if (!point) continue;
            // Far ones first: sorted by a key that puts world canvases below every screen canvas,
            // and those flying into a screen element above them all.
            canvases_.emplace_back((canvas->flyTo ? 1e9f : -1e9f) - point->distance, canvas);
        } else {
            canvases_.emplace_back(static_cast<float>(canvas->sortOrder), canvas);
        }
    }
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [key, canvas] : canvases_) {
        const GameObject& root = canvas->gameObject();
        const float alpha = platform::FadeGroup::EffectiveAlpha(root);
        Mapping mapping;
        ScreenRect area;
        if (canvas->space == Canvas::Space::World) {
            const auto point = camera.WorldToScreen(canvas->WorldAnchor());
            mapping.scale = kWorldMetresPerUnit * camera.PixelsPerMetreAt(point->distance);
            area = canvas->rect();
            // The rectangle's centre sits on the anchor.
            mapping.offset = point->pixels - area.center() * mapping.scale;
        } else {
            mapping.scale = ScreenScale(windowPixels, canvas->referenceSize);
            area = ScreenRect{glm::vec2(0.0f), windowPixels / mapping.scale};
        }
        const std::size_t begin = items_.size();
        Walk(root, area, mapping, alpha, canvas->space == Canvas::Space::World, true);
        if (canvas->flyTo && canvas->space == Canvas::Space::World) {
            Fly(begin, *canvas, mapping.offset + area.center() * mapping.scale);
            continue;
        }
        if (canvas->space == Canvas::Space::World && items_.size() > begin) {
            bool rides = false;
            for (const platform::Transform* t = &root.transform(); t && character && !rides; t = t->parent())
                rides = &t->gameObject() == character;
            labels_.push_back({begin, items_.size(), rides});
        }
    }
    KeepLabelsClear(windowPixels, character ? CharacterRect(camera, characterAt) : std::nullopt);
}

namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

}  // namespace

void UiLayout::KeepLabelsClear(glm::vec2 windowPixels, const std::optional<ScreenRect>& character) {
    constexpr float kGap = 6.0f;
    // The panels of the screen canvases; a cover over most of the window (a fade, a menu) is
    // no panel to dodge.
    // Kept between frames, so its storage is too.
    std::vector<ScreenRect>& panels = panels_;
    panels.clear();
    const float window = windowPixels.x * windowPixels.y;
    for (const UiItem& item : items_) {
        if (item.worldSpace || item.image == nullptr || item.alpha <= 0.01f) continue;
        if (item.rect.size.x * item.rect.size.y > 0.25f * window) continue;
        panels.push_back(item.rect);
    }
    for (const WorldLabel& label : labels_) {
        const auto bounds = [&] {
            glm::vec2 min(1e30f), max(-1e30f);
            for (std::size_t i = label.begin; i < label.end; ++i) {
                min = glm::min(min, items_[i].rect.min);
                max = glm::max(max, items_[i].rect.max());
            }
            return ScreenRect{min, max - min};
        };
        const auto move = [&](int axis, float by) {
            for (std::size_t i = label.begin; i < label.end; ++i)
                items_[i].rect.min[axis] += by;
        };
        const auto shift = [&](float dy) { move(1, dy); };
        for (int axis = 0; axis < 2; ++axis) {
            // A label cut off by an edge of the window comes in; one wholly outside stays out,
            // with what it names.
            const ScreenRect area = bounds();
            const float low = area.min[axis];
            const float high = area.max()[axis];
            // What rides on the character (its bag's full sign) marks the top of a pile that may
            // reach off the window: it is brought in however far above it stands.
            const bool comesIn = high > 0.0f || (label.ridesOnCharacter && axis == 1);
            if (low < 0.0f && comesIn && high < windowPixels[axis]) {
                move(axis, std::min(-low, windowPixels[axis] - high));
            } else if (high > windowPixels[axis] && low < windowPixels[axis] && low > 0.0f) {
                move(axis, -std::min(high - windowPixels[axis], low));
            }
        }
        if (character && !label.ridesOnCharacter) {
            const ScreenRect area = bounds();
            if (Overlap(area, *character)) shift(character->min.y - kGap - area.max().y);
        }
        for (const ScreenRect& panel : panels) {
            const ScreenRect area = bounds();
            // Touching counts: a card squeezed against the counter reads as part of it.
            const ScreenRect margin{panel.min - glm::vec2(kGap), panel.size + glm::vec2(2 * kGap)};
            if (!Overlap(area, margin)) continue;
            if (label.ridesOnCharacter) {
                // Pushed down, it would sink into the very pile it marks; beside the panel it
                // keeps its height.
                const float right = margin.max().x - area.min.x;
                const float left = margin.min.x - area.max().x;
                move(0, right < -left ? right : left);
            } else if (panel.center().y < windowPixels.y * 0.5f) {
                shift(panel.max().y + kGap - area.min.y);
            } else {
                shift(panel.min.y - kGap - area.max().y);
            }
        }
    }
}

void UiLayout::Fly(std::size_t begin, const Canvas& canvas, glm::vec2 anchorPixels) {
    // The target was laid out already: flying canvases come after every screen canvas.
    const GameObject* target = canvas.flyTo.get();
    for (std::size_t i = 0; i < begin; ++i) {
        if (items_[i].object != target) continue;
        const glm::vec2 by = Clamp01(canvas.flight) * (items_[i].rect.center() - anchorPixels);
        for (std::size_t j = begin; j < items_.size(); ++j)
            items_[j].rect.min += by;
        return;
    }
}

void UiLayout::Walk(const GameObject& object, const ScreenRect& parentArea, Mapping mapping, float alpha,
                    bool worldSpace, bool isRoot, const ScreenRect* clip) {
    if (!object.activeInHierarchy() || object.destroying()) return;
    if (!isRoot) {
        if (const Canvas* canvas = object.GetComponent<Canvas>();
            canvas && (!canvas->enabled() || (canvas->space == Canvas::Space::World && !worldSpace)))
            return;  // a world canvas inside a screen one is laid out on its own
        if (const auto* group = object.GetComponent<platform::FadeGroup>(); group && group->enabled()) {
            alpha *= Clamp01(group->alpha);
        }
    }
    const platform::UiRect* rect = isRoot ? nullptr : object.GetComponent<platform::UiRect>();
    const ScreenRect area = rect ? rect->PlaceIn(parentArea) : parentArea;

    // Scale the subtree about this object's pivot.
    const float own = UniformScale(object);
    if (own != 1.0f) {
        const glm::vec2 pivot = area.min + (rect ? rect->pivot : glm::vec2(0.5f)) * area.size;
        mapping.offset += mapping.scale * pivot * (1.0f - own);
        mapping.scale *= own;
    }

    UiItem item;
    item.object = &object;
    item.rect = ScreenRect{mapping.offset + area.min * mapping.scale, area.size * mapping.scale};
    item.scale = mapping.scale;
    item.alpha = alpha;
    item.worldSpace = worldSpace;
    if (clip != nullptr) {
        item.clipped = true;
        item.clip = *clip;
    }
    const auto shown = [](auto* c) { return c != nullptr && c->isActiveAndEnabled() ? c : nullptr; };
    item.image = shown(object.GetComponent<platform::Image>());
    item.text = shown(object.GetComponent<platform::Text>());
    item.slider = shown(object.GetComponent<platform::Slider>());
    item.toggle = shown(object.GetComponent<platform::Toggle>());
    item.button = shown(object.GetComponent<platform::Button>());
    item.input = shown(object.GetComponent<platform::TextInput>());
    if (item.image || item.text || item.slider || item.toggle || item.button || item.input) {
        item.blocksInput = platform::FadeGroup::BlocksInput(object);
        items_.push_back(item);
    }

    // A mask narrows the clip of everything below it to its own rectangle.
    ScreenRect narrowed;
    if (const auto* mask = object.GetComponent<platform::RectMask>(); mask && mask->enabled()) {
        narrowed = item.rect;
        if (clip != nullptr) {
            const glm::vec2 min = glm::max(narrowed.min, clip->min);
            const glm::vec2 max = glm::min(narrowed.max(), clip->max());
            narrowed = ScreenRect{min, glm::max(max - min, glm::vec2(0.0f))};
        }
        clip = &narrowed;
    }
    for (const platform::Transform* child : object.transform().children()) {
        Walk(child->gameObject(), area, mapping, alpha, worldSpace, false, clip);
    }
}

const UiItem* UiLayout::HitTest(glm::vec2 pixel) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        const UiItem& item = *it;
        if (!item.blocksInput || item.alpha <= 0.01f || !item.rect.Contains(pixel)) continue;
        if (item.clipped && !item.clip.Contains(pixel)) continue;
        const bool clickable =
            (item.button && item.button->IsClickable()) || (item.toggle && item.toggle->IsClickable()) ||
            (item.slider && item.slider->IsDraggable()) || (item.input && item.input->IsClickable());
        const bool graphic = item.image || item.slider || item.toggle || item.button || item.input;
        if (clickable || (!item.worldSpace && graphic)) return &item;
    }
    return nullptr;
}

}  // namespace app
