#pragma once
// The answer to one path request.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

// A node of a grid: column x, row y (row 0 at the bottom).
struct GridCoord {
    int x = 0, y = 0;
    constexpr bool operator==(const GridCoord&) const = default;
};

struct Path {
    Vec3 start, end;  // as asked
    // One point per node, in world units, from the start to the goal. The
    // first is the start and the last the end, each brought onto its node's
    // square when it lies outside it (a goal in an obstacle ends on the
    // nearest node that can be reached). The points take the start's depth,
    // the last one the end's.
    std::vector<Vec3> waypoints;
    std::vector<GridCoord> nodes;
    // Set when no path could be made; errorLog says why, and the lists are empty.
    bool error = false;
    std::string errorLog;
};

using PathPtr = std::shared_ptr<Path>;
using PathCallback = std::function<void(const PathPtr&)>;

}  // namespace eng
