#pragma once

// The match settings, a shared asset loaded by the resource path "GameSettings".
struct GameSettings {
    float playerSpeed = 2.5f;        // nothing in the game reads it
    float rotateLerpFactor = 10.0f;  // nothing in the game reads it
    int MatchTime = 180;             // seconds of a match

    template <class V>
    void Fields(V& v) {
        v("playerSpeed", playerSpeed);
        v("rotateLerpFactor", rotateLerpFactor);
        v("MatchTime", MatchTime);
    }
};
