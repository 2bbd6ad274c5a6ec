#pragma once
// How the components that follow enigmas reach what other components own:
// an enigma's first-solve flag and its solve operation, an object's
// description box and the message its action speaks, possession and the
// glow of a possessable object, and the colours of candle flames and of a
// scene light.
//
// Each link is one function for the whole game. The defaults work through
// what those classes expose to the component registry (their scene fields
// and their methods callable by name), or through the ghost for who carries
// what; where a class exposes nothing of the kind, the default does the
// least (stated at each link). A class reached directly is plugged in by
// setting the link once (`ReactorLinks::lookOpen() = ...`); tests put their
// own in place and call useDefaults() afterwards. Each link holds its default
// from its first use on, whatever the order in which the game starts up.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class EnigmaComponent;
class PosessibleComponent;
class PossessorComponent;

namespace Velmor {

// A colour someone else keeps (a particle system's start colour, a light's).
struct ColourLink {
    std::function<eng::Color()> get;
    std::function<void(eng::Color)> set;
};

struct ReactorLinks {
    // --- enigmas
    // The enigma was solved during this visit of its room. Default: the
    // enigma's registered field "firstActivation", else false.
    static std::function<bool(const EnigmaComponent&)>& firstActivation();
    // Solves the enigma with its own rules. Default: its registered method
    // "activTrigg", else it is marked solved and recorded in the running game.
    static std::function<void(EnigmaComponent&)>& activTrigg();

    // --- description boxes and actions ("MessageBoxComponent", "ActionComponent")
    // The box of this description component is shown. Default: false.
    static std::function<bool(eng::Component& box)>& lookOpen();
    // The object's Look is no longer offered. Default: the registered field
    // "messageBoxDisabled" set true.
    static std::function<void(eng::Component& box)>& disableLook();
    // Empties the message the action speaks once its prerequisites are met;
    // true when there was one. Default: the registered field "idMessagePrecTriggOk".
    static std::function<bool(eng::Component& action)>& clearPrecTriggMessage();

    // --- possession
    // Who carries the object, or null. Default: the ghost's possessor when
    // the object is the one it carries.
    static std::function<PossessorComponent*(PosessibleComponent&)>& possessorOf();
    // The ghost lets go of the object with its animation. Default: the
    // registered method "RemovePossessor", else a log.
    static std::function<void(PosessibleComponent&)>& removePossessor();
    // Let go at once. Default: the registered method "directUnpossess", else a log.
    static std::function<void(PosessibleComponent&)>& directUnpossess();
    // `by` takes the object at once, without animation. Default: a log.
    static std::function<void(PosessibleComponent& object, PossessorComponent& by)>& directPossess();
    // The ghost flies to the object and takes it. Default: the registered
    // method "RunPosses", else a log.
    static std::function<void(PosessibleComponent&)>& runPosses();
    // Stops (true) or lets (false) the free object bring its glow to the
    // front every frame. Default: the registered field "disablePutGlowInFront".
    static std::function<void(PosessibleComponent&, bool)>& setDisablePutGlowInFront();
    // The sprite of the object's glow. Default: the sprite of its
    // "glowEffectComponent", else of its child "Glow"; null without one.
    static std::function<eng::SpriteRenderer*(eng::GameObject& possessable)>& glowSprite();

    // --- lights and particles
    // The start colours of the particle systems under `root` (children
    // included). Default: none.
    static std::function<std::vector<ColourLink>(eng::GameObject& root)>& flameColours();
    // The colour of the light on `light`. Default: none.
    static std::function<std::optional<ColourLink>(eng::GameObject& light)>& lightColour();

    // Puts every default back.
    static void useDefaults();
};

}  // namespace Velmor
