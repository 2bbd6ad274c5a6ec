#pragma once
// What the hint markers, the glows and the objects that open with their
// action bar read of an interactive object: whether its Look, Action and
// Possess entries are offered, and whether its description box is shown.
//
// The description box ("MessageBoxComponent") and the possession component
// ("PosessibleComponent") are read through the flags their classes register
// ("messageBoxDisabled", "boxOn", "possesDisabled"), so any variant of them
// serves; a class that registers no such flag counts as not disabled and
// not shown. Field lookups are kept per class, not made by name per call.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Velmor::interactive {

// The object's description box, or null.
eng::Component* messageBox(const eng::GameObject& go);

// The box offers Look (its messageBoxDisabled is clear).
bool lookOffered(const eng::Component& box);
// The box is shown (BoxOn).
bool boxShown(const eng::Component& box);
// The possessable object refuses possession from its action bar.
bool possessionDisabled(const eng::Component& possessable);

// The object carries a description box that offers Look, an action that is
// not disabled, or a possession component that does not refuse.
bool offersSomething(const eng::GameObject& go);

}  // namespace Velmor::interactive
