#pragma once
// Draws the world's cameras into a back end as step 5 of the frame:
//   1. cameras with a target texture, then those drawing to the screen, each
//      in increasing depth (creation order for equal depths);
//   2. for each camera, its background, then the renderers it sees, sorted
//      by sorting layer, order in layer, depth (farther first) and creation,
//      then the world's 2D lights multiply what it drew (see Light2D.h),
//      then the image effects on the camera's object change its picture
//      (see ImageEffect.h);
//   3. screen passes over the whole output in increasing order: passes of
//      negative order, the full-screen overlays, then the other passes
//      (a module such as the UI picks its side);
//   4. the frame is shown (and copied first when frames are captured).
// Each back end keeps its own texture cache, so every picture is uploaded
// once.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/LightMap.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/World.h"

struct SDL_Rect;
struct SDL_Texture;

namespace eng {

class Camera;
class DrawList;

// Something drawn in output pixels over every camera's picture.
class ScreenPass {
public:
    virtual ~ScreenPass() = default;
    // ctx.view covers the whole output with one world unit per pixel, origin
    // at the bottom-left corner. It draws through ctx's calls only (see
    // DrawContext), never on ctx.sdl itself.
    virtual void drawScreen(DrawContext& ctx) = 0;
};

class RenderSystem : public WorldSystem {
public:
    // Joins the world's frame; leaves it when destroyed.
    RenderSystem(World& world, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Passes a change of the output's size (a window resized) on to Screen.
    void beginFrame() override;
    // Draws the frame and shows it (WorldSystem step 5).
    void render() override;
    // Draws the frame without showing it; readPixels() then reads it.
    void draw();

    RenderBackend& backend() const { return *backend_; }
    TextureCache& textures() { return *textures_; }

    // Passes are not owned; remove one before it goes.
    void addScreenPass(ScreenPass* pass, int order);
    void removeScreenPass(ScreenPass* pass);

    // When on, render() keeps a copy of each frame before showing it.
    void setCaptureFrames(bool on) { capture_ = on; }
    // The last frame kept (null before any).
    const SDL_Surface* lastFrame() const { return lastFrame_.get(); }
    // Writes the last frame kept as PNG; false with `error` when there is
    // none or the file cannot be written.
    bool saveLastFrame(const std::string& file, std::string& error) const;
    // The output as drawn so far (see RenderBackend::readPixels).
    SurfacePtr readPixels() const { return backend_->readPixels(); }

    // With SDL's software renderer a frame draws again only the parts of
    // the output that changed since the last one (see DrawList.h); off,
    // every frame is drawn whole. The pixels are the same either way.
    void setPartialRedraw(bool on) { partial_ = on; }
    bool partialRedraw() const { return partial_; }
    const DrawList& drawList() const { return *list_; }

    // Renderers drawn in the last frame, over all cameras.
    int drawnLastFrame() const { return drawn_; }
    // False once the renderer was found unable to give the cameras'
    // pictures to the image effects (they are then skipped).
    bool imageEffectsOn() const { return !effectsOff_; }

private:
    void drawCamera(Camera& cam, int outW, int outH);
    // Multiplies the camera's picture inside `clip` (output pixels, SDL's
    // orientation) by the world's light; `target` is the texture the camera
    // draws into (null: the output).
    void applyLights(const CameraView& view, const SDL_Rect& clip, SDL_Texture* target);
    // Multiplies the pixels inside `clip` by `light` (0 to kMaxLight).
    void multiplyFill(const SDL_Rect& clip, Vec3 light);
    // Runs the image effects of the camera on its picture inside `clip`.
    void postProcess(Camera& cam, const SDL_Rect& clip);
    void drawScreenPasses(int outW, int outH);
    void syncScreen(int w, int h);

    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<DrawList> list_;
    bool partial_ = true;
    struct Pass {
        ScreenPass* pass;
        int order;
    };
    std::vector<Pass> passes_;
    bool capture_ = false;
    bool software_ = false;  // SDL's software renderer (see DrawContext)
    int screenW_ = 0, screenH_ = 0;  // output size last passed to Screen
    SurfacePtr lastFrame_;
    int drawn_ = 0;

    struct Item {
        int layerRank;
        int order;
        float depth;
        uint64_t creation;
        Renderer* renderer;
    };
    std::vector<Item> items_;  // reused from frame to frame
    std::vector<Camera*> cams_;  // likewise

    // The lighting: this frame's point lights, the passes that light the
    // software renderer's pixels (kept until the frame is drawn, reused
    // from frame to frame), and for other renderers the map as a picture.
    std::vector<LightMap::Spot> spots_;
    std::vector<std::unique_ptr<PixelPass>> lightPasses_;
    size_t lightPassesUsed_ = 0;
    LightMap textureMap_;
    std::vector<uint32_t> mapPixels_;
    SDL_Texture* lightMap_ = nullptr;
    int lightMapW_ = 0, lightMapH_ = 0;

    // The image effects' passes, and the picture drawn back where the
    // renderer's pixels cannot be reached in place.
    CpuImageBlitter blitter_;
    Picture picture_;
    std::vector<ImageEffect*> effects_;
    SDL_Texture* effectsOut_ = nullptr;
    int effectsOutW_ = 0, effectsOutH_ = 0;
    bool effectsOff_ = false;
};

// Writes an RGBA surface as PNG.
bool savePng(const SDL_Surface* surface, const std::string& file, std::string& error);

}  // namespace eng
