#pragma once
// The ghost's possession state, on the ghost object: which object it carries,
// the portal colliders switched off while it carries (those that cannot be
// crossed with an object), the path-finding grid's set-up for carrying, and
// the double tap that drops the carried object.
//
// The ghost holds at most one object. Asking it to take another while it
// carries one is refused with a log line: the first object has to be let go
// of first.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "game/player/PosessibleComponent.h"

namespace eng {
class BoxCollider2D;
}
class Key;

class PossessorComponent : public eng::Component {
public:
    // The obstacle layers of the grid while the ghost carries (8, 12 to 16)
    // and while it floats alone (12 to 16).
    static constexpr uint32_t kCarryingObstacleMask = 0x1f100;
    static constexpr uint32_t kFreeObstacleMask = 0x1f000;
    // The margin kept around a carried object, in the object's sprite sizes.
    static constexpr float kCarryMargin = 3.5f;

    // An object is carried; the input manager opens the menu on a double tap
    // only while it is false.
    bool isPossesing = false;
    // The double tap does not drop the object (portals, mini-games,
    // cut-scenes and actions set it around their work).
    bool unpossessDisabled = false;

    // The carried object, or null.
    PosessibleComponent* Possessed() const { return possessed.get(); }

    // Takes `component` as the carried object: closes the portals that cannot
    // be crossed with an object, sets the grid up for carrying and hides the
    // ghost's own sprite. False, changing nothing, when it is null, has no
    // VelmorComponent, is carried already, or another object is carried.
    bool Possess(PosessibleComponent* component);
    // Forgets the carried object, opens the portals its possession closed and
    // shows the ghost again. False when nothing was carried.
    bool Unpossess();
    // The grid's obstacle layers and test for carrying (true) or not, then a
    // rescan of the whole grid.
    void AStarScan(bool enable);
    // A portal that closed itself while an object is carried: Unpossess
    // opens it again. Each collider is kept once.
    void addPortalToEnabled(eng::BoxCollider2D* portal);

    // Bound from animations: possess or drop without animation the possessable
    // object of that name.
    void runPossesfromGhost(const std::string& name);
    void runUnpossesfromGhost(const std::string& name);

    // The portal colliders the current (or last) possession switched off.
    const std::vector<eng::Ref<eng::BoxCollider2D>>& PortalsToEnable() const { return portalToEnable; }

    void start() override;
    void onDestroy() override;

protected:
    eng::Ref<PosessibleComponent> possessed;
    std::vector<eng::Ref<eng::BoxCollider2D>> portalToEnable;

private:
    // The carried object when the player may let go of it now, else null.
    PosessibleComponent* releasable() const;
    void OnPointerDown();
    void OnKey(Key& key);
    void setGhostSpriteShown(bool shown);
};
