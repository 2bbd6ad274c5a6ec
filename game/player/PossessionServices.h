#pragma once
// What possession asks of parts that live in other subsystems and take more
// than the one argument a call by name carries, or answer with a value: the
// object's message box, the tutorial box of "Canvas_UI", the ghost's voice and
// the surface a ground names for collision sounds. Each part installs its
// entry when it registers; an entry left empty makes possession skip that
// step (nothing is shown or heard). Tests install their own.
#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace eng {
class Component;
class GameObject;
}  // namespace eng

struct PossessionServices {
    // The object's own message box shows the text key `id` (the two-argument
    // Display with an empty text).
    std::function<void(eng::GameObject* object, const std::string& id)> showMessage;
    // The tutorial box on `canvas` shows the text key `id` at `position`
    // (canvas coordinates) under the tutorial name `tutoName`; returns the
    // box component, or null when none could be shown.
    std::function<eng::Component*(eng::GameObject* canvas, const std::string& id, eng::Vec3 position,
                                  const std::string& tutoName, bool center, bool clickClose)>
        showTutorial;
    // Closes the tutorial `tutoName` on `box` when it is the one shown.
    std::function<void(eng::Component* box, const std::string& tutoName)> closeTutorial;
    // The voice of `character` (its CharacterSoundComponent) plays a sound of
    // `soundType` at `volume`.
    std::function<void(eng::GameObject* character, int soundType, float volume)> playVoice;
    // The surface text of a ground (its GroundSoundComponent's, "WOOD"), or
    // empty. Until that component installs its own, the ground's registered
    // "materialSound" field is read.
    std::function<std::string(eng::GameObject* ground)> groundSurface = registeredGroundSurface;

    static std::string registeredGroundSurface(eng::GameObject* ground);

    static PossessionServices& instance() {
        static PossessionServices s;
        return s;
    }
};
