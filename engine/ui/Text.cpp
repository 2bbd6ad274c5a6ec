/*
 * Turns a string and its settings into one textured quad, and answers questions of size, caret and
 * character box from the same layout. Setters of anything that feeds the layout, and that of the
 * quad pictures, raise gen_; the kept layouts and the picture's key carry the gen_ they were made
 * at, so one raise makes them all stale. Measuring and drawing both go through layoutFor, which
 * looks in three kept slots before it asks sharedLayout. populateMesh then cuts lines, has
 * renderText draw them when the key differs, and places the quad by the alignment.
 */
#include "engine/ui/Text.h"

#include <SDL.h>

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/RectTransform.h"

namespace eng {

Text::Text() = default;
Text::~Text() = default;

void Text::changed() {
    // Nothing is rebuilt here. The next measurement or mesh finds its slots stale, so several
    // setters in a row cost one layout.
    ++gen_;
    setVerticesDirty();
}

void Text::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    changed();
}
void Text::setFont(std::shared_ptr<Font> f) {
    if (f == font_) return;
    font_ = std::move(f);
    changed();
}
void Text::setFontSize(int s) {
    if (s == fontSize_) return;
    fontSize_ = s;
    changed();
}
void Text::setFontStyle(FontStyle s) {
    if (s == fontStyle_) return;
    fontStyle_ = s;
    changed();
}
void Text::setAlignment(TextAnchor a) {
    if (a == alignment_) return;
    alignment_ = a;
    // Alignment is no input of the layout, so the kept ones stay good. The picture's key holds
    // only the horizontal factor: going from UpperLeft to LowerLeft moves the quad, going to
    // UpperCenter also redraws the picture.
    setVerticesDirty();
}
void Text::setHorizontalOverflow(HorizontalWrapMode m) {
    if (m == horizontalOverflow_) return;
    horizontalOverflow_ = m;
    changed();
}
void Text::setVerticalOverflow(VerticalWrapMode m) {
    if (m == verticalOverflow_) return;
    verticalOverflow_ = m;
    setVerticesDirty();
}
void Text::setLineSpacing(float s) {
    if (s == lineSpacing_) return;
    lineSpacing_ = s;
    changed();
}
void Text::setSupportRichText(bool b) {
    if (b == richText_) return;
    richText_ = b;
    changed();
}

void Text::setQuadMaterials(std::vector<std::shared_ptr<Sprite>> materials) {
    // There is no equality test: each call raises gen_ and so forces a new picture, which the key
    // would not notice otherwise, as it does not hold the materials.
    quadMaterials_ = std::move(materials);
    changed();
}

std::vector<int> Text::indicesOf(std::string_view character) {
    RectTransform* rt = rectTransform();
    const TextLayout& l = layoutFor(wrapWidthFor(rt ? rt->rect().width : 0));
    std::vector<int> found;
    // Items are characters and quads in one sequence. A quad is passed over here but still takes
    // up an index, which keeps the result usable with characterRect and caretLocal.
    for (size_t i = 0; i < l.items.size(); ++i)
        if (l.items[i].quadWidth < 0 && l.items[i].bytes == character) found.push_back(int(i));
    return found;
}

Font* Text::activeFont() const {
    if (font_) return font_.get();
    return Font::defaultFont().get();
}

TextSettings Text::settings(float wrapWidth) const {
    TextSettings s;
    s.size = fontSize_;
    s.style = fontStyle_;
    s.richText = richText_;
    s.lineSpacing = lineSpacing_;
    s.wrapWidth = wrapWidth;
    return s;
}

// The layout reads a wrap width of 0 as no wrapping, so Wrap mode must never hand it 0: a
// rectangle of width 0 gives 0.001 instead.
float Text::wrapWidthFor(float width) const {
    // A wrapping text of no width still wraps at every word.
    return horizontalOverflow_ == HorizontalWrapMode::Wrap ? std::max(width, 0.001f) : 0;
}

const TextLayout& Text::layoutFor(float wrap) const {
    // An exact match comes first. Empty slots hold gen 0 while gen_ starts at 1, so a slot that
    // was never filled cannot match.
    for (Cached* c : {&drawn_, &unwrapped_, &other_})
        if (c->gen == gen_ && c->wrap == wrap) return c->layout;
    // A layout that broke no line is the natural one, and the layout at any
    // width its lines fit in: a box sized to its text measures it once.
    for (Cached* c : {&drawn_, &unwrapped_, &other_})
        if (c->gen == gen_ && !c->layout.wrapped && (wrap <= 0 || c->layout.width <= wrap)) return c->layout;
    // The returned reference points into a slot and lasts until that slot is filled again. drawn_
    // is never filled here, only by populateMesh.
    Cached& slot = wrap <= 0 ? unwrapped_ : other_;
    slot.gen = gen_;
    slot.wrap = wrap;
    // This assignment copies the layout, which is needed because sharedLayout's reference dies
    // when its cache is emptied.
    slot.layout = sharedLayout(text_, activeFont(), settings(wrap));
    return slot.layout;
}

bool Text::wrapsAt(float width) const { return layoutFor(wrapWidthFor(width)).wrapped; }

float Text::preferredWidth() const { return layoutFor(0).width; }

float Text::preferredHeight() const {
    RectTransform* r = rectTransform();
    return preferredHeightFor(r ? r->rect().width : 0);
}

float Text::preferredHeightFor(float width) const { return layoutFor(wrapWidthFor(width)).height; }

Vec2 Text::caretLocal(int index, float* lineHeight) {
    RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    const TextLayout& l = layoutFor(wrapWidthFor(r.width));
    // The anchors are numbered row by row: MiddleRight is 5, so col is 2, row is 1 and ax is 1.
    const int col = int(alignment_) % 3, row = int(alignment_) / 3;
    const float ax = col * 0.5f;
    int line = 0;
    const float x = l.caretX(index, activeFont(), &line);
    float lw = 0, top = 0, h = 0;
    if (!l.lines.empty()) {
        lw = l.lines[size_t(line)].width;
        top = l.lines[size_t(line)].top;
        h = l.lines[size_t(line)].height;
    } else if (Font* f = activeFont()) {
        h = f->metrics(fontSize_, fontStyle_).lineSkip;
    }
    const float blockH = l.lines.empty() ? h : l.height;
    const float blockW = l.width;
    // The first shift places the block in the rectangle, the second the line in the block.
    // Centred, with a rectangle 100 wide, a block of 60 and a line of 40, they are 20 and 10.
    const float x0 = r.x + (r.width - blockW) * ax + (blockW - lw) * ax;
    // Local y grows upwards while line tops grow downwards. In a rectangle from 0 to 100, a middle
    // block 40 high starts at 70, and its line with top 20 and height 20 has its bottom at 30.
    const float yTop = row == 0 ? r.yMax() : row == 1 ? r.yMax() - (r.height - blockH) / 2 : r.yMin() + blockH;
    if (lineHeight) *lineHeight = h;
    return {x0 + x, yTop - top - h};
}

Rect Text::characterRect(int index) {
    RectTransform* rt = rectTransform();
    const TextLayout& l = layoutFor(wrapWidthFor(rt ? rt->rect().width : 0));
    if (index < 0 || index >= int(l.items.size())) return {};
    for (const auto& ln : l.lines)
        if (index >= ln.begin && index < ln.end) {
            float h = 0;
            const Vec2 a = caretLocal(index, &h);
            const float left = l.caretX(index, activeFont());
            // The last character of a line takes the line's width as its right edge. When a long
            // word is cut, index + 1 opens the next line, and caretX would answer with that line's
            // start.
            const float right = index + 1 < ln.end ? l.caretX(index + 1, activeFont()) : ln.width;
            return {a.x, a.y, right - left, h};
        }
    return {};  // a line break or a space dropped at a wrap
}

void Text::populateMesh(UiMesh& mesh, float pixelsPerUnit) {
    RectTransform* rt = rectTransform();
    Font* font = activeFont();
    if (!rt || !font) return;
    const Rect r = rt->rect();
    const float wrap = wrapWidthFor(r.width);
    // The drawn layout is kept in its own slot so that measuring at other
    // widths does not push it out.
    if (!(drawn_.gen == gen_ && drawn_.wrap == wrap)) {
        const TextLayout& l = layoutFor(wrap);
        drawn_.layout = l;
        drawn_.gen = gen_;
        drawn_.wrap = wrap;
    }
    const TextLayout& full = drawn_.layout;

    // Lines below the rectangle are cut when it truncates.
    size_t shown = full.lines.size();
    if (verticalOverflow_ == VerticalWrapMode::Truncate) {
        shown = 0;
        while (shown < full.lines.size() && full.lines[shown].top + full.lines[shown].height <= r.height + 0.5f) ++shown;
    }
    if (shown == 0 || full.items.empty()) {
        texture_.reset();
        return;
    }
    const int col = int(alignment_) % 3, row = int(alignment_) / 3;
    const float ax = col * 0.5f;

    // Glyphs need a whole pixel size, so the scale is taken back from the rounded one. Size 14 at
    // 1.25 pixels per unit gives 17.5, hence raster 18 and scale 18/14, not 1.25.
    const int raster = std::max(1, int(std::lround(float(fontSize_) * pixelsPerUnit)));
    const float scale = float(raster) / float(std::max(1, fontSize_));
    // Colour tags are drawn in their own colours, so then the text's colour
    // is baked into the picture and only its alpha tints it.
    const Color base = full.hasColorTags ? Color{color_.r, color_.g, color_.b, 1} : Color::white();
    const Color tintColor = full.hasColorTags ? Color{1, 1, 1, color_.a} : color_;

    TextLayout cut;
    const TextLayout* shownLayout = &full;
    // The cut copy keeps all items, since lines refer to them by index, but measures only its own
    // lines, so alignment goes by what is shown. At least one line remains here, which back()
    // relies on.
    if (shown < full.lines.size()) {
        cut.styles = full.styles;
        cut.items = full.items;
        cut.lines.assign(full.lines.begin(), full.lines.begin() + long(shown));
        cut.hasColorTags = full.hasColorTags;
        for (const auto& ln : cut.lines) cut.width = std::max(cut.width, ln.width);
        cut.height = cut.lines.back().top + cut.lines.back().height;
        shownLayout = &cut;
    }

    Key key{gen_, {}, raster, ax, base};
    for (size_t i = 0; i < shown; ++i) key.lines.emplace_back(full.lines[i].begin, full.lines[i].end);
    // A failed render leaves texture_ null, so the next call tries again even with an equal key.
    if (!texture_ || !(key == textureKey_)) {
        texture_.reset();
        SurfacePtr surf = renderText(*shownLayout, *font, scale, ax, base, quadMaterials_);
        ++rasterCount_;
        if (surf) texture_ = Texture::fromSurface(std::move(surf));
        textureKey_ = key;
    }
    if (!texture_) return;

    const float w = float(texture_->width()) / scale;
    const float h = float(texture_->height()) / scale;
    // Aligned by the layout's width, not the picture's, so the padding renderText adds hangs over
    // on the right and does not shift the text.
    const float x0 = r.x + (r.width - shownLayout->width) * ax;
    const float yTop = row == 0   ? r.yMax()
                       : row == 1 ? r.yMax() - (r.height - shownLayout->height) / 2
                                  : r.yMin() + shownLayout->height;
    // The vertical texture coordinate is 1 at the bottom and 0 at the top, because the picture's
    // first row is its top.
    mesh.addQuad({x0, yTop - h}, {x0 + w, yTop}, tintColor, {0, 1}, {1, 0});
    mesh.snap = true;
}

struct TextFields {
    static void describe(ClassBuilder<Text>& c) {
        c.field("text", &Text::text_);
        c.field("font", &Text::font_);
        c.field("fontSize", &Text::fontSize_);
        c.field("fontStyle", &Text::fontStyle_);
        c.field("alignment", &Text::alignment_);
        c.field("horizontalOverflow", &Text::horizontalOverflow_);
        c.field("verticalOverflow", &Text::verticalOverflow_);
        c.field("lineSpacing", &Text::lineSpacing_);
        c.field("supportRichText", &Text::richText_);
    }
};

VELMOR_COMPONENT(Text, "Text", "Graphic") { TextFields::describe(c); }

}  // namespace eng
