/*
 * Draws a video's current picture as one textured quad fitted inside the component's box. A draw
 * takes the picture size from the player on the same object, places the corners in world space and
 * converts them to output pixels. It then tells the player what size to convert to, and copies the
 * pixels only if the picture serial differs from the last one copied.
 */
#include "engine/render/VideoRenderer.h"

#include <cmath>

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
    // Fits the picture by shrinking one half-extent: a 4:3 picture in a 16 x 9 box keeps hh = 4.5
    // and gets hw = 6, so it covers 12 x 9 units.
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
    // A picture size of zero skips the fitting, so the bounds cover the whole box whatever the
    // video's shape.
    corners(0, 0, c);
    return boundsOf(c, c + 4);
}

void VideoRenderer::draw(DrawContext& ctx) {
    VideoPlayer* video = player();
    if (!video || video->width() <= 0 || video->height() <= 0 || color.a <= 0) return;
    const int w = video->width(), h = video->height();
    Vec3 c[4];
    corners(w, h, c);
    Vec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = ctx.view.toOutput(c[i]);
    // Upright on the output, the pictures are best converted at the size
    // they fill: the player scales them as it converts them (off this
    // thread), and they are then copied as they are, where scaling each
    // one here would cost the software renderer a whole frame's time.
    const bool upright = std::fabs(p[0].y - p[1].y) < 0.5f && std::fabs(p[2].y - p[3].y) < 0.5f &&
                         std::fabs(p[0].x - p[3].x) < 0.5f && std::fabs(p[1].x - p[2].x) < 0.5f;
    if (upright)
        video->setPictureSize(int(std::lround(std::fabs(p[1].x - p[0].x))), int(std::lround(std::fabs(p[3].y - p[0].y))));
    else
        video->setPictureSize(0, 0);
    if (!texture_ || texture_->width() != w || texture_->height() != h) {
        texture_ = StreamTexture::create(w, h);
        // The new texture has no picture yet; resetting the serial makes the check below copy one
        // even if the player's picture has not changed.
        copiedSerial_ = 0;
        if (!texture_) return;
    }
    if (copiedSerial_ != video->pictureSerial()) {
        // Too few bytes for w x h at four per pixel: nothing is drawn, and the serial stays as it
        // was so that the next draw tries again.
        if (video->pixels().size() < size_t(w) * size_t(h) * 4) return;
        texture_->update(video->pixels().data(), w, h);
        copiedSerial_ = video->pictureSerial();
    }
    const SDL_Color col{color.r8(), color.g8(), color.b8(), color.a8()};
    // The corners start at the bottom left, so v is 1 for the first two: the first pixel row lands
    // at the top.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = {p[i].x, p[i].y};
        v[i].color = col;
        v[i].tex_coord = {uv[i][0], uv[i][1]};
    }
    ctx.drawQuad(*texture_, v);
}

}  // namespace eng
