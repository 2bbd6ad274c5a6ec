#pragma once
// A grid of square nodes in the world's x-y plane, for the paths of moving agents.
// The settings below are public: content gives them (as the "grid" field of
// a PathFinder) and the game changes them at run time; a scan applies them.
//
// A scan marks a node blocked where a collider on a layer of obstacleMask
// overlaps the node's circle of `diameter` node sizes (or, with the point
// test, holds the node's centre). Paths move between the 8 neighbours of a
// node and never cut the corner of a blocked node; they are the shortest
// such paths (a straight step costs 1, a diagonal one 1.414).
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/path/Path.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/FieldTraits.h"

namespace eng {

enum class ObstacleTest { Circle = 0, Point = 1 };

class GridGraph {
public:
    // --- settings
    Vec3 center;          // world centre of the grid
    int width = 10;       // nodes along x
    int depth = 10;       // nodes along y
    float nodeSize = 1;   // world units
    uint32_t obstacleMask = kDefaultRaycastLayers;
    ObstacleTest obstacleTest = ObstacleTest::Circle;
    float diameter = 1;   // of the circle test, in node sizes

    static void describe(StructFields<GridGraph>& f);

    // Sizes the grid from the settings and marks the nodes that the
    // colliders of the current world block (all are free without physics).
    // Bad settings (no nodes, a size that is not positive) leave an empty grid.
    void scan();
    bool scanned() const { return scanned_; }

    int nodeCount() const { return int(walkable_.size()); }
    bool contains(GridCoord c) const { return c.x >= 0 && c.y >= 0 && c.x < cols_ && c.y < rows_; }
    bool walkable(GridCoord c) const { return contains(c) && walkable_[index(c)]; }
    // Marks a node by hand (tools, tests); the next search sees it.
    void setWalkable(GridCoord c, bool walkable);
    // The node under a point, brought inside the grid.
    GridCoord nodeAt(Vec2 p) const;
    Vec3 nodePosition(GridCoord c) const;
    // Nodes that reach each other share an area number; blocked nodes have 0.
    uint32_t area(GridCoord c) const;

    // The shortest path between the nodes under `start` and `end`. A start in
    // a blocked node leaves from the nearest free node; a goal in a blocked
    // node ends at the nearest node reachable from the start. A goal in
    // another area than the start fails at once.
    PathPtr findPath(Vec3 start, Vec3 end) const;

private:
    int index(GridCoord c) const { return c.y * cols_ + c.x; }
    GridCoord coord(int i) const { return {i % cols_, i / cols_}; }
    void refreshLinks() const;
    // Nearest free node to `p` (in `areaId` when not 0); -1 when none.
    int nearestNode(Vec2 p, uint32_t areaId) const;
    bool search(int from, int to, std::vector<int>& out) const;

    int cols_ = 0, rows_ = 0;
    float size_ = 1;
    Vec2 origin_;  // corner of node (0, 0)
    float z_ = 0;
    bool scanned_ = false;
    std::vector<uint8_t> walkable_;
    // Derived from walkable_ before a search: the moves each node allows
    // (one bit per direction) and the areas.
    mutable bool linksDirty_ = true;
    mutable std::vector<uint8_t> links_;
    mutable std::vector<uint32_t> areas_;
    // Search scratch, reused so that a search allocates nothing.
    struct NodeState {
        uint32_t cost;   // best cost found from the start
        int32_t parent;  // node it was reached from
        uint32_t stamp;  // search that wrote it: open, or open + 1 when closed
    };
    struct Entry {
        uint32_t node;
        int32_t next;  // next entry of the same bucket, -1: none
    };
    mutable std::vector<NodeState> state_;
    mutable uint32_t searchStamp_ = 0;
    mutable std::vector<Entry> entries_;
};

}  // namespace eng
