#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace app_testing {

// A save or report folder of the test's own, removed afterwards. The name carries the test and the
// run's seed, so tests running side by side never share one. Tests of how the game makes a missing
// folder start without it.
class ScratchFolderTest : public ::testing::Test {
protected:
    enum class AtStart { Present, Absent };

    ScratchFolderTest(std::string prefix, AtStart atStart) : prefix_(std::move(prefix)), atStart_(atStart) {}

    void SetUp() override {
        const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
        dir = std::filesystem::temp_directory_path() /
              (prefix_ + "-" + std::to_string(run.random_seed()) + "-" + run.current_test_info()->name());
        std::filesystem::remove_all(dir);
        if (atStart_ == AtStart::Present) std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;

private:
    std::string prefix_;
    AtStart atStart_;
};

}  // namespace app_testing
