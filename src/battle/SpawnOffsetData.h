#pragma once

// How far an island place of the battle map sits from the map's centre at one raft level.
struct SpawnOffsetData {
    enum class HorizontalDirection { Left = 0, Right = 1 };
    enum class VerticalDirection { Up = 0, Down = 1 };

    HorizontalDirection horizontalDirection = HorizontalDirection::Left;
    float horizontalOffset = 0.0f;
    VerticalDirection verticalDirection = VerticalDirection::Up;
    float verticalOffset = 0.0f;
};
