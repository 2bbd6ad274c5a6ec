#pragma once
// Base of everything cameras draw in the world: sprites, meshes, lines, and
// the renderers other modules add (particles, skeletons). A renderer has a
// sorting layer and an order in it; the render system draws renderers by
// layer, then order, then depth (farther first), then creation.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/scene/Component.h"

struct SDL_Renderer;
struct SDL_Vertex;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;

namespace eng {

template <typename T>
class ClassBuilder;
class DrawList;
class Texture;
class TextureCache;

// How one camera maps world points to output pixels.
struct CameraView {
    Vec3 position;
    Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float halfWidth = 1, halfHeight = 1;  // world units from the centre to the edges
    Rect pixelRect;                       // output pixels, origin at the bottom left
    int outputHeight = 1;                 // of the surface being drawn
    float nearClip = 0.3f, farClip = 1000;

    // Output pixel coordinates as SDL takes them (origin at the top left).
    // They are snapped to 1/64 pixel: float noise would otherwise put an edge
    // that falls on a pixel boundary a hair short of it, and SDL's software
    // renderer, which turns upright quads into whole-pixel rectangles by
    // truncation, would then drop a row or column.
    Vec2 toOutput(Vec3 world) const {
        Vec3 d = world - position;
        float vx = Vec3::dot(d, right) / (2 * halfWidth) + 0.5f;
        float vy = Vec3::dot(d, up) / (2 * halfHeight) + 0.5f;
        float x = pixelRect.x + vx * pixelRect.width;
        float y = float(outputHeight) - (pixelRect.y + vy * pixelRect.height);
        return {std::round(x * 64) / 64, std::round(y * 64) / 64};
    }
    // Distance in front of the camera.
    float depth(Vec3 world) const { return Vec3::dot(world - position, forward); }
    // World units to pixels, vertically.
    float pixelsPerUnit() const { return pixelRect.height / (2 * halfHeight); }
    // Could anything inside `b` show in this view?
    bool sees(const Bounds& b) const;
};

// What renderers draw with while one camera draws.
struct DrawContext {
    // For the state that draws take (clip, draw colour, blend modes), which
    // the calls below read when they are made; drawing on it directly would
    // bypass the list.
    SDL_Renderer* sdl = nullptr;
    TextureCache* textures = nullptr;
    CameraView view;
    // SDL's software renderer draws pairs of triangles that form an upright
    // rectangle as a rectangle copy, which cannot show a picture turned by a
    // quarter; such triangles then go one at a time.
    bool softwareRenderer = false;
    // Every draw on the output goes through the list (see DrawList.h), by
    // the calls below; without one they go straight to SDL.
    DrawList* list = nullptr;

    // SDL's calls of the same names.
    int copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst);
    int copyF(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst);
    int fillRectF(const SDL_FRect* rect);
    int geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                 int indexCount);

    // Triangles in output pixels; `texture` may be null for plain colours.
    // False when nothing could be drawn (no device texture, bad indices).
    bool drawTriangles(const Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount);
    // Upright quads in flat colours, blended: four corners a quad, in order
    // around it, all of one colour; `indices` as drawTriangles takes them,
    // six a quad. The software renderer copies each from an opaque picture
    // of its colour, which it blends several times faster than it fills the
    // same rectangle, to the same pixels.
    bool drawFlatQuads(const SDL_Vertex* vertices, int quadCount, const int* indices);
    // A textured quad, corners in order around it. An upright one in one
    // colour goes as a rectangle copy, which every SDL renderer draws fast
    // (the software one several times faster than triangles).
    bool drawQuad(const Texture& texture, const SDL_Vertex corners[4]);
};

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    int sortingOrder = 0;

    int sortingLayerID() const;
    void setSortingLayerID(int id);
    // Empty when the layer id names no layer.
    std::string sortingLayerName() const;
    // An unknown name is logged and puts the renderer on "Default".
    void setSortingLayerName(std::string_view name);

    // World box of what it draws.
    virtual Bounds bounds() const = 0;
    // Draws for one camera; called only when enabled on an active object.
    // It draws through ctx's calls only, never on ctx.sdl itself: the frame
    // may be kept and drawn at its end, only where it changed.
    virtual void draw(DrawContext& ctx) = 0;

    // Ties in the draw order are broken by this (earlier first).
    uint64_t creationIndex() const { return creationIndex_; }

    // Enabled renderers on active objects, of every world.
    static const std::vector<Renderer*>& enabledRenderers();

    // Scene fields: "sortingLayerName", "sortingLayerID", "sortingOrder".
    static void describe(ClassBuilder<Renderer>& c);

protected:
    void engineEnabled() override;
    void engineDisabled() override;

private:
    void resolveLayerName() const;

    mutable int layerId_ = 0;
    // A name read from a scene, resolved when first needed (it wins over an
    // id given in the same component).
    mutable std::string pendingLayerName_;
    uint64_t creationIndex_;
    bool listed_ = false;
};

}  // namespace eng
