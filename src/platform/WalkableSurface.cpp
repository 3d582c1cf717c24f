#include "platform/WalkableSurface.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <optional>

#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/NavGeometry.h"

namespace platform {

namespace {

constexpr unsigned short kWalkableFlag = 1;
constexpr int kQueryNodes = 4096;
constexpr int kMaxPathPolys = 250;  // below the crowd's corridor capacity of 256
constexpr int kFirstCrowdCapacity = 128;
constexpr int kMinRegionCells = 16;  // keeps small ground islands (1 m² at 0.25 m cells)
constexpr int kMergeRegionCells = 400;
constexpr float kContourError = 1.0f;  // cells: a border may cut this far into the eroded margin
constexpr float kMaxEdgeMetres = 12.0f;
constexpr int kVertsPerPoly = 6;
// An agent told to stop closer than this is set down on its destination instead of creeping
// towards it: the crowd slows agents down near the goal and would take ever longer otherwise.
constexpr float kSnapDistance = 0.05f;
constexpr float kMovedByHand = 1e-4f;
// The tiles start this many cells before the ground's low corner, so that their corners, where
// four tiles' polygons meet (see OffTheCorner), do not fall on the round positions designers
// place things at.
constexpr int kTileShiftCells = 3;
// No topology pass: paths are planned in full when a destination is set, and re-running the search
// from the polygon an agent has reached mid-walk can trade a straight path for a long detour, as
// the search ranks large polygons by their edge midpoints.
constexpr int kUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS;

// A count of cells as an int. Geometry far off (or not a number) has no int count: converting it
// is undefined, so it is pinned to +-2^30, which every caller then clamps or refuses as too large.
int Cells(double cells) {
    constexpr double kFarthest = 1073741824.0;
    if (std::isnan(cells)) return 0;
    return static_cast<int>(std::clamp(cells, -kFarthest, kFarthest));
}

// A box of NavGeometry seen from above: its outline on the ground plane (x, z) and its heights.
struct Footprint {
    std::vector<glm::vec2> outline;  // convex, counter-clockwise in (x, z)
    float minY = 0.0f;
    float maxY = 0.0f;
};

float Cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Monotone chain; drops repeated and collinear points.
std::vector<glm::vec2> ConvexHull(std::vector<glm::vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<glm::vec2> hull(points.size() * 2);
    std::size_t k = 0;
    for (const glm::vec2& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0.0f)
            --k;
        hull[k++] = p;
    }
    const std::size_t lower = k + 1;
    for (auto it = points.rbegin() + 1; it != points.rend(); ++it) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], *it) <= 0.0f)
            --k;
        hull[k++] = *it;
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

Footprint FootprintOf(const NavGeometry& geometry) {
    const std::array<glm::vec3, 8> corners = geometry.WorldCorners();
    std::vector<glm::vec2> points;
    points.reserve(corners.size());
    Footprint footprint;
    footprint.minY = corners[0].y;
    footprint.maxY = corners[0].y;
    for (const glm::vec3& c : corners) {
        points.emplace_back(c.x, c.z);
        footprint.minY = std::min(footprint.minY, c.y);
        footprint.maxY = std::max(footprint.maxY, c.y);
    }
    footprint.outline = ConvexHull(std::move(points));
    return footprint;
}

// Where the line z = `z` crosses a convex outline: the x interval (low, high), if it does.
std::optional<glm::vec2> RowSpan(const std::vector<glm::vec2>& outline, float z) {
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2& a = outline[i];
        const glm::vec2& b = outline[(i + 1) % outline.size()];
        if ((z < a.y && z < b.y) || (z > a.y && z > b.y) || a.y == b.y) continue;
        const float x = a.x + (b.x - a.x) * (z - a.y) / (b.y - a.y);
        low = std::min(low, x);
        high = std::max(high, x);
    }
    if (low > high) return std::nullopt;
    return glm::vec2(low, high);
}

// The outline pushed out by `distance`, with mitred corners.
std::vector<glm::vec2> Grow(const std::vector<glm::vec2>& outline, float distance) {
    const std::size_t n = outline.size();
    if (n < 3) return outline;
    std::vector<glm::vec2> grown(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2& prev = outline[(i + n - 1) % n];
        const glm::vec2& here = outline[i];
        const glm::vec2& next = outline[(i + 1) % n];
        const glm::vec2 in = glm::normalize(here - prev);
        const glm::vec2 out = glm::normalize(next - here);
        // Outward normals of a counter-clockwise outline point to the right of each edge.
        const glm::vec2 n0(in.y, -in.x);
        const glm::vec2 n1(out.y, -out.x);
        const glm::vec2 bisector = n0 + n1;
        const float along = glm::dot(glm::normalize(bisector), n0);
        const float mitre = distance / std::max(along, 0.5f);
        grown[i] = here + glm::normalize(bisector) * mitre;
    }
    return grown;
}

float PlanarDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0];
    const float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

using BuildResult = WalkableSurface::BuildResult;

struct DetourFree {
    void operator()(unsigned char* data) const { dtFree(data); }
};

struct NavMeshData {
    BuildResult result = BuildResult::Failed;
    std::unique_ptr<unsigned char, DetourFree> data;
    int size = 0;
};

NavMeshData Outcome(BuildResult result) {
    NavMeshData outcome;
    outcome.result = result;
    return outcome;
}

// A way that cannot reach `goal` ends at the point of its polygons nearest to it, and there. The
// search's own last polygon is the one whose way in lies nearest, which on a tile's large
// polygons can be metres off the nearest point.
glm::vec3 EndShort(const dtNavMeshQuery& query, const dtPolyRef* path, int& count, const glm::vec3& goal) {
    glm::vec3 best(0.0f);
    float bestDistance = std::numeric_limits<float>::max();
    int bestCount = count;
    for (int i = 0; i < count; ++i) {
        glm::vec3 point(0.0f);
        if (dtStatusFailed(query.closestPointOnPoly(path[i], &goal.x, &point.x, nullptr))) continue;
        const float distance = PlanarDistance(&point.x, &goal.x);
        if (distance < bestDistance - 1e-4f) {
            bestDistance = distance;
            best = point;
            bestCount = i + 1;
        }
    }
    if (bestDistance == std::numeric_limits<float>::max()) return goal;
    count = bestCount;
    return best;
}

// An agent standing exactly on a corner of its polygon is set a millimetre inside it. From a corner
// that several polygons share (four tiles meet at each tile corner), Detour's crowd may step into
// a neighbour round the far side of the corner, and its way then leads back through the corner:
// the agent rocks on the spot.
void OffTheCorner(const dtNavMesh& mesh, dtPolyRef ref, float* position) {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly)) || poly->vertCount == 0) return;
    float centre[3] = {0.0f, 0.0f, 0.0f};
    bool onCorner = false;
    for (int i = 0; i < poly->vertCount; ++i) {
        const float* v = &tile->verts[poly->verts[i] * 3];
        dtVadd(centre, centre, v);
        if (dtVdist2DSqr(v, position) < 1e-8f) onCorner = true;
    }
    if (!onCorner) return;
    dtVscale(centre, centre, 1.0f / static_cast<float>(poly->vertCount));
    const float dx = centre[0] - position[0];
    const float dz = centre[2] - position[2];
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length < 1e-6f) return;
    constexpr float kInside = 1e-3f;
    position[0] += dx * kInside / length;
    position[2] += dz * kInside / length;
}

// Room for `agents`, never less than before: a crowd only grows.
int CrowdCapacityFor(std::size_t agents, int current) {
    int capacity = std::max(kFirstCrowdCapacity, current);
    while (static_cast<std::size_t>(capacity) < agents)
        capacity *= 2;
    return capacity;
}

// Ground boxes become solid columns, so a box standing on another one is solid inside rather than
// a hollow shell whose floor would count as walkable.
bool AddGroundColumns(rcContext& context, rcHeightfield& heightfield, const Footprint& ground,
                      int walkableClimb) {
    const float cs = heightfield.cs;
    auto toCells = [&](float y) { return (y - heightfield.bmin[1]) / heightfield.ch; };
    const int top = std::clamp(Cells(std::round(toCells(ground.maxY))), 1, RC_SPAN_MAX_HEIGHT);
    const int bottom = std::clamp(Cells(std::floor(toCells(ground.minY))), 0, top - 1);
    float minZ = ground.outline[0].y;
    float maxZ = minZ;
    for (const glm::vec2& p : ground.outline) {
        minZ = std::min(minZ, p.y);
        maxZ = std::max(maxZ, p.y);
    }
    // Row by row, the cells whose centres lie between the outline's left and right edges.
    const float originX = heightfield.bmin[0];
    const float originZ = heightfield.bmin[2];
    const int z0 = std::max(0, Cells(std::floor((minZ - originZ) / cs)));
    const int z1 = std::min(heightfield.height - 1, Cells(std::ceil((maxZ - originZ) / cs)));
    for (int z = z0; z <= z1; ++z) {
        const auto row = RowSpan(ground.outline, originZ + (z + 0.5f) * cs);
        if (!row) continue;
        const int x0 = std::max(0, Cells(std::ceil((row->x - originX) / cs - 0.5f)));
        const int x1 = std::min(heightfield.width - 1, Cells(std::floor((row->y - originX) / cs - 0.5f)));
        for (int x = x0; x <= x1; ++x) {
            if (!rcAddSpan(&context, heightfield, x, z, static_cast<unsigned short>(bottom),
                           static_cast<unsigned short>(top), RC_WALKABLE_AREA, walkableClimb)) {
                return false;
            }
        }
    }
    return true;
}

// An obstacle cuts every floor from which an agent standing on it would reach into the box. Its
// outline grows by half a cell, so every cell the box touches is cut, not only those whose centre
// it covers.
void CutObstacle(rcContext& context, rcCompactHeightfield& compact, const Footprint& obstacle,
                 float agentHeight) {
    const std::vector<glm::vec2> grown = Grow(obstacle.outline, compact.cs * 0.5f);
    std::vector<float> verts;
    verts.reserve(grown.size() * 3);
    for (const glm::vec2& p : grown)
        verts.insert(verts.end(), {p.x, obstacle.minY, p.y});
    rcMarkConvexPolyArea(&context, verts.data(), static_cast<int>(grown.size()), obstacle.minY - agentHeight,
                         obstacle.maxY, RC_NULL_AREA, compact);
}

// The whole surface's extent: the ground's outline on the ground plane, with room for heights.
struct Extent {
    glm::vec3 bmin{0.0f};
    glm::vec3 bmax{0.0f};
    int width = 0;  // cells
    int depth = 0;
};

Extent ExtentOf(const std::vector<Footprint>& grounds, const WalkableSurface::Settings& s) {
    Extent e;
    e.bmin = glm::vec3(grounds[0].outline[0].x, grounds[0].minY, grounds[0].outline[0].y);
    e.bmax = e.bmin;
    for (const Footprint& g : grounds) {
        for (const glm::vec2& p : g.outline) {
            e.bmin.x = std::min(e.bmin.x, p.x);
            e.bmin.z = std::min(e.bmin.z, p.y);
            e.bmax.x = std::max(e.bmax.x, p.x);
            e.bmax.z = std::max(e.bmax.z, p.y);
        }
        e.bmin.y = std::min(e.bmin.y, g.minY);
        e.bmax.y = std::max(e.bmax.y, g.maxY);
    }
    // One cell of room below the lowest ground, so a ground of no thickness still has a span,
    // and headroom above the highest.
    e.bmin.y -= s.cellHeight;
    e.bmax.y += s.agentHeight + s.cellHeight;
    e.bmin.y = std::max(e.bmin.y, e.bmax.y - (RC_SPAN_MAX_HEIGHT - 1) * s.cellHeight);
    e.width = Cells(std::ceil((e.bmax.x - e.bmin.x) / s.cellSize));
    e.depth = Cells(std::ceil((e.bmax.z - e.bmin.z) / s.cellSize));
    return e;
}

int TileCellsOf(const WalkableSurface::Settings& s) {
    return std::clamp(Cells(std::round(s.tileSize / s.cellSize)), 8, 1024);
}

// Cells around a tile voxelised with it: the agent radius of erosion plus the few cells Recast
// needs to join a tile's polygons to its neighbours'.
int BorderCellsOf(const WalkableSurface::Settings& s) {
    return Cells(std::ceil(s.agentRadius / s.cellSize)) + 3;
}

struct TileSpec {
    glm::vec3 origin{0.0f};  // of the tile grid
    float top = 0.0f;
    int tileCells = 0;
    int column = 0;
    int row = 0;
};

// The tile's box with its border, seen from above: (minX, minZ, maxX, maxZ).
glm::vec4 TileBox(const TileSpec& t, float cellSize, int borderCells) {
    const float size = t.tileCells * cellSize;
    const float border = borderCells * cellSize;
    return {t.origin.x + t.column * size - border, t.origin.z + t.row * size - border,
            t.origin.x + (t.column + 1) * size + border, t.origin.z + (t.row + 1) * size + border};
}

bool Overlaps(const Footprint& f, const glm::vec4& box) {
    float minX = f.outline[0].x, maxX = minX, minZ = f.outline[0].y, maxZ = minZ;
    for (const glm::vec2& p : f.outline) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.y);
        maxZ = std::max(maxZ, p.y);
    }
    return maxX >= box.x && minX <= box.z && maxZ >= box.y && minZ <= box.w;
}

// Voxelises the boxes over one tile (and its border) with Recast and turns the walkable voxels
// into the data of that Detour tile. NoSurface: nothing walkable on this tile.
NavMeshData MakeTileData(const TileSpec& t, const std::vector<const Footprint*>& grounds,
                         const std::vector<const Footprint*>& obstacles, const WalkableSurface::Settings& s) {
    if (grounds.empty()) return Outcome(BuildResult::NoSurface);
    const int border = BorderCellsOf(s);
    const glm::vec4 box = TileBox(t, s.cellSize, border);
    const int side = t.tileCells + 2 * border;
    const glm::vec3 bmin(box.x, t.origin.y, box.y);
    const glm::vec3 bmax(box.z, t.top, box.w);

    const int walkableHeight = Cells(std::ceil(s.agentHeight / s.cellHeight));
    const int walkableClimb = Cells(std::floor(s.agentClimb / s.cellHeight));
    const int walkableRadius = Cells(std::ceil(s.agentRadius / s.cellSize));

    rcContext context(false);
    RecastPtr<rcHeightfield> heightfield(rcAllocHeightfield());
    if (!heightfield || !rcCreateHeightfield(&context, *heightfield, side, side, &bmin.x, &bmax.x, s.cellSize,
                                             s.cellHeight)) {
        return Outcome(BuildResult::Failed);
    }
    for (const Footprint* g : grounds) {
        if (!AddGroundColumns(context, *heightfield, *g, walkableClimb)) return Outcome(BuildResult::Failed);
    }
    rcFilterWalkableLowHeightSpans(&context, walkableHeight, *heightfield);

    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *heightfield, *compact)) {
        return Outcome(BuildResult::Failed);
    }
    heightfield.reset();

    // Cut before the erosion, so the holes grow by the agent radius like the ground's edges.
    for (const Footprint* o : obstacles)
        CutObstacle(context, *compact, *o, s.agentHeight);

    if (!rcErodeWalkableArea(&context, walkableRadius, *compact) ||
        !rcBuildRegionsMonotone(&context, *compact, border, kMinRegionCells, kMergeRegionCells)) {
        return Outcome(BuildResult::Failed);
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, kContourError, Cells(kMaxEdgeMetres / s.cellSize), *contours)) {
        return Outcome(BuildResult::Failed);
    }
    if (contours->nconts == 0) return Outcome(BuildResult::NoSurface);
    RecastPtr<rcPolyMesh> polyMesh(rcAllocPolyMesh());
    if (!polyMesh || !rcBuildPolyMesh(&context, *contours, kVertsPerPoly, *polyMesh))
        return Outcome(BuildResult::Failed);
    if (polyMesh->npolys == 0) return Outcome(BuildResult::NoSurface);
    // No detail mesh: box tops are flat, so Detour's triangulation of the polygons themselves gives
    // the right heights, at a fraction of the build time.
    for (int i = 0; i < polyMesh->npolys; ++i) {
        polyMesh->flags[i] = polyMesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = polyMesh->verts;
    params.vertCount = polyMesh->nverts;
    params.polys = polyMesh->polys;
    params.polyAreas = polyMesh->areas;
    params.polyFlags = polyMesh->flags;
    params.polyCount = polyMesh->npolys;
    params.nvp = polyMesh->nvp;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    params.tileX = t.column;
    params.tileY = t.row;
    params.tileLayer = 0;
    rcVcopy(params.bmin, polyMesh->bmin);
    rcVcopy(params.bmax, polyMesh->bmax);
    params.cs = s.cellSize;
    params.ch = s.cellHeight;
    params.buildBvTree = true;

    NavMeshData result = Outcome(BuildResult::Built);
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &result.size)) return Outcome(BuildResult::Failed);
    result.data.reset(data);
    return result;
}

// Every active NavGeometry's box seen from above, in creation order.
void CollectFootprints(Engine& engine, std::vector<Footprint>& grounds, std::vector<Footprint>& obstacles) {
    for (NavGeometry* geometry : engine.FindObjectsOfType<NavGeometry>()) {
        if (!geometry->isActiveAndEnabled()) continue;
        Footprint footprint = FootprintOf(*geometry);
        if (footprint.outline.size() < 3) continue;  // a box with no extent on the ground plane
        (geometry->kind == NavGeometry::Kind::Ground ? grounds : obstacles).push_back(std::move(footprint));
    }
}

// The tile's data from the boxes that reach onto it.
NavMeshData MakeTile(const TileSpec& t, const std::vector<Footprint>& grounds,
                     const std::vector<Footprint>& obstacles, const WalkableSurface::Settings& s,
                     std::vector<const Footprint*>& groundsHere,
                     std::vector<const Footprint*>& obstaclesHere) {
    // Half a cell more: an obstacle's cut grows by that much.
    const glm::vec4 box = TileBox(t, s.cellSize, BorderCellsOf(s) + 1);
    groundsHere.clear();
    obstaclesHere.clear();
    for (const Footprint& g : grounds) {
        if (Overlaps(g, box)) groundsHere.push_back(&g);
    }
    for (const Footprint& o : obstacles) {
        if (Overlaps(o, box)) obstaclesHere.push_back(&o);
    }
    return MakeTileData(t, groundsHere, obstaclesHere, s);
}

int Log2Ceil(int value) {
    int bits = 0;
    while ((1 << bits) < value)
        ++bits;
    return bits;
}

}  // namespace

void WalkableSurface::NavMeshDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}
void WalkableSurface::QueryDeleter::operator()(dtNavMeshQuery* query) const {
    dtFreeNavMeshQuery(query);
}
void WalkableSurface::CrowdDeleter::operator()(dtCrowd* crowd) const {
    dtFreeCrowd(crowd);
}

WalkableSurface::WalkableSurface(Engine& engine) : engine_(engine) {
    agents_.reserve(256);
    engine.AddFrameHook(FramePhase::Navigation,
                        [this] { Step(static_cast<float>(engine_.time().deltaTime)); });
}

WalkableSurface::~WalkableSurface() {
    for (NavAgent* agent : agents_) {
        agent->surface_ = nullptr;
        agent->crowdIndex_ = -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Building

WalkableSurface::BuildResult WalkableSurface::Build() {
    std::vector<Footprint> grounds;
    std::vector<Footprint> obstacles;
    CollectFootprints(engine_, grounds, obstacles);
    if (grounds.empty()) {
        DropSurface();
        return BuildResult::NoSurface;
    }
    const Extent extent = ExtentOf(grounds, settings);
    if (extent.width > settings.maxCellsPerSide || extent.depth > settings.maxCellsPerSide)
        return BuildResult::TooLarge;

    Grid grid;
    const float shift = kTileShiftCells * settings.cellSize;
    grid.origin = extent.bmin - glm::vec3(shift, 0.0f, shift);
    grid.top = extent.bmax.y;
    grid.tileCells = TileCellsOf(settings);
    grid.columns = std::max(1, (extent.width + kTileShiftCells + grid.tileCells - 1) / grid.tileCells);
    grid.rows = std::max(1, (extent.depth + kTileShiftCells + grid.tileCells - 1) / grid.tileCells);
    grid.settings = settings;
    const int tileBits = Log2Ceil(grid.columns * grid.rows);
    const int polyBits = 22 - tileBits;
    if (polyBits < 8) return BuildResult::TooLarge;

    dtNavMeshParams meshParams{};
    dtVcopy(meshParams.orig, &grid.origin.x);
    meshParams.tileWidth = grid.tileCells * settings.cellSize;
    meshParams.tileHeight = meshParams.tileWidth;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << polyBits;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&meshParams))) return BuildResult::Failed;

    std::vector<const Footprint*> groundsHere;
    std::vector<const Footprint*> obstaclesHere;
    bool anyTile = false;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const TileSpec tile{grid.origin, grid.top, grid.tileCells, column, row};
            NavMeshData built = MakeTile(tile, grounds, obstacles, settings, groundsHere, obstaclesHere);
            if (built.result == BuildResult::NoSurface) continue;
            if (built.result != BuildResult::Built) return built.result;
            if (dtStatusFailed(mesh->addTile(built.data.get(), built.size, DT_TILE_FREE_DATA, 0, nullptr)))
                return BuildResult::Failed;
            built.data.release();  // the mesh owns it now
            anyTile = true;
        }
    }
    if (!anyTile) {
        DropSurface();
        return BuildResult::NoSurface;
    }
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) return BuildResult::Failed;

    // The old crowd points into the old mesh: it goes first.
    crowd_.reset();
    navMesh_ = std::move(mesh);
    query_ = std::move(query);
    agentHeight_ = settings.agentHeight;
    grid_ = grid;
    RememberGeometry();
    Rehome(CrowdCapacityFor(agents_.size(), crowdCapacity_));
    return BuildResult::Built;
}

void WalkableSurface::DropSurface() {
    Rehome(0);
    navMesh_.reset();
    query_.reset();
    grid_.reset();
    known_.clear();
    tileDirty_.clear();
    dirtyTiles_.clear();
    nextDirty_ = 0;
    wholeBuildPending_ = false;
    rebuiltTiles_.clear();
}

void WalkableSurface::RememberGeometry() {
    known_.clear();
    for (const NavGeometry* geometry : engine_.FindObjectsOfType<NavGeometry>()) {
        if (geometry->isActiveAndEnabled()) known_[geometry] = AreaOf(*geometry);
    }
    tileDirty_.assign(static_cast<std::size_t>(grid_->columns * grid_->rows), 0);
    dirtyTiles_.clear();
    nextDirty_ = 0;
    wholeBuildPending_ = false;
    rebuiltTiles_.clear();
}

WalkableSurface::Area WalkableSurface::AreaOf(const NavGeometry& geometry) {
    Area area;
    const std::array<glm::vec3, 8> corners = geometry.WorldCorners();
    area.low = area.high = glm::vec2(corners[0].x, corners[0].z);
    area.minY = area.maxY = corners[0].y;
    for (const glm::vec3& c : corners) {
        area.low = glm::min(area.low, glm::vec2(c.x, c.z));
        area.high = glm::max(area.high, glm::vec2(c.x, c.z));
        area.minY = std::min(area.minY, c.y);
        area.maxY = std::max(area.maxY, c.y);
    }
    return area;
}

glm::ivec2 WalkableSurface::tileCount() const {
    return grid_ ? glm::ivec2(grid_->columns, grid_->rows) : glm::ivec2(0);
}

int WalkableSurface::pendingTiles() const {
    if (wholeBuildPending_) return 1;
    return static_cast<int>(dirtyTiles_.size() - nextDirty_);
}

void WalkableSurface::GeometryChanged(const NavGeometry& geometry, bool present) {
    if (!grid_) return;  // the next Build reads it
    if (const auto it = known_.find(&geometry); it != known_.end()) {
        MarkTiles(it->second);
        known_.erase(it);
    }
    if (!present) return;
    const Area area = AreaOf(geometry);
    known_[&geometry] = area;
    MarkTiles(area);
    if (geometry.kind != NavGeometry::Kind::Ground) return;
    // A ground beyond the tiles, or above or below the heights they voxelise, needs a new grid.
    const Grid& g = *grid_;
    const float size = g.tileCells * g.settings.cellSize;
    const glm::vec2 low(g.origin.x, g.origin.z);
    const glm::vec2 high = low + glm::vec2(g.columns * size, g.rows * size);
    if (area.low.x < low.x || area.low.y < low.y || area.high.x > high.x || area.high.y > high.y ||
        area.minY < g.origin.y + g.settings.cellHeight - 1e-4f ||
        area.maxY > g.top - g.settings.agentHeight - g.settings.cellHeight + 1e-4f) {
        wholeBuildPending_ = true;
    }
}

void WalkableSurface::GeometryGone(const NavGeometry& geometry) {
    if (const auto it = known_.find(&geometry); it != known_.end()) {
        MarkTiles(it->second);
        known_.erase(it);
    }
}

void WalkableSurface::MarkTiles(const Area& area) {
    const Grid& g = *grid_;
    const float cell = g.settings.cellSize;
    const float size = g.tileCells * cell;
    // A box changes every tile whose voxels, border included, it reaches (its cut grows by half a cell).
    const float reach = (BorderCellsOf(g.settings) + 1) * cell;
    auto tileOf = [&](float at, float origin, int count) {
        return std::clamp(Cells(std::floor((at - origin) / size)), 0, count - 1);
    };
    if (area.high.x + reach < g.origin.x || area.high.y + reach < g.origin.z ||
        area.low.x - reach > g.origin.x + g.columns * size ||
        area.low.y - reach > g.origin.z + g.rows * size) {
        return;
    }
    const int c0 = tileOf(area.low.x - reach, g.origin.x, g.columns);
    const int c1 = tileOf(area.high.x + reach, g.origin.x, g.columns);
    const int r0 = tileOf(area.low.y - reach, g.origin.z, g.rows);
    const int r1 = tileOf(area.high.y + reach, g.origin.z, g.rows);
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            const int index = row * g.columns + column;
            if (tileDirty_[index]) continue;
            tileDirty_[index] = 1;
            dirtyTiles_.push_back(index);
        }
    }
}

int WalkableSurface::UpdateChangedTiles(int maxTiles) {
    if (!grid_) return 0;
    if (wholeBuildPending_) {
        // Once: a ground too large for a surface leaves the old one, as an explicit Build would.
        wholeBuildPending_ = false;
        Build();
        return 0;
    }
    if (nextDirty_ == dirtyTiles_.size() || maxTiles <= 0) return 0;

    std::vector<Footprint> grounds;
    std::vector<Footprint> obstacles;
    CollectFootprints(engine_, grounds, obstacles);
    std::vector<const Footprint*> groundsHere;
    std::vector<const Footprint*> obstaclesHere;
    const Grid& g = *grid_;
    int rebuilt = 0;
    while (rebuilt < maxTiles && nextDirty_ < dirtyTiles_.size()) {
        const int index = dirtyTiles_[nextDirty_++];
        tileDirty_[index] = 0;
        const int column = index % g.columns;
        const int row = index / g.columns;
        const TileSpec tile{g.origin, g.top, g.tileCells, column, row};
        NavMeshData built = MakeTile(tile, grounds, obstacles, g.settings, groundsHere, obstaclesHere);
        // A tile Recast refused keeps its old polygons.
        if (built.result == BuildResult::Failed) continue;
        if (const dtTileRef old = navMesh_->getTileRefAt(column, row, 0); old != 0)
            navMesh_->removeTile(old, nullptr, nullptr);
        if (built.result == BuildResult::Built &&
            dtStatusSucceed(navMesh_->addTile(built.data.get(), built.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            built.data.release();
        }
        rebuiltTiles_.emplace_back(column, row);
        ++rebuilt;
    }
    if (nextDirty_ == dirtyTiles_.size()) {
        dirtyTiles_.clear();
        nextDirty_ = 0;
    }
    if (rebuilt > 0) FollowRebuiltTiles();
    return rebuilt;
}

void WalkableSurface::FollowRebuiltTiles() {
    if (!crowd_) return;
    for (NavAgent* agent : agents_) {
        if (!agent->isOnSurface()) continue;
        dtCrowdAgent& crowdAgent = *crowd_->getEditableAgent(agent->crowdIndex_);
        const dtPathCorridor& corridor = crowdAgent.corridor;
        bool touched = !navMesh_->isValidPolyRef(corridor.getFirstPoly());
        for (int i = 0; i < corridor.getPathCount() && !touched; ++i)
            touched = !navMesh_->isValidPolyRef(corridor.getPath()[i]);
        // A way that ended short of its goal may be open now.
        if (agent->hasPath_ && crowdAgent.partial) touched = true;
        if (!touched) continue;

        dtPolyRef ref = 0;
        glm::vec3 nearest(0.0f);
        if (dtStatusFailed(query_->findNearestPoly(crowdAgent.npos, &kPlacementSearch.x, crowd_->getFilter(0),
                                                   &ref, &nearest.x)) ||
            !ref) {
            // The ground went from under it: off the surface, where it stands.
            const bool walking = agent->hasPath_;
            const glm::vec3 target = agent->requested_;
            Place(*agent, agent->transform().position(), kPlacementSearch);
            if (walking && agent->isOnSurface()) PlanPath(*agent, target);
            continue;
        }
        // Re-seated on the new polygons, keeping its speed.
        crowdAgent.corridor.reset(ref, &nearest.x);
        dtVcopy(crowdAgent.npos, &nearest.x);
        if (agent->hasPath_) {
            if (!PlanPath(*agent, agent->requested_)) Arrive(*agent, crowdAgent, Arrival::GiveUp);
        } else {
            crowd_->resetMoveTarget(agent->crowdIndex_);
        }
    }
}

std::optional<glm::vec3> WalkableSurface::NearestPoint(const glm::vec3& point) const {
    if (!query_) return std::nullopt;
    const dtQueryFilter filter;
    dtPolyRef ref = 0;
    glm::vec3 nearest(0.0f);
    if (dtStatusFailed(query_->findNearestPoly(&point.x, &kDestinationSearch.x, &filter, &ref, &nearest.x)) ||
        !ref) {
        return std::nullopt;
    }
    return nearest;
}

std::vector<glm::vec3> WalkableSurface::FindPath(const glm::vec3& from, const glm::vec3& to) const {
    std::vector<glm::vec3> corners;
    if (!query_) return corners;
    const dtQueryFilter filter;
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    glm::vec3 start(0.0f);
    glm::vec3 end(0.0f);
    if (dtStatusFailed(
            query_->findNearestPoly(&from.x, &kDestinationSearch.x, &filter, &startRef, &start.x)) ||
        !startRef ||
        dtStatusFailed(query_->findNearestPoly(&to.x, &kDestinationSearch.x, &filter, &endRef, &end.x)) ||
        !endRef) {
        return corners;
    }
    std::array<dtPolyRef, kMaxPathPolys> path{};
    int count = 0;
    if (dtStatusFailed(query_->findPath(startRef, endRef, &start.x, &end.x, &filter, path.data(), &count,
                                        kMaxPathPolys)) ||
        count == 0) {
        return corners;
    }
    // A partial path ends on the reachable polygon nearest to the goal.
    if (path[count - 1] != endRef) end = EndShort(*query_, path.data(), count, end);

    static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "Detour reads the corners as packed floats");
    std::array<glm::vec3, kMaxPathPolys> points{};
    int pointCount = 0;
    if (dtStatusFailed(query_->findStraightPath(&start.x, &end.x, path.data(), count, &points[0].x, nullptr,
                                                nullptr, &pointCount, kMaxPathPolys))) {
        return corners;
    }
    corners.assign(points.begin(), points.begin() + pointCount);
    return corners;
}

// ---------------------------------------------------------------------------------------------
// Agents joining and leaving

void WalkableSurface::Rehome(int capacity) {
    crowd_.reset();
    crowdCapacity_ = 0;
    for (NavAgent* agent : agents_)
        agent->crowdIndex_ = -1;
    if (navMesh_ && capacity > 0) {
        float maxRadius = settings.agentRadius;
        for (const NavAgent* agent : agents_)
            maxRadius = std::max(maxRadius, agent->radius);
        std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
        if (crowd && crowd->init(capacity, maxRadius, navMesh_.get())) {
            crowd_ = std::move(crowd);
            crowdCapacity_ = capacity;
        }
    }
    for (NavAgent* agent : agents_) {
        const bool walking = agent->hasPath_;
        const glm::vec3 target = agent->requested_;
        Place(*agent, agent->transform().position(), kPlacementSearch);
        if (walking && agent->isOnSurface()) PlanPath(*agent, target);
    }
}

void WalkableSurface::Register(NavAgent& agent) {
    agent.surface_ = this;
    agents_.push_back(&agent);
    if (crowd_ && static_cast<int>(agents_.size()) > crowdCapacity_) {
        Rehome(CrowdCapacityFor(agents_.size(), crowdCapacity_));  // places the newcomer too
        return;
    }
    Place(agent, agent.transform().position(), kPlacementSearch);
}

void WalkableSurface::Unregister(NavAgent& agent) {
    Leave(agent);
    std::erase(agents_, &agent);
    agent.surface_ = nullptr;
    agent.hasPath_ = false;
    agent.hasRequest_ = false;
    agent.velocity_ = glm::vec3(0.0f);
    agent.desiredVelocity_ = glm::vec3(0.0f);
    agent.remaining_ = 0.0f;
    agent.destination_ = agent.transform().position();
}

bool WalkableSurface::Place(NavAgent& agent, const glm::vec3& position, const glm::vec3& searchHalfExtents) {
    Leave(agent);
    agent.hasPath_ = false;
    agent.hasRequest_ = false;
    agent.velocity_ = glm::vec3(0.0f);
    agent.desiredVelocity_ = glm::vec3(0.0f);
    agent.remaining_ = 0.0f;
    agent.destination_ = position;
    agent.placedAt_ = agent.transform().position();
    if (!crowd_) return false;

    dtPolyRef ref = 0;
    glm::vec3 nearest = position;
    if (dtStatusFailed(query_->findNearestPoly(&position.x, &searchHalfExtents.x, crowd_->getFilter(0), &ref,
                                               &nearest.x)) ||
        !ref) {
        return false;
    }
    const dtCrowdAgentParams params = ParametersOf(agent);
    const int index = crowd_->addAgent(&nearest.x, &params);
    if (index < 0) return false;
    agent.crowdIndex_ = index;
    agent.destination_ = nearest;
    agent.transform().SetPosition(nearest);
    agent.placedAt_ = agent.transform().position();
    return true;
}

void WalkableSurface::Leave(NavAgent& agent) {
    if (agent.crowdIndex_ < 0) return;
    if (crowd_) crowd_->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
}

void WalkableSurface::FollowMovedTransform(NavAgent& agent) {
    const glm::vec3 now = agent.transform().position();
    const glm::vec3 moved = now - agent.placedAt_;
    if (glm::dot(moved, moved) <= kMovedByHand * kMovedByHand) return;
    const bool walking = agent.hasPath_;
    const glm::vec3 target = agent.requested_;
    Place(agent, now, kPlacementSearch);
    if (walking && agent.isOnSurface()) PlanPath(agent, target);
}

// ---------------------------------------------------------------------------------------------
// Orders

bool WalkableSurface::SetDestination(NavAgent& agent, const glm::vec3& target) {
    if (!crowd_) return false;
    FollowMovedTransform(agent);
    if (!agent.isOnSurface()) return false;
    // Told the same place again (a formation does so every frame): keep walking, or stay arrived.
    if (agent.hasRequest_ && agent.requested_ == target) return true;
    return PlanPath(agent, target);
}

bool WalkableSurface::Warp(NavAgent& agent, const glm::vec3& position) {
    if (Place(agent, position, kPlacementSearch)) return true;
    agent.transform().SetPosition(position);
    agent.placedAt_ = agent.transform().position();
    return false;
}

void WalkableSurface::ResetPath(NavAgent& agent) {
    agent.hasRequest_ = false;
    if (!agent.isOnSurface()) return;
    Arrive(agent, *crowd_->getEditableAgent(agent.crowdIndex_), Arrival::GiveUp);
}

bool WalkableSurface::PlanPath(NavAgent& agent, const glm::vec3& target) {
    dtCrowdAgent& crowdAgent = *crowd_->getEditableAgent(agent.crowdIndex_);
    const dtQueryFilter* filter = crowd_->getFilter(0);

    dtPolyRef endRef = 0;
    glm::vec3 end(0.0f);
    if (dtStatusFailed(query_->findNearestPoly(&target.x, &kDestinationSearch.x, filter, &endRef, &end.x)) ||
        !endRef) {
        return false;
    }
    const dtPolyRef startRef = crowdAgent.corridor.getFirstPoly();
    OffTheCorner(*navMesh_, startRef, crowdAgent.npos);
    std::array<dtPolyRef, kMaxPathPolys> path{};
    int count = 0;
    const dtStatus status = query_->findPath(startRef, endRef, crowdAgent.npos, &end.x, filter, path.data(),
                                             &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;

    // Ground that is not connected (or a path too long to keep): head for the nearest point the
    // path does reach.
    glm::vec3 goal = end;
    if (path[count - 1] != endRef) goal = EndShort(*query_, path.data(), count, end);
    const dtPolyRef last = path[count - 1];

    crowdAgent.corridor.reset(startRef, crowdAgent.npos);
    crowdAgent.corridor.setCorridor(&goal.x, path.data(), count);
    crowdAgent.targetRef = last;
    dtVcopy(crowdAgent.targetPos, &goal.x);
    crowdAgent.targetState = DT_CROWDAGENT_TARGET_VALID;
    crowdAgent.targetReplan = false;
    crowdAgent.targetReplanTime = 0.0f;
    crowdAgent.targetPathqRef = DT_PATHQ_INVALID;
    crowdAgent.partial = last != endRef;
    crowdAgent.ncorners = crowdAgent.corridor.findCorners(crowdAgent.cornerVerts, crowdAgent.cornerFlags,
                                                          crowdAgent.cornerPolys, DT_CROWDAGENT_MAX_CORNERS,
                                                          query_.get(), filter);

    agent.hasPath_ = true;
    agent.hasRequest_ = true;
    agent.requested_ = target;
    agent.destination_ = goal;
    UpdateProgress(agent, crowdAgent);
    if (agent.hasPath_ && crowdAgent.ncorners > 0) {
        // What the next crowd update will want, so that a caller looking right away sees it.
        glm::vec3 toCorner(crowdAgent.cornerVerts[0] - crowdAgent.npos[0], 0.0f,
                           crowdAgent.cornerVerts[2] - crowdAgent.npos[2]);
        const float length = glm::length(toCorner);
        if (length > 1e-6f) {
            const float slowDown = crowdAgent.params.radius * 2.0f;
            const float scale = std::min(agent.remaining_, slowDown) / slowDown;
            toCorner *= crowdAgent.params.maxSpeed * scale / length;
        }
        dtVcopy(crowdAgent.dvel, &toCorner.x);
        agent.desiredVelocity_ = toCorner;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The frame

dtCrowdAgentParams WalkableSurface::ParametersOf(const NavAgent& agent) const {
    dtCrowdAgentParams params{};
    params.radius = std::max(agent.radius, 0.01f);
    params.height = agentHeight_;
    params.maxAcceleration = std::max(agent.acceleration, 0.0f);
    params.maxSpeed = std::max(agent.speed, 0.0f);
    // No neighbours: agents walk through each other (see the class comment).
    params.collisionQueryRange = 0.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = 0.0f;
    params.updateFlags = kUpdateFlags;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = nullptr;
    return params;
}

void WalkableSurface::Step(float deltaTime) {
    UpdateChangedTiles(settings.tilesPerStep);
    if (!crowd_) return;
    for (NavAgent* agent : agents_)
        FollowMovedTransform(*agent);
    for (const NavAgent* agent : agents_) {
        if (!agent->isOnSurface()) continue;
        const dtCrowdAgentParams params = ParametersOf(*agent);
        crowd_->updateAgentParameters(agent->crowdIndex_, &params);
    }
    if (deltaTime > 0.0f) crowd_->update(deltaTime, nullptr);
    for (NavAgent* agent : agents_) {
        if (!agent->isOnSurface()) continue;
        dtCrowdAgent& crowdAgent = *crowd_->getEditableAgent(agent->crowdIndex_);
        if (agent->hasPath_) UpdateProgress(*agent, crowdAgent);
        agent->velocity_ = glm::vec3(crowdAgent.vel[0], crowdAgent.vel[1], crowdAgent.vel[2]);
        agent->desiredVelocity_ = glm::vec3(crowdAgent.dvel[0], crowdAgent.dvel[1], crowdAgent.dvel[2]);
        WriteTransform(*agent, crowdAgent, deltaTime);
    }
}

void WalkableSurface::UpdateProgress(NavAgent& agent, dtCrowdAgent& crowdAgent) {
    const int corners = crowdAgent.ncorners;
    float remaining = 0.0f;
    bool endInSight = true;
    if (corners == 0) {
        remaining = PlanarDistance(crowdAgent.npos, &agent.destination_.x);
    } else {
        remaining = PlanarDistance(crowdAgent.npos, crowdAgent.cornerVerts);
        for (int i = 1; i < corners; ++i) {
            remaining += PlanarDistance(&crowdAgent.cornerVerts[(i - 1) * 3], &crowdAgent.cornerVerts[i * 3]);
        }
        endInSight = (crowdAgent.cornerFlags[corners - 1] & DT_STRAIGHTPATH_END) != 0;
        // Beyond the corners in sight the path is at least as long as the straight line.
        if (!endInSight)
            remaining += PlanarDistance(&crowdAgent.cornerVerts[(corners - 1) * 3], &agent.destination_.x);
    }
    agent.remaining_ = remaining;
    if (!endInSight) return;
    if (remaining <= agent.stoppingDistance) {
        Arrive(agent, crowdAgent, Arrival::StopHere);
    } else if (remaining <= kSnapDistance) {
        Arrive(agent, crowdAgent, Arrival::SetDown);
    } else if (corners == 0) {
        // The corridor has nowhere left to lead (it only happens at its very end): stay here.
        Arrive(agent, crowdAgent, Arrival::GiveUp);
    }
}

void WalkableSurface::Arrive(NavAgent& agent, dtCrowdAgent& crowdAgent, Arrival arrival) {
    crowd_->resetMoveTarget(agent.crowdIndex_);
    if (arrival == Arrival::SetDown) {
        crowdAgent.corridor.movePosition(&agent.destination_.x, query_.get(), crowd_->getFilter(0));
        dtVcopy(crowdAgent.npos, crowdAgent.corridor.getPos());
    }
    dtVset(crowdAgent.vel, 0.0f, 0.0f, 0.0f);
    dtVset(crowdAgent.dvel, 0.0f, 0.0f, 0.0f);
    dtVset(crowdAgent.nvel, 0.0f, 0.0f, 0.0f);
    crowdAgent.ncorners = 0;
    crowdAgent.desiredSpeed = 0.0f;
    agent.hasPath_ = false;
    agent.velocity_ = glm::vec3(0.0f);
    agent.desiredVelocity_ = glm::vec3(0.0f);
    if (arrival == Arrival::StopHere) {
        agent.remaining_ = PlanarDistance(crowdAgent.npos, &agent.destination_.x);
    } else {
        // Where it stands is as close as it gets.
        agent.destination_ = glm::vec3(crowdAgent.npos[0], crowdAgent.npos[1], crowdAgent.npos[2]);
        agent.remaining_ = 0.0f;
    }
}

void WalkableSurface::WriteTransform(NavAgent& agent, const dtCrowdAgent& crowdAgent, float deltaTime) {
    Transform& transform = agent.transform();
    const glm::vec3 position(crowdAgent.npos[0], crowdAgent.npos[1], crowdAgent.npos[2]);
    const glm::vec3 offset = position - agent.placedAt_;
    if (glm::dot(offset, offset) > 0.0f) {
        transform.SetPosition(position);
        agent.placedAt_ = transform.position();
    }
    const float vx = crowdAgent.vel[0];
    const float vz = crowdAgent.vel[2];
    if (vx * vx + vz * vz < 1e-8f) return;
    float yaw = std::atan2(vx, vz);
    if (agent.angularSpeed > 0.0f) {
        const glm::vec3 forward = transform.forward();
        const float current = std::atan2(forward.x, forward.z);
        const float turn = std::remainder(yaw - current, 2.0f * glm::pi<float>());
        const float most = glm::radians(agent.angularSpeed) * deltaTime;
        yaw = current + std::clamp(turn, -most, most);
    }
    transform.SetRotation(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace platform
