/*
 * Writes a tiny picture to disk as a PNG and checks both the good path and the refusals. Each test
 * gets an emptied folder of its own, so whatever is found there came from that test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Screenshot.h"

namespace {

namespace fs = std::filesystem;
using app::Screenshot;

class ScreenshotTest : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("isleforge-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a broken-off run under the same name left; a missing folder is no error
        // here.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ScreenshotTest, WritesAPngAndLeavesNoHalfWrittenFileBehind) {
    // Four RGB pixels, 2 x 2 x 3 = 12 bytes; the 3 x 2 case below would need 18.
    const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::string error;
    const fs::path file = dir / "shot.png";
    ASSERT_TRUE(Screenshot::WritePng(file, {2, 2}, rgb, error)) << error;
    std::ifstream in(file, std::ios::binary);
    // Zero-filled, so a file shorter than eight bytes fails the comparison.
    std::string signature(8, '\0');
    in.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
    EXPECT_FALSE(fs::exists(dir / "shot.png.partial"));

    const struct {
        const char* name;
        fs::path file;
        glm::ivec2 size;
        std::string inError;
    } failures[] = {
        {"pixels and size disagree", dir / "wrong.png", {3, 2}, "no picture"},
        {"no such folder", dir / "missing" / "x.png", {2, 2}, "does not exist"},
        {"a folder in the way", dir, {2, 2}, "is a folder"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        // Otherwise the previous case's message could satisfy this one.
        error.clear();
        EXPECT_FALSE(Screenshot::WritePng(f.file, f.size, rgb, error));
        EXPECT_NE(error.find(f.inError), std::string::npos) << error;
    }
    EXPECT_FALSE(fs::exists(dir / "wrong.png"));
}

}  // namespace
