/*
 * Works on plain point lists: signed area, point welding, a convexity test and ear clipping into
 * triangles. The sign of cross() carries the logic: positive for a left turn, zero for a straight
 * corner. triangulate() uses twiceArea() to bring its copy into counter-clockwise order first,
 * because inTriangle() and the corner test hold for that winding alone.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace eng::geometry {

namespace {
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Inside or on the edges of the counter-clockwise triangle abc.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}
}  // namespace

// Shoelace sum: for the corners (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1, 0, which gives 2
// for an area of 1.
float twiceArea(const std::vector<Vec2>& pts) {
    float a = 0;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        Vec2 p = pts[i], q = pts[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

std::vector<Vec2> cleanOutline(const std::vector<Vec2>& pts) {
    // Compared with squared lengths, so points up to 0.001 apart merge.
    constexpr float kWeld = 1e-6f;
    std::vector<Vec2> out;
    for (Vec2 p : pts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (!out.empty() && (p - out.back()).sqrLength() <= kWeld) continue;
        out.push_back(p);
    }
    while (out.size() > 1 && (out.front() - out.back()).sqrLength() <= kWeld) out.pop_back();
    return out;
}

bool isConvex(const std::vector<Vec2>& pts) {
    const size_t n = pts.size();
    if (n < 3) return false;
    float sign = 0;
    for (size_t i = 0; i < n; ++i) {
        float c = cross(pts[i], pts[(i + 1) % n], pts[(i + 2) % n]);
        if (c == 0) continue;
        if (sign == 0) sign = c;
        else if ((c > 0) != (sign > 0)) return false;
    }
    // The sign is still 0 when all corners are straight; such a line is not convex.
    return sign != 0;
}

bool triangulate(const std::vector<Vec2>& input, std::vector<std::vector<Vec2>>& out) {
    std::vector<Vec2> pts = input;
    if (pts.size() < 3) return false;
    if (twiceArea(pts) < 0) std::reverse(pts.begin(), pts.end());
    std::vector<size_t> idx(pts.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;

    while (idx.size() > 3) {
        const size_t n = idx.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            Vec2 a = pts[idx[(i + n - 1) % n]], b = pts[idx[i]], c = pts[idx[(i + 1) % n]];
            float turn = cross(a, b, c);
            if (turn < 0) continue;  // reflex corner
            if (turn == 0) {
                // A straight corner adds nothing: drop it.
                idx.erase(idx.begin() + long(i));
                clipped = true;
                break;
            }
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) continue;
                Vec2 p = pts[idx[k]];
                // inTriangle() counts corners as inside, so another index at the same place would
                // block this ear.
                if (p == a || p == b || p == c) continue;
                if (inTriangle(p, a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        // A round without an ear would repeat forever.
        if (!clipped) return false;
    }
    Vec2 a = pts[idx[0]], b = pts[idx[1]], c = pts[idx[2]];
    // A flat last triangle is left out, yet the cut counts as done.
    if (cross(a, b, c) > 0) out.push_back({a, b, c});
    return true;
}

}  // namespace eng::geometry
