#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace app {

// What opaque UI hides of the scene drawn under it. The clouds that carry the army over close in
// from both sides of the window and then cover it whole: the scene's pixels under them are never
// seen, and on a software rasteriser filling them costs as much as the frame can spare.
class SceneCover {
public:
    // A filled disc, wholly opaque within `radius`, and a filled box with rounded corners, wholly
    // opaque within its edges and corners less `inset`. Window points, y down.
    struct Disc {
        glm::vec2 centre{0.0f};
        float radius = 0.0f;
    };
    struct Box {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        float rounding = 0.0f;
        float inset = 0.0f;
    };

    // The columns of pixels that may still show the scene: [begin, end). Outside them every
    // pixel of the column, top to bottom, lies inside some shape. begin >= end: none is seen.
    struct Columns {
        int begin = 0;
        int end = 0;
        bool empty() const { return begin >= end; }
    };

    void Clear();
    void AddDisc(glm::vec2 centre, float radius) { discs_.push_back({centre, radius}); }
    void AddBox(glm::vec2 min, glm::vec2 max, float rounding, float inset) {
        boxes_.push_back({min, max, rounding, inset});
    }

    // For a window `points` large drawn into `pixels`: the columns left open, in pixels. A pixel
    // shows what is drawn at its centre, so a column is covered when every pixel centre in it is.
    Columns OpenColumns(glm::vec2 points, glm::ivec2 pixels) const;

private:
    bool ColumnCovered(float x, float top, float bottom) const;

    std::vector<Disc> discs_;
    std::vector<Box> boxes_;
    mutable std::vector<glm::vec2> spans_;
};

}  // namespace app
