/*
 * Draws a small scene through Renderer and compares the pictures read back as bytes, to check the
 * colour table pass and drawing limited to a range of columns. SetUp opens the window before it
 * creates the renderer, because GL calls need a current context, then collects the scene once into
 * the list that each Draw uses. The reference pictures come from Draw as well: scene, camera and
 * time stay fixed, and only the table, weight and columns vary.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include "ScopedEnv.h"

#include "app/CameraView.h"
#include "app/DrawList.h"
#include "app/Renderer.h"
#include "app/Window.h"
#include "platform/ColorGrading.h"
#include "platform/MeshRenderer.h"
#include "platform/Transform.h"
#include "support/TestWorld.h"

namespace {

using app::Renderer;
using Pixels = std::vector<std::uint8_t>;

// The colour grading pass on a real window (a virtual display, or SDL's offscreen driver where
// there is none): it changes the picture only while its weight is above 0.
class RendererGradingTest : public testing_support::TestWorld {
protected:
    static constexpr glm::ivec2 kSize{160, 90};

    // Filled only when DISPLAY is unset or empty, and before the window opens, so that SDL sees
    // the variable. Declared ahead of the window, it is also destroyed after it.
    std::optional<app_testing::ScopedEnv> offscreen;
    std::unique_ptr<app::Window> window;
    std::unique_ptr<Renderer> renderer;
    app::DrawList list;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') offscreen.emplace("SDL_VIDEODRIVER", "offscreen");
        std::string error;
        window = app::Window::Open({kSize.x, kSize.y, "grading"}, error);
        if (!window) GTEST_SKIP() << "no window: " << error;
        renderer = Renderer::Create(error);
        ASSERT_NE(renderer, nullptr) << error;

        platform::GameObject& ground = engine.CreateObject("Ground");
        ground.transform().SetLocalPosition({0, -0.5f, 0});
        ground.AddComponent<platform::MeshRenderer>(platform::PrimitiveShape::Box).localScale = {80, 1, 80};
        platform::GameObject& box = engine.CreateObject("Box");
        box.AddComponent<platform::MeshRenderer>(platform::PrimitiveShape::Box).localScale = {2, 2, 2};
        list.Collect(engine);
    }
    // The renderer goes first, while the window it was created under still exists. Google Test
    // calls this after a skip in SetUp too; both pointers are null then and the resets do nothing.
    void TearDown() override {
        renderer.reset();
        window.reset();
    }

    Pixels Draw(std::shared_ptr<const platform::ColorLookupTable> table, float weight,
                Renderer::Columns shown = Renderer::Columns()) {
        // Asks the window for its size in pixels instead of using kSize, since on a high-density
        // display the two can differ.
        const glm::ivec2 drawable = window->drawableSize();
        platform::CameraPose pose;
        pose.position = {0.0f, 8.0f, -10.0f};
        // The direction from the camera to the origin is the negated position, so the view centres
        // on the origin.
        pose.rotation = platform::LookRotation(-pose.position);
        pose.fieldOfView = 45.0f;
        renderer->Draw(list, app::CameraView(pose, glm::vec2(drawable)), drawable, 0.0,
                       Renderer::Grading{std::move(table), weight}, shown);
        return Renderer::ReadPixels(drawable);
    }
    // Fills the window with one colour, as whatever was there before the scene.
    static void Paint(glm::ivec2 size) {
        // glClear ignores the viewport but obeys the scissor test and colour mask. The magenta
        // reads back as 255, 0, 255, which the columns test looks for by value.
        glViewport(0, 0, size.x, size.y);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The biggest difference of one channel between the two pictures.
    static int MostApart(const Pixels& a, const Pixels& b) {
        // The loop runs over the first picture's length, so the second must be at least as long;
        // an empty first picture gives 0.
        int most = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }
};

TEST_F(RendererGradingTest, ThePictureChangesOnlyWhileTheWeightIsAboveZero) {
    const auto invert = platform::ColorLookupTable::Make(16, [](const glm::vec3& c) { return 1.0f - c; });
    const Pixels plain = Draw(nullptr, 0.0f);
    // Two empty pictures would compare equal, so without this the equality checks below could pass
    // on nothing.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(Draw(invert, 0.0f), plain) << "weight 0: the pass is skipped";

    const Pixels inverted = Draw(invert, 1.0f);
    ASSERT_EQ(inverted.size(), plain.size());
    int off = 0;
    // An exact inverse makes the sum 255: a channel of 200 becomes 55, and 255 - 200 - 55 is 0.
    // The limit of 2 leaves room for rounding.
    for (std::size_t i = 0; i < plain.size(); ++i)
        off = std::max(off, std::abs(255 - plain[i] - inverted[i]));
    EXPECT_LE(off, 2) << "at weight 1 every pixel is what the table makes of it";

    const Pixels half = Draw(invert, 0.5f);
    int farFromGrey = 0;
    // Whatever the channel v, 0.5 * v + 0.5 * (255 - v) is 127.5, so the scene's own colours drop
    // out and one target serves every byte.
    for (const std::uint8_t value : half)
        farFromGrey = std::max(farFromGrey, std::abs(int(value) - 128));
    EXPECT_LE(farFromGrey, 2) << "half of a colour and half of its inverse is grey";

    EXPECT_EQ(Draw(invert, 0.0f), plain) << "and back at 0 the picture is the plain one again";
    // Guards against a scene too grey to prove anything: v and its inverse differ by |255 - 2v|,
    // which passes 100 only for v up to 77 or from 178.
    EXPECT_GT(MostApart(plain, inverted), 100);
}

// The scene drawn into some columns only (the rest hidden under the clouds): those columns are
// the whole scene's, the others keep what was there, and nothing of the cut stays for the next
// frame's picture; graded or not.
TEST_F(RendererGradingTest, ColumnsLeftOutKeepWhatWasThereAndTheRestIsTheWholeScene) {
    const auto invert = platform::ColorLookupTable::Make(16, [](const glm::vec3& c) { return 1.0f - c; });
    const glm::ivec2 drawable = window->drawableSize();
    // The range is half open: a drawable 160 wide shows columns 40 to 119 and leaves out 40 on
    // either side.
    const int begin = drawable.x / 4;
    const int end = drawable.x * 3 / 4;
    for (const float weight : {0.0f, 1.0f}) {
        SCOPED_TRACE(weight);
        const Pixels whole = Draw(invert, weight);
        Paint(drawable);
        const Pixels cut = Draw(invert, weight, {begin, end});
        ASSERT_EQ(cut.size(), whole.size());
        int inside = 0, outside = 0;
        for (int y = 0; y < drawable.y; ++y) {
            for (int x = 0; x < drawable.x; ++x) {
                // Three bytes a pixel, rows packed without padding: at width 160, pixel (5, 2)
                // starts at byte 3 * (2 * 160 + 5) = 975.
                const std::size_t at = 3 * (static_cast<std::size_t>(y) * drawable.x + x);
                const bool shown = x >= begin && x < end;
                const bool same =
                    cut[at] == whole[at] && cut[at + 1] == whole[at + 1] && cut[at + 2] == whole[at + 2];
                // This also catches grading that spills over the cut: at weight 1 the inverse of
                // magenta is green, which fails here.
                const bool painted = cut[at] == 255 && cut[at + 1] == 0 && cut[at + 2] == 255;
                inside += shown && !same;
                outside += !shown && !painted;
            }
        }
        EXPECT_EQ(inside, 0) << "pixels of the columns shown that differ from the whole scene";
        EXPECT_EQ(outside, 0) << "pixels of the columns left out that were drawn over";

        Paint(drawable);
        const Pixels before = Renderer::ReadPixels(drawable);
        // Begin equal to end is an empty range, not a request for the full width, so even the
        // magenta must survive.
        EXPECT_EQ(Draw(invert, weight, {begin, begin}), before) << "no column shown: the scene is not drawn";
        EXPECT_EQ(Draw(invert, weight), whole) << "the next whole picture is whole";
    }
}

}  // namespace
