#pragma once

// The user's level and the experience collected toward the next one (level n needs n x 100).
// Stored under "experience".
struct ExperienceModel {
    int level = 1;
    int exp = 0;

    bool operator==(const ExperienceModel&) const = default;

    template <class V>
    void Fields(V& v) {
        v("level", level);
        v("exp", exp);
    }
};
