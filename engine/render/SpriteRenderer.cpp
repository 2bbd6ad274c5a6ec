#include "engine/render/SpriteRenderer.h"

#include <SDL.h>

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
    const float uv[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = ctx.view.toOutput(c[i]);
        v[i].position = {p.x, p.y};
        v[i].color = col;
        v[i].tex_coord = {uv[i][0], uv[i][1]};
    }
    ctx.drawQuad(tex, v);
}

VELMOR_COMPONENT(SpriteRenderer, "SpriteRenderer", "Renderer") {
    c.field("sprite", &SpriteRenderer::sprite);
    c.field("color", &SpriteRenderer::color);
    c.field("flipX", &SpriteRenderer::flipX);
    c.field("flipY", &SpriteRenderer::flipY);
}

}  // namespace eng
