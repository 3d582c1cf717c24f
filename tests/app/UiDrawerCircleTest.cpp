#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>
#include <set>
#include <vector>

#include "app/UiDrawer.h"

namespace {

// Twice the signed area of the triangle (a, b, c).
float Cross(const ImVec2& a, const ImVec2& b, const ImVec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

struct Drawn {
    ImVector<ImDrawVert> vertices;
    ImVector<ImDrawIdx> indices;
};

// One filled circle as ImGui draws it, and as the drawer does.
class CircleFillTest : public ::testing::TestWithParam<std::tuple<bool, int>> {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no settings file left in the working folder
        io.DisplaySize = ImVec2(400, 400);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::GetStyle().AntiAliasedFill = std::get<0>(GetParam());
        ImGui::NewFrame();
    }
    void TearDown() override {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }

    Drawn Draw(bool ours) {
        ImDrawList& draw = *ImGui::GetForegroundDrawList();
        const int firstIndex = draw.IdxBuffer.Size;
        const int firstVertex = draw.VtxBuffer.Size;
        const int segments = std::get<1>(GetParam());
        if (ours) {
            app::UiDrawer::FillCircle(draw, ImVec2(200, 190), 150.0f, IM_COL32(240, 245, 255, 255), segments);
        } else {
            draw.AddCircleFilled(ImVec2(200, 190), 150.0f, IM_COL32(240, 245, 255, 255), segments);
        }
        Drawn drawn;
        for (int i = firstVertex; i < draw.VtxBuffer.Size; ++i)
            drawn.vertices.push_back(draw.VtxBuffer[i]);
        for (int i = firstIndex; i < draw.IdxBuffer.Size; ++i)
            drawn.indices.push_back(static_cast<ImDrawIdx>(draw.IdxBuffer[i] - (draw.IdxBuffer[firstIndex])));
        return drawn;
    }
};

TEST_P(CircleFillTest, CoversWhatImGuisFanCoversWithTheSameVerticesAndFringe) {
    const Drawn fan = Draw(false);
    const Drawn cut = Draw(true);
    ASSERT_EQ(cut.vertices.Size, fan.vertices.Size);
    ASSERT_EQ(cut.indices.Size, fan.indices.Size);
    for (int i = 0; i < fan.vertices.Size; ++i) {
        EXPECT_EQ(cut.vertices[i].pos.x, fan.vertices[i].pos.x);
        EXPECT_EQ(cut.vertices[i].pos.y, fan.vertices[i].pos.y);
        EXPECT_EQ(cut.vertices[i].col, fan.vertices[i].col);
    }
    const bool antiAliased = std::get<0>(GetParam());
    const int outline = antiAliased ? fan.vertices.Size / 2 : fan.vertices.Size;
    const int fill = 3 * (outline - 2);
    // The fringe is ImGui's own.
    for (int i = fill; i < fan.indices.Size; ++i)
        EXPECT_EQ(cut.indices[i], fan.indices[i]) << i;

    // The inside: triangles of the outline's own points, all turning the fan's way, none thin,
    // that add up to the outline's area (so they neither overlap nor leave a gap), and every
    // outline point is used.
    const auto at = [&](int i) { return cut.vertices[cut.indices[i]].pos; };
    const float turn = Cross(fan.vertices[fan.indices[0]].pos, fan.vertices[fan.indices[1]].pos,
                             fan.vertices[fan.indices[2]].pos);
    float area = 0.0f;
    std::set<int> used;
    for (int i = 0; i < fill; i += 3) {
        const float twice = Cross(at(i), at(i + 1), at(i + 2));
        EXPECT_GT(twice * turn, 0.0f) << "triangle " << i / 3 << " turns the other way";
        area += std::abs(twice) * 0.5f;
        for (int k = 0; k < 3; ++k) {
            const int index = cut.indices[i + k];
            EXPECT_EQ(index % (antiAliased ? 2 : 1), 0) << "a fringe point in the inside";
            used.insert(index);
        }
    }
    float outlineArea = 0.0f;
    for (int i = 2; i < outline; ++i) {
        const int stride = antiAliased ? 2 : 1;
        outlineArea += std::abs(Cross(fan.vertices[0].pos, fan.vertices[stride * (i - 1)].pos,
                                      fan.vertices[stride * i].pos)) *
                       0.5f;
    }
    EXPECT_NEAR(area, outlineArea, outlineArea * 1e-5f);
    EXPECT_EQ(static_cast<int>(used.size()), outline);

    // Shorter cuts: the fan's run from one point right across the circle, most of them; the
    // halving's are mostly short chords near the rim. A rasteriser walks every edge.
    const auto length = [](const ImVec2& p, const ImVec2& q) { return std::hypot(p.x - q.x, p.y - q.y); };
    float cuts = 0.0f;
    float fanCuts = 0.0f;
    for (int i = 0; i < fill; i += 3) {
        for (int k = 0; k < 3; ++k) {
            cuts += length(at(i + k), at(i + (k + 1) % 3));
            fanCuts +=
                length(fan.vertices[fan.indices[i + k]].pos, fan.vertices[fan.indices[i + (k + 1) % 3]].pos);
        }
    }
    if (outline >= 12)
        EXPECT_LT(cuts, (outline >= 40 ? 0.75f : 0.9f) * fanCuts) << cuts << " against " << fanCuts;
}

INSTANTIATE_TEST_SUITE_P(AntiAliasedOrNotAndRoundness, CircleFillTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(4, 5, 12, 40, 64)));

// An opaque circle: the same triangles over the same vertices, its inside in a draw between a
// callback that turns blending off and one that turns it on again, the fringe in the draw after.
TEST_P(CircleFillTest, AnOpaqueCircleDrawsItsInsideUnblendedAndTheSameTriangles) {
    const Drawn plain = Draw(true);
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    const int firstCommand = draw.CmdBuffer.Size;
    const int firstIndex = draw.IdxBuffer.Size;
    const int firstVertex = draw.VtxBuffer.Size;
    app::UiDrawer::FillOpaqueCircle(draw, ImVec2(200, 190), 150.0f, IM_COL32(240, 245, 255, 255),
                                    std::get<1>(GetParam()));
    ASSERT_EQ(draw.VtxBuffer.Size - firstVertex, plain.vertices.Size);
    ASSERT_EQ(draw.IdxBuffer.Size - firstIndex, plain.indices.Size);
    // The same triangles, in the same order, over the same vertices.
    for (int i = 0; i < plain.indices.Size; ++i)
        EXPECT_EQ(draw.IdxBuffer[firstIndex + i] - draw.IdxBuffer[firstIndex], plain.indices[i]) << i;

    // The commands after what was drawn before: [blending off] [inside] [blending on] [fringe].
    std::vector<const ImDrawCmd*> commands;
    for (int i = firstCommand - 1; i < draw.CmdBuffer.Size; ++i) {
        const ImDrawCmd& c = draw.CmdBuffer[i];
        if (c.UserCallback == nullptr && commands.empty()) continue;  // the plain circle's
        if (c.UserCallback != nullptr || c.ElemCount > 0) commands.push_back(&c);
    }
    const bool antiAliased = std::get<0>(GetParam());
    const int outline = antiAliased ? plain.vertices.Size / 2 : plain.vertices.Size;
    const unsigned fill = 3u * static_cast<unsigned>(outline - 2);
    ASSERT_GE(commands.size(), 3u);
    EXPECT_NE(commands[0]->UserCallback, nullptr);
    EXPECT_EQ(commands[0]->UserCallbackData, nullptr) << "off";
    EXPECT_EQ(commands[1]->UserCallback, nullptr);
    EXPECT_EQ(commands[1]->ElemCount, fill);
    EXPECT_NE(commands[2]->UserCallback, nullptr);
    EXPECT_NE(commands[2]->UserCallbackData, nullptr) << "on";
    if (antiAliased) {
        ASSERT_EQ(commands.size(), 4u);
        EXPECT_EQ(commands[3]->ElemCount, static_cast<unsigned>(plain.indices.Size) - fill);
    } else {
        EXPECT_EQ(commands.size(), 3u) << "no fringe: nothing after";
    }
}

}  // namespace
