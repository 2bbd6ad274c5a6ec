/*
 * Parses text with tags into items and styles, breaks the items into lines, and draws the result
 * into a surface. layoutText runs Parser first, which fills items and styles, then finds the span
 * of items for each line with Measurer, then turns each span into runs of one style with positions
 * and heights. sharedLayout keeps recent results under a key made of the inputs; renderText draws
 * a layout at any scale, and caretX maps an item index back to a position. Items are the common
 * index: lines, carets and callers all count in them. The cache and the layout counter are plain
 * statics without a lock, so callers must keep to one thread.
 */
#include "engine/ui/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace eng {

namespace {

// Bytes of the UTF-8 character starting at s[i]; a broken sequence counts
// as one byte (shown as it is, never read past the end).
size_t charLength(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 0xC3 shifted right by 5 is 0x6, so two
    // bytes. A continuation byte with no lead, such as 0xA9, matches none of the patterns and
    // counts as one.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// An empty result makes tag() refuse the tag, which then shows as plain text. Quotes are optional
// but must match, and names are compared with their case, so Red is not red.
std::optional<Color> parseColor(std::string_view v) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
        if (v.size() < 2 || v.back() != v.front()) return std::nullopt;
        v = v.substr(1, v.size() - 2);
    }
    if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
        int b[4] = {0, 0, 0, 255};
        // k steps over pairs of digits after the '#'. For #FF8000 it takes 0, 2 and 4 and gives
        // 255, 128, 0, and the alpha keeps its preset 255; nine characters add k = 6 for the
        // alpha.
        for (size_t k = 0; k + 1 < v.size(); k += 2) {
            int hi = hex(v[k + 1]), lo = hex(v[k + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            b[k / 2] = hi * 16 + lo;
        }
        return Color{b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
    }
    struct Named {
        const char* name;
        Color c;
    };
    static const Named names[] = {
        {"black", {0, 0, 0}},       {"white", {1, 1, 1}},        {"red", {1, 0, 0}},
        {"green", {0, 0.5f, 0}},    {"lime", {0, 1, 0}},         {"blue", {0, 0, 1}},
        {"yellow", {1, 1, 0}},      {"cyan", {0, 1, 1}},         {"magenta", {1, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}}, {"orange", {1, 0.65f, 0}},
        {"purple", {0.5f, 0, 0.5f}}, {"brown", {0.65f, 0.16f, 0.16f}},
    };
    for (const Named& n : names)
        if (v == n.name) return n.c;
    return std::nullopt;
}

std::optional<float> parseNumber(std::string_view v) {
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
        if (v.size() < 2 || v.back() != v.front()) return std::nullopt;
        v = v.substr(1, v.size() - 2);
    }
    if (v.empty() || v.size() > 16) return std::nullopt;
    // strtof needs a terminated string, which a view does not promise, hence the copy.
    std::string s(v);
    char* end = nullptr;
    float f = std::strtof(s.c_str(), &end);
    // A rest after the number, as in 12px, is refused, and so are inf and nan, which strtof itself
    // accepts.
    if (!end || *end || !std::isfinite(f)) return std::nullopt;
    return f;
}

// name=value pairs of a <quad .../> tag.
bool parseQuad(std::string_view body, int baseSize, float& w, float& h, int& material) {
    // Without a size the quad takes the size of the style around it; width and height are factors
    // of that size. In a style of size 20, "quad width=1.5" gives a box of 30 by 20.
    float size = float(baseSize), width = 1, height = 1;
    material = 0;
    size_t i = 4;  // after "quad"
    while (i < body.size()) {
        while (i < body.size() && body[i] == ' ') ++i;
        if (i >= body.size()) break;
        size_t eq = body.find('=', i);
        if (eq == std::string_view::npos) return false;
        // A value runs to the next space. Keys other than these four are skipped without failing
        // the tag, but a word with no '=' after it fails the whole tag.
        std::string_view key = body.substr(i, eq - i);
        size_t end = body.find(' ', eq);
        if (end == std::string_view::npos) end = body.size();
        std::string_view val = body.substr(eq + 1, end - eq - 1);
        if (key == "size" || key == "width" || key == "height") {
            auto n = parseNumber(val);
            if (!n || *n < 0 || *n > 10000) return false;
            (key == "size" ? size : key == "width" ? width : height) = *n;
        } else if (key == "material") {
            auto n = parseNumber(val);
            if (!n || *n < 0 || *n > 255 || *n != std::floor(*n)) return false;
            material = int(*n);
        }
        i = end;
    }
    w = size * width;
    h = size * height;
    return true;
}

// Turns the raw text into items, each carrying the index of its style. out.styles must already
// hold the base style at index 0, where cur starts.
struct Parser {
    TextLayout& out;
    const TextSettings& set;

    enum class Kind { Bold, Italic, Color, Size };
    struct Open {
        Kind kind;
        // The style index to go back to when this tag closes.
        int previous;
    };
    std::vector<Open> stack;
    int cur = 0;

    int styleWith(const TextLayout::Style& s) {
        // Equal styles share one index because runs are joined by comparing indices: in
        // "<b>a</b><b>b</b>" both letters get the same style and are measured and drawn as one
        // run. Colours are compared only when the style has one.
        for (size_t i = 0; i < out.styles.size(); ++i) {
            const auto& o = out.styles[i];
            if (o.size == s.size && o.style == s.style && o.hasColor == s.hasColor && (!s.hasColor || o.color == s.color))
                return int(i);
        }
        out.styles.push_back(s);
        return int(out.styles.size() - 1);
    }

    // Handles the tag body between < and >; false: not a tag we know.
    bool tag(std::string_view body) {
        if (body.empty()) return false;
        if (body[0] == '/') {
            std::string_view name = body.substr(1);
            Kind k;
            if (name == "b") k = Kind::Bold;
            else if (name == "i") k = Kind::Italic;
            else if (name == "color") k = Kind::Color;
            else if (name == "size") k = Kind::Size;
            else return false;
            // Only the innermost open tag can be closed. In "<b><i>x</b>" the closing tag does not
            // match the italic on top, so it stays in the text as written.
            if (stack.empty() || stack.back().kind != k) return false;
            cur = stack.back().previous;
            stack.pop_back();
            return true;
        }
        // A copy, not a reference: it is altered below, and styleWith may grow the vector and move
        // its elements.
        TextLayout::Style s = out.styles[size_t(cur)];
        Kind k;
        if (body == "b") {
            k = Kind::Bold;
            s.style = s.style == FontStyle::Italic || s.style == FontStyle::BoldAndItalic ? FontStyle::BoldAndItalic
                                                                                          : FontStyle::Bold;
        } else if (body == "i") {
            k = Kind::Italic;
            s.style = s.style == FontStyle::Bold || s.style == FontStyle::BoldAndItalic ? FontStyle::BoldAndItalic
                                                                                        : FontStyle::Italic;
        } else if (body.starts_with("color=")) {
            auto c = parseColor(body.substr(6));
            if (!c) return false;
            k = Kind::Color;
            s.hasColor = true;
            s.color = *c;
            // Stays set for the whole layout. Text reads it to decide whether its colour is baked
            // into the picture or applied as a tint.
            out.hasColorTags = true;
        } else if (body.starts_with("size=")) {
            auto n = parseNumber(body.substr(5));
            // The same range that layoutText clamps the base size to, so no style has a size
            // outside 1 to 500.
            if (!n || *n < 1 || *n > 500) return false;
            k = Kind::Size;
            s.size = int(std::lround(*n));
        } else if (body.starts_with("quad") && (body.size() == 4 || body[4] == ' ') && body.back() == '/') {
            float w = 0, h = 0;
            int material = 0;
            if (!parseQuad(body.substr(0, body.size() - 1), out.styles[size_t(cur)].size, w, h, material)) return false;
            // A quad is a single item with no bytes and has no closing tag, so it leaves the stack
            // and the current style alone.
            TextLayout::Item it;
            it.style = cur;
            it.quadWidth = w;
            it.quadHeight = h;
            it.quadMaterial = material;
            out.items.push_back(std::move(it));
            return true;
        } else {
            return false;
        }
        stack.push_back({k, cur});
        cur = styleWith(s);
        return true;
    }

    void run(std::string_view text) {
        for (size_t i = 0; i < text.size();) {
            if (set.richText && text[i] == '<') {
                size_t close = text.find('>', i + 1);
                // A '<' opens a tag only if its '>' comes before another '<' and within 128 bytes.
                // In "1<2 <b>x</b>" the first one is followed by a second '<', so it is shown, and
                // the bold tag still works.
                size_t nextOpen = text.find('<', i + 1);
                if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen) &&
                    close - i < 128 && tag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            const size_t n = charLength(text, i);
            // Carriage returns are dropped, so a CR LF pair makes one item and one line break. The
            // -1 marks a character as opposed to a quad, whose width is 0 or more.
            if (text[i] != '\r') out.items.push_back({std::string(text.substr(i, n)), cur, -1, 0});
            i += n;
        }
    }
};

// Measures in the layout's own units, with faces opened at the style's size rather than at the
// screen's pixel size. It keeps a reference to the layout, which must outlive it.
class Measurer {
public:
    Measurer(Font& font, const TextLayout& l) : font_(font), l_(l) {}

    // Width of items [a, b), measured a style at a time.
    float width(int a, int b) {
        float w = 0;
        int i = a;
        while (i < b) {
            const auto& it = l_.items[size_t(i)];
            if (it.quadWidth >= 0) {
                w += it.quadWidth;
                ++i;
                continue;
            }
            // Neighbours of one style are measured as one string, so kerning between them counts.
            // The sum of single characters can therefore differ from the width of the word.
            int j = i;
            buf_.clear();
            while (j < b && l_.items[size_t(j)].style == it.style && l_.items[size_t(j)].quadWidth < 0)
                buf_ += l_.items[size_t(j++)].bytes;
            w += textWidth(buf_, it.style);
            i = j;
        }
        return w;
    }

    float textWidth(const std::string& s, int style) {
        const auto& st = l_.styles[size_t(style)];
        TTF_Font* f = font_.face(st.size, st.style);
        int w = 0, h = 0;
        // An unusable face or a failed measurement counts as width 0, so the layout goes on.
        if (!f || s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
        return float(w);
    }

private:
    Font& font_;
    const TextLayout& l_;
    std::string buf_;
};

// Only the plain space and the tab allow a wrap. A non-breaking space has other bytes and so stays
// inside its word, and a quad behaves like a letter.
bool isSpace(const TextLayout::Item& it) { return it.quadWidth < 0 && (it.bytes == " " || it.bytes == "\t"); }
bool isBreak(const TextLayout::Item& it) { return it.quadWidth < 0 && it.bytes == "\n"; }

}  // namespace

float TextLayout::caretX(int index, Font* font, int* lineOut) const {
    if (lines.empty()) {
        if (lineOut) *lineOut = 0;
        return 0;
    }
    size_t li = 0;
    // Takes the last line that starts at or before the index. With "ab cd" wrapped at the space,
    // the lines are [0, 2) and [3, 5): index 2 gives the end of the first line, index 3 the start
    // of the second.
    for (size_t k = 0; k < lines.size(); ++k)
        if (index >= lines[k].begin) li = k;
    if (lineOut) *lineOut = int(li);
    const Line& ln = lines[li];
    const int stop = std::min(index, ln.end);
    float x = 0;
    int item = ln.begin;
    for (const Run& r : ln.runs) {
        // Runs store text, not item counts, so characters are counted by the bytes that are not
        // UTF-8 continuation bytes: a two-byte é counts once.
        const int n = r.quad ? 1 : int(std::count_if(r.text.begin(), r.text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        if (item + n <= stop) {
            x = r.x + r.width;
            item += n;
            continue;
        }
        // Inside this run: the width of its first characters.
        x = r.x;
        // The prefix is measured as one string, again for kerning. Quads cannot be entered: the
        // caret stands before or after them.
        if (!r.quad && stop > item && font) {
            std::string prefix;
            for (int k = item; k < stop; ++k) prefix += items[size_t(k)].bytes;
            const Style& st = styles[size_t(r.style)];
            int w = 0, h = 0;
            if (TTF_Font* f = font->face(st.size, st.style); f && TTF_SizeUTF8(f, prefix.c_str(), &w, &h) == 0)
                x = r.x + float(w);
        }
        break;
    }
    return x;
}

namespace {
// Counts layouts really computed; a hit in sharedLayout does not raise it.
uint64_t g_layouts = 0;

struct SharedLayouts {
    // Texts laid out recently; emptied when full, so it never grows past this.
    static constexpr size_t kMaxEntries = 128;
    std::unordered_map<std::string, TextLayout> entries;
    // Kept between calls so that building a key can reuse its memory.
    std::string key;
};

SharedLayouts& shared() {
    static SharedLayouts s;
    return s;
}
}  // namespace

uint64_t layoutTextCount() { return g_layouts; }

// The reference lasts until a later call empties the cache, so a caller that keeps the layout must
// copy it. Other insertions leave it valid, since an unordered_map does not move its elements.
const TextLayout& sharedLayout(const std::string& text, Font* font, const TextSettings& set) {
    SharedLayouts& s = shared();
    std::string& k = s.key;
    k.clear();
    k += std::to_string(font ? font->serial() : 0);
    k += '|';
    k += std::to_string(set.size);
    k += '|';
    k += std::to_string(int(set.style));
    k += set.richText ? "|r|" : "|p|";
    k += std::to_string(set.lineSpacing);
    k += '|';
    k += std::to_string(set.wrapWidth);
    k += '|';
    // The text goes last: the fields before it are numbers and fixed marks, so a '|' inside the
    // text cannot be taken for a separator.
    k += text;
    if (auto it = s.entries.find(k); it != s.entries.end()) return it->second;
    // Checked only after a miss: the 129th different key empties all 128 entries and then goes in
    // alone.
    if (s.entries.size() >= SharedLayouts::kMaxEntries) s.entries.clear();
    return s.entries.emplace(k, layoutText(text, font, set)).first->second;
}

TextLayout layoutText(const std::string& text, Font* font, const TextSettings& set) {
    ++g_layouts;
    TextLayout out;
    TextLayout::Style base;
    base.size = std::clamp(set.size, 1, 500);
    base.style = set.style;
    out.styles.push_back(base);
    // Without a font there is a style but no item and no line. With one there is at least one
    // line, even for an empty text.
    if (!font) return out;
    Parser p{out, set, {}, 0};
    p.run(text);

    Measurer m(*font, out);
    const bool wrap = set.wrapWidth > 0;
    // The slack absorbs float rounding, so a box made exactly as wide as its text does not break
    // it.
    const float limit = set.wrapWidth + 0.01f;
    const int n = int(out.items.size());

    struct Span {
        int begin, end;
    };
    // Ends are exclusive. Line breaks and spaces dropped at a wrap fall between two spans and
    // belong to no line.
    std::vector<Span> spans;  // the items of each line
    int lineBegin = 0;
    float lineWidth = 0;
    bool lineHasWord = false;
    // Cuts the word [w, e) that does not fit, starting the cut at `begin`.
    auto cutLong = [&](int begin, int w, int e) {
        // Starts with whatever stands before the word on this line: the spaces that open a
        // paragraph, or nothing.
        float acc = m.width(begin, w);
        for (int k = w; k < e; ++k) {
            const float cw = m.width(k, k + 1);
            // The test k > begin leaves at least one item on each line, so a character wider than
            // the limit stands alone instead of giving an empty line. With characters 10 wide and
            // a wrap width of 25, six of them split into three lines of two.
            if (acc + cw > limit && k > begin) {
                out.wrapped = true;
                spans.push_back({begin, k});
                begin = k;
                acc = 0;
            }
            acc += cw;
        }
        // The last piece is not closed, so the words that follow can still join it.
        lineBegin = begin;
        lineWidth = acc;
        lineHasWord = true;
    };
    int i = 0;
    while (i < n) {
        if (isBreak(out.items[size_t(i)])) {
            // The break itself is outside the span. "a\n" gives [0, 1) here and the empty [2, 2)
            // after the loop, so a final break opens one more line.
            spans.push_back({lineBegin, i});
            lineBegin = ++i;
            lineWidth = 0;
            lineHasWord = false;
            continue;
        }
        // Spaces before the next word, then the word.
        const int s = i;
        while (i < n && isSpace(out.items[size_t(i)])) ++i;
        const int w = i;
        while (i < n && !isSpace(out.items[size_t(i)]) && !isBreak(out.items[size_t(i)])) ++i;
        const int e = i;
        const float spaceW = m.width(s, w);
        const float wordW = m.width(w, e);
        // With no word after them, spaces never cause a wrap, even when they reach past the limit.
        if (!wrap || e == w) {
            // No wrapping, or spaces that end a line: they stay on it.
            lineWidth += spaceW + wordW;
            lineHasWord = lineHasWord || e > w;
            continue;
        }
        if (!lineHasWord) {
            // First word of the line, after the spaces that open a paragraph.
            // Measured whole, as the line will be drawn (kerning included).
            const float whole = m.width(lineBegin, e);
            if (whole <= limit) {
                lineWidth = whole;
                lineHasWord = true;
            } else {
                cutLong(lineBegin, w, e);
            }
            continue;
        }
        // The line is measured again from its start with this word added, so the decision uses the
        // width that will be drawn. At a wrap width of 100, a line of 70 that grows to 115 with
        // the next word goes on to the wrap below.
        if (const float whole = m.width(lineBegin, e); whole <= limit) {
            lineWidth = whole;
            continue;
        }
        // Wrap before the word; the spaces at the break are dropped.
        out.wrapped = true;
        // The span ends at s and the next line begins at w, which leaves the spaces from s to w
        // out of both.
        spans.push_back({lineBegin, s});
        lineBegin = w;
        lineWidth = 0;
        lineHasWord = false;
        if (wordW <= limit) {
            lineWidth = wordW;
            lineHasWord = true;
        } else {
            // The word is too long even for a line of its own. It starts on the new line, not in
            // the space left on the old one.
            cutLong(w, w, e);
        }
    }
    spans.push_back({lineBegin, n});

    float top = 0;
    for (size_t li = 0; li < spans.size(); ++li) {
        TextLayout::Line line;
        line.begin = spans[li].begin;
        line.end = spans[li].end;
        float x = 0;
        bool any = false;
        for (int k = line.begin; k < line.end;) {
            const auto& it = out.items[size_t(k)];
            TextLayout::Run r;
            r.style = it.style;
            if (it.quadWidth >= 0) {
                r.quad = true;
                r.width = it.quadWidth;
                r.quadHeight = it.quadHeight;
                r.quadMaterial = it.quadMaterial;
                ++k;
            } else {
                int j = k;
                // Joins neighbours of one style into a run, as Measurer::width does, so that drawn
                // widths agree with those used for breaking.
                while (j < line.end && out.items[size_t(j)].style == it.style && out.items[size_t(j)].quadWidth < 0)
                    r.text += out.items[size_t(j++)].bytes;
                r.width = m.textWidth(r.text, r.style);
                k = j;
            }
            r.x = x;
            x += r.width;
            const auto& st = out.styles[size_t(r.style)];
            const Font::Metrics fm = font->metrics(st.size, st.style);
            const float h = r.quad ? std::max(fm.lineSkip, it.quadHeight) : fm.lineSkip;
            line.height = std::max(line.height, h);
            // A quad stands on the baseline, so a tall one raises the ascent as well as the
            // height: 40 high among text with ascent 16 and line skip 20, it makes both 40 and
            // pushes the text of its line down.
            line.ascent = std::max(line.ascent, r.quad ? std::max(fm.ascent, it.quadHeight) : fm.ascent);
            any = true;
            line.runs.push_back(std::move(r));
        }
        if (!any) {
            // An empty line is as high as the style it sits in.
            const int style = line.begin < n ? out.items[size_t(line.begin)].style
                                             : (line.begin > 0 ? out.items[size_t(line.begin - 1)].style : 0);
            const auto& st = out.styles[size_t(style)];
            const Font::Metrics fm = font->metrics(st.size, st.style);
            line.height = fm.lineSkip;
            line.ascent = fm.ascent;
        }
        line.width = x;
        line.top = top;
        // Line spacing scales the step to the next line, not the line itself.
        top += line.height * set.lineSpacing;
        out.width = std::max(out.width, line.width);
        out.lines.push_back(std::move(line));
    }
    if (!out.lines.empty()) out.height = out.lines.back().top + out.lines.back().height;
    // Nothing at all to show measures nothing.
    if (n == 0) {
        // The one empty line stays in the list with its height, which gives a caret in an empty
        // text its size.
        out.height = 0;
        out.width = 0;
    }
    return out;
}

namespace {
// Stretches the sprite over `dst` of the text's picture, tinted as the text.
void drawQuadPicture(SDL_Surface* target, const Sprite& sprite, SDL_Rect dst, Color tint) {
    // A sprite without a texture or without pixels in memory leaves its box empty, as does an
    // empty source or target box.
    SDL_Surface* src = sprite.texture ? sprite.texture->pixels() : nullptr;
    if (!src || dst.w <= 0 || dst.h <= 0) return;
    SDL_Rect from{int(sprite.rect.x), int(sprite.rect.y), int(sprite.rect.width), int(sprite.rect.height)};
    if (from.w <= 0 || from.h <= 0) return;
    // A surface of its own takes the scaled copy, so the tint set below never touches the shared
    // sprite.
    SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, dst.w, dst.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!scaled) return;
    // The sprite's own surface is shared: its blend state is put back.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(src, &mode);
    // With blending off, pixels are copied together with their alpha; blending them into the empty
    // surface would alter their colours before the real blend below.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    const int rc = SDL_BlitScaled(src, &from, scaled.get(), nullptr);
    SDL_SetSurfaceBlendMode(src, mode);
    if (rc != 0) return;
    SDL_SetSurfaceColorMod(scaled.get(), tint.r8(), tint.g8(), tint.b8());
    SDL_SetSurfaceAlphaMod(scaled.get(), tint.a8());
    SDL_SetSurfaceBlendMode(scaled.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(scaled.get(), nullptr, target, &dst);
}
}  // namespace

SurfacePtr renderText(const TextLayout& l, Font& font, float scale, float alignX, Color baseColor,
                      std::span<const std::shared_ptr<Sprite>> quadPictures) {
    // A null result means there is nothing to draw or it cannot be drawn. The scale test is
    // written this way round so that it also refuses NaN.
    if (l.items.empty() || l.lines.empty() || !(scale > 0)) return nullptr;
    // Italics lean past their advance; a little room keeps them whole.
    const int pad = 2;
    const int w = int(std::ceil(l.width * scale)) + pad;
    const int h = int(std::ceil(l.height * scale)) + 1;
    // Sides above 8192 pixels are refused whole, not scaled down or cut.
    if (w <= pad || h <= 1 || w > 8192 || h > 8192) return nullptr;
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!target) return nullptr;
    SDL_FillRect(target.get(), nullptr, 0);
    for (const auto& line : l.lines) {
        const float lineX = (l.width - line.width) * alignX;
        // One baseline serves the whole line, so runs of different sizes stand on the same level.
        const int baseline = int(std::lround(line.top * scale + line.ascent * scale));
        for (const auto& r : line.runs) {
            if (r.quad) {
                const size_t m = size_t(r.quadMaterial);
                if (m < quadPictures.size() && quadPictures[m]) {
                    const auto& st = l.styles[size_t(r.style)];
                    // A tag's colour replaces the base colour, but its alpha is multiplied by the
                    // base's: 0.5 in the tag and 0.5 in the base give 0.25.
                    const Color c = st.hasColor ? Color{st.color.r, st.color.g, st.color.b, st.color.a * baseColor.a}
                                                : baseColor;
                    const int x0 = int(std::lround((lineX + r.x) * scale));
                    // Both edges are rounded, not the width, so neighbouring quads meet without a
                    // gap. Two quads 10.4 wide at scale 1 have edges 0, 10 and 21, hence widths 10
                    // and 11.
                    const int x1 = int(std::lround((lineX + r.x + r.width) * scale));
                    const int h = int(std::lround(r.quadHeight * scale));
                    drawQuadPicture(target.get(), *quadPictures[m], SDL_Rect{x0, baseline - h, x1 - x0, h}, c);
                }
                continue;
            }
            if (r.text.empty()) continue;
            const auto& st = l.styles[size_t(r.style)];
            // Each run gets a face at its final pixel size instead of a stretched picture: a size
            // 28 tag at scale 1.5 is drawn at 42.
            const int px = std::max(1, int(std::lround(st.size * scale)));
            TTF_Font* face = font.face(px, st.style);
            if (!face) continue;
            const Color c = st.hasColor ? Color{st.color.r, st.color.g, st.color.b, st.color.a * baseColor.a} : baseColor;
            SDL_Color sc{c.r8(), c.g8(), c.b8(), c.a8()};
            SurfacePtr glyphs(TTF_RenderUTF8_Blended(face, r.text.c_str(), sc));
            if (!glyphs) continue;
            // Copied without blending, so soft edges keep their full colour and their alpha.
            // Blended onto the transparent black target, they would turn darker.
            SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_NONE);
            // The glyph surface begins one face ascent above the baseline, and this ascent comes
            // from the face at pixel size, not from the layout's metrics.
            SDL_Rect dst{int(std::lround((lineX + r.x) * scale)), baseline - TTF_FontAscent(face), glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs.get(), nullptr, target.get(), &dst);
        }
    }
    return target;
}

}  // namespace eng
