#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "characters/CharacterHealth.h"
#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "characters/PlayerMovementController.h"
#include "content/ItemTemplates.h"
#include "content/PlayerTemplate.h"
#include "platform/Engine.h"
#include "platform/Rigidbody.h"
#include "support/TestWorld.h"

namespace testing_support {

// The real player template built from assets/player.json, which a test may edit before Build.
// Damping starts at 0, so a velocity stays what the controller made it. The fixed step is 0.02 s;
// frames of that length run exactly one physics step each.
class PlayerWorld : public TestWorld {
protected:
    static constexpr double kStep = 0.02;

    platform::Json settings;
    platform::GameObject* player = nullptr;
    OwnerController* owner = nullptr;
    CrewController* crew = nullptr;
    PlayerMovementController* movement = nullptr;
    platform::Rigidbody* body = nullptr;
    CharacterHealth* health = nullptr;

    void SetUp() override {
        content::ContentError error;
        const auto file = content::ReadAssetFile(content::kPlayerFile, error);
        ASSERT_TRUE(file) << error.Describe();
        settings = *file;
        settings["body"]["linearDamping"] = 0;
        content::RegisterItemTemplates(engine);
    }

    // Registers the template with `settings`, builds the player at `start` and runs its first frame.
    void Build(const glm::vec3& start = glm::vec3(0.0f)) {
        content::ContentError error;
        ASSERT_TRUE(content::RegisterPlayer(engine, settings, content::kPlayerFile, error))
            << error.Describe();
        player = content::BuildPlayerInGame(engine, start);
        ASSERT_NE(player, nullptr);
        owner = player->GetComponent<OwnerController>();
        crew = player->GetComponent<CrewController>();
        movement = player->GetComponent<PlayerMovementController>();
        body = player->GetComponent<platform::Rigidbody>();
        health = player->GetComponent<CharacterHealth>();
        ASSERT_TRUE(owner && crew && movement && body && health);
        RunSteps(1);
    }

    void RunSteps(int steps) { RunFrames(steps, kStep); }

    platform::Variable<int>& gold() { return engine.assets().Var<int>(content::kGoldAmountVariable); }
    platform::Channel<>& channel(std::string_view name) { return engine.assets().Chan<>(name); }
};

}  // namespace testing_support
