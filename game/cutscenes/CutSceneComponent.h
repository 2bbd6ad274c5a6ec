#pragma once
// The cut-scene engine. What is here so far is its static state: whether a
// cut-scene with black bands runs, which holds back the writing of the save
// file, and its reset on every level change.
#include "engine/scene/Component.h"

class CutSceneComponent : public eng::Component {
public:
    // True from the start of a cut-scene's black bands until it finishes or
    // the level changes.
    static bool InCutscene() { return inCutscene; }
    // Called on every level change, just before the scene load.
    static void Reset() { inCutscene = false; }

    static inline bool inCutscene = false;
};
