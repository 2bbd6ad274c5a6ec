#pragma once
// Immediate-mode labels, for the few places that draw a text for one frame
// without any UI object (a debug counter, for instance). A label asked for
// during a frame is drawn over every canvas at that frame's render and is
// gone at the frame's end; asking again the next frame keeps it shown. The
// text's picture is kept while the same label is asked for frame after frame.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng::Gui {

struct Label {
    Rect rect;  // screen pixels, origin at the top-left corner, as the game gives it
    std::string text;
};

// White, 14 pixels, wrapped at the rectangle's width, from its top-left corner.
void label(Rect rect, std::string text);

// The labels asked for in this frame, in order.
const std::vector<Label>& labels();

// Engine side: the frame ended.
void endFrame();

}  // namespace eng::Gui
