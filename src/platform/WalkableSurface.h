#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace platform {

class Engine;
class NavAgent;
class NavGeometry;

// The walkable surface of the scene and the agents that move on it. Build() turns every active
// NavGeometry into a Detour nav mesh of square tiles; the agents then walk in the Navigation phase
// of each frame (one crowd update with the frame's game delta time).
//
// After a Build, the surface follows its geometry by itself: a NavGeometry switched on or off,
// destroyed, or changed and announced with NavGeometry::Changed marks the tiles under its old and
// new box, and the Navigation phase rebuilds at most `tilesPerStep` of them a frame, so that a
// station appearing on the island costs no frame more than a tile's worth of work. Agents walk on
// meanwhile; those whose way crosses a rebuilt tile plan it again at once. A ground that reaches
// past the tiles of the last Build cannot be followed tile by tile: the next frame builds anew.
//
// Paths are found synchronously when a destination is set, so an agent never has a path pending.
// Agents do not push or avoid one another: an agent that another one stands on would otherwise
// never get within its stopping distance, and the game's arrival waits must always end.
class WalkableSurface {
public:
    struct Settings {
        float cellSize = 0.25f;      // metres, on the ground plane
        float cellHeight = 0.1f;     // metres, up
        float agentRadius = 0.4f;    // the surface keeps this far from edges and obstacles
        float agentHeight = 2.0f;    // floors with less headroom are not walkable
        float agentClimb = 0.4f;     // steps up to this height are walkable
        int maxCellsPerSide = 2048;  // a bigger ground is refused (512 m at 0.25 m cells)
        float tileSize = 16.0f;      // metres, the side of a tile (rounded to whole cells)
        int tilesPerStep = 1;  // tiles rebuilt in one frame's Navigation phase at most (read every frame)
    };

    enum class BuildResult {
        Built,      // a surface from the scene's ground
        NoSurface,  // no active ground, or none of it walkable: there is no surface now, agents stay put
        TooLarge,   // the ground spans more than maxCellsPerSide cells, or more tiles than one mesh
                    // can number: the previous surface stays
        Failed,     // Recast or Detour refused the geometry: the previous surface stays
    };

    explicit WalkableSurface(Engine& engine);
    ~WalkableSurface();
    WalkableSurface(const WalkableSurface&) = delete;
    WalkableSurface& operator=(const WalkableSurface&) = delete;

    // Rebuilds the whole surface from every active NavGeometry, at once. Agents keep their places
    // (snapped onto the new surface) and their destinations. Tile updates still waiting are dropped:
    // this surface holds all of them.
    BuildResult Build();
    // Rebuilds up to `maxTiles` of the tiles changed geometry left waiting (or does the whole Build
    // such a change asked for) and re-plans the walks crossing them. The Navigation phase calls it
    // with `tilesPerStep`; returns how many tiles were rebuilt.
    int UpdateChangedTiles(int maxTiles);
    // Tiles waiting to be rebuilt (a whole Build waiting counts as one).
    int pendingTiles() const;
    // Every tile rebuilt by UpdateChangedTiles since the last Build, as (column, row), (0, 0) being
    // the tile over the ground's low corner, in the order they were rebuilt.
    const std::vector<glm::ivec2>& rebuiltTiles() const { return rebuiltTiles_; }
    // Columns and rows of tiles of the surface built (0, 0 without one).
    glm::ivec2 tileCount() const;
    bool hasSurface() const { return navMesh_ != nullptr; }
    // The Detour mesh of the surface, or null: for benchmarks that drive Detour alongside.
    const dtNavMesh* navMesh() const { return navMesh_.get(); }

    // Settings for the next Build.
    Settings settings;

    // The point of the surface nearest to `point` within the destination search box, if any.
    std::optional<glm::vec3> NearestPoint(const glm::vec3& point) const;
    // The corners of the straightest way over the surface from the surface point nearest to
    // `from` to the one nearest to `to`, both ends included. When `to` cannot be reached, the
    // way ends at the nearest point that can. Empty without a surface or when either end is
    // off it. Read-only: it moves no agent.
    std::vector<glm::vec3> FindPath(const glm::vec3& from, const glm::vec3& to) const;

    // Moves the agents by `deltaTime` seconds; the engine calls it in the Navigation phase.
    void Step(float deltaTime);

    // Half extents of the box searched around a destination, and around an agent placed or
    // teleported onto the surface.
    static constexpr glm::vec3 kDestinationSearch{12.0f, 8.0f, 12.0f};
    static constexpr glm::vec3 kPlacementSearch{3.0f, 4.0f, 3.0f};

private:
    friend class NavAgent;
    friend class NavGeometry;

    struct NavMeshDeleter {
        void operator()(dtNavMesh* mesh) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };
    struct CrowdDeleter {
        void operator()(dtCrowd* crowd) const;
    };

    // Called by NavGeometry: it is now switched on (`present`) or off, or gone.
    void GeometryChanged(const NavGeometry& geometry, bool present);
    void GeometryGone(const NavGeometry& geometry);

    // The tiles of the surface built: where they start, and the heights and settings they use.
    struct Grid {
        glm::vec3 origin{0.0f};  // the low corner: x and z of the tiles, y of the heightfield
        float top = 0.0f;        // the heightfield's top
        int columns = 0;
        int rows = 0;
        int tileCells = 0;  // per side
        Settings settings;
    };
    struct Area {  // seen from above: x and z, with the heights spanned
        glm::vec2 low{0.0f};
        glm::vec2 high{0.0f};
        float minY = 0.0f;
        float maxY = 0.0f;
    };
    static Area AreaOf(const NavGeometry& geometry);
    void MarkTiles(const Area& area);
    // No surface: the agents stay where they are, off it.
    void DropSurface();
    // After a whole Build: where every active box stands, nothing waiting.
    void RememberGeometry();
    // Re-plans walkers (and re-seats everyone) whose corridor lost a polygon to rebuilt tiles.
    void FollowRebuiltTiles();

    // Called by NavAgent.
    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);
    bool SetDestination(NavAgent& agent, const glm::vec3& target);
    bool Warp(NavAgent& agent, const glm::vec3& position);
    void ResetPath(NavAgent& agent);

    enum class Arrival {
        StopHere,  // within the stopping distance
        SetDown,   // the last few centimetres: put on the destination
        GiveUp,    // as close as it gets: where it stands becomes the destination
    };

    // A fresh crowd holding every enabled agent, at its transform, heading where it was heading.
    void Rehome(int capacity);
    bool Place(NavAgent& agent, const glm::vec3& position, const glm::vec3& searchHalfExtents);
    void Leave(NavAgent& agent);
    // Game code moved the agent's object: put the agent where the object now is.
    void FollowMovedTransform(NavAgent& agent);
    bool PlanPath(NavAgent& agent, const glm::vec3& target);
    void UpdateProgress(NavAgent& agent, dtCrowdAgent& crowdAgent);
    void Arrive(NavAgent& agent, dtCrowdAgent& crowdAgent, Arrival arrival);
    void WriteTransform(NavAgent& agent, const dtCrowdAgent& crowdAgent, float deltaTime);
    dtCrowdAgentParams ParametersOf(const NavAgent& agent) const;

    Engine& engine_;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> navMesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    int crowdCapacity_ = 0;
    float agentHeight_ = 2.0f;       // of the surface built
    std::vector<NavAgent*> agents_;  // enabled agents, in the order they were enabled

    std::optional<Grid> grid_;  // of the surface built
    // What the surface built knows of each active NavGeometry: where its box stands.
    std::unordered_map<const NavGeometry*, Area> known_;
    std::vector<char> tileDirty_;     // per tile, row by row
    std::vector<int> dirtyTiles_;     // waiting, in the order they were marked
    std::size_t nextDirty_ = 0;       // the first of dirtyTiles_ still waiting
    bool wholeBuildPending_ = false;  // a change the tiles cannot follow
    std::vector<glm::ivec2> rebuiltTiles_;
};

}  // namespace platform
