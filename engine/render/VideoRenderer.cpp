#include "engine/render/VideoRenderer.h"

#include <SDL.h>

#include "engine/platform/VideoPlayer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

VELMOR_COMPONENT(VideoRenderer, "VideoRenderer", "Renderer") {
    c.field("size", &VideoRenderer::size);
    c.field("color", &VideoRenderer::color);
}

VideoPlayer* VideoRenderer::player() const { return gameObject()->getComponent<VideoPlayer>(); }

void VideoRenderer::corners(int w, int h, Vec3 out[4]) const {
    float hw = size.x / 2, hh = size.y / 2;
    if (w > 0 && h > 0 && size.x > 0 && size.y > 0) {
        const float picture = float(w) / float(h), box = size.x / size.y;
        if (picture > box)
            hh = hw / picture;
        else
            hw = hh * picture;
    }
    const Mat4& m = transform()->localToWorldMatrix();
    out[0] = m.transformPoint({-hw, -hh, 0});
    out[1] = m.transformPoint({hw, -hh, 0});
    out[2] = m.transformPoint({hw, hh, 0});
    out[3] = m.transformPoint({-hw, hh, 0});
}

Bounds VideoRenderer::bounds() const {
    Vec3 c[4];
    corners(0, 0, c);
    return boundsOf(c, c + 4);
}

void VideoRenderer::draw(DrawContext& ctx) {
    const VideoPlayer* video = player();
    if (!video || video->width() <= 0 || video->height() <= 0 || color.a <= 0) return;
    const int w = video->width(), h = video->height();
    if (!texture_ || texture_->width() != w || texture_->height() != h) {
        texture_ = StreamTexture::create(w, h);
        copiedSerial_ = 0;
        if (!texture_) return;
    }
    if (copiedSerial_ != video->pictureSerial()) {
        if (video->pixels().size() < size_t(w) * size_t(h) * 4) return;
        texture_->update(video->pixels().data(), w, h);
        copiedSerial_ = video->pictureSerial();
    }
    Vec3 c[4];
    corners(w, h, c);
    const SDL_Color col{color.r8(), color.g8(), color.b8(), color.a8()};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = ctx.view.toOutput(c[i]);
        v[i].position = {p.x, p.y};
        v[i].color = col;
        v[i].tex_coord = {uv[i][0], uv[i][1]};
    }
    ctx.drawQuad(*texture_, v);
}

}  // namespace eng
