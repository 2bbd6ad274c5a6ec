#pragma once
// Fonts for texts, drawn with SDL2_ttf. A font is the bytes of a TrueType
// or OpenType file (".ttf", ".otf" in a bundle or among the resources); it
// opens one face per pixel size and style on demand and keeps it.
//
// Texts without a font of their own use the default font: the one the
// content pack ships in its "fonts" folder (DejaVu Sans in the demo pack),
// else DejaVu Sans from the system's fonts, else none (texts then draw
// nothing and measure 0, and that is logged once).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/scene/FieldTraits.h"

typedef struct _TTF_Font TTF_Font;

namespace eng {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Font : public Asset {
public:
    ~Font() override;

    // Null with `error` when the bytes are not a font SDL2_ttf can open.
    static std::shared_ptr<Font> fromBytes(std::string bytes, const std::string& origin, std::string& error);
    static std::shared_ptr<Font> fromFile(const std::string& file, std::string& error);

    static std::shared_ptr<Font> defaultFont();
    // Replaces the default font (null: look it up again).
    static void setDefaultFont(std::shared_ptr<Font> font);

    // The face at `pixels` (clamped to 1..512) with `style`; null when it
    // cannot be opened.
    TTF_Font* face(int pixels, FontStyle style);

    struct Metrics {
        float ascent = 0, descent = 0, lineSkip = 0;
    };
    Metrics metrics(int pixels, FontStyle style);

    // Different for every font made in this run (a freed font's address may
    // come back; its serial does not): caches of measures key on it.
    uint64_t serial() const { return serial_; }

private:
    Font();
    uint64_t serial_;
    std::string bytes_;
    std::map<std::pair<int, int>, TTF_Font*> faces_;
};

}  // namespace eng
