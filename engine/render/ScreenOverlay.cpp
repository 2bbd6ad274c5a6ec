/*
 * Keeps one program-wide list of enabled overlays sorted by instance id: the enable and disable
 * hooks add and remove the overlay, and listed_ records membership, so a repeated call changes
 * nothing.
 */
#include "engine/render/ScreenOverlay.h"

#include <algorithm>

#include "engine/scene/Registry.h"

namespace eng {

namespace {
std::vector<ScreenOverlay*>& overlayList() {
    static std::vector<ScreenOverlay*> v;
    return v;
}
}  // namespace

ScreenOverlay::~ScreenOverlay() {
    // An overlay destroyed while still listed would otherwise leave a dangling pointer behind.
    if (listed_) std::erase(overlayList(), this);
}

const std::vector<ScreenOverlay*>& ScreenOverlay::enabledOverlays() { return overlayList(); }

void ScreenOverlay::engineEnabled() {
    if (listed_) return;
    listed_ = true;
    // Kept in creation order, whatever order they are enabled in.
    auto& v = overlayList();
    // With ids 3 and 7 listed, enabling 5 gives 3, 5, 7.
    v.insert(std::upper_bound(v.begin(), v.end(), this,
                              [](const ScreenOverlay* a, const ScreenOverlay* b) { return a->instanceId() < b->instanceId(); }),
             this);
}

void ScreenOverlay::engineDisabled() {
    if (!listed_) return;
    listed_ = false;
    std::erase(overlayList(), this);
}

VELMOR_COMPONENT(ScreenOverlay, "ScreenOverlay", "Component") {
    c.field("color", &ScreenOverlay::color);
    c.field("texture", &ScreenOverlay::texture);
}

}  // namespace eng
