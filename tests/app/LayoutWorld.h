#pragma once

#include <string_view>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "app/CameraView.h"
#include "app/UiLayout.h"
#include "content/GameScene.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "support/GameWorld.h"

namespace layout_testing {

inline constexpr glm::vec2 kWindow{1280.0f, 720.0f};

// The game scene loaded and one frame run, with the window's layout to build and look things up in.
class LayoutWorld : public testing_support::GameWorld {
protected:
    app::UiLayout layout;
    app::CameraView camera{platform::CameraPose{}, kWindow};

    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine.LoadScene(content::kGameScene));
        RunFrames(1);
    }
    // The laid-out item of `object`, null where the last layout did not draw it.
    const app::UiItem* ItemOf(const platform::GameObject* object) const {
        for (const app::UiItem& item : layout.items()) {
            if (item.object == object) return &item;
        }
        return nullptr;
    }
    const app::UiItem* ItemOf(std::string_view name) {
        const platform::GameObject* object = engine.Find(name);
        return object != nullptr ? ItemOf(object) : nullptr;
    }
    static void ExpectOnScreen(const app::UiItem& item) {
        EXPECT_GE(item.rect.min.x, 0.0f);
        EXPECT_GE(item.rect.min.y, 0.0f);
        EXPECT_LE(item.rect.max().x, kWindow.x);
        EXPECT_LE(item.rect.max().y, kWindow.y);
    }
};

}  // namespace layout_testing
