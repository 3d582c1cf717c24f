#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Component.h"

namespace platform {

// A colour lookup table: `size` steps along each of red, green and blue, the graded colour of
// every step. Texel (r, g, b) is at r + size * (g + size * b), the layout of a 3D texture.
struct ColorLookupTable {
    int size = 0;
    std::vector<glm::u8vec3> texels;

    // A table whose `grade` of each step's colour (0..1 per channel) is what that colour becomes.
    template <class Grade>
    static std::shared_ptr<ColorLookupTable> Make(int size, Grade grade) {
        auto table = std::make_shared<ColorLookupTable>();
        table->size = size;
        table->texels.resize(static_cast<std::size_t>(size) * size * size);
        const float last = static_cast<float>(size - 1);
        for (int b = 0; b < size; ++b)
            for (int g = 0; g < size; ++g)
                for (int r = 0; r < size; ++r) {
                    const glm::vec3 out =
                        glm::clamp(grade(glm::vec3(r, g, b) / last), glm::vec3(0.0f), glm::vec3(1.0f));
                    table->texels[static_cast<std::size_t>(r + size * (g + size * b))] =
                        glm::u8vec3(glm::round(out * 255.0f));
                }
        return table;
    }

    bool valid() const { return size >= 2 && texels.size() == static_cast<std::size_t>(size) * size * size; }
    // The graded colour of `color` (0..1), blended between the nearest steps as the window's
    // pass samples it.
    glm::vec3 Apply(const glm::vec3& color) const;
};

// A full-screen colour grading driven by a lookup table: the window draws the scene through the
// table, mixed with the plain image by `weight`. Switched on, the weight rises to 1 over
// blendInSeconds; switched off, it falls back to 0 over blendOutSeconds (0: at once). Runs on
// the game clock. Headless runs keep the state only.
class ColorGrading : public Component {
public:
    std::shared_ptr<const ColorLookupTable> lookupTable;
    double blendInSeconds = 1.0;
    double blendOutSeconds = 0.0;

    void SetOn(bool on);
    bool isOn() const { return on_; }
    // 0..1; what the window blends by. 0 leaves the image exactly as it is.
    float weight() const { return weight_; }

    void Update() override;

private:
    bool on_ = false;
    float weight_ = 0.0f;
};

}  // namespace platform
