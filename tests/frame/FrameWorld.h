#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "content/Content.h"
#include "content/Frame.h"
#include "frame/ExperienceModel.h"
#include "frame/LeagueModel.h"
#include "frame/UserModel.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "support/TestWorld.h"

namespace frame_testing {

// The game's real content on a headless engine, with taps on the screens' buttons by name.
class FrameWorld : public testing_support::TestWorld {
protected:
    void SetUp() override {
        content::ContentError error;
        ASSERT_TRUE(content::Register(engine, error)) << error.Describe();
    }

    platform::Variable<UserModel>& user() {
        return engine.assets().Var<UserModel>(content::kUserModelVariable);
    }
    platform::Variable<LeagueModel>& league() {
        return engine.assets().Var<LeagueModel>(content::kLeagueModelVariable);
    }
    platform::Variable<ExperienceModel>& experience() {
        return engine.assets().Var<ExperienceModel>(content::kExperienceModelVariable);
    }
    platform::Variable<int>& matches() { return engine.assets().Var<int>(content::kMatchCountVariable); }

    // The active object of that name, or a failed test.
    platform::GameObject& Object(std::string_view name) {
        platform::GameObject* object = engine.Find(name);
        EXPECT_NE(object, nullptr) << "no active " << name;
        if (object == nullptr) throw std::runtime_error("no active object");
        return *object;
    }
    bool Shows(std::string_view name) { return engine.Find(name) != nullptr; }
    // Presses the active button of that name; whether its listeners ran.
    bool Tap(std::string_view name) {
        platform::Button* button = Object(name).GetComponent<platform::Button>();
        EXPECT_NE(button, nullptr) << name << " is no button";
        return button != nullptr && button->Click();
    }
    std::string TextOf(platform::GameObject& parent, std::string_view child) {
        for (platform::Transform* t : parent.transform().children()) {
            if (t->gameObject().name() == child) {
                if (auto* text = t->gameObject().GetComponent<platform::Text>()) return text->text;
            }
        }
        ADD_FAILURE() << "no text " << child << " under " << parent.name();
        return {};
    }
    // Runs frames until `done` holds or `seconds` of game time have passed; whether it held.
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        const double end = engine.time().time + seconds;
        while (!done()) {
            if (engine.time().time >= end) return false;
            engine.Tick(kFrame);
        }
        return true;
    }
};

}  // namespace frame_testing
