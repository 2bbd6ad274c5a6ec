/*
 * Builds sprites from pictures and connects them to the asset system. decodeSprite decodes the
 * texture, makes a whole-picture sprite with default settings, then looks for a side file by the
 * asset's origin and applies it. Side-file text is checked completely before the sprite is
 * touched, so a bad one costs the settings but not the sprite. Texture loads go through the sprite
 * of the same file and hand out its texture. Both decoders are registered by the constructor of a
 * global object.
 */
#include "engine/render/Sprite.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace eng {

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
                                       SpriteBorder border) {
    // Written as !(x > 0) so that a NaN size or scale is refused along with zero and negative
    // ones.
    if (!texture || !(rect.width > 0) || !(rect.height > 0) || rect.x < 0 || rect.y < 0 ||
        rect.xMax() > float(texture->width()) || rect.yMax() > float(texture->height()) || !(pixelsPerUnit > 0))
        return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    s->border = border;
    return s;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Vec2 pivot, float pixelsPerUnit) {
    if (!texture) return nullptr;
    // The size is read before the texture is moved away below. A picture of zero width or height
    // gives an empty rectangle, which the other overload answers with null.
    Rect r{0, 0, float(texture->width()), float(texture->height())};
    return create(std::move(texture), r, pivot, pixelsPerUnit);
}

Bounds Sprite::bounds() const {
    Vec2 s = size();
    // The pivot lands on the origin. A 200 by 100 pixel sprite at 100 pixels per unit is 2 by 1
    // units; with pivot (0.5, 0) it spans x from -1 to 1 and y from 0 to 1.
    Vec3 lo{-pivot.x * s.x, -pivot.y * s.y, 0};
    return Bounds::fromMinMax(lo, lo + Vec3{s.x, s.y, 0});
}

namespace {

// Reads an array of exactly n numbers, each at most 1e7 in magnitude. On failure `out` may be
// partly filled, so use it only after true.
bool finiteNumbers(const nlohmann::json& j, size_t n, float* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        double v = j[i].get<double>();
        if (!std::isfinite(v) || std::fabs(v) > 1e7) return false;
        out[i] = float(v);
    }
    return true;
}

bool readOutline(const nlohmann::json& j, const Rect& rect, std::vector<Vec2>& vertices,
                 std::vector<uint16_t>& triangles, std::string& error) {
    auto fail = [&](const char* why) {
        error = std::string("\"outline\": ") + why;
        return false;
    };
    // The size test refuses unknown extra members, as applySettings does at the top level.
    if (!j.is_object() || !j.contains("vertices") || !j.contains("triangles") || j.size() != 2)
        return fail("must be {\"vertices\": [[x, y], ...], \"triangles\": [...]}");
    const auto& vs = j["vertices"];
    const auto& ts = j["triangles"];
    // With at most 65535 vertices the highest index is 65534, which fits the uint16_t used for
    // triangles.
    if (!vs.is_array() || vs.size() < 3 || vs.size() > 65535) return fail("needs 3 to 65535 vertices");
    if (!ts.is_array() || ts.empty() || ts.size() % 3 != 0) return fail("needs whole triangles");
    for (const auto& v : vs) {
        float p[2];
        if (!finiteNumbers(v, 2, p)) return fail("a vertex must be [x, y]");
        if (p[0] < 0 || p[1] < 0 || p[0] > rect.width || p[1] > rect.height) return fail("a vertex is outside the picture");
        vertices.push_back({p[0], p[1]});
    }
    for (const auto& t : ts) {
        // Indices are checked against the vertices already read, so the vertex loop has to run
        // first.
        if (!t.is_number_integer() || t.get<int64_t>() < 0 || t.get<int64_t>() >= int64_t(vertices.size()))
            return fail("a triangle names a vertex that does not exist");
        triangles.push_back(uint16_t(t.get<int64_t>()));
    }
    return true;
}

}  // namespace

bool Sprite::applySettings(const std::string& text, Sprite& s, std::string& error) {
    // These arguments make the parser return a discarded value on bad text instead of throwing.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Results gather in locals and reach `s` after the last check, which is what keeps it
    // unchanged on failure. A member the text omits keeps the sprite's current value.
    Vec2 pivot = s.pivot;
    float ppu = s.pixelsPerUnit;
    SpriteBorder border = s.border;
    std::optional<SpritePackingMode> packing;
    std::vector<Vec2> outline;  // pixels from the bottom-left corner
    std::vector<uint16_t> triangles;
    bool hasOutline = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "pivot") {
            float v[2];
            if (!finiteNumbers(*it, 2, v)) {
                error = "\"pivot\" must be [x, y]";
                return false;
            }
            pivot = {v[0], v[1]};
        } else if (key == "pixelsPerUnit") {
            if (!it->is_number() || !std::isfinite(it->get<double>()) || !(it->get<double>() > 0) ||
                it->get<double>() > 1e6) {
                error = "\"pixelsPerUnit\" must be a number above 0";
                return false;
            }
            ppu = it->get<float>();
        } else if (key == "border") {
            float v[4];
            if (!finiteNumbers(*it, 4, v) || v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0) {
                error = "\"border\" must be [left, bottom, right, top], none below 0";
                return false;
            }
            if (v[0] + v[2] > s.rect.width || v[1] + v[3] > s.rect.height) {
                error = "\"border\" is wider or taller than the picture";
                return false;
            }
            border = {v[0], v[1], v[2], v[3]};
        } else if (key == "packing") {
            if (*it == "rectangle") {
                packing = SpritePackingMode::Rectangle;
            } else if (*it == "tight") {
                packing = SpritePackingMode::Tight;
            } else {
                error = "\"packing\" must be \"rectangle\" or \"tight\"";
                return false;
            }
        } else if (key == "outline") {
            if (!readOutline(*it, s.rect, outline, triangles, error)) return false;
            hasOutline = true;
        } else {
            error = "unknown member \"" + key + "\"";
            return false;
        }
    }
    // Tested after the loop because the members are visited in key order, "outline" before
    // "packing". An absent "packing" compares unequal to Tight, so an outline without it is
    // refused too.
    if (hasOutline != (packing == SpritePackingMode::Tight)) {
        error = hasOutline ? "an \"outline\" is only for \"packing\": \"tight\""
                           : "a tight sprite needs its \"outline\"";
        return false;
    }
    s.pivot = pivot;
    s.pixelsPerUnit = ppu;
    s.border = border;
    s.packed = packing.has_value();
    s.packingMode = packing.value_or(SpritePackingMode::Rectangle);
    // The old mesh is dropped even when the new settings have no outline.
    s.vertices.clear();
    s.uv.clear();
    s.triangles = std::move(triangles);
    const float tw = s.texture ? float(s.texture->width()) : 1, th = s.texture ? float(s.texture->height()) : 1;
    // This needs the final pivot and scale, which the loop reads after "outline". Vertices have y
    // up but texture coordinates run down, hence the flip. For a 200 by 100 picture filling its
    // texture, with a centred pivot and 100 pixels per unit, the corner (0, 0) becomes vertex (-1,
    // -0.5) with coordinate (0, 1).
    for (Vec2 p : outline) {
        s.vertices.push_back({(p.x - pivot.x * s.rect.width) / ppu, (p.y - pivot.y * s.rect.height) / ppu});
        s.uv.push_back({(s.rect.x + p.x) / tw, (s.rect.y + s.rect.height - p.y) / th});
    }
    return true;
}

namespace {

// The decoders learn only the asset's origin ("bundle:path" or "resource
// name"); the side file is looked up by the same key plus its suffix.
std::optional<std::string> sideFileFor(const std::string& origin) {
    Assets& assets = Assets::instance();
    const std::string resourcePrefix = "resource ";
    if (origin.rfind(resourcePrefix, 0) == 0) {
        // Resources are named without their extension: "x" for "x.png",
        // "x.png.sprite" for its side file.
        const std::string name = origin.substr(resourcePrefix.size()) + ".png.sprite";
        // Asking first keeps a missing side file an ordinary case: the caller gets nullopt and
        // leaves the defaults without a warning.
        if (!assets.hasResource(name)) return std::nullopt;
        auto t = assets.loadResource<TextAsset>(name);
        if (!t) return std::nullopt;
        return t->text;
    }
    size_t colon = origin.find(':');
    if (colon == std::string::npos) return std::nullopt;
    // The first colon splits the origin, so "ui:icons/a.png" is looked up as
    // "icons/a.png.sprite.json" in bundle "ui".
    const std::string bundle = origin.substr(0, colon);
    const std::string path = origin.substr(colon + 1) + ".sprite.json";
    if (!assets.hasAsset(bundle, path)) return std::nullopt;
    return assets.readBytes(bundle, path);
}

std::shared_ptr<Asset> decodeSprite(const std::string& bytes, const std::string& origin, std::string& error) {
    auto texture = Texture::decode(bytes, origin, error);
    if (!texture) return nullptr;
    auto sprite = Sprite::create(texture);
    // The texture is known to exist and the other arguments are defaults, so null here means an
    // empty picture.
    if (!sprite) {
        error = origin + ": the picture has no pixels";
        return nullptr;
    }
    if (auto side = sideFileFor(origin)) {
        std::string why;
        if (!Sprite::applySettings(*side, *sprite, why))
            logWarning(origin, ".sprite.json: ", why, "; the sprite keeps its default pivot and scale");
    }
    return sprite;
}

// A texture field or load shares the picture of the sprite of the same file,
// so each picture is decoded and uploaded once.
std::shared_ptr<Asset> decodeTexture(const std::string& bytes, const std::string& origin, std::string& error) {
    // `bytes` goes unused when the origin names a resource or bundle file, as the sprite is loaded
    // by key instead. This does not loop back here, because decodeSprite calls Texture::decode
    // directly.
    Assets& assets = Assets::instance();
    std::shared_ptr<Sprite> sprite;
    const std::string resourcePrefix = "resource ";
    if (origin.rfind(resourcePrefix, 0) == 0) {
        sprite = assets.loadResource<Sprite>(origin.substr(resourcePrefix.size()), &error);
    } else if (size_t colon = origin.find(':'); colon != std::string::npos) {
        sprite = assets.load<Sprite>(origin.substr(0, colon), origin.substr(colon + 1), &error);
    } else {
        // An origin of neither form gives no key to find a sprite by, so the bytes are decoded on
        // their own.
        return Texture::decode(bytes, origin, error);
    }
    if (!sprite) return nullptr;
    return sprite->texture;
}

// Constructing the global below runs these registrations during static initialisation, with no
// explicit call needed.
struct RegisterPictureTypes {
    RegisterPictureTypes() {
        Assets::registerType(typeid(Sprite), {".png"}, decodeSprite);
        // No extensions: a file of unknown type loads as a sprite, never as a
        // bare texture.
        Assets::registerType(typeid(Texture), {}, decodeTexture);
    }
} g_registerPictureTypes;

}  // namespace

}  // namespace eng
