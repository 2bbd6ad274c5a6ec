#pragma once
// The codex's close-up of a document. What is here so far are the zoom and
// the pan that the input manager drives with two fingers and with every
// moving finger while the close-up is open.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class CodexZoomComponent : public eng::Component {
public:
    // Zoom factor; the input manager keeps it within [1, 4].
    static inline float scaleMulitplier = 1;
    // Pan offset in screen pixels.
    static inline eng::Vec2 dragPos;
};
