#pragma once
// Outline helpers of the colliders: cleaning point lists and cutting simple
// polygons into convex pieces that the solver takes.
#include <vector>

#include "engine/core/Math.h"

namespace eng::geometry {

// Twice the signed area (positive when counter-clockwise).
float twiceArea(const std::vector<Vec2>& pts);
// Drops repeated points (and a last point that closes the loop).
std::vector<Vec2> cleanOutline(const std::vector<Vec2>& pts);
bool isConvex(const std::vector<Vec2>& pts);
// Ear clipping of a simple polygon of either winding into counter-clockwise
// triangles. Returns false (with the triangles found so far) when the
// outline crosses itself.
bool triangulate(const std::vector<Vec2>& pts, std::vector<std::vector<Vec2>>& out);

}  // namespace eng::geometry
