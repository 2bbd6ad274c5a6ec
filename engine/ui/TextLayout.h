#pragma once
// Lines of text: parsing the small rich-text subset, breaking into lines,
// measuring, and rasterising to a picture.
//
// Rich text (when asked): <b>..</b>, <i>..</i>, <color=#rrggbb>, <color=#rrggbbaa>
// or <color=name>..</color>, <size=N>..</size>, and <quad .../>, which keeps
// room for an inline picture (size x width by size x height, on the
// baseline) and draws there the picture its "material=N" names among those
// given to renderText, or nothing. A closing tag that does not match the last opened one, and
// anything else between < and >, is shown as it is written.
//
// Layout is in canvas units at the nominal font size, so line breaks and
// sizes do not depend on the screen; the picture is rasterised at the pixel
// size the text covers on screen, with the same line breaks.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

namespace eng {

struct TextSettings {
    int size = 14;
    FontStyle style = FontStyle::Normal;
    bool richText = true;
    float lineSpacing = 1;
    // Lines break at spaces to stay within this width; 0 or less: only at
    // line breaks.
    float wrapWidth = 0;
};

struct TextLayout {
    struct Style {
        int size = 14;
        FontStyle style = FontStyle::Normal;
        bool hasColor = false;
        Color color;
    };
    struct Item {
        std::string bytes;  // one character, UTF-8
        int style = 0;
        float quadWidth = -1;  // >= 0: an inline picture of that width
        float quadHeight = 0;
        int quadMaterial = 0;
    };
    struct Run {
        std::string text;
        int style = 0;
        float x = 0, width = 0;
        bool quad = false;
        float quadHeight = 0;
        int quadMaterial = 0;
    };
    struct Line {
        std::vector<Run> runs;
        int begin = 0, end = 0;  // items on the line
        float width = 0, height = 0, ascent = 0;
        float top = 0;  // distance from the top of the block
    };

    std::vector<Style> styles;
    std::vector<Item> items;
    std::vector<Line> lines;
    float width = 0;   // the widest line
    float height = 0;  // from the first line's top to the last line's bottom
    bool hasColorTags = false;
    // A line was broken to keep within the wrap width (false: the lines are
    // those of the text's own line breaks, as laid out without wrapping).
    bool wrapped = false;

    // The x of the caret before item `index` on its line, and that line;
    // `font` is the one the layout was made with.
    float caretX(int index, Font* font, int* line = nullptr) const;
};

// Lays out `text` with `font` (null: nothing, all sizes 0).
TextLayout layoutText(const std::string& text, Font* font, const TextSettings& settings);
// How many layouts layoutText has made since the program started (each
// measures every word with the font: tests and benchmarks count them).
uint64_t layoutTextCount();

// The layout of `text`, from a small cache shared by every text: a text
// shown again (a bubble opened twice, a label made anew) is not measured
// again. The reference holds until the next call.
const TextLayout& sharedLayout(const std::string& text, Font* font, const TextSettings& settings);

// Rasterises `layout` at `scale` output pixels per canvas unit. Lines are
// placed within the block by `alignX` (0 left, 0.5 centre, 1 right). Text
// without a colour tag is drawn in `baseColor`. Quads show the sprite of
// their material index in `quadPictures` stretched over their box (tinted
// like the text); an index without a sprite leaves the box empty. Null for
// an empty layout.
SurfacePtr renderText(const TextLayout& layout, Font& font, float scale, float alignX, Color baseColor,
                      std::span<const std::shared_ptr<Sprite>> quadPictures = {});

}  // namespace eng
