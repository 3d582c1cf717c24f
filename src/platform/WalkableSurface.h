#pragma once

#include <memory>
#include <optional>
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

// The walkable surface of the scene and the agents that move on it. Build() turns every active
// NavGeometry into one Detour nav mesh; the agents then walk in the Navigation phase of each
// frame (one crowd update with the frame's game delta time).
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
    };

    enum class BuildResult {
        Built,      // a surface from the scene's ground
        NoSurface,  // no active ground, or none of it walkable: there is no surface now, agents stay put
        TooLarge,   // the ground spans more than maxCellsPerSide cells: the previous surface stays
        Failed,     // Recast or Detour refused the geometry: the previous surface stays
    };

    explicit WalkableSurface(Engine& engine);
    ~WalkableSurface();
    WalkableSurface(const WalkableSurface&) = delete;
    WalkableSurface& operator=(const WalkableSurface&) = delete;

    // Rebuilds the surface from every active NavGeometry. Agents keep their places (snapped onto
    // the new surface) and their destinations.
    BuildResult Build();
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

    struct NavMeshDeleter {
        void operator()(dtNavMesh* mesh) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };
    struct CrowdDeleter {
        void operator()(dtCrowd* crowd) const;
    };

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
};

}  // namespace platform
