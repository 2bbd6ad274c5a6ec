/*
 * Keeps pairs of enigmas in step with which sockets hold a fuse. start() turns saved enigma state
 * into fuse positions; from then on update() goes the other way, reading positions through
 * filled() and solving one enigma of each pair while unsolving the other. Fuse positions are thus
 * the only record of the board while it is open.
 */
#include "game/minigames/MiniGameActiveTriggerComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/enigmas/EnigmaComponent.h"

VELMOR_COMPONENT(MiniGameActiveTriggerComponent, "MiniGameActiveTriggerComponent", "MiniGameComponent") {
    c.field("fusibles", &MiniGameActiveTriggerComponent::fusibles);
    c.field("positions", &MiniGameActiveTriggerComponent::positions);
    c.field("triggers", &MiniGameActiveTriggerComponent::triggers);
    c.field("triggersOff", &MiniGameActiveTriggerComponent::triggersOff);
}

// The shortest list sets the count, so an index below it is valid in all three: lengths 4, 4 and 3
// give sockets 0 to 2.
size_t MiniGameActiveTriggerComponent::socketCount() const {
    return std::min({positions.size(), triggers.size(), triggersOff.size()});
}

void MiniGameActiveTriggerComponent::start() {
    MiniGameComponent::start();
    gdm.takeRunningGame();
    const size_t n = socketCount();
    if (!warnedLengths_ && (n != positions.size() || n != triggers.size() || n != triggersOff.size())) {
        warnedLengths_ = true;
        eng::logContentFault(*gameObject(), "MiniGameActiveTriggerComponent: positions, triggers and triggersOff "
                                            "differ in length; only the sockets all three name are played");
    }
    // The fuses fill the solved sockets in socket order, whichever fuse sat
    // where before; sockets beyond the fuses stay empty.
    GameDataManager* g = gdm.get();
    size_t f = 0;
    // Has to be done before the first update(), which would find the solved sockets empty and
    // unsolve their enigmas. With sockets 1 and 3 solved and two fuses, the first goes to 1 and
    // the second to 3.
    for (size_t t = 0; g && t < n && f < fusibles.size(); ++t) {
        eng::GameObject* socket = positions[t].get();
        if (!socket || !Velmor::isSolved(*g, triggers[t])) continue;
        // An entry that names no fuse is passed over: the next fuse goes in.
        while (f < fusibles.size() && !fusibles[f]) ++f;
        if (f == fusibles.size()) break;
        eng::Transform* fuse = fusibles[f]->transform();
        const eng::Vec3 at = socket->transform()->position();
        fuse->setPosition({at.x, at.y, fuse->position().z});
        ++f;
    }
}

bool MiniGameActiveTriggerComponent::filled(size_t socket) const {
    if (socket >= positions.size()) return false;
    const eng::GameObject* s = positions[socket].get();
    if (!s) return false;
    const eng::Vec3 at = s->transform()->position();
    // Exactly: a fuse counts only once it snapped onto the socket.
    return std::any_of(fusibles.begin(), fusibles.end(), [&](const eng::Ref<eng::GameObject>& f) {
        if (!f) return false;
        const eng::Vec3 p = f->transform()->position();
        return p.x == at.x && p.y == at.y;
    });
}

EnigmaComponent* MiniGameActiveTriggerComponent::enigmaNamed(const std::string& id) {
    eng::GameObject* go = id.empty() ? nullptr : eng::find(id);
    auto* e = go ? go->getComponent<EnigmaComponent>() : nullptr;
    // insert() reports whether the id is new, which keeps a per-frame lookup from logging every
    // frame. Sockets sharing a missing name share one message.
    if (!e && warned_.insert(id).second)
        eng::logContentFault(*gameObject(), "MiniGameActiveTriggerComponent: no enigma object \"" + id +
                                                "\" in the room; its socket does not switch it");
    return e;
}

void MiniGameActiveTriggerComponent::unsolve(EnigmaComponent& e) {
    e.trigger = false;
    e.firstActivation = false;
    // Without a running game only the live flags are cleared.
    if (GameDataManager* g = gdm.get()) g->DeleteEnigma(e.name());
}

void MiniGameActiveTriggerComponent::update() {
    MiniGameComponent::update();
    const size_t n = socketCount();
    for (size_t i = 0; i < n; ++i) {
        // A missing socket has to be skipped here: filled() answers false for it, which would read
        // as empty and solve its triggersOff enigma.
        if (!positions[i]) {
            if (warned_.insert("#" + std::to_string(i)).second)
                eng::logContentFault(*gameObject(), "MiniGameActiveTriggerComponent: socket " + std::to_string(i) +
                                                        " names no object; it is passed over");
            continue;
        }
        // Both of the pair or neither: half a pair would leave the room
        // with both or none of its states.
        EnigmaComponent* on = enigmaNamed(triggers[i]);
        // Looked up before either is tested, so that two missing names are both reported.
        EnigmaComponent* off = enigmaNamed(triggersOff[i]);
        if (!on || !off) continue;
        if (filled(i)) {
            on->activTrigg();
            unsolve(*off);
        } else {
            unsolve(*on);
            off->activTrigg();
        }
    }
}
