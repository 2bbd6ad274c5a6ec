// The grid: searches against a brute-force shortest path, goals and starts
// in obstacles, unreachable goals, waypoints, and scans of the colliders.
#include <cmath>
#include <limits>
#include <queue>
#include <random>

#include <gtest/gtest.h>

#include "engine/path/GridGraph.h"
#include "engine/path/PathFinder.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"
#include "tests/support/TestWorld.h"

namespace eng::test {
namespace {

// A grid of unit nodes with its corner at the origin, obstacles from a
// picture: '#' blocked, anything else free; the first line is the top row.
GridGraph gridFrom(const std::vector<std::string>& rows) {
    GridGraph g;
    // The first row sets the width, so the picture needs at least one row and the others must be
    // no shorter than it.
    g.width = int(rows[0].size());
    g.depth = int(rows.size());
    g.center = {float(g.width) / 2, float(g.depth) / 2, 0};
    // The scan builds the nodes, so it has to come before any of them is marked as blocked.
    g.scan();
    // The rows are read upside down: with five of them, y = 0 takes the last string, rows[4].
    for (int y = 0; y < g.depth; ++y)
        for (int x = 0; x < g.width; ++x)
            if (rows[size_t(g.depth - 1 - y)][size_t(x)] == '#') g.setWalkable({x, y}, false);
    return g;
}

// The centre of a node in world units, for grids whose corner is at the origin: node (0, 2) gives
// (0.5, 2.5).
Vec3 at(int x, int y) { return {float(x) + 0.5f, float(y) + 0.5f, 0}; }

// The same moves and costs as the grid, searched the slow, obvious way.
double bruteForceCost(const GridGraph& g, GridCoord from, GridCoord to) {
    const int w = g.width, h = g.depth;
    // Nodes are stored row by row as y * w + x. Infinity stands for a node not reached yet, and it
    // is also what the caller gets when there is no way through.
    std::vector<double> dist(size_t(w * h), std::numeric_limits<double>::infinity());
    using Item = std::pair<double, int>;
    // std::greater puts the cheapest entry on top, which a search in order of cost needs. The
    // default would give the dearest first.
    std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
    dist[size_t(from.y * w + from.x)] = 0;
    q.push({0, from.y * w + from.x});
    while (!q.empty()) {
        auto [d, i] = q.top();
        q.pop();
        // A node is pushed again when a cheaper way to it is found, and the older entry stays in
        // the queue. This skips such leftovers.
        if (d > dist[size_t(i)]) continue;
        int x = i % w, y = i / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                // This relies on walkable being false outside the grid. At x = 0 the left
                // neighbour is -1, and without the check its index would fall on the row before.
                if (!g.walkable({x + dx, y + dy})) continue;
                // A diagonal step needs both nodes beside it to be free, so a path can't squeeze
                // past the corner of an obstacle.
                if (dx && dy && (!g.walkable({x + dx, y}) || !g.walkable({x, y + dy}))) continue;
                // A diagonal costs 1.414, not the exact square root of 2. walk uses the same
                // number, so the two sums can be compared closely.
                double nd = d + (dx && dy ? 1.414 : 1.0);
                int j = (y + dy) * w + x + dx;
                // The small margin keeps rounding from passing for progress when the same cost is
                // reached by adding the steps in another order.
                if (nd < dist[size_t(j)] - 1e-9) {
                    dist[size_t(j)] = nd;
                    q.push({nd, j});
                }
            }
    }
    return dist[size_t(to.y * w + to.x)];
}

// Checks every step of a path and returns its cost.
double walk(const GridGraph& g, const Path& p) {
    double cost = 0;
    for (size_t i = 0; i < p.nodes.size(); ++i) {
        GridCoord c = p.nodes[i];
        EXPECT_TRUE(g.walkable(c)) << "node " << i << " is blocked";
        if (i == 0) continue;
        GridCoord b = p.nodes[i - 1];
        int dx = c.x - b.x, dy = c.y - b.y;
        // Neighbouring nodes may differ by at most one in x and in y, and must differ in
        // something, so neither gaps nor repeated nodes pass.
        EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx || dy)) << "jump at node " << i;
        if (dx && dy) {
            EXPECT_TRUE(g.walkable({b.x + dx, b.y}) && g.walkable({b.x, b.y + dy})) << "cut corner at node " << i;
            cost += 1.414;
        } else {
            cost += 1;
        }
    }
    return cost;
}

// The parameter is the seed, which decides the grid and the pairs. A failure can be repeated from
// the seed and pair number in its message.
class AgainstBruteForce : public ::testing::TestWithParam<uint32_t> {};

TEST_P(AgainstBruteForce, SameLengthOrSameFailure) {
    std::mt19937 rng(GetParam());
    std::uniform_int_distribution<int> size(4, 24);
    std::uniform_real_distribution<double> unit(0, 1);
    GridGraph g;
    g.width = size(rng);
    g.depth = size(rng);
    g.center = {float(g.width) / 2, float(g.depth) / 2, 0};
    g.scan();
    // Blocks between 10 and 45 percent of the nodes, which gives open grids as well as ones cut
    // into separate parts.
    const double density = 0.1 + 0.35 * unit(rng);
    for (int y = 0; y < g.depth; ++y)
        for (int x = 0; x < g.width; ++x)
            if (unit(rng) < density) g.setWalkable({x, y}, false);

    int compared = 0;
    for (int pair = 0; pair < 40; ++pair) {
        // Values in braces are evaluated from left to right, so x is drawn before y and a seed
        // keeps giving the same pairs.
        GridCoord a{std::uniform_int_distribution<int>(0, g.width - 1)(rng), std::uniform_int_distribution<int>(0, g.depth - 1)(rng)};
        GridCoord b{std::uniform_int_distribution<int>(0, g.width - 1)(rng), std::uniform_int_distribution<int>(0, g.depth - 1)(rng)};
        // A blocked end is moved to a node nearby by findPath, while the brute force uses the node
        // it is given, so the two costs would not be comparable.
        if (!g.walkable(a) || !g.walkable(b)) continue;
        ++compared;
        const double best = bruteForceCost(g, a, b);
        PathPtr p = g.findPath(at(a.x, a.y), at(b.x, b.y));
        if (std::isinf(best)) {
            EXPECT_TRUE(p->error) << "seed " << GetParam() << " pair " << pair;
            EXPECT_TRUE(p->nodes.empty());
            continue;
        }
        ASSERT_FALSE(p->error) << p->errorLog;
        ASSERT_FALSE(p->nodes.empty());
        EXPECT_EQ(p->nodes.front(), a);
        EXPECT_EQ(p->nodes.back(), b);
        // Costs are compared, not nodes, because several shortest paths can exist. The tolerance
        // covers sums added in a different order.
        EXPECT_NEAR(walk(g, *p), best, 1e-6) << "seed " << GetParam() << " pair " << pair;
        EXPECT_EQ(p->waypoints.size(), p->nodes.size());
    }
    // Makes sure that at least one pair was really tested. A grid where each pair had a blocked
    // end would otherwise pass without checking anything.
    EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AgainstBruteForce, ::testing::Values(1u, 2u, 3u, 7u, 11u, 42u, 99u, 123u, 2024u, 31337u));

TEST(GridGraphTest, PathsDoNotCutCorners) {
    GridGraph g = gridFrom({
        "..",
        ".#",
    });
    // From the top right to the bottom left the diagonal would graze the block.
    PathPtr p = g.findPath(at(1, 1), at(0, 0));
    ASSERT_FALSE(p->error);
    // Node (1, 0) is blocked, so the diagonal of cost 1.414 is refused and the path goes round
    // through (0, 1) for a cost of 2.
    EXPECT_EQ(p->nodes, (std::vector<GridCoord>{{1, 1}, {0, 1}, {0, 0}}));
}

TEST(GridGraphTest, GoalInAnObstacleEndsAtTheNearestReachableNode) {
    GridGraph g = gridFrom({
        "..........",
        "....###...",
        "....###...",
        "....###...",
        "..........",
    });
    // The goal at (6, 2) is nearest to (7, 2), just right of the block.
    PathPtr p = g.findPath(at(0, 2), {6.9f, 2.5f, -4});
    ASSERT_FALSE(p->error);
    // The goal is 0.6 from the centre of (7, 2), closer than any other free node. The end then
    // moves to the nearest point of that node's square, which spans x 7 to 8: 6.9 becomes 7.0,
    // while y and z stay.
    EXPECT_EQ(p->nodes.back(), (GridCoord{7, 2}));
    // The end is brought onto that node's square.
    EXPECT_NEAR(p->waypoints.back().x, 7.0f, 1e-5);
    EXPECT_NEAR(p->waypoints.back().y, 2.5f, 1e-5);
    EXPECT_FLOAT_EQ(p->waypoints.back().z, -4);
}

TEST(GridGraphTest, GoalInAnObstacleNeverEndsBeyondAWall) {
    // Right of the goal's block lies a sealed pocket; the nearest node that
    // can be reached is on the near side.
    GridGraph g = gridFrom({
        "....#####",
        "....##..#",
        "....#####",
    });
    PathPtr p = g.findPath(at(0, 1), {5.9f, 1.5f, 0});
    ASSERT_FALSE(p->error);
    // The pocket node (6, 1) is only 0.6 from the goal and (3, 1) is 2.4 away. Distance alone
    // would pick the pocket, which can't be reached from the start.
    EXPECT_EQ(p->nodes.back(), (GridCoord{3, 1}));
}

TEST(GridGraphTest, UnreachableGoalFailsWithTheErrorFlag) {
    GridGraph g = gridFrom({
        "..#....",
        "..#.##.",
        "..#.#..",
        "..#.##.",
    });
    // The goal node (5, 1) is free but lies behind the wall at x = 2. Only a goal inside an
    // obstacle is moved to another node, so this one has to fail.
    PathPtr p = g.findPath(at(0, 0), at(5, 1));
    EXPECT_TRUE(p->error);
    EXPECT_EQ(p->errorLog, "the goal cannot be reached from the start");
    EXPECT_TRUE(p->waypoints.empty());
    // Nodes that can't reach each other carry different area numbers, and a blocked node has area
    // 0.
    EXPECT_NE(g.area({0, 0}), g.area({3, 0}));
    EXPECT_EQ(g.area({2, 0}), 0u);

    // The only node is blocked, so there is no free node to start from or to end at.
    GridGraph sealed = gridFrom({"#"});
    EXPECT_TRUE(sealed.findPath(at(0, 0), at(0, 0))->error);
    GridGraph unscanned;
    EXPECT_EQ(unscanned.findPath({}, {})->errorLog, "the grid has not been scanned");
}

TEST(GridGraphTest, StartInAnObstacleLeavesFromTheNearestFreeNode) {
    GridGraph g = gridFrom({
        ".....",
        ".###.",
        ".....",
    });
    PathPtr p = g.findPath({2.5f, 1.4f, 0}, at(2, 0));
    ASSERT_FALSE(p->error);
    // The start is 0.9 from the centre of (2, 0) and 1.1 from that of (2, 2), so the lower one is
    // chosen. It is also the goal, which leaves a path of one node.
    EXPECT_EQ(p->nodes, (std::vector<GridCoord>{{2, 0}}));
}

TEST(GridGraphTest, WaypointsRunFromTheStartToTheEndThroughNodeCentres) {
    GridGraph g = gridFrom({"......"});
    // The grid gets a depth that neither end of the path has, so a waypoint that took its z from
    // the grid would show up below.
    g.center.z = 7;
    PathPtr p = g.findPath({0.2f, 0.3f, -4}, {5.6f, 0.9f, -3});
    ASSERT_FALSE(p->error);
    ASSERT_EQ(p->waypoints.size(), 6u);
    EXPECT_EQ(p->waypoints.front(), (Vec3{0.2f, 0.3f, -4}));
    EXPECT_EQ(p->waypoints[2], (Vec3{2.5f, 0.5f, -4})) << "between the ends: node centres at the start's depth";
    EXPECT_EQ(p->waypoints.back(), (Vec3{5.6f, 0.9f, -3}));

    // Ends outside the grid are brought onto its border nodes.
    p = g.findPath({-3, 0.5f, 0}, {20, 5, 0});
    ASSERT_FALSE(p->error);
    // The grid covers x 0 to 6 and y 0 to 1. The start is brought from x -3 to 0, and the goal
    // from (20, 5) to the corner (6, 1).
    EXPECT_EQ(p->waypoints.front(), (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(p->waypoints.back(), (Vec3{6, 1, 0}));

    // Start and goal on one node: a single waypoint, the end.
    p = g.findPath(at(3, 0), {3.9f, 0.1f, 0});
    EXPECT_EQ(p->nodes.size(), 1u);
    ASSERT_EQ(p->waypoints.size(), 1u);
    EXPECT_EQ(p->waypoints[0], (Vec3{3.9f, 0.1f, 0}));
}

TEST(GridGraphTest, BadSettingsLeaveAnEmptyGrid) {
    test::LogCapture log;
    GridGraph g;
    g.nodeSize = 0;
    g.scan();
    EXPECT_EQ(g.nodeCount(), 0);
    EXPECT_TRUE(log.contains("cannot scan"));
    // The scan ran but made no nodes, and this message differs from the one for a grid that was
    // never scanned.
    EXPECT_EQ(g.findPath({}, {})->errorLog, "the grid has no nodes");
}

// --- scans against colliders

class GridScanTest : public ::testing::Test {
protected:
    TestWorld tw;
    PhysicsSystem physics{tw.world};
    // Only the settings are made here. Each test adds its walls first and then calls scan, because
    // a scan sees just the colliders that exist at that moment.
    GridGraph g = [] {
        GridGraph grid;
        grid.width = 10;
        grid.depth = 10;
        grid.center = {5, 5, 0};
        // Bit 8 stands for layer 8, the layer that wall uses unless told otherwise.
        grid.obstacleMask = 1u << 8;
        return grid;
    }();

    // The position is the centre of the box and the size its full extent: {4, 5} with {2.8, 0.2}
    // covers x 2.6 to 5.4 and y 4.9 to 5.1. The collider is returned so that a test can switch it
    // off later.
    BoxCollider2D* wall(Vec2 pos, Vec2 size, int layer = 8) {
        GameObject* go = tw.world.createObject("wall");
        go->setLayer(layer);
        go->transform()->setPosition(pos);
        auto* c = go->addComponent<BoxCollider2D>();
        c->setSize(size);
        return c;
    }
    int blocked() const {
        int n = 0;
        for (int y = 0; y < g.depth; ++y)
            for (int x = 0; x < g.width; ++x) n += !g.walkable({x, y});
        return n;
    }
};

TEST_F(GridScanTest, CircleAndPointTestsMarkTheNodesUnderObstacles) {
    // A thin bar between rows 4 and 5 (centres at y 4.5 and 5.5), x 2.6 to 5.4.
    wall({4, 5}, {2.8f, 0.2f});
    wall({8, 8}, {3, 3}, 0);  // not on an obstacle layer
    g.obstacleTest = ObstacleTest::Point;
    g.scan();
    EXPECT_EQ(blocked(), 0) << "the bar holds no node centre";

    g.obstacleTest = ObstacleTest::Circle;
    g.diameter = 1;  // radius 0.5 reaches the bar from both rows, from x 2 to 5
    g.scan();
    for (int x = 2; x <= 5; ++x) {
        EXPECT_FALSE(g.walkable({x, 4})) << x;
        EXPECT_FALSE(g.walkable({x, 5})) << x;
    }
    // Four columns in two rows, and nothing else. This also shows that the box on layer 0 blocks
    // no node.
    EXPECT_EQ(blocked(), 8);

    g.diameter = 3;  // radius 1.5 reaches one node further
    g.scan();
    // The centre of (1, 5) is 1.1 across and 0.4 up from the bar's corner, about 1.17 away and so
    // within 1.5. Node (2, 6) is about 1.4 away, still inside.
    EXPECT_FALSE(g.walkable({1, 5}));
    EXPECT_FALSE(g.walkable({6, 5}));
    EXPECT_FALSE(g.walkable({2, 6}));
    EXPECT_TRUE(g.walkable({6, 6})) << "its corner is 1.78 away";
    EXPECT_TRUE(g.walkable({4, 7}));
    EXPECT_TRUE(g.walkable({0, 5}));
    EXPECT_TRUE(g.walkable({8, 8}));
}

TEST_F(GridScanTest, RescanAfterAColliderIsSwitchedOffOpensThePassage) {
    // A wall across the grid at x = 5 cuts it in two.
    BoxCollider2D* door = wall({5.5f, 5}, {1, 10});
    g.obstacleTest = ObstacleTest::Point;
    g.scan();
    // The wall covers x 5 to 6 over the full height, so the point test blocks the whole of column
    // 5 and no way round is left.
    EXPECT_TRUE(g.findPath(at(1, 1), at(8, 8))->error);

    door->setEnabled(false);
    EXPECT_TRUE(g.findPath(at(1, 1), at(8, 8))->error) << "only a rescan sees the change";
    g.scan();
    PathPtr p = g.findPath(at(1, 1), at(8, 8));
    ASSERT_FALSE(p->error) << p->errorLog;

    // A door that opens by changing its layer, as doors do.
    door->setEnabled(true);
    // The closed state is checked again first. Otherwise the last check could pass just because
    // the collider was still switched off.
    g.scan();
    EXPECT_TRUE(g.findPath(at(1, 1), at(8, 8))->error);
    // The collider stays enabled, but layer 0 isn't in the obstacle mask, so the next scan passes
    // over it.
    door->gameObject()->setLayer(0);
    g.scan();
    EXPECT_FALSE(g.findPath(at(1, 1), at(8, 8))->error);
}

TEST_F(GridScanTest, PathFinderFromTheSceneScansOnStart) {
    ASSERT_EQ(tw.load(R"({"objects": [
        {"name": "AStar", "components": [{"type": "PathFinder",
            "grid": {"center": [0, 0, 0], "width": 8, "depth": 4, "nodeSize": 0.5,
                     "obstacleMask": 256, "obstacleTest": 1, "diameter": 2}}]},
        {"name": "rock", "layer": 8, "position": [0.25, 0.25, 0],
         "components": [{"type": "CircleCollider2D", "radius": 0.1}]}]})"),
              0);
    // The first frame starts the components, and that is when the grid is scanned. The test never
    // calls scan itself.
    tw.frames(1);
    auto* finder = tw.find("AStar")->getComponent<PathFinder>();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(PathFinder::active(), finder);
    const GridGraph& grid = finder->grid();
    // 8 by 4 nodes of size 0.5 around the origin cover x -2 to 2 and y -1 to 1.
    EXPECT_EQ(grid.nodeCount(), 32);
    EXPECT_EQ(grid.obstacleMask, 256u);
    EXPECT_EQ(grid.obstacleTest, ObstacleTest::Point);
    // Counted from the lower left corner: (0.3 + 2) / 0.5 = 4.6 and (0.3 + 1) / 0.5 = 2.6, rounded
    // down to 4 and 2.
    EXPECT_EQ(grid.nodeAt({0.3f, 0.3f}), (GridCoord{4, 2}));
    EXPECT_FALSE(grid.walkable({4, 2}));
    // The rock sits on the centre of (4, 2), and this node's centre is 0.5 to the left. A circle
    // of diameter 2 would have reached the rock, so a free node here shows that the point test
    // from the scene was used.
    EXPECT_TRUE(grid.walkable({3, 2}));
}

}  // namespace
}  // namespace eng::test
