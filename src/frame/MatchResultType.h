#pragma once

// Always from the user's point of view.
enum class MatchResultType { Draw = 0, Win = 1, Lose = 2 };
