/*
 * Turns TrueType or OpenType bytes into SDL2_ttf faces, opened on demand and cached by pixel size
 * and style. The file and bundle loaders both go through fromBytes, which stores the bytes and
 * opens a first face to test them. The default font is found on first request and kept in one
 * shared slot. A font's bytes must stay unchanged while its faces are open, because the faces read
 * directly from them.
 */
#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// Starts the library on first need and returns at once when it already runs. A failed start is
// tried again on the next call, but logged only once.
bool startTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        static bool logged = false;
        if (!logged) logError("Text: SDL2_ttf does not start: ", TTF_GetError());
        logged = true;
        return false;
    }
    return true;
}

// One slot behind a reference, so defaultFont and setDefaultFont change the same pointer.
std::shared_ptr<Font>& defaultSlot() {
    static std::shared_ptr<Font> f;
    return f;
}

// The constructor of the global below does the registration during static initialisation, before
// any scene can ask for a font.
struct RegisterFontType {
    RegisterFontType() {
        // Font fields in scenes load through the pack with this too.
        Assets::registerType(typeid(Font), {".ttf", ".otf"},
                             [](const std::string& bytes, const std::string& origin, std::string& err) -> std::shared_ptr<Asset> {
                                 return Font::fromBytes(bytes, origin, err);
                             });
    }
} g_registerFontType;

}  // namespace

// The faces close in the destructor's body, while bytes_ still exists; members are destroyed only
// afterwards.
Font::~Font() {
    for (auto& [k, f] : faces_)
        if (f) TTF_CloseFont(f);
}

// The count is raised before use, so the first font gets serial 1.
Font::Font() {
    static uint64_t next = 0;
    serial_ = ++next;
}

std::shared_ptr<Font> Font::fromBytes(std::string bytes, const std::string& origin, std::string& error) {
    if (!startTtf()) {
        error = origin + ": SDL2_ttf does not start";
        return nullptr;
    }
    std::shared_ptr<Font> f(new Font());
    // The bytes must be in place before face() is called, since its stream points into them.
    f->bytes_ = std::move(bytes);
    // Opening one face proves the bytes are a font.
    if (!f->face(16, FontStyle::Normal)) {
        error = origin + ": not a font (" + TTF_GetError() + ")";
        return nullptr;
    }
    return f;
}

std::shared_ptr<Font> Font::fromFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file;
        return nullptr;
    }
    // The whole file is read into memory, so it need not stay on disk once the font is made.
    std::ostringstream ss;
    ss << in.rdbuf();
    auto f = fromBytes(ss.str(), file, error);
    if (f) {
        f->path = file;
        // The name is the file name without folder or extension: "fonts/Demo.ttf" gives "Demo".
        f->name = std::filesystem::path(file).stem().string();
    }
    return f;
}

std::shared_ptr<Font> Font::defaultFont() {
    std::shared_ptr<Font>& slot = defaultSlot();
    // Only a success fills the slot, so while no font is found every call searches again.
    if (slot) return slot;
    std::vector<std::string> candidates;
    Assets& assets = Assets::instance();
    if (assets.isOpen()) {
        const std::string dir = assets.packDir() + "/fonts";
        candidates.push_back(dir + "/DejaVuSans.ttf");
        std::error_code ec;
        std::vector<std::string> others;
        if (std::filesystem::is_directory(dir, ec))
            for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
                const std::string ext = e.path().extension().string();
                if (e.is_regular_file() && (ext == ".ttf" || ext == ".otf")) others.push_back(e.path().string());
            }
        // Directory order is unspecified; sorting makes the same pack give the same font on every
        // machine.
        std::sort(others.begin(), others.end());
        candidates.insert(candidates.end(), others.begin(), others.end());
    }
    candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const std::string& c : candidates) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(c, ec)) continue;
        std::string err;
        if (auto f = fromFile(c, err)) {
            slot = f;
            return slot;
        }
        logWarning("Text: ", err);
    }
    static bool logged = false;
    if (!logged) logError("Text: no font found (the content pack has no fonts folder and DejaVu Sans is not installed)");
    logged = true;
    return nullptr;
}

void Font::setDefaultFont(std::shared_ptr<Font> font) { defaultSlot() = std::move(font); }

TTF_Font* Font::face(int pixels, FontStyle style) {
    // Clamping comes before the key is made, so requests for 600 and 512 pixels share one face.
    pixels = std::clamp(pixels, 1, 512);
    const auto key = std::make_pair(pixels, int(style));
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (startTtf()) {
        // Each face reads the bytes through its own stream, which it frees.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), int(bytes_.size()));
        if (rw) f = TTF_OpenFontRW(rw, 1, pixels);
        if (f) {
            int s = TTF_STYLE_NORMAL;
            if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) s |= TTF_STYLE_BOLD;
            if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) s |= TTF_STYLE_ITALIC;
            TTF_SetFontStyle(f, s);
            TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        }
    }
    // A failed open is stored as null too, so that size and style is not tried again for this
    // font.
    faces_[key] = f;
    return f;
}

Font::Metrics Font::metrics(int pixels, FontStyle style) {
    Metrics m;
    if (TTF_Font* f = face(pixels, style)) {
        m.ascent = float(TTF_FontAscent(f));
        // SDL2_ttf gives the descent as a negative offset below the baseline; negated, -4 becomes
        // a depth of 4. Without a face all three values stay 0.
        m.descent = float(-TTF_FontDescent(f));
        m.lineSkip = float(TTF_FontLineSkip(f));
    }
    return m;
}

}  // namespace eng
