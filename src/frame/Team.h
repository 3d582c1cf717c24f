#pragma once

// The two sides of the scoreboard: the user plays blue, the opponent red.
enum class Team { Blue = 0, Red = 1 };
