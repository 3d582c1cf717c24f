#pragma once

#include "content/Content.h"
#include "support/TestWorld.h"

namespace testing_support {

// A headless engine with the real game content registered (assets/ of the tree).
class GameWorld : public TestWorld {
protected:
    void SetUp() override {
        content::ContentError error;
        ASSERT_TRUE(content::Register(engine, error)) << error.Describe();
    }
};

}  // namespace testing_support
