#pragma once
// Hint markers that follow enigmas. The marker of an interactive object is
// governed by its hover component's `disableMarker`: while set, the Hint
// key shows no marker over the object and the gamepad's jump to the next
// object passes it by. These components only set or clear that flag, from
// the running game's solved enigmas when they start and then as enigmas
// are solved (GameDataManager::OnEnigmaUpdated); the listeners remove their
// handler whenever they go, by their own removal or with the room.
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "game/enigmas/EnigmaWatch.h"
#include "game/player/MouseComponent.h"

// Shows the marker once `enigmaName` is solved, then removes itself. The
// scene hides the marker to begin with.
class ActiveMarkerWhenEnigmaTrigger : public eng::Component {
public:
    eng::Ref<MouseComponent> mouse;
    std::string enigmaName;

    void checkEnigmaMarker(const std::string& enigma);

    void start() override;
    void onDestroy() override;

protected:
    void setMarkerDisabled(bool disabled);
    void removeSelf();

    Velmor::GameDataLink gdm_;
    eng::EventToken token_ = 0;
    bool removed_ = false;
};

// Hides the marker from `enigmaName` until `secondEnigma`, then removes
// itself. A room entered between the two shows no marker.
class DisableMarkerBetweenTwoEnigmas : public ActiveMarkerWhenEnigmaTrigger {
public:
    std::string secondEnigma;

    void checkEnigmaMarker(const std::string& enigma);

    void start() override;
};

// Hides the marker while `enigma` is unsolved when the room starts. It never
// shows it again: the marker comes back with the next visit after the solve.
class DisableMarkerIfEnigmaAbsent : public eng::Component {
public:
    std::string enigma;
    eng::Ref<MouseComponent> mouseComponent;

    void start() override;
};
