/*
 * Paints a UiLayout and a few overlays (joystick, edge arrow, dimming, banner) with ImGui draw
 * lists, and owns the ImGui context with its SDL and OpenGL backends. Create comes first; then
 * each frame runs BeginFrame, the draw calls and EndFrame, where the collected lists reach OpenGL.
 * Nearly everything goes into the background list, so call order decides what covers what; the
 * banner uses the foreground list and stays on top. CollectCover draws nothing: it works out from
 * the same layout which areas the pictures hide, using the colour and rounding helpers that
 * DrawImage uses, so a change to how pictures are drawn has to be carried over to it.
 */
#include "app/UiDrawer.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "app/SceneCover.h"
#include "app/UiLayout.h"
#include "app/Window.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Material.h"

namespace app {

namespace {

constexpr float kPi = 3.14159265f;
// kInsideCircle in CollectCover is worked out for this count, so the two must change together.
constexpr int kCircleSegments = 40;  // a round picture's outline

// `alpha` multiplies the colour's own alpha, so a fading item fades its translucent parts in
// proportion. The result has 8 bits per channel: an alpha of 0.999 rounds to 255 and counts as
// opaque wherever the packed value is tested.
ImU32 Colour(const glm::vec4& c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                                 std::clamp(c.b, 0.0f, 1.0f),
                                                 std::clamp(c.a * alpha, 0.0f, 1.0f)));
}

// Factors under 1 darken and factors over 1 lighten, with each channel stopping at 1: 0.8 times
// 1.3 gives 1.0, not 1.04. Alpha is left as it was.
glm::vec4 Shade(const glm::vec4& c, float factor) {
    return {glm::clamp(glm::vec3(c) * factor, 0.0f, 1.0f), c.a};
}

ImVec2 V(glm::vec2 v) {
    return ImVec2(v.x, v.y);
}

// The last part of a sprite path: "OrderIcons/Wood" -> "Wood".
std::string_view SpriteName(std::string_view sprite) {
    const auto slash = sprite.find_last_of('/');
    return slash == std::string_view::npos ? sprite : sprite.substr(slash + 1);
}

// Ignores case and finds the word anywhere in the text. An empty text contains nothing, so a
// picture without a sprite is neither a ring nor round. The casts matter because tolower is
// undefined for negative char values.
bool Contains(std::string_view text, std::string_view word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// The points run clockwise on the screen, as y points down, which is the order ImGui's
// anti-aliased convex fill needs. The array bounds the outline at 32 points, so a larger
// `segments` is cut down to that.
void Ellipse(ImDrawList& draw, ImVec2 centre, ImVec2 radius, float turn, ImU32 colour, int segments = 20) {
    ImVec2 points[32];
    segments = std::min(segments, 32);
    const float c = std::cos(turn), s = std::sin(turn);
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float x = radius.x * std::cos(a), y = radius.y * std::sin(a);
        points[i] = ImVec2(centre.x + x * c - y * s, centre.y + x * s + y * c);
    }
    draw.AddConvexPolyFilled(points, segments, colour);
}

// Fills the convex polygon `first`..`last` of an outline (vertex i at base + stride * i, the last
// one's neighbour the first) with triangles that halve the outline again and again.
void FillHalving(ImDrawIdx*& out, unsigned base, int stride, int first, int last, int count) {
    // Two neighbouring points are only an edge with no area left to fill, which ends the
    // recursion.
    if (last - first < 2) return;
    // A stretch of n steps yields n - 1 triangles: 0 to 13 gives the triangle 0, 6, 13 and then
    // the stretches 0 to 6 and 6 to 13, for 1 + 5 + 6 = 12 in all.
    const int middle = (first + last) / 2;
    out[0] = static_cast<ImDrawIdx>(base + stride * first);
    out[1] = static_cast<ImDrawIdx>(base + stride * middle);
    // `last` may equal `count`, which stands for the first point again; the remainder turns it
    // into 0.
    out[2] = static_cast<ImDrawIdx>(base + stride * (last % count));
    out += 3;
    FillHalving(out, base, stride, first, middle, count);
    FillHalving(out, base, stride, middle, last, count);
}

// ImGui's filled circle, with the same vertices and outline, its inside cut differently: ImGui
// fans it out from one point of the rim, in slivers that run right across it, and a software
// rasteriser pays for every block of pixels each sliver touches. Cut into well-rounded triangles
// it covers the same pixels, each once, for a fraction of that. The big cloud puffs cost about
// 2 ms a frame less on two cores.
}  // namespace

// Lets ImGui draw the circle, then overwrites the values of the fill's indices in place. Neither
// the number of indices nor any vertex changes, so the draw command's count stays right and the
// fringe is untouched.
void UiDrawer::FillCircle(ImDrawList& draw, ImVec2 centre, float radius, ImU32 colour, int segments) {
    const int firstIndex = draw.IdxBuffer.Size;
    const int firstVertex = draw.VtxBuffer.Size;
    draw.AddCircleFilled(centre, radius, colour, segments);
    const int indices = draw.IdxBuffer.Size - firstIndex;
    const int vertices = draw.VtxBuffer.Size - firstVertex;
    // The fill comes first: a fan of count - 2 triangles from the outline's first point, then
    // (anti-aliased) the fringe's quads. Anything else is left as ImGui made it.
    int count = 0;
    int stride = 0;
    // With 40 outline points the anti-aliased form has 80 vertices and 3 * 38 + 6 * 40 = 354
    // indices, which is 9 * 40 - 6; the plain form has 40 vertices and 114 indices. If ImGui
    // emitted nothing, neither test matches and count stays 0.
    if (vertices % 2 == 0 && indices == 9 * (vertices / 2) - 6) {
        count = vertices / 2;  // anti-aliased: an inner and an outer point per outline point
        stride = 2;
    } else if (indices == 3 * (vertices - 2)) {
        count = vertices;
        stride = 1;
    }
    // Three points make a single triangle, which cannot be cut any other way.
    if (count < 4) return;
    ImDrawIdx* out = draw.IdxBuffer.Data + firstIndex;
    // Read before the slot is overwritten. It comes from the index and not from firstVertex
    // because ImGui may count indices from a command's vertex offset instead of from the start of
    // the buffer.
    const unsigned base = out[0];
    // One large triangle in the middle, then the three stretches beside it. For 40 points the
    // corners are 0, 13 and 26, and the stretches add 12, 12 and 13 triangles: with the middle one
    // that is 38, exactly the slots the fan had, so the writing stops where the fringe begins.
    const int third = count / 3;
    const int twoThirds = 2 * count / 3;
    out[0] = static_cast<ImDrawIdx>(base);
    out[1] = static_cast<ImDrawIdx>(base + stride * third);
    out[2] = static_cast<ImDrawIdx>(base + stride * twoThirds);
    out += 3;
    FillHalving(out, base, stride, 0, third, count);
    FillHalving(out, base, stride, third, twoThirds, count);
    FillHalving(out, base, stride, twoThirds, count, count);
}

namespace {

// Turns blending off for the draws that follow in ImGui's list (callback data null), or on again.
void SetBlending(const ImDrawList*, const ImDrawCmd* command) {
    // Runs while the backend walks the list in EndFrame, not when the callback is added, so the
    // switch takes effect between the draw commands on either side of it.
    if (command->UserCallbackData != nullptr) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
}

}  // namespace

// A circle at full opacity: its inside written straight, without blending it with what is under
// it (the same pixels, since it hides that wholly, for less work per pixel on a software
// rasteriser), and its anti-aliased fringe blended as ImGui does.
void UiDrawer::FillOpaqueCircle(ImDrawList& draw, ImVec2 centre, float radius, ImU32 colour, int segments) {
    // ImGui hands this address back at render time, after the function has returned, so it cannot
    // be a local on the stack. Only whether the pointer is null counts; the value is not read.
    static int on = 1;
    // The callback also ends the current draw command, so the circle's indices start in a new one
    // that later draws with blending cannot share.
    draw.AddCallback(SetBlending, nullptr);
    const int firstIndex = draw.IdxBuffer.Size;
    const int firstVertex = draw.VtxBuffer.Size;
    FillCircle(draw, centre, radius, colour, segments);
    const int indices = draw.IdxBuffer.Size - firstIndex;
    const int vertices = draw.VtxBuffer.Size - firstVertex;
    // The inside's triangles come first, then (anti-aliased) the fringe's quads.
    const bool fringed = vertices % 2 == 0 && indices == 9 * (vertices / 2) - 6;
    // For 40 points that is 354 - 3 * 38 = 240 indices, six for each outline point.
    const int fringe = fringed ? indices - 3 * (vertices / 2 - 2) : 0;
    constexpr int kMostFringe = 6 * 64;
    // Without a fringe, with one too long for the buffer (over 64 outline points), or when the
    // indices are not all in the last command, the split cannot be made. The circle then stays as
    // drawn and blending goes back on for what follows.
    if (fringe <= 0 || fringe > kMostFringe ||
        draw.CmdBuffer.back().ElemCount < static_cast<unsigned>(indices)) {
        draw.AddCallback(SetBlending, &on);
        return;
    }
    // The fringe has to come after the callback that restores blending, but ImGui wrote it
    // straight after the fill. It is copied out, cut off the end of the list, and appended again
    // behind the callback.
    ImDrawIdx kept[kMostFringe];
    std::memcpy(kept, draw.IdxBuffer.Data + draw.IdxBuffer.Size - fringe, sizeof(ImDrawIdx) * fringe);
    draw.IdxBuffer.shrink(draw.IdxBuffer.Size - fringe);
    // The command's count must shrink together with the buffer, or it would go on to draw the
    // indices that are written there next.
    draw.CmdBuffer.back().ElemCount -= static_cast<unsigned>(fringe);
    draw._IdxWritePtr = draw.IdxBuffer.Data + draw.IdxBuffer.Size;
    draw.AddCallback(SetBlending, &on);
    // Reserves indices only: the fringe's vertices are still in the buffer and the kept indices
    // still point at them. The call also adds the number to the new command's count, so every
    // reserved slot must be filled.
    draw.PrimReserve(fringe, 0);
    std::memcpy(draw._IdxWritePtr, kept, sizeof(ImDrawIdx) * fringe);
    // ImGui's own primitives leave the write pointer behind what they wrote, and the next one
    // relies on that.
    draw._IdxWritePtr += fringe;
}

namespace {

// A pie from twelve o'clock, clockwise, in slices a convex fill can take.
void Pie(ImDrawList& draw, ImVec2 centre, float radius, float fraction, ImU32 colour) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction <= 0.0f) return;
    // A full pie needs no slices, and as one circle it has no joins where their anti-aliased edges
    // would meet.
    if (fraction >= 1.0f) {
        draw.AddCircleFilled(centre, radius, colour, 40);
        return;
    }
    const float start = -0.5f * kPi;
    const float end = start + 2.0f * kPi * fraction;
    // A slice of more than half a turn would not be convex, so none spans more than a quarter. A
    // fraction of 0.6 is 216 degrees and is drawn as 90, 90 and 36.
    constexpr float kSlice = 0.5f * kPi;
    for (float from = start; from < end; from += kSlice) {
        const float to = std::min(from + kSlice, end);
        // Holds the centre and the 11 arc points from step 0 to step 10, so it must grow if kSteps
        // does.
        ImVec2 points[12];
        int count = 0;
        points[count++] = centre;
        constexpr int kSteps = 10;
        for (int i = 0; i <= kSteps; ++i) {
            const float a = from + (to - from) * static_cast<float>(i) / kSteps;
            points[count++] = ImVec2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
        }
        draw.AddConvexPolyFilled(points, count, colour);
    }
}

// Icons of the island's items, drawn in a square of side `s` at `o` (its top-left corner).
bool DrawItemIcon(ImDrawList& draw, std::string_view name, glm::vec2 o, float s, const glm::vec4& colour,
                  float alpha) {
    // Three tones of the caller's colour shape most icons. Parts with a fixed colour of their own,
    // such as the leaves of the corn, mostly take over `colour.a`, so a translucent tint carries
    // through to them.
    const ImU32 base = Colour(colour, alpha);
    const ImU32 dark = Colour(Shade(colour, 0.65f), alpha);
    const ImU32 light = Colour(Shade(colour, 1.3f), alpha);
    const ImU32 outline = Colour({0.1f, 0.08f, 0.06f, 0.55f}, alpha);
    // Icons are laid out in a unit square with y pointing down: P(0, 0) is the top-left corner and
    // P(1, 1) the bottom-right. Lengths such as radii and line widths do not pass through here and
    // are multiplied by `s` separately, mostly with a least width in pixels so that thin lines
    // survive at small sizes.
    const auto P = [&](float x, float y) { return ImVec2(o.x + x * s, o.y + y * s); };
    // The item names must match exactly, case included; only the tick at the end of the chain is
    // looser. Within a branch the parts are painted back to front, so their order matters.
    if (name == "Gold") {
        draw.AddCircleFilled(P(0.5f, 0.5f), 0.46f * s, dark, 28);
        draw.AddCircleFilled(P(0.5f, 0.47f), 0.42f * s, base, 28);
        draw.AddCircle(P(0.5f, 0.47f), 0.3f * s, dark, 24, std::max(1.0f, 0.05f * s));
        draw.AddCircleFilled(P(0.38f, 0.33f), 0.07f * s, light, 12);
    } else if (name == "Wood") {
        draw.AddRectFilled(P(0.08f, 0.3f), P(0.78f, 0.7f), base, 0.08f * s);
        draw.AddLine(P(0.15f, 0.42f), P(0.7f, 0.42f), dark, std::max(1.0f, 0.04f * s));
        draw.AddLine(P(0.2f, 0.58f), P(0.65f, 0.58f), dark, std::max(1.0f, 0.04f * s));
        Ellipse(draw, P(0.78f, 0.5f), ImVec2(0.13f * s, 0.2f * s), 0.0f, light);
        draw.AddCircle(P(0.78f, 0.5f), 0.08f * s, dark, 12, std::max(1.0f, 0.03f * s));
    } else if (name == "Stone") {
        const ImVec2 rock[] = {P(0.18f, 0.72f), P(0.1f, 0.48f), P(0.3f, 0.24f), P(0.62f, 0.2f),
                               P(0.88f, 0.42f), P(0.86f, 0.7f), P(0.6f, 0.82f)};
        draw.AddConvexPolyFilled(rock, 7, base);
        const ImVec2 facet[] = {P(0.3f, 0.24f), P(0.62f, 0.2f), P(0.55f, 0.45f), P(0.28f, 0.46f)};
        draw.AddConvexPolyFilled(facet, 4, light);
        draw.AddPolyline(rock, 7, outline, ImDrawFlags_Closed, std::max(1.0f, 0.03f * s));
    } else if (name == "Metal") {
        const ImVec2 front[] = {P(0.1f, 0.72f), P(0.22f, 0.42f), P(0.78f, 0.42f), P(0.9f, 0.72f)};
        draw.AddConvexPolyFilled(front, 4, base);
        const ImVec2 top[] = {P(0.22f, 0.42f), P(0.32f, 0.28f), P(0.68f, 0.28f), P(0.78f, 0.42f)};
        draw.AddConvexPolyFilled(top, 4, light);
        draw.AddPolyline(front, 4, outline, ImDrawFlags_Closed, std::max(1.0f, 0.03f * s));
    } else if (name == "Fish") {
        const ImVec2 tail[] = {P(0.7f, 0.5f), P(0.95f, 0.3f), P(0.95f, 0.7f)};
        draw.AddConvexPolyFilled(tail, 3, dark);
        Ellipse(draw, P(0.43f, 0.5f), ImVec2(0.33f * s, 0.18f * s), 0.0f, base);
        draw.AddCircleFilled(P(0.24f, 0.46f), 0.04f * s, Colour({0.05f, 0.05f, 0.05f, 1.0f}, alpha), 10);
    } else if (name == "Corn") {
        Ellipse(draw, P(0.5f, 0.45f), ImVec2(0.17f * s, 0.34f * s), 0.0f, base);
        const glm::vec4 green{0.35f, 0.65f, 0.25f, colour.a};
        const ImVec2 left[] = {P(0.5f, 0.95f), P(0.22f, 0.5f), P(0.42f, 0.6f)};
        const ImVec2 right[] = {P(0.5f, 0.95f), P(0.58f, 0.6f), P(0.78f, 0.5f)};
        draw.AddConvexPolyFilled(left, 3, Colour(green, alpha));
        draw.AddConvexPolyFilled(right, 3, Colour(green, alpha));
        for (int row = 0; row < 4; ++row) {
            draw.AddLine(P(0.4f, 0.25f + 0.12f * row), P(0.6f, 0.25f + 0.12f * row), dark,
                         std::max(1.0f, 0.02f * s));
        }
    } else if (name == "WeaponBox") {
        draw.AddRectFilled(P(0.12f, 0.25f), P(0.88f, 0.8f), base, 0.05f * s);
        draw.AddRectFilled(P(0.12f, 0.25f), P(0.88f, 0.38f), light, 0.05f * s);
        draw.AddRectFilled(P(0.28f, 0.25f), P(0.36f, 0.8f), dark);
        draw.AddRectFilled(P(0.64f, 0.25f), P(0.72f, 0.8f), dark);
        draw.AddRect(P(0.12f, 0.25f), P(0.88f, 0.8f), outline, 0.05f * s, 0, std::max(1.0f, 0.03f * s));
    } else if (name == "Store") {
        // A stall: a striped awning over a counter.
        const glm::vec4 red{0.86f, 0.25f, 0.2f, colour.a};
        const glm::vec4 white{0.97f, 0.95f, 0.9f, colour.a};
        const glm::vec4 wood{0.7f, 0.48f, 0.26f, colour.a};
        draw.AddRectFilled(P(0.16f, 0.5f), P(0.84f, 0.88f), Colour(wood, alpha), 0.04f * s);
        draw.AddRectFilled(P(0.28f, 0.6f), P(0.72f, 0.88f), Colour(Shade(wood, 0.6f), alpha));
        // Four stripes of 0.21 start at 0.08, 0.29, 0.50 and 0.71; the last one ends at 0.92,
        // where the frame drawn around them ends too.
        for (int i = 0; i < 4; ++i) {
            const float x = 0.08f + 0.21f * static_cast<float>(i);
            draw.AddRectFilled(P(x, 0.2f), P(x + 0.21f, 0.46f), Colour(i % 2 == 0 ? red : white, alpha));
        }
        draw.AddRect(P(0.08f, 0.2f), P(0.92f, 0.46f), outline, 0.0f, 0, std::max(1.0f, 0.03f * s));
    } else if (name == "Crew") {
        const glm::vec4 skin{0.96f, 0.78f, 0.6f, colour.a};
        const glm::vec4 shirt{0.25f, 0.55f, 0.9f, colour.a};
        draw.AddCircleFilled(P(0.5f, 0.32f), 0.17f * s, Colour(skin, alpha), 20);
        Ellipse(draw, P(0.5f, 0.78f), ImVec2(0.3f * s, 0.22f * s), 0.0f, Colour(shirt, alpha));
        // A null font makes ImGui use its current one, here at a size that follows the icon.
        draw.AddText(nullptr, 0.36f * s, P(0.66f, 0.02f), Colour({0.3f, 0.9f, 0.35f, colour.a}, alpha), "+");
    } else if (name == "Sword") {
        const glm::vec4 blade{0.85f, 0.88f, 0.95f, colour.a};
        const glm::vec4 hilt{0.55f, 0.35f, 0.18f, colour.a};
        const ImVec2 edge[] = {P(0.78f, 0.1f), P(0.9f, 0.22f), P(0.42f, 0.7f), P(0.3f, 0.58f)};
        draw.AddConvexPolyFilled(edge, 4, Colour(blade, alpha));
        draw.AddLine(P(0.24f, 0.5f), P(0.5f, 0.76f), Colour(hilt, alpha), std::max(2.0f, 0.09f * s));
        draw.AddLine(P(0.36f, 0.64f), P(0.14f, 0.86f), Colour(hilt, alpha), std::max(2.0f, 0.08f * s));
    } else if (name == "Bow") {
        const glm::vec4 wood{0.62f, 0.4f, 0.2f, colour.a};
        // The arc opens to the left and reaches about 76 degrees either side of its middle. Its
        // ends lie near x = 0.40 and y = 0.11 and 0.89, which is where the string's ends have to
        // meet them.
        draw.PathArcTo(P(0.3f, 0.5f), 0.4f * s, -0.42f * kPi, 0.42f * kPi, 16);
        draw.PathStroke(Colour(wood, alpha), 0, std::max(2.0f, 0.08f * s));
        draw.AddLine(P(0.42f, 0.12f), P(0.42f, 0.88f), Colour({0.9f, 0.9f, 0.85f, colour.a}, alpha),
                     std::max(1.0f, 0.025f * s));
        draw.AddLine(P(0.2f, 0.5f), P(0.9f, 0.5f), Colour({0.4f, 0.3f, 0.2f, colour.a}, alpha),
                     std::max(1.0f, 0.04f * s));
        const ImVec2 head[] = {P(0.96f, 0.5f), P(0.84f, 0.42f), P(0.84f, 0.58f)};
        draw.AddConvexPolyFilled(head, 3, Colour({0.75f, 0.78f, 0.82f, colour.a}, alpha));
    } else if (name == "ArrowDown") {
        // A fat arrow pointing down at what it marks, with a dark rim to stand out on sand.
        const ImVec2 shaft[] = {P(0.34f, 0.04f), P(0.66f, 0.04f), P(0.66f, 0.5f), P(0.34f, 0.5f)};
        const ImVec2 head[] = {P(0.1f, 0.46f), P(0.9f, 0.46f), P(0.5f, 0.96f)};
        draw.AddConvexPolyFilled(shaft, 4, base);
        draw.AddConvexPolyFilled(head, 3, base);
        // One outline around both shapes together. It leaves out the line where they overlap,
        // between y = 0.46 and 0.5, which outlining the shaft and the head separately would draw
        // across the arrow.
        const ImVec2 rim[] = {P(0.34f, 0.04f), P(0.66f, 0.04f), P(0.66f, 0.46f), P(0.9f, 0.46f),
                              P(0.5f, 0.96f),  P(0.1f, 0.46f),  P(0.34f, 0.46f)};
        draw.AddPolyline(rim, 7, Colour({0.25f, 0.16f, 0.0f, 0.9f * colour.a}, alpha), ImDrawFlags_Closed,
                         std::max(1.5f, 0.04f * s));
    } else if (name == "Cup") {
        // A trophy: bowl, handles, stem and foot.
        const float line = std::max(1.5f, 0.07f * s);
        draw.AddCircle(P(0.17f, 0.3f), 0.11f * s, dark, 12, line);
        draw.AddCircle(P(0.83f, 0.3f), 0.11f * s, dark, 12, line);
        // With y pointing down, the angles from 0 to pi are the lower half of the circle. The bowl
        // therefore reaches down to y = 0.5, and the stem starts at 0.48 to leave no gap.
        draw.PathArcTo(P(0.5f, 0.2f), 0.3f * s, 0.0f, kPi, 16);
        draw.PathFillConvex(base);
        draw.AddRectFilled(P(0.2f, 0.12f), P(0.8f, 0.22f), base);
        draw.AddRectFilled(P(0.44f, 0.48f), P(0.56f, 0.74f), dark);
        draw.AddRectFilled(P(0.28f, 0.74f), P(0.72f, 0.9f), base, 0.04f * s);
        draw.AddCircleFilled(P(0.38f, 0.26f), 0.05f * s, light, 10);
    } else if (Contains(name, "done") || Contains(name, "check") || Contains(name, "tick")) {
        // Reached for names such as "Done" or "CheckMark". The tick keeps its own green and takes
        // only the alpha of the given colour.
        draw.AddCircleFilled(P(0.5f, 0.5f), 0.45f * s, Colour({0.2f, 0.72f, 0.3f, colour.a}, alpha), 24);
        const ImVec2 mark[] = {P(0.28f, 0.52f), P(0.44f, 0.68f), P(0.74f, 0.34f)};
        draw.AddPolyline(mark, 3, Colour({1, 1, 1, 1}, alpha), 0, std::max(1.5f, 0.1f * s));
    } else {
        // Nothing has been drawn at this point, so DrawImage can go on to its plain shapes.
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<UiDrawer> UiDrawer::Create(Window& window, const std::filesystem::path& font,
                                           std::string& warning) {
    auto drawer = std::make_unique<UiDrawer>(Key());
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini in the player's working folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 8.0f;
    style.FrameRounding = 6.0f;

    // With the error code, a path that cannot be examined counts as a missing font instead of
    // throwing. The file is checked first because ImGui asserts when it cannot open a font.
    std::error_code ec;
    if (std::filesystem::is_regular_file(font, ec)) {
        // Players name themselves in their own letters: the European scripts the font has, not
        // only Latin-1 (ImGui's default), so a stored "Zoë" or "Ωmega" draws as typed.
        static const ImWchar kLetters[] = {
            0x0020, 0x00FF,  // Basic Latin, Latin-1
            0x0100, 0x024F,  // Latin Extended-A and -B
            0x0370, 0x03FF,  // Greek
            0x0400, 0x04FF,  // Cyrillic
            0x2000, 0x206F,  // general punctuation
            0,
        };
        // ImGui keeps the pointer to the letter ranges until it builds the font atlas, which is
        // later than this call; the table is static for that reason.
        drawer->small_ = io.Fonts->AddFontFromFileTTF(font.c_str(), kSmallFontPixels, nullptr, kLetters);
        drawer->large_ = io.Fonts->AddFontFromFileTTF(font.c_str(), kLargeFontPixels, nullptr, kLetters);
    }
    if (drawer->small_ == nullptr || drawer->large_ == nullptr) {
        // The two faces are replaced together. Clear also frees a face that did load, so both
        // pointers must be set again here. A missing font is only a warning, and creation carries
        // on.
        io.Fonts->Clear();
        warning = "the font " + font.string() + " is missing; using ImGui's built-in font";
        drawer->small_ = drawer->large_ = io.Fonts->AddFontDefault();
    }

    // The renderer is started only if the platform part succeeded. The two flags record how far it
    // got, so when null is returned below, the destructor of the half-made drawer shuts down just
    // what was started.
    drawer->platformReady_ = ImGui_ImplSDL2_InitForOpenGL(window.sdl(), window.glContext());
    drawer->rendererReady_ = drawer->platformReady_ && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!drawer->rendererReady_) return nullptr;
    return drawer;
}

// Takes things down in the reverse order of Create, the context last because the backends keep
// their state in it. The renderer's shutdown deletes OpenGL objects, so the window's GL context
// must still exist.
UiDrawer::~UiDrawer() {
    if (rendererReady_) ImGui_ImplOpenGL3_Shutdown();
    if (platformReady_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void UiDrawer::ProcessEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
}

// ImGui settles this flag and the keyboard's in NewFrame, so the answer dates from the last
// BeginFrame. They speak for ImGui's own windows and widgets: items painted by DrawLayout are mere
// shapes in a draw list and do not raise them.
bool UiDrawer::wantsMouse() const {
    return ImGui::GetIO().WantCaptureMouse;
}

bool UiDrawer::wantsKeyboard() const {
    return ImGui::GetIO().WantCaptureKeyboard;
}

// The backends go first because they fill in the display size, the time and the input that
// NewFrame reads. NewFrame also empties the background and foreground lists, so anything drawn
// earlier would be lost.
void UiDrawer::BeginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

// Render closes the frame and gathers the lists; the second call sends them to OpenGL and runs
// callbacks such as SetBlending. Nothing can be drawn after this until the next BeginFrame.
void UiDrawer::EndFrame() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Text up to 1.4 times the small face's size uses that face scaled up, larger text the large one,
// which limits how far glyphs are stretched. With the built-in fallback both pointers are the same
// font.
ImFont* UiDrawer::FontFor(float pixels) const {
    return pixels <= kSmallFontPixels * 1.4f ? small_ : large_;
}

// Paints the items in the order the layout lists them, so a later item covers an earlier one.
// `mouse` has to be in the same coordinates as the item rectangles, since it is tested against
// them for hovering.
void UiDrawer::DrawLayout(const UiLayout& layout, const platform::Materials& materials,
                          const platform::TextInput* focused, const platform::Button* pressed,
                          glm::vec2 mouse, double realTime) {
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    for (const UiItem& item : layout.items()) {
        // Less than one step of an 8-bit alpha (1/255 is about 0.0039). CollectCover skips items
        // by the same limit.
        if (item.alpha <= 0.003f) continue;
        if (item.clipped) {
            // An empty clip hides the whole item. Leaving before the push keeps each PushClipRect
            // paired with the PopClipRect at the end of the loop body.
            if (item.clip.size.x <= 0.0f || item.clip.size.y <= 0.0f) continue;
            draw.PushClipRect(V(item.clip.min), V(item.clip.max()), true);
        }
        // Elements on one object draw in this order: the picture, the gauge, the field, the
        // button's states over them, the text on top.
        if (item.image) DrawImage(draw, item, materials);
        if (item.slider) DrawSlider(draw, item);
        if (item.toggle) DrawToggle(draw, item);
        // Focus and press are recognised by address. As the item's pointer is not null here,
        // passing null for `focused` simply means that no field has the focus; `pressed` works the
        // same way for buttons.
        if (item.input) DrawInput(draw, item, item.input == focused, realTime);
        if (item.button) DrawButton(draw, item, item.button == pressed, item.rect.Contains(mouse));
        if (item.text && !item.text->text.empty()) DrawText(draw, item);
        if (item.clipped) draw.PopClipRect();
    }
}

glm::vec4 UiDrawer::ImageColour(const platform::Image& image, std::string_view name,
                                const platform::Materials& materials) {
    // Item icons take the item's own colour unless the designer tinted them.
    const platform::Material* material =
        name.empty() ? nullptr : materials.Find("Items/" + std::string(name));
    // Exactly white stands for "not tinted". A sprite ending in "Wood" thus takes the colour of
    // the material "Items/Wood" if there is one, while any other image colour wins over the
    // material.
    if (material != nullptr && image.color == glm::vec4(1.0f)) return material->color;
    return image.color;
}

// Enters only the areas that pictures paint fully opaque, starting from an empty cover each time.
// An area entered too large would claim to hide something still visible, while one left out claims
// nothing, so the choices below lean towards leaving out and the disc is taken slightly small.
void UiDrawer::CollectCover(const UiLayout& layout, const platform::Materials& materials, SceneCover& cover) {
    cover.Clear();
    // ImGui's filled circle is a polygon of kCircleSegments points whose anti-aliased fringe
    // fades from half a pixel inside the outline: the disc within its inner edge is opaque.
    constexpr float kInsideCircle = 0.9969173f;  // cos(pi / kCircleSegments)
    constexpr float kFringeInside = 0.5f;
    constexpr float kMargin = 0.25f;
    for (const UiItem& item : layout.items()) {
        // A clipped picture may show only in part, so it is passed over whatever its clip leaves.
        if (item.image == nullptr || item.clipped || item.alpha <= 0.003f) continue;
        const platform::Image& image = *item.image;
        // A gauge is left out even when it is full.
        if (image.fillMethod != platform::Image::FillMethod::None) continue;
        const std::string_view name = SpriteName(image.sprite);
        // Tests the packed colour, as DrawImage does before it chooses the unblended circle, so
        // the item's fade and the colour's own alpha both count, after rounding to 8 bits.
        if ((Colour(ImageColour(image, name, materials), item.alpha) & IM_COL32_A_MASK) != IM_COL32_A_MASK)
            continue;
        // As DrawImage draws them: item icons and rings have holes and edges of their own.
        const bool round = !Contains(name, "ring") && (Contains(name, "circle") || Contains(name, "round"));
        if (round) {
            const float radius = std::min(item.rect.size.x, item.rect.size.y) * 0.5f;
            // For a radius of 100 this is (100 - 0.5) * 0.9969 - 0.25, or about 98.94: half a
            // pixel for the fringe, the inner circle of the polygon, and a small margin.
            cover.AddDisc(item.rect.center(), (radius - kFringeInside) * kInsideCircle - kMargin);
        } else if (name.empty()) {
            // Only pictures without a sprite name count as boxes. A named one that is not round is
            // left out, even where DrawImage would paint it as a plain rectangle.
            cover.AddBox(item.rect.min, item.rect.max(), Rounding(item), kFringeInside);
        }
    }
}

float UiDrawer::Rounding(const UiItem& item) {
    return std::min(10.0f * item.scale, 0.5f * std::min(item.rect.size.x, item.rect.size.y));
}

// Chooses the shape from the sprite's name and the fill method; no image file is involved. The
// branches are in order of precedence: an item icon, a ring, the two kinds of gauge, a disc, and
// last the rounded rectangle, which also serves names that nothing else recognises.
void UiDrawer::DrawImage(ImDrawList& draw, const UiItem& item, const platform::Materials& materials) {
    const platform::Image& image = *item.image;
    const float alpha = item.alpha;
    const std::string_view name = SpriteName(image.sprite);
    const glm::vec4 colour = ImageColour(image, name, materials);
    // std::clamp lets a NaN through, and the ring would then convert it to an int, which is
    // undefined. A NaN therefore counts as an empty gauge.
    const float fill = std::clamp(std::isnan(image.fillAmount) ? 0.0f : image.fillAmount, 0.0f, 1.0f);
    const float side = std::min(item.rect.size.x, item.rect.size.y);
    // Icons are drawn in the largest square that fits, centred in the rectangle, so a wide
    // rectangle does not stretch them.
    const glm::vec2 square = item.rect.center() - glm::vec2(side * 0.5f);
    const bool ring = Contains(name, "ring");
    const bool round = ring || Contains(name, "circle") || Contains(name, "round");
    const ImU32 colour32 = Colour(colour, alpha);

    // An icon has no partly filled form, so a picture with a fill method skips this and becomes a
    // gauge even if its name is that of an item.
    if (!name.empty() && image.fillMethod == platform::Image::FillMethod::None &&
        DrawItemIcon(draw, name, square, side, colour, alpha)) {
        return;
    }
    if (ring) {
        // A gauge ring: the whole ring, or the filled part of it from twelve o'clock.
        const float amount = image.fillMethod == platform::Image::FillMethod::None ? 1.0f : fill;
        // The stroke runs along its middle line, so the radius is reduced by half the thickness to
        // keep the ring inside the rectangle: a side of 100 gives a thickness of 16 and a radius
        // of 42, and the outer edge lands at 50.
        const float thickness = side * 0.16f;
        const float radius = side * 0.5f - thickness * 0.5f;
        if (amount <= 0.0f) return;
        const float start = -0.5f * kPi;
        // The number of segments follows the length of the arc but not below 8, so a short piece
        // stays smooth: 0.25 takes 12 segments, and 0.1 takes 8 instead of 4.
        draw.PathArcTo(V(item.rect.center()), radius, start, start + 2.0f * kPi * amount,
                       std::max(8, static_cast<int>(48 * amount)));
        // A partial ring must stay an open line, since closing it would draw a chord between its
        // two ends.
        draw.PathStroke(colour32, amount >= 1.0f ? ImDrawFlags_Closed : 0, thickness);
    } else if (image.fillMethod == platform::Image::FillMethod::Radial) {
        // Reached only by pictures that are not rings; a ring with a fill method has been handled
        // above as an arc.
        Pie(draw, V(item.rect.center()), side * 0.5f, fill, colour32);
    } else if (image.fillMethod == platform::Image::FillMethod::Horizontal) {
        if (fill <= 0.0f) return;
        draw.AddRectFilled(V(item.rect.min),
                           ImVec2(item.rect.min.x + item.rect.size.x * fill, item.rect.max().y), colour32,
                           Rounding(item));
    } else if (round) {
        // Writing without blending gives the right pixels only at an alpha of 255. Anything less
        // has to mix with what lies under it.
        if ((colour32 & IM_COL32_A_MASK) == IM_COL32_A_MASK) {
            FillOpaqueCircle(draw, V(item.rect.center()), side * 0.5f, colour32, kCircleSegments);
        } else {
            FillCircle(draw, V(item.rect.center()), side * 0.5f, colour32, kCircleSegments);
        }
    } else {
        draw.AddRectFilled(V(item.rect.min), V(item.rect.max()), colour32, Rounding(item));
    }
}

// Draws two kinds of control: a slider the player cannot use is a plain gauge filling its
// rectangle, while an interactable one is a thin bar with a knob.
void UiDrawer::DrawSlider(ImDrawList& draw, const UiItem& item) {
    const platform::Slider& slider = *item.slider;
    glm::vec2 min = item.rect.min;
    glm::vec2 max = item.rect.max();
    // A control the player drags is touched anywhere in its rectangle; the bar runs through the
    // middle of it, under a knob of the rectangle's height.
    // (SliderFractionAt follows the same geometry.)
    const float radius = item.rect.size.y * 0.5f;
    if (slider.interactable) {
        // The bar is shortened by the knob's radius at both ends, so the knob stays inside the
        // rectangle at 0 and at 1. A rectangle of 200 by 20 starting at x = 0 has its bar from 10
        // to 190, 8 pixels high, and a value of 0.5 puts the knob at 100.
        const float half = item.rect.size.y * 0.2f;
        min = glm::vec2(min.x + radius, item.rect.center().y - half);
        max = glm::vec2(max.x - radius, item.rect.center().y + half);
    }
    const float rounding = slider.interactable ? (max.y - min.y) * 0.5f : Rounding(item);
    if (slider.backgroundColor.a > 0.0f)
        draw.AddRectFilled(V(min), V(max), Colour(slider.backgroundColor, item.alpha), rounding);
    const float fill = slider.normalizedValue();
    // The gauge leaves a rim of background around its fill, at least one pixel wide. The thin bar
    // has none, which also makes `end` the centre of the knob.
    const float inset = slider.interactable ? 0.0f : std::max(1.0f, 3.0f * item.scale);
    const float end = min.x + inset + (max.x - min.x - 2 * inset) * fill;
    if (fill > 0.0f) {
        draw.AddRectFilled(ImVec2(min.x + inset, min.y + inset), ImVec2(end, max.y - inset),
                           Colour(slider.fillColor, item.alpha), rounding);
    }
    if (!slider.interactable) return;
    const ImVec2 centre(end, item.rect.center().y);
    // A slider can be interactable and still not draggable at the moment; its knob is then greyed.
    const float light = slider.IsDraggable() ? 0.97f : 0.55f;
    draw.AddCircleFilled(ImVec2(centre.x, centre.y + radius * 0.08f), radius,
                         Colour({0.0f, 0.0f, 0.0f, 0.3f}, item.alpha), 32);
    draw.AddCircleFilled(centre, radius * 0.94f, Colour({light, light, light, 1.0f}, item.alpha), 32);
    // The rim is centred at 0.94 of the radius and is 0.12 of it wide, so its outer edge comes to
    // 0.94 + 0.06 = 1, the full height of the rectangle, unless the least width of 1.5 pixels
    // applies.
    draw.AddCircle(centre, radius * 0.94f, Colour(Shade(slider.fillColor, 0.75f), item.alpha), 32,
                   std::max(1.5f, radius * 0.12f));
}

// The inverse of the knob's position in DrawSlider: in a rectangle of 200 by 20 at x = 0, x = 100
// gives (100 - 10) / 180 = 0.5. The result is not limited to 0..1, as x = 0 gives about -0.06. The
// lower bound of 1 avoids a division by zero when the rectangle is no wider than it is high.
float UiDrawer::SliderFractionAt(const platform::ScreenRect& rect, float x) {
    const float inset = rect.size.y * 0.5f;
    return (x - rect.min.x - inset) / std::max(rect.size.x - 2.0f * inset, 1.0f);
}

void UiDrawer::DrawToggle(ImDrawList& draw, const UiItem& item) const {
    const platform::Toggle& toggle = *item.toggle;
    const glm::vec2 min = item.rect.min;
    const glm::vec2 max = item.rect.max();
    const float height = item.rect.size.y;
    const bool on = toggle.isOn();
    glm::vec4 track = on ? toggle.onColor : toggle.offColor;
    // A switch that cannot be clicked darkens its track only; the knob and the word keep their
    // look, so the state can still be read.
    if (!toggle.IsClickable()) track = Shade(track, 0.6f);
    draw.AddRectFilled(V(min), V(max), Colour(track, item.alpha), height * 0.5f);
    // The knob sits at the end the switch is set to; the other end says the state in words.
    const float inset = std::max(2.0f, height * 0.1f);
    const float radius = height * 0.5f - inset;
    const ImVec2 knob(on ? max.x - inset - radius : min.x + inset + radius, item.rect.center().y);
    draw.AddCircleFilled(ImVec2(knob.x, knob.y + inset * 0.4f), radius, Colour({0, 0, 0, 0.25f}, item.alpha),
                         32);
    draw.AddCircleFilled(knob, radius, Colour({0.97f, 0.97f, 0.97f, 1.0f}, item.alpha), 32);
    const char* const words = on ? "ON" : "OFF";
    const float pixels = std::max(8.0f, height * 0.4f);
    ImFont* font = FontFor(pixels);
    const ImVec2 size = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, words);
    // Twice the inset plus the radius is the height again, above the inset's least value as well
    // as at it, so a switch of 100 by 40 has 60 pixels for the word.
    const float free = item.rect.size.x - 2.0f * (inset + radius);
    // A word that does not fit is left out, not cut off; the knob's side and the track's colour
    // still tell the state.
    if (size.x > free) return;
    const float left = on ? min.x : min.x + 2.0f * (inset + radius);
    const ImVec2 at(left + (free - size.x) * 0.5f, item.rect.center().y - size.y * 0.5f);
    draw.AddText(font, pixels, at, Colour({1.0f, 1.0f, 1.0f, 0.95f}, item.alpha), words);
}

void UiDrawer::DrawInput(ImDrawList& draw, const UiItem& item, bool focused, double realTime) const {
    const platform::TextInput& input = *item.input;
    const glm::vec2 min = item.rect.min;
    const glm::vec2 max = item.rect.max();
    draw.AddRectFilled(V(min), V(max), Colour({1.0f, 1.0f, 1.0f, 0.95f}, item.alpha), Rounding(item));
    // An empty field shows its placeholder in grey, and the caret then stands at the start instead
    // of behind the placeholder.
    const bool empty = input.text().empty();
    const std::string& shown = empty ? input.placeholder : input.text();
    const float pixels = std::max(8.0f, item.rect.size.y * 0.55f);
    ImFont* font = FontFor(pixels);
    const ImVec2 size = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, shown.c_str());
    const ImVec2 at(min.x + pixels * 0.4f, item.rect.center().y - size.y * 0.5f);
    const glm::vec4 ink = empty ? glm::vec4(0.45f, 0.45f, 0.45f, 1.0f) : glm::vec4(0.1f, 0.1f, 0.1f, 1.0f);
    // The text is neither shrunk nor wrapped, so the clip keeps a long one inside the field. It
    // also covers the caret, which is why the clip is popped only after that.
    draw.PushClipRect(V(min), V(max), true);
    draw.AddText(font, pixels, at, Colour(ink, item.alpha), shown.c_str());
    if (focused && std::fmod(realTime, 1.0) < 0.6) {  // a blinking caret
        const float x = at.x + (empty ? 0.0f : size.x) + 2.0f;
        draw.AddLine(ImVec2(x, at.y), ImVec2(x, at.y + size.y), Colour({0.1f, 0.1f, 0.1f, 1.0f}, item.alpha),
                     2.0f);
    }
    draw.PopClipRect();
}

void UiDrawer::DrawButton(ImDrawList& draw, const UiItem& item, bool pressed, bool hovered) {
    const ImVec2 min = V(item.rect.min);
    const ImVec2 max = V(item.rect.max());
    const float rounding = Rounding(item);
    // A button without a picture of its own gets a plain face.
    if (item.image == nullptr)
        draw.AddRectFilled(min, max, Colour({0.96f, 0.62f, 0.18f, 1.0f}, item.alpha), rounding);
    // One veil at most, in order of precedence: a button that cannot be clicked looks disabled
    // even while it is pressed or hovered, and a pressed one does not also lighten under the
    // pointer.
    if (!item.button->IsClickable()) {
        draw.AddRectFilled(min, max, Colour({0.0f, 0.0f, 0.0f, 0.35f}, item.alpha), rounding);
    } else if (pressed) {
        draw.AddRectFilled(min, max, Colour({0.0f, 0.0f, 0.0f, 0.2f}, item.alpha), rounding);
    } else if (hovered) {
        draw.AddRectFilled(min, max, Colour({1.0f, 1.0f, 1.0f, 0.15f}, item.alpha), rounding);
    }
}

void UiDrawer::DrawText(ImDrawList& draw, const UiItem& item) const {
    const platform::Text& text = *item.text;
    const std::string& all = text.text;
    float pixels = std::max(text.fontSize * item.scale, 4.0f);
    ImFont* font = FontFor(pixels);
    // Line by line; a line too wide for the rectangle shrinks the whole text to fit.
    float widest = 0.0f;
    int lines = 0;
    // The comparison includes the end, so a text ending in a line break has an empty last line:
    // "a\n" counts as 2. A missing line break gives npos, which min turns into the end of the
    // text. The drawing loop below must split in the same way, or the centring would be off.
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        widest = std::max(widest,
                          font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, all.data() + start, all.data() + end).x);
        ++lines;
        start = end + 1;
    }
    if (widest > item.rect.size.x && widest > 0.0f) {
        pixels = std::max(4.0f, pixels * item.rect.size.x / widest);
        font = FontFor(pixels);
    }
    const float lineHeight = pixels * 1.1f;
    const float shadow = std::max(1.0f, pixels / 28.0f);  // keeps light text readable on sand
    // Centres the block of lines on the rectangle: two lines at 20 pixels are 22 high each, so the
    // first starts 22 above the centre. Only the width is fitted; lines too many for the height
    // run over equally above and below.
    float y = item.rect.center().y - lineHeight * static_cast<float>(lines) * 0.5f;
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        const char* first = all.data() + start;
        const char* last = all.data() + end;
        // Measured again, since the size and the face may have changed after the first loop.
        const float width = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, first, last).x;
        float x = item.rect.min.x;
        if (text.alignment == platform::TextAlign::Center) x = item.rect.center().x - width * 0.5f;
        if (text.alignment == platform::TextAlign::Right) x = item.rect.max().x - width;
        // The shadow goes first so that the text lies over it, and its alpha follows the text's
        // own, so translucent text does not leave a dark copy behind.
        draw.AddText(font, pixels, ImVec2(x + shadow, y + shadow),
                     Colour({0.0f, 0.0f, 0.0f, 0.45f * text.color.a}, item.alpha), first, last);
        draw.AddText(font, pixels, ImVec2(x, y), Colour(text.color, item.alpha), first, last);
        y += lineHeight;
        start = end + 1;
    }
}

void UiDrawer::DrawJoystick(const platform::Input& input) {
    if (!input.pointerHeld()) return;
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    const float radius = input.settings().radius;
    const glm::vec2 centre = input.joystickCentre();
    glm::vec2 knob = input.pointerPosition() - centre;
    // The knob stops at the rim but keeps its direction: with a radius of 60, an offset of (90,
    // 120) is 150 long and becomes (36, 48). Only an offset longer than the radius is normalised,
    // so a pointer resting on the centre is not divided by zero.
    if (glm::length(knob) > radius) knob = glm::normalize(knob) * radius;
    draw.AddCircleFilled(V(centre), radius, IM_COL32(255, 255, 255, 40), 48);
    draw.AddCircle(V(centre), radius, IM_COL32(255, 255, 255, 150), 48, 3.0f);
    draw.AddCircleFilled(V(centre + knob), radius * 0.42f, IM_COL32(255, 255, 255, 190), 32);
    draw.AddCircle(V(centre + knob), radius * 0.42f, IM_COL32(40, 40, 60, 120), 32, 2.0f);
}

void UiDrawer::DrawCornerButton(const platform::ScreenRect& rect) {
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    draw.AddCircleFilled(V(rect.center()), std::min(rect.size.x, rect.size.y) * 0.22f,
                         IM_COL32(255, 255, 255, 36), 16);
}

void UiDrawer::DrawEdgeArrow(glm::vec2 tip, glm::vec2 direction, double realTime) {
    ImDrawList& draw = *ImGui::GetBackgroundDrawList();
    // Nudges towards the target twice a second, so it reads as "go this way".
    const float nudge = 6.0f * static_cast<float>(std::sin(realTime * 2.0 * 2.0 * kPi) * 0.5 + 0.5);
    // Must have length 1, as the sizes below are pixels measured along it and along its
    // perpendicular.
    const glm::vec2 d = direction;
    const glm::vec2 side(-d.y, d.x);
    // The nudge runs from 0 to 6, so the point moves between 6 pixels short of `tip` and `tip`
    // itself, without passing it.
    const glm::vec2 point = tip + d * (nudge - 6.0f);
    const glm::vec2 neck = point - d * 30.0f;
    const glm::vec2 tail = neck - d * 26.0f;
    const ImU32 fill = IM_COL32(255, 214, 40, 245);
    const ImU32 edge = IM_COL32(60, 40, 0, 210);
    const ImVec2 shaft[] = {V(neck + side * 8.0f), V(tail + side * 8.0f), V(tail - side * 8.0f),
                            V(neck - side * 8.0f)};
    // The shaft goes first, so the head and its outline cover the line at the shaft's front end.
    draw.AddConvexPolyFilled(shaft, 4, fill);
    draw.AddPolyline(shaft, 4, edge, ImDrawFlags_Closed, 2.5f);
    const ImVec2 head[] = {V(point), V(neck + side * 20.0f), V(neck - side * 20.0f)};
    draw.AddConvexPolyFilled(head, 3, fill);
    draw.AddPolyline(head, 3, edge, ImDrawFlags_Closed, 2.5f);
    // What it leads to: the coin, behind the arrow.
    const glm::vec2 coin = tail - d * 20.0f;
    // A dark disc as a backing. The icon's square of 28 is centred on it by the offset of 14, and
    // as the gold's radius is about 13, some 4 pixels of the disc show all round.
    draw.AddCircleFilled(V(coin), 17.0f, IM_COL32(40, 30, 10, 170), 24);
    DrawItemIcon(draw, "Gold", coin - glm::vec2(14.0f), 28.0f, {1.0f, 0.84f, 0.05f, 1.0f}, 1.0f);
}

// Darkens what is already in the background list and whatever the frame holds beneath it; items
// drawn after this call stay bright.
void UiDrawer::Dim(float alpha) {
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), size,
                                                  Colour({0.0f, 0.0f, 0.05f, 1.0f}, alpha));
}

void UiDrawer::DrawBanner(std::string_view text, bool warning, int row) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float pixels = kSmallFontPixels;
    const float margin = 8.0f;
    // Two margins either side, one outside the box and one inside it: a window 1280 wide wraps at
    // 1248. The lower bound keeps a very narrow window from giving a width of zero or less, which
    // ImGui takes as no wrapping.
    const float wrap = std::max(display.x - 4.0f * margin, 100.0f);
    // The view need not end in a zero byte, so both ends are passed to ImGui.
    const char* const first = text.data();
    const char* const last = text.data() + text.size();
    const ImVec2 size = small_->CalcTextSizeA(pixels, FLT_MAX, wrap, first, last);
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    // A row is the text's height, its padding and a gap of one margin: with text 20 high, row 0
    // spans 8 to 44 and row 1 starts at 52. The height is this banner's own, so the rows are taken
    // to be equally tall.
    const float top = margin + static_cast<float>(row) * (size.y + 3.0f * margin);
    const ImVec2 from(margin, top);
    const ImVec2 to(display.x - margin, top + size.y + 2.0f * margin);
    draw.AddRectFilled(from, to, warning ? IM_COL32(170, 24, 24, 235) : IM_COL32(150, 96, 10, 235), 6.0f);
    draw.AddRect(from, to, IM_COL32(255, 210, 200, 255), 6.0f, 0, 2.0f);
    // Centres the text but keeps it inside the padding on the left when it is as wide as the box
    // allows.
    const ImVec2 at(std::max(2.0f * margin, (display.x - size.x) * 0.5f), top + margin);
    draw.AddText(small_, pixels, at, IM_COL32(255, 255, 255, 255), first, last, wrap);
}

}  // namespace app
