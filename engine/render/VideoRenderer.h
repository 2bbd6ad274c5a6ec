#pragma once
// Shows the pictures of the VideoPlayer on its own object: the current
// picture, fitted whole inside a box of `size` world units centred on the
// object (the rest of the box is left undrawn, so the camera's background
// shows as bands). The pixels are copied into one kept texture only when a
// new picture is due to be drawn, so a headless run that draws nothing
// copies nothing.
//
// Scene fields: "size", "color", and the renderer's sorting fields.
#include <cstdint>
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace eng {

class VideoPlayer;

class VideoRenderer : public Renderer {
public:
    Vec2 size{16, 9};
    Color color = Color::white();

    Bounds bounds() const override;
    // Nothing while the player has no picture.
    void draw(DrawContext& ctx) override;

    // The texture last drawn (null before the first picture).
    const StreamTexture* texture() const { return texture_.get(); }

private:
    VideoPlayer* player() const;
    // The picture's corners in world space, fitted inside the box:
    // bottom-left, bottom-right, top-right, top-left.
    void corners(int pictureWidth, int pictureHeight, Vec3 out[4]) const;

    std::shared_ptr<StreamTexture> texture_;
    uint64_t copiedSerial_ = 0;
};

}  // namespace eng
