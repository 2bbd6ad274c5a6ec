#pragma once
// The grid path finder of a room: the component that content puts on the
// object "AStar", holding the room's grid. The first search scans the grid
// when its start has not; after that it is rescanned only when asked (a
// door opened, possession changed the obstacle settings).
//
// Scene fields: "grid" (the GridGraph settings: "center", "width", "depth",
// "nodeSize", "obstacleMask", "obstacleTest" (0 circle, 1 point),
// "diameter"), "scanOnStart" (default true).
#include "engine/path/GridGraph.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace eng {

class PathFinder : public Component {
public:
    // The path finder of the current world that was enabled last, or null.
    static PathFinder* active();

    // The grid (a room has one); its settings may be changed before a scan.
    GridGraph& grid() { return grid_; }
    const GridGraph& grid() const { return grid_; }
    // Scans the whole grid again with its current settings.
    void scan();
    // A path now, scanning first if the grid never was.
    PathPtr findPath(Vec3 start, Vec3 end);

    bool scanOnStart = true;

    void start() override;
    void engineEnabled() override;
    void engineDisabled() override;

    static void describeFields(ClassBuilder<PathFinder>& c);

private:
    GridGraph grid_;
};

}  // namespace eng
