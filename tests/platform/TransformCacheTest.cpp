#include <gtest/gtest.h>

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Random.h"
#include "support/TestWorld.h"

namespace {

using platform::Transform;

// The placement worked out by walking up the parents every time, as it was before it was cached.
struct Walked {
    glm::mat4 matrix;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

glm::mat4 LocalMatrix(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.localPosition());
    m *= glm::mat4_cast(t.localRotation());
    return glm::scale(m, t.localScale());
}

Walked Walk(const Transform& t) {
    if (!t.parent()) return {LocalMatrix(t), t.localPosition(), t.localRotation(), t.localScale()};
    const Walked parent = Walk(*t.parent());
    return {parent.matrix * LocalMatrix(t), glm::vec3(parent.matrix * glm::vec4(t.localPosition(), 1.0f)),
            parent.rotation * t.localRotation(), parent.scale * t.localScale()};
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class TransformCacheTest : public testing_support::TestWorld {};

// A stack six levels deep, changed at every level in every way in random order: after each change
// every transform's cached placement is the walked one to the last bit.
TEST_F(TransformCacheTest, CachedPlacementsAreTheWalkedOnesBitForBitAfterAnyChange) {
    std::vector<Transform*> chain;
    Transform* parent = nullptr;
    for (int level = 0; level < 6; ++level) {
        auto& object = engine.CreateObject("level" + std::to_string(level), parent);
        chain.push_back(&object.transform());
        parent = chain.back();
    }
    std::vector<Transform*> loose;
    for (int i = 0; i < 3; ++i)
        loose.push_back(&engine.CreateObject("loose" + std::to_string(i)).transform());
    std::vector<Transform*> all = chain;
    all.insert(all.end(), loose.begin(), loose.end());

    platform::Random random(3);
    auto anyVector = [&](float low, float high) {
        return glm::vec3(random.Range(low, high), random.Range(low, high), random.Range(low, high));
    };
    for (int round = 0; round < 400; ++round) {
        Transform& t = *all[static_cast<std::size_t>(random.Range(0, static_cast<int>(all.size())))];
        // Reading first makes the cache clean, so the change has to invalidate it.
        if (round % 3 == 0) {
            for (const Transform* any : all)
                (void)any->position();
        }
        switch (random.Range(0, 8)) {
            case 0:
                t.SetLocalPosition(anyVector(-3, 3));
                break;
            case 1:
                t.SetLocalRotation(platform::EulerDegrees(anyVector(0, 360)));
                break;
            case 2:
                t.SetLocalScale(anyVector(0.5f, 2));
                break;
            case 3:
                t.SetPosition(anyVector(-10, 10));
                break;
            case 4:
                t.SetRotation(platform::EulerDegrees(anyVector(0, 360)));
                break;
            case 5:
                t.SetLocalEulerAngles(anyVector(0, 360));
                break;
            case 6: {
                // Hang it somewhere else (a cycle is refused), keeping or not its world placement.
                Transform* to = all[static_cast<std::size_t>(random.Range(0, static_cast<int>(all.size())))];
                t.SetParent(to == &t ? nullptr : to, round % 2 == 0);
                break;
            }
            default:
                t.LookAt(anyVector(-10, 10));
                break;
        }
        for (const Transform* any : all) {
            const Walked walked = Walk(*any);
            SCOPED_TRACE("round " + std::to_string(round) + ", " + any->gameObject().name());
            ASSERT_TRUE(SameBits(any->position(), walked.position));
            ASSERT_TRUE(SameBits(any->rotation(), walked.rotation));
            ASSERT_TRUE(SameBits(any->lossyScale(), walked.scale));
            ASSERT_TRUE(SameBits(any->localToWorldMatrix(), walked.matrix));
            ASSERT_TRUE(SameBits(any->worldToLocalMatrix(), glm::inverse(walked.matrix)));
        }
    }
}

}  // namespace
