#pragma once

// How a match is scored, from assets/match.json. The user scores for every gold coin earned; the
// opponent is a model that keeps close to the user so that either side can win (see README).
struct MatchRules {
    // Points for one coin landing on the player's gold.
    int pointsPerCoin = 1;
    // The opponent's strength for one match, drawn from this range: it aims at this share of the
    // user's score.
    float strengthMin = 0.85f;
    float strengthMax = 1.15f;
    // Points a second that the opponent makes even while the user earns less (an idle user loses).
    float leastPace = 0.3f;
    // Seconds between the opponent's scores, drawn anew each time.
    float scoreGapMin = 3.0f;
    float scoreGapMax = 7.0f;
    // The most the opponent scores at once, like a store paying a large order.
    int largestScore = 12;

    template <class V>
    void Fields(V& v) {
        v("pointsPerCoin", pointsPerCoin);
        v("strengthMin", strengthMin);
        v("strengthMax", strengthMax);
        v("leastPace", leastPace);
        v("scoreGapMin", scoreGapMin);
        v("scoreGapMax", scoreGapMax);
        v("largestScore", largestScore);
    }
};
