#pragma once
// The fuse board: a mini-game of fuse sockets and a few fuses (drag-and-drop
// pieces that snap onto the sockets). Each socket stands for a pair of
// enigmas, one solved while a fuse sits exactly on it and one solved while it
// is empty; every frame the board keeps both pairs in step with the sockets.
// Opened, it puts the fuses back into the sockets whose enigma is solved, in
// socket order. The board is never won: the room reacts to the enigmas.
//
// The enigma objects are looked up by name each frame and answered whether
// or not their component is switched on (the object lock of the launcher
// switches the room's enigmas off while the board is open). A socket whose
// object or either enigma object is missing, or that has no entry in one of
// the lists, is passed over and said once.
#include <set>
#include <string>
#include <vector>

#include "game/enigmas/EnigmaWatch.h"
#include "game/minigames/MiniGameComponent.h"

class EnigmaComponent;

class MiniGameActiveTriggerComponent : public MiniGameComponent {
public:
    std::vector<eng::Ref<eng::GameObject>> fusibles;
    // Socket i stands for triggers[i] and triggersOff[i].
    std::vector<eng::Ref<eng::GameObject>> positions;
    // Per socket: the enigma object solved while a fuse sits in it.
    std::vector<std::string> triggers;
    // Per socket: the enigma object solved while it is empty.
    std::vector<std::string> triggersOff;
    Velmor::GameDataLink gdm;

    void start() override;
    void update() override;

    // Some fuse stands exactly on the x and y of socket i.
    bool filled(size_t socket) const;

private:
    // The sockets every list has an entry for.
    size_t socketCount() const;
    // The enigma of the object named `id`, or null (said once).
    EnigmaComponent* enigmaNamed(const std::string& id);
    // Unsolved: not solved, not fresh, out of the saved list.
    void unsolve(EnigmaComponent& e);

    std::set<std::string> warned_;
    bool warnedLengths_ = false;
};
