/*
 * Holds a room's grid and scans it once, in start() or in the first findPath(), whichever comes
 * first; a shared list of enabled finders lets active() choose the one for the current world.
 */
#include "engine/path/PathFinder.h"

#include <algorithm>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

namespace {
// Enabled path finders, the last enabled at the back.
std::vector<PathFinder*>& enabledFinders() {
    static std::vector<PathFinder*> list;
    return list;
}
}  // namespace

PathFinder* PathFinder::active() {
    World* w = World::current();
    auto& list = enabledFinders();
    // Walked from the back, so the finder enabled last wins.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->gameObject()->world() == w) return *it;
    return nullptr;
}

void PathFinder::scan() { grid_.scan(); }

PathPtr PathFinder::findPath(Vec3 start, Vec3 end) {
    if (!grid_.scanned()) grid_.scan();
    return grid_.findPath(start, end);
}

void PathFinder::start() {
    if (scanOnStart && !grid_.scanned()) grid_.scan();
}

void PathFinder::engineEnabled() {
    // Erased first, so enabling again moves the finder to the back and never lists it twice.
    std::erase(enabledFinders(), this);
    enabledFinders().push_back(this);
}

void PathFinder::engineDisabled() { std::erase(enabledFinders(), this); }

void PathFinder::describeFields(ClassBuilder<PathFinder>& c) {
    c.field("grid", &PathFinder::grid_);
    c.field("scanOnStart", &PathFinder::scanOnStart);
}

VELMOR_COMPONENT(PathFinder, "PathFinder", "Component") { PathFinder::describeFields(c); }

}  // namespace eng
