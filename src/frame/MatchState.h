/*
 * The stages of a match, numbered upward from 0 to 3.
 */
#pragma once

enum class MatchState { Created = 0, Loaded = 1, Begin = 2, End = 3 };
