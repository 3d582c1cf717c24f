#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/DrawList.h"

namespace platform {
struct ColorLookupTable;
}

namespace app {

class CameraView;

// Draws a DrawList with OpenGL 3.3 core: one instanced draw per primitive shape, lit by a soft
// sun with sky and ground ambient and faded into distance fog, a sea that rolls gently around
// the island, and blob shadows that darken the ground once where they overlap. Needs the
// window's context to be current for its whole life.
class Renderer {
public:
    // Null, with the compiler's or linker's message in `error`, when the shaders do not build.
    static std::unique_ptr<Renderer> Create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The background and the far fog.
    static constexpr glm::vec3 kFogColor{0.62f, 0.80f, 0.93f};

    // A full-screen colour grading: the scene seen through the table, mixed with the plain
    // image by `weight`. At weight 0 (or without a table) the scene is drawn straight to the
    // window and the grading costs nothing.
    struct Grading {
        std::shared_ptr<const platform::ColorLookupTable> lookupTable;
        float weight = 0.0f;
    };

    // The columns of pixels [begin, end) that the scene is drawn into; the rest of the window is
    // left as it was, for what covers it (the clouds). Empty: the scene is not drawn at all.
    struct Columns {
        int begin = 0;
        int end = std::numeric_limits<int>::max();
    };

    // `seconds` drives the sea (real time, so it keeps rolling under the pause menu).
    void Draw(const DrawList& list, const CameraView& camera, glm::ivec2 framebuffer, double seconds,
              const Grading& grading, Columns shown);
    void Draw(const DrawList& list, const CameraView& camera, glm::ivec2 framebuffer, double seconds,
              const Grading& grading) {
        Draw(list, camera, framebuffer, seconds, grading, Columns());
    }
    void Draw(const DrawList& list, const CameraView& camera, glm::ivec2 framebuffer, double seconds) {
        Draw(list, camera, framebuffer, seconds, Grading());
    }

    // The island's ground (the widest floor) covers the whole view: the sea under it need not
    // be drawn.
    static bool IslandFillsView(const DrawList& list, const CameraView& camera);
    // The widest floor, or none.
    static const MeshInstance* Ground(const DrawList& list);
    // The sea's cell from `min` to `max` (x, z) lies within the ground box `ground`'s top, and the
    // box reaches from below the troughs to above the sea's level: to a camera above the top the
    // box hides it.
    static bool SeaCellUnderGround(const glm::mat4& ground, glm::vec2 min, glm::vec2 max);
    static constexpr float kSeaLevel = -0.35f;
    static constexpr float kSeaSwell = 0.37f;  // the highest crest above the level, and trough below

    // The back buffer's pixels as RGB rows, top row first.
    static std::vector<std::uint8_t> ReadPixels(glm::ivec2 framebuffer);

    struct ShadowInstance {
        glm::vec4 shadow;  // centre x, centre z, radius, strength
        float height;
    };

    struct Buffers {
        unsigned vao = 0;
        unsigned vertices = 0;
        unsigned indices = 0;
        unsigned instances = 0;
        int vertexCount = 0;  // for shadows' strip; indexed meshes count indices
        int indexCount = 0;
        std::size_t instanceCapacity = 0;  // bytes
    };

    class Key {
        friend class Renderer;
        Key() = default;
    };
    explicit Renderer(Key) {}

private:
    bool Build(std::string& error);
    void DrawScene(const DrawList& list, const CameraView& camera, glm::ivec2 framebuffer, double seconds);
    // The offscreen target the graded scene is drawn into, made or resized for `framebuffer`.
    bool PrepareSceneTarget(glm::ivec2 framebuffer);
    void UploadLookupTable(const std::shared_ptr<const platform::ColorLookupTable>& table);
    void ApplyGrading(float weight);
    void DrawFloors(const DrawList& list);
    void DrawMeshes(const DrawList& list, const CameraView& camera, bool transparent);
    void AppendVisible(const std::vector<MeshInstance>& instances, const CameraView& camera);
    void DrawSea(const DrawList& list, const CameraView& camera, double seconds);
    void DrawShadows(const DrawList& list, const CameraView& camera);

    unsigned meshProgram_ = 0;
    unsigned seaProgram_ = 0;
    unsigned shadowProgram_ = 0;
    std::array<Buffers, DrawList::kShapeCount> shapes_{};
    Buffers floor_;
    Buffers sea_;
    glm::vec2 seaCentre_{0.0f};
    std::vector<std::uint32_t> seaIndices_;  // every cell, six a cell, row by row
    std::vector<std::uint32_t> seaShown_;    // those not under the ground, as uploaded
    glm::mat4 seaShownGround_{0.0f};
    glm::vec2 seaShownCentre_{0.0f};
    bool seaShownValid_ = false;
    Buffers shadow_;
    std::vector<MeshInstance> staging_;
    std::vector<MeshInstance> floorStaging_;
    std::array<std::size_t, DrawList::kShapeCount> opaqueShown_{};
    std::array<std::size_t, DrawList::kShapeCount> blendedShown_{};
    std::vector<ShadowInstance> shadowStaging_;

    unsigned gradeProgram_ = 0;
    unsigned emptyVao_ = 0;  // the full-screen triangle comes from the vertex ids
    unsigned sceneFramebuffer_ = 0;
    unsigned sceneColor_ = 0;
    unsigned sceneDepth_ = 0;
    glm::ivec2 sceneSize_{0};
    unsigned lookupTexture_ = 0;
    std::shared_ptr<const platform::ColorLookupTable> uploadedTable_;
};

}  // namespace app
