/*
 * Scanning turns the settings into a byte per node, free or blocked, and path queries run A* over
 * those bytes. scan() copies the settings into cols_, rows_, size_, origin_ and z_, so an edit to
 * a public setting has no effect until the next scan. Changes to walkable_ raise linksDirty_, and
 * refreshLinks() rebuilds the move bits and area numbers before findPath() or area() reads them.
 * findPath() chooses two nodes of the same area and search() joins them. Const queries write the
 * mutable caches and scratch buffers, so calls on one grid must not overlap.
 */
#include "engine/path/GridGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

namespace {

// Moves, one bit each: four straight ones, then four diagonal ones.
constexpr int kDx[8] = {1, -1, 0, 0, 1, -1, 1, -1};
constexpr int kDy[8] = {0, 0, 1, -1, 1, 1, -1, -1};
// Costs in thousandths of a node size.
constexpr uint32_t kStraight = 1000, kDiagonal = 1414;
// The index d is shared by kDx, kDy, kCost and the bits of links_, so all must keep the same
// order; the area fill counts on 0 to 3 being the straight moves.
constexpr uint32_t kCost[8] = {kStraight, kStraight, kStraight, kStraight, kDiagonal, kDiagonal, kDiagonal, kDiagonal};
constexpr int64_t kMaxNodes = int64_t(1) << 24;

// Octile distance: the cost of the best path on an empty grid, so A* with it
// finds shortest paths.
inline uint32_t octile(int dx, int dy) {
    uint32_t ax = uint32_t(dx < 0 ? -dx : dx), ay = uint32_t(dy < 0 ? -dy : dy);
    // The shorter axis is covered diagonally and the rest straight: for dx 5 and dy 2 this gives
    // 5000 + 414 * 2 = 5828, the same as two diagonals (2828) and three straights (3000).
    return ax > ay ? kStraight * ax + (kDiagonal - kStraight) * ay : kStraight * ay + (kDiagonal - kStraight) * ax;
}

}  // namespace

void GridGraph::describe(StructFields<GridGraph>& f) {
    f.field("center", &GridGraph::center)
        .field("width", &GridGraph::width)
        .field("depth", &GridGraph::depth)
        .field("nodeSize", &GridGraph::nodeSize)
        .field("obstacleMask", &GridGraph::obstacleMask)
        .field("obstacleTest", &GridGraph::obstacleTest)
        .field("diameter", &GridGraph::diameter);
}

// --- layout

void GridGraph::scan() {
    // Set even when the settings are refused, so PathFinder does not scan again on each request;
    // findPath() then fails because walkable_ is empty.
    scanned_ = true;
    linksDirty_ = true;
    const bool sane = width > 0 && depth > 0 && int64_t(width) * depth <= kMaxNodes && std::isfinite(nodeSize) &&
                      nodeSize > 0 && std::isfinite(diameter) && diameter >= 0 && std::isfinite(center.x) &&
                      std::isfinite(center.y);
    if (!sane) {
        logError("Grid graph: cannot scan ", width, " x ", depth, " nodes of size ", nodeSize, " (diameter ", diameter,
                 "); the grid stays empty");
        cols_ = rows_ = 0;
        walkable_.clear();
        return;
    }
    cols_ = width;
    rows_ = depth;
    size_ = nodeSize;
    // origin_ is the outer corner, not a node centre: 10 nodes of size 1 around 0 start at -5,
    // with centres from -4.5 to 4.5.
    origin_ = {center.x - float(cols_) * size_ / 2, center.y - float(rows_) * size_ / 2};
    z_ = center.z;
    walkable_.assign(size_t(cols_) * size_t(rows_), 1);

    PhysicsSystem* physics = PhysicsSystem::current();
    if (!physics) return;
    const float r = obstacleTest == ObstacleTest::Circle ? diameter * size_ / 2 : 0;
    // Grown by r on each side, so that a collider just outside the grid still blocks border nodes
    // whose circle it touches.
    const Vec2 extent{float(cols_) * size_ + 2 * r, float(rows_) * size_ + 2 * r};
    const Vec2 middle = origin_ + Vec2{float(cols_) * size_ / 2, float(rows_) * size_ / 2};
    // Each obstacle marks the nodes under its bounds, rather than each node
    // asking the world: a room's few colliders cover few nodes.
    for (Collider2D* c : physics->overlapBox(middle, extent, 0, obstacleMask, false)) {
        const Rect b = c->bounds();
        // Inverts the centre formula origin + (i + 0.5) * size to find the centres within r of the
        // bounds. With origin 0, size 1 and r 0.5, bounds from 2.2 to 3.1 give ceil(1.2) = 2 and
        // floor(3.1) = 3.
        auto first = [&](float lo, float o) { return int(std::ceil((lo - r - o) / size_ - 0.5f)); };
        auto last = [&](float hi, float o) { return int(std::floor((hi + r - o) / size_ - 0.5f)); };
        const int x0 = std::max(0, first(b.xMin(), origin_.x)), x1 = std::min(cols_ - 1, last(b.xMax(), origin_.x));
        const int y0 = std::max(0, first(b.yMin(), origin_.y)), y1 = std::min(rows_ - 1, last(b.yMax(), origin_.y));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint8_t& w = walkable_[size_t(index({x, y}))];
                if (!w) continue;
                Vec2 p = nodePosition({x, y}).xy();
                // The bounds only shortlist nodes; this exact test keeps nodes free beside a round
                // or rotated shape. A zero radius, from the point test or a zero diameter, tests
                // the centre alone.
                if (r > 0 ? c->overlapsCircle(p, r) : c->overlapPoint(p)) w = 0;
            }
    }
}

void GridGraph::setWalkable(GridCoord c, bool walkable) {
    if (!contains(c)) return;
    walkable_[size_t(index(c))] = walkable ? 1 : 0;
    linksDirty_ = true;
}

GridCoord GridGraph::nodeAt(Vec2 p) const {
    if (cols_ == 0) return {};
    auto cell = [&](float v, float o, int n) {
        // Clamped while still a float, because converting an out-of-range float to int is
        // undefined. With 10 columns, -3 gives 0 and 250 gives 9.
        float f = std::floor((v - o) / size_);
        if (!(f >= 0)) return 0;  // NaN lands on 0 too
        return f >= float(n - 1) ? n - 1 : int(f);
    };
    return {cell(p.x, origin_.x, cols_), cell(p.y, origin_.y, rows_)};
}

Vec3 GridGraph::nodePosition(GridCoord c) const {
    return {origin_.x + (float(c.x) + 0.5f) * size_, origin_.y + (float(c.y) + 0.5f) * size_, z_};
}

uint32_t GridGraph::area(GridCoord c) const {
    if (!contains(c)) return 0;
    refreshLinks();
    return areas_[size_t(index(c))];
}

void GridGraph::refreshLinks() const {
    if (!linksDirty_) return;
    linksDirty_ = false;
    const size_t n = walkable_.size();
    links_.assign(n, 0);
    areas_.assign(n, 0);
    auto free = [&](int x, int y) { return x >= 0 && y >= 0 && x < cols_ && y < rows_ && walkable_[size_t(y * cols_ + x)]; };
    for (int y = 0; y < rows_; ++y)
        for (int x = 0; x < cols_; ++x) {
            if (!walkable_[size_t(y * cols_ + x)]) continue;
            uint8_t bits = 0;
            for (int d = 0; d < 4; ++d)
                if (free(x + kDx[d], y + kDy[d])) bits |= uint8_t(1u << d);
            // A diagonal step needs both sides free: no cutting a corner.
            for (int d = 4; d < 8; ++d)
                if (free(x + kDx[d], y + kDy[d]) && free(x + kDx[d], y) && free(x, y + kDy[d])) bits |= uint8_t(1u << d);
            links_[size_t(y * cols_ + x)] = bits;
        }
    // Without corner cutting a diagonal step always has a straight way
    // round, so the straight moves decide the areas.
    std::vector<int> stack;
    uint32_t next = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!walkable_[i] || areas_[i]) continue;
        // Numbered when pushed, not when popped, so a node enters the stack once. Numbers start at
        // 1, since 0 means blocked or not yet visited.
        areas_[i] = ++next;
        stack.push_back(int(i));
        while (!stack.empty()) {
            int cur = stack.back();
            stack.pop_back();
            for (int d = 0; d < 4; ++d) {
                if (!(links_[size_t(cur)] & (1u << d))) continue;
                int nb = cur + kDx[d] + kDy[d] * cols_;
                if (!areas_[size_t(nb)]) {
                    areas_[size_t(nb)] = next;
                    stack.push_back(nb);
                }
            }
        }
    }
}

int GridGraph::nearestNode(Vec2 p, uint32_t areaId) const {
    // Looks at square rings around the node under p, nearest ring first. areas_ is read as it
    // stands, so a caller passing an areaId must refresh the links before.
    const GridCoord c0 = nodeAt(p);
    const float d0 = Vec2::distance(p, nodePosition(c0).xy());
    int best = -1;
    float bestDist = std::numeric_limits<float>::infinity();
    auto consider = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= cols_ || y >= rows_) return;
        const size_t i = size_t(y * cols_ + x);
        if (!walkable_[i] || (areaId && areas_[i] != areaId)) return;
        float d = Vec2::distance(p, nodePosition({x, y}).xy());
        if (d < bestDist) {
            bestDist = d;
            best = int(i);
        }
    };
    const int rings = std::max(cols_, rows_);
    // d0 is taken off because p may lie away from the centre of c0. With size 1, d0 0.3 and a best
    // of 1.2, ring 2 is at least 1.7 away, so the search ends there.
    for (int k = 0; k <= rings; ++k) {
        // Every node of ring k is at least k nodes from c0.
        if (float(k) * size_ - d0 > bestDist) break;
        if (k == 0) {
            consider(c0.x, c0.y);
            continue;
        }
        for (int x = c0.x - k; x <= c0.x + k; ++x) {
            consider(x, c0.y - k);
            consider(x, c0.y + k);
        }
        for (int y = c0.y - k + 1; y <= c0.y + k - 1; ++y) {
            consider(c0.x - k, y);
            consider(c0.x + k, y);
        }
    }
    return best;
}

// --- search

bool GridGraph::search(int from, int to, std::vector<int>& out) const {
    const size_t n = walkable_.size();
    if (state_.size() != n) {
        state_.assign(n, {0, -1, 0});
        searchStamp_ = 0;
    }
    if (searchStamp_ > 0xFFFFFFF0u) {
        for (NodeState& s : state_) s.stamp = 0;
        searchStamp_ = 0;
    }
    searchStamp_ += 2;
    // Open stamps are even and closed ones odd, and both grow with each search until the reset
    // above, so states left by earlier searches count as unseen without clearing. The third search
    // uses 6 and 7; a node stamped 5 is new to it.
    const uint32_t open = searchStamp_, closed = searchStamp_ + 1;
    const int gx = to % cols_, gy = to / cols_;
    int offset[8];
    for (int d = 0; d < 8; ++d) offset[d] = kDx[d] + kDy[d] * cols_;

    // The open list is a ring of buckets, one per value of the estimate: a
    // consistent estimate never falls, and never rises by more than two
    // diagonal steps in one move, so every open value fits in the ring.
    // Within a bucket the last in comes out first, which favours the nodes
    // that have come furthest. A bit per bucket finds the next full one.
    constexpr uint32_t kRing = 4096, kMask = kRing - 1;
    static_assert(kRing > 2 * kDiagonal);
    // Left uninitialised: head[b] is read only while the bucket's bit in full is set.
    int32_t head[kRing];
    uint64_t full[kRing / 64] = {};
    std::vector<Entry>& entries = entries_;
    entries.clear();
    auto push = [&](uint32_t f, uint32_t node) {
        const uint32_t b = f & kMask;
        uint64_t& word = full[b >> 6];
        const uint64_t bit = uint64_t(1) << (b & 63);
        entries.push_back({node, (word & bit) ? head[b] : -1});
        head[b] = int32_t(entries.size() - 1);
        word |= bit;
    };
    uint32_t at = 0;  // bucket of the lowest open estimate
    auto pop = [&](uint32_t& node) {
        uint32_t w = at >> 6;
        // Buckets before `at` are masked out of the first word, as they hold estimates one turn of
        // the ring later. The loop goes through all 64 words and ends on the first one again,
        // unmasked, to find those too.
        uint64_t bits = full[w] & (~uint64_t(0) << (at & 63));
        for (uint32_t k = 0; !bits; ++k) {
            if (k == kRing / 64) return false;
            w = (w + 1) & (kRing / 64 - 1);
            bits = full[w];
        }
        const uint32_t b = (w << 6) | uint32_t(__builtin_ctzll(bits));
        const Entry& e = entries[size_t(head[b])];
        node = e.node;
        head[b] = e.next;
        if (e.next < 0) full[w] &= ~(uint64_t(1) << (b & 63));
        at = b;
        return true;
    };

    NodeState* st = state_.data();
    const uint8_t* links = links_.data();
    st[from] = {0, -1, open};
    const uint32_t f0 = octile(from % cols_ - gx, from / cols_ - gy);
    at = f0 & kMask;
    push(f0, uint32_t(from));
    uint32_t cur = 0;
    while (pop(cur)) {
        NodeState& c = st[cur];
        if (c.stamp == closed) continue;  // a stale entry: the node was reached cheaper
        c.stamp = closed;
        // Tested on leaving the open list, not on entering it, because only then is the cost
        // final.
        if (int(cur) == to) {
            out.clear();
            for (int i = int(cur); i >= 0; i = st[i].parent) out.push_back(i);
            std::reverse(out.begin(), out.end());
            return true;
        }
        const uint32_t g = c.cost;
        const int cx = int(cur) % cols_ - gx, cy = int(cur) / cols_ - gy;
        for (unsigned bits = links[cur]; bits; bits &= bits - 1) {
            const int d = __builtin_ctz(bits);
            const uint32_t nb = uint32_t(int(cur) + offset[d]);
            NodeState& s = st[nb];
            if (s.stamp == closed) continue;
            const uint32_t ng = g + kCost[d];
            if (s.stamp == open && ng >= s.cost) continue;
            s = {ng, int32_t(cur), open};
            // A cheaper way adds a second entry instead of moving the first; the old one is
            // dropped when popped, as the node is closed by then.
            push(ng + octile(cx + kDx[d], cy + kDy[d]), nb);
        }
    }
    return false;
}

PathPtr GridGraph::findPath(Vec3 start, Vec3 end) const {
    auto path = std::make_shared<Path>();
    path->start = start;
    path->end = end;
    auto fail = [&](std::string why) {
        path->error = true;
        path->errorLog = std::move(why);
        return path;
    };
    if (!scanned_) return fail("the grid has not been scanned");
    if (walkable_.empty()) return fail("the grid has no nodes");
    refreshLinks();

    int from = index(nodeAt(start.xy()));
    if (!walkable_[size_t(from)]) from = nearestNode(start.xy(), 0);
    if (from < 0) return fail("every node of the grid is blocked");
    const uint32_t reach = areas_[size_t(from)];
    int to = index(nodeAt(end.xy()));
    // The start node itself belongs to `reach`, so a finite end has a candidate, though it may be
    // the start.
    if (!walkable_[size_t(to)]) to = nearestNode(end.xy(), reach);
    else if (areas_[size_t(to)] != reach) return fail("the goal cannot be reached from the start");

    std::vector<int> nodes;
    if (!search(from, to, nodes)) return fail("the goal cannot be reached from the start");

    // A point brought onto the square of its node.
    auto onNode = [&](Vec2 p, int node) {
        Vec3 c = nodePosition(coord(node));
        const float h = size_ / 2;
        return Vec2{std::clamp(p.x, c.x - h, c.x + h), std::clamp(p.y, c.y - h, c.y + h)};
    };
    path->nodes.reserve(nodes.size());
    path->waypoints.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        path->nodes.push_back(coord(nodes[i]));
        Vec2 p = nodePosition(coord(nodes[i])).xy();
        float z = start.z;
        // The last node is checked first, so a path of one node gets a single waypoint, at the
        // goal.
        if (i + 1 == nodes.size()) {
            p = onNode(end.xy(), nodes[i]);
            z = end.z;
        } else if (i == 0) {
            p = onNode(start.xy(), nodes[i]);
        }
        path->waypoints.push_back({p.x, p.y, z});
    }
    return path;
}

}  // namespace eng
