#pragma once
// An axis-aligned box in world units, as renderers report what they cover.
#include <algorithm>

#include "engine/core/Math.h"

namespace eng {

struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size on each axis

    constexpr Bounds() = default;
    constexpr Bounds(Vec3 c, Vec3 size) : center(c), extents(size * 0.5f) {}
    static Bounds fromMinMax(Vec3 lo, Vec3 hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }

    constexpr Vec3 size() const { return extents * 2.0f; }
    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }

    void encapsulate(Vec3 p) {
        Vec3 lo = min(), hi = max();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        *this = fromMinMax(lo, hi);
    }
    constexpr bool contains(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    constexpr bool intersects(const Bounds& o) const {
        Vec3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    constexpr bool operator==(const Bounds&) const = default;
};

// The bounds of a set of points (an empty box at the origin for none).
template <typename It>
Bounds boundsOf(It first, It last) {
    if (first == last) return {};
    Vec3 lo = *first, hi = *first;
    for (It it = first; it != last; ++it) {
        lo = {std::min(lo.x, it->x), std::min(lo.y, it->y), std::min(lo.z, it->z)};
        hi = {std::max(hi.x, it->x), std::max(hi.y, it->y), std::max(hi.z, it->z)};
    }
    return Bounds::fromMinMax(lo, hi);
}

}  // namespace eng
