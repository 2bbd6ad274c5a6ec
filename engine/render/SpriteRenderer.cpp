#include "engine/render/SpriteRenderer.h"

#include <SDL.h>

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

void SpriteRenderer::corners(Vec3 out[4]) const {
    Bounds b = sprite->bounds();
    Vec3 lo = b.min(), hi = b.max();
    // Mirroring turns the box around the pivot, where the object stands.
    if (flipX) {
        const float l = -hi.x, r = -lo.x;
        lo.x = l;
        hi.x = r;
    }
    if (flipY) {
        const float b2 = -hi.y, t = -lo.y;
        lo.y = b2;
        hi.y = t;
    }
    const Mat4& m = transform()->localToWorldMatrix();
    out[0] = m.transformPoint({lo.x, lo.y, 0});
    out[1] = m.transformPoint({hi.x, lo.y, 0});
    out[2] = m.transformPoint({hi.x, hi.y, 0});
    out[3] = m.transformPoint({lo.x, hi.y, 0});
}

Bounds SpriteRenderer::bounds() const {
    if (!sprite) return Bounds(transform()->position(), {});
    Vec3 c[4];
    corners(c);
    return boundsOf(c, c + 4);
}

void SpriteRenderer::draw(DrawContext& ctx) {
    if (!sprite || !sprite->texture || color.a <= 0) return;
    Vec3 c[4];
    corners(c);
    // The box is mirrored around the pivot; the texture coordinates swap
    // with it so that the picture itself reads mirrored.
    const Texture& tex = *sprite->texture;
    float u0 = sprite->rect.x / float(tex.width());
    float u1 = sprite->rect.xMax() / float(tex.width());
    float vTop = sprite->rect.y / float(tex.height());
    float vBottom = sprite->rect.yMax() / float(tex.height());
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(vTop, vBottom);
    const SDL_Color col{color.r8(), color.g8(), color.b8(), color.a8()};
    // A scrolled picture is cut where it wraps: up to two pieces across and
    // two up, each a plain quad. s and t run over the box (0 to 1, left to
    // right and bottom to top); a piece shows the picture from its own
    // fractions onwards.
    auto wrap = [](float f) {
        f -= std::floor(f);
        return f >= 1 || !std::isfinite(f) ? 0.0f : f;
    };
    const float fx = wrap(textureOffset.x), fy = wrap(textureOffset.y);
    struct Piece {
        float from, to, pictureFrom;
    };
    Piece xs[2] = {{0, 1 - fx, fx}, {1 - fx, 1, 0}};
    Piece ys[2] = {{0, 1 - fy, fy}, {1 - fy, 1, 0}};
    const int nx = fx > 0 ? 2 : 1, ny = fy > 0 ? 2 : 1;
    auto at = [&](float s, float t) {
        const Vec3 bottom = Vec3::lerp(c[0], c[1], s), top = Vec3::lerp(c[3], c[2], s);
        return ctx.view.toOutput(Vec3::lerp(bottom, top, t));
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const Piece& px = xs[i];
            const Piece& py = ys[j];
            const float pu0 = px.pictureFrom, pu1 = px.pictureFrom + (px.to - px.from);
            const float pv0 = py.pictureFrom, pv1 = py.pictureFrom + (py.to - py.from);
            const float ua = u0 + (u1 - u0) * pu0, ub = u0 + (u1 - u0) * pu1;
            const float va = vBottom + (vTop - vBottom) * pv0, vb = vBottom + (vTop - vBottom) * pv1;
            const float uv[4][2] = {{ua, va}, {ub, va}, {ub, vb}, {ua, vb}};
            const float st[4][2] = {{px.from, py.from}, {px.to, py.from}, {px.to, py.to}, {px.from, py.to}};
            SDL_Vertex v[4];
            for (int k = 0; k < 4; ++k) {
                Vec2 p = at(st[k][0], st[k][1]);
                v[k].position = {p.x, p.y};
                v[k].color = col;
                v[k].tex_coord = {uv[k][0], uv[k][1]};
            }
            ctx.drawQuad(tex, v);
        }
    }
}

VELMOR_COMPONENT(SpriteRenderer, "SpriteRenderer", "Renderer") {
    c.field("sprite", &SpriteRenderer::sprite);
    c.field("color", &SpriteRenderer::color);
    c.field("flipX", &SpriteRenderer::flipX);
    c.field("flipY", &SpriteRenderer::flipY);
    c.field("textureOffset", &SpriteRenderer::textureOffset);
}

}  // namespace eng
