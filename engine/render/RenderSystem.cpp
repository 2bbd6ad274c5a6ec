#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light2D.h"
#include "engine/render/LightMap.h"
#include "engine/render/PixelRows.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/GameObject.h"

namespace eng {

namespace {

SDL_Color toSdl(Color c) { return {c.r8(), c.g8(), c.b8(), c.a8()}; }

// The overlays are one more screen pass, at order 0.
class OverlayPass : public ScreenPass {
public:
    explicit OverlayPass(World& w) : world_(w) {}
    void drawScreen(DrawContext& ctx) override {
        const Rect& r = ctx.view.pixelRect;
        for (ScreenOverlay* o : ScreenOverlay::enabledOverlays()) {
            if (o->gameObject()->world() != &world_ || o->color.a <= 0) continue;
            const SDL_Color c = toSdl(o->color);
            SDL_Vertex v[4] = {{{0, 0}, c, {0, 0}},
                               {{r.width, 0}, c, {1, 0}},
                               {{r.width, r.height}, c, {1, 1}},
                               {{0, r.height}, c, {0, 1}}};
            static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
            SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);
            // A picture that cannot be uploaded still leaves the colour.
            if (o->texture && ctx.drawTriangles(o->texture.get(), v, 4, kQuad, 6)) continue;
            // A plain colour is one flat quad, which the software renderer
            // blends many times faster than it fills the same triangles.
            if (!ctx.drawFlatQuads(v, 1, kQuad)) ctx.drawTriangles(nullptr, v, 4, kQuad, 6);
        }
    }

private:
    World& world_;
};

}  // namespace

RenderSystem::RenderSystem(World& world, std::unique_ptr<RenderBackend> backend)
    : world_(world),
      backend_(std::move(backend)),
      textures_(std::make_unique<TextureCache>(backend_->renderer())),
      list_(std::make_unique<DrawList>(backend_->renderer())) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(backend_->renderer(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    int w = 1, h = 1;
    backend_->outputSize(w, h);
    syncScreen(w, h);
    world_.addSystem(this);
}

RenderSystem::~RenderSystem() {
    world_.removeSystem(this);
    if (lightMap_) SDL_DestroyTexture(lightMap_);
    if (effectsOut_) SDL_DestroyTexture(effectsOut_);
    // Device textures go before the renderer that made them.
    textures_.reset();
    backend_.reset();
}

void RenderSystem::addScreenPass(ScreenPass* pass, int order) {
    removeScreenPass(pass);
    passes_.push_back({pass, order});
    std::stable_sort(passes_.begin(), passes_.end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
}

void RenderSystem::removeScreenPass(ScreenPass* pass) {
    std::erase_if(passes_, [pass](const Pass& p) { return p.pass == pass; });
}

void RenderSystem::beginFrame() {
    int w = 1, h = 1;
    backend_->outputSize(w, h);
    syncScreen(w, h);
}

void RenderSystem::syncScreen(int w, int h) {
    // Only a change of the output is passed on: a headless run keeps the
    // size the game asked the screen for.
    if (w == screenW_ && h == screenH_) return;
    screenW_ = w;
    screenH_ = h;
    Screen::setSize(w, h);
}

void RenderSystem::render() {
    draw();
    if (capture_) {
        lastFrame_ = backend_->readPixels();
        if (!lastFrame_) logError("Render: cannot read the frame back: ", SDL_GetError());
    }
    backend_->present();
}

void RenderSystem::draw() {
    SDL_Renderer* r = backend_->renderer();
    int w = 1, h = 1;
    backend_->outputSize(w, h);
    syncScreen(w, h);
    textures_->purge();
    drawn_ = 0;
    lightPassesUsed_ = 0;
    if (backend_->pixelsLost()) list_->invalidate();
    // The list draws copies itself on the software renderer's pixels.
    list_->setPixels(software_ ? backend_->pixelSurface() : nullptr);
    list_->begin(w, h, software_ && partial_);

    cams_.clear();
    for (Camera* c : Camera::allCameras())
        if (c->gameObject()->world() == &world_) cams_.push_back(c);
    // Pictures that other cameras show are drawn before them.
    std::stable_sort(cams_.begin(), cams_.end(), [](const Camera* a, const Camera* b) {
        const bool ta = a->targetTexture() != nullptr, tb = b->targetTexture() != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });

    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    // The first camera to draw on the output fills all of it first, when it
    // clears to a colour over the whole output: clearing it before is then
    // one more pass over every pixel for nothing.
    bool covered = false;
    for (const Camera* c : cams_) {
        if (c->targetTexture()) continue;
        if (c->clearFlags == CameraClearFlags::SolidColor) {
            const Rect pr = c->view(w, h).pixelRect;
            covered = std::lround(pr.x) <= 0 && std::lround(pr.y) <= 0 && std::lround(pr.xMax()) >= w &&
                      std::lround(pr.yMax()) >= h;
        }
        break;
    }
    if (!covered) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        list_->clear();
    }
    for (Camera* c : cams_) drawCamera(*c, w, h);

    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    drawScreenPasses(w, h);
    list_->finish();
}

void RenderSystem::drawCamera(Camera& cam, int outW, int outH) {
    SDL_Renderer* r = backend_->renderer();
    int tw = outW, th = outH;
    if (const auto& target = cam.targetTexture()) {
        SDL_Texture* tex = textures_->get(*target);
        if (!tex) return;
        // What is drawn into other pictures is drawn as it goes.
        list_->stopRecording();
        if (SDL_SetRenderTarget(r, tex) != 0) {
            logError("Render: camera \"", cam.gameObject()->path(), "\" cannot draw into its texture: ", SDL_GetError());
            return;
        }
        tw = target->width();
        th = target->height();
    } else {
        SDL_SetRenderTarget(r, nullptr);
    }

    const CameraView view = cam.view(tw, th);
    const Rect& pr = view.pixelRect;
    const int x0 = int(std::lround(pr.x)), x1 = int(std::lround(pr.xMax()));
    const int y0 = int(std::lround(float(th) - pr.yMax())), y1 = int(std::lround(float(th) - pr.y));
    SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
    if (clip.w <= 0 || clip.h <= 0) return;
    SDL_RenderSetClipRect(r, &clip);
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
        const SDL_Color bg = toSdl(cam.backgroundColor);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, bg.a);
        list_->fillRect(&clip);
    }

    items_.clear();
    for (Renderer* rd : Renderer::enabledRenderers()) {
        if (rd->gameObject()->world() != &world_) continue;
        const Bounds b = rd->bounds();
        if (!view.sees(b)) continue;
        const float d = view.depth(b.center);
        if (!std::isfinite(d)) continue;
        items_.push_back({SortingLayers::rank(rd->sortingLayerID()), rd->sortingOrder, d, rd->creationIndex(), rd});
    }
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layerRank != b.layerRank) return a.layerRank < b.layerRank;
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.creation < b.creation;
    });

    DrawContext ctx{r, textures_.get(), view, software_, list_.get()};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const Item& it : items_) {
        it.renderer->draw(ctx);
        ++drawn_;
    }
    if (Light2D::anyIn(world_)) applyLights(view, clip, SDL_GetRenderTarget(r));
    if (!cam.targetTexture()) postProcess(cam, clip);
}

void RenderSystem::postProcess(Camera& cam, const SDL_Rect& clip) {
    if (effectsOff_ || ImageEffect::enabledEffects().empty()) return;
    effects_.clear();
    for (ImageEffect* e : cam.gameObject()->getComponents<ImageEffect>())
        if (e->isActiveAndEnabled() && e->changesPicture()) effects_.push_back(e);
    if (effects_.empty()) return;

    wakePixelThreads();
    SDL_Renderer* r = backend_->renderer();
    // The effects read what the camera drew: the frame is drawn as it goes
    // from here on, and the next one whole.
    list_->stopRecording();
    SDL_RenderFlush(r);
    // The software renderer's own pixels are changed in place; any other
    // renderer's are read back and drawn again.
    SDL_Surface* s = backend_->pixelSurface();
    const bool direct = s && !SDL_MUSTLOCK(s) && s->pixels &&
                        (s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888) &&
                        clip.x >= 0 && clip.y >= 0 && clip.x + clip.w <= s->w && clip.y + clip.h <= s->h;
    auto off = [this](const char* why) {
        effectsOff_ = true;
        logWarning("Render: ", why, " (", SDL_GetError(), "); the cameras' image effects are off");
    };
    if (direct) {
        picture_.view(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(clip.y) * size_t(s->pitch)) +
                          clip.x,
                      clip.w, clip.h, s->pitch / 4);
    } else {
        if (picture_.store.size() != size_t(clip.w) * size_t(clip.h) || picture_.width != clip.w)
            picture_.allocate(clip.w, clip.h);
        if (SDL_RenderReadPixels(r, &clip, SDL_PIXELFORMAT_ARGB8888, picture_.data, clip.w * 4) != 0)
            return off("this renderer cannot read the camera's picture back");
    }
    blitter_.begin(picture_);
    for (ImageEffect* e : effects_) e->renderImage(blitter_);
    blitter_.end();
    if (direct) return;

    if (!effectsOut_ || effectsOutW_ < clip.w || effectsOutH_ < clip.h) {
        if (effectsOut_) SDL_DestroyTexture(effectsOut_);
        effectsOutW_ = std::max(effectsOutW_, clip.w);
        effectsOutH_ = std::max(effectsOutH_, clip.h);
        effectsOut_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, effectsOutW_,
                                        effectsOutH_);
        if (!effectsOut_) return off("this renderer cannot make a picture to draw the effects with");
        SDL_SetTextureBlendMode(effectsOut_, SDL_BLENDMODE_NONE);
    }
    const SDL_Rect area{0, 0, clip.w, clip.h};
    if (SDL_UpdateTexture(effectsOut_, &area, picture_.data, clip.w * 4) != 0 ||
        SDL_RenderCopy(r, effectsOut_, &area, &clip) != 0)
        off("this renderer cannot draw the effects' picture");
}

// The blend mode "MUL" gives dst = src x dst + dst x (1 - src alpha): with
// an opaque source it darkens by the source, with a clear one it brightens
// by 1 + the source. Every SDL renderer has it, the software one included.
void RenderSystem::multiplyFill(const SDL_Rect& clip, Vec3 light) {
    SDL_Renderer* r = backend_->renderer();
    const float l[3] = {light.x, light.y, light.z};
    bool darker = false, brighter = false;
    for (float c : l) {
        darker = darker || c < 1 - 0.5f / 255;
        brighter = brighter || c > 1 + 0.5f / 255;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_MUL);
    // Darkening first, by the channels below 1 (the others kept), then the
    // brightening of the channels above 1 (the others kept).
    if (darker) {
        SDL_SetRenderDrawColor(r, Color::to8(std::min(l[0], 1.0f)), Color::to8(std::min(l[1], 1.0f)),
                               Color::to8(std::min(l[2], 1.0f)), 255);
        list_->fillRect(&clip);
    }
    if (brighter) {
        SDL_SetRenderDrawColor(r, Color::to8(l[0] - 1), Color::to8(l[1] - 1), Color::to8(l[2] - 1), 0);
        list_->fillRect(&clip);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

namespace {

// The light map run over the software renderer's own pixels, as one of the
// frame's calls (so the partial redraw lights again only what it draws
// again, and follows each light's reach tile by tile).
class LightPass : public PixelPass {
public:
    LightMap map;
    SDL_Surface* surface = nullptr;

    uint64_t tileKey(const SDL_Rect& tile) const override { return map.tileKey(tile); }
    void run(const SDL_Rect* areas, size_t count, const uint32_t* from, int fromStride) override {
        map.light(static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, areas, count, from, fromStride);
    }
};

}  // namespace

void RenderSystem::applyLights(const CameraView& view, const SDL_Rect& clip, SDL_Texture* target) {
    SDL_Renderer* r = backend_->renderer();
    const Vec3 global = Light2D::globalLight(world_);
    // Point lights the view can see, in output pixels.
    const float ex = view.halfWidth * std::fabs(view.right.x) + view.halfHeight * std::fabs(view.up.x);
    const float ey = view.halfWidth * std::fabs(view.right.y) + view.halfHeight * std::fabs(view.up.y);
    const float sx = view.pixelRect.width / (2 * view.halfWidth), sy = view.pixelRect.height / (2 * view.halfHeight);
    spots_.clear();
    for (Light2D* l : Light2D::enabledLights()) {
        if (l->gameObject()->world() != &world_ || l->lightType != Light2D::LightType::Point) continue;
        if (!(l->intensity > 0) || !(l->radius > 0)) continue;
        const Vec3 p = l->transform()->position();
        if (std::fabs(p.x - view.position.x) > ex + l->radius || std::fabs(p.y - view.position.y) > ey + l->radius)
            continue;
        const Vec2 at = view.toOutput(p);
        const float i = l->intensity;
        spots_.push_back({at.x, at.y, l->radius * sx, l->radius * sy, {l->color.r * i, l->color.g * i, l->color.b * i}});
    }

    // The software renderer's pixels are lit where they are, as one of the
    // frame's calls.
    SDL_Surface* s = target ? nullptr : backend_->pixelSurface();
    const bool direct = s && !SDL_MUSTLOCK(s) && s->pixels &&
                        (s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888) &&
                        clip.x >= 0 && clip.y >= 0 && clip.x + clip.w <= s->w && clip.y + clip.h <= s->h;
    if (direct) {
        if (lightPasses_.size() <= lightPassesUsed_) lightPasses_.push_back(std::make_unique<LightPass>());
        auto& pass = static_cast<LightPass&>(*lightPasses_[lightPassesUsed_]);
        pass.map.build(clip, global, spots_);
        // An all-white light with no point light leaves the picture as it is.
        if (pass.map.plain()) return;
        ++lightPassesUsed_;
        pass.surface = s;
        list_->pixels(&pass, clip);
        return;
    }

    // Other renderers: without point lights, a fill that multiplies; with
    // them, the same map drawn as a picture stretched over the camera's.
    if (spots_.empty()) {
        const float m = Light2D::kMaxLight;
        multiplyFill(clip, {std::min(global.x, m), std::min(global.y, m), std::min(global.z, m)});
        return;
    }
    // The map is a picture that changes every frame: the frame is drawn as
    // it goes from here on.
    list_->stopRecording();
    textureMap_.build(clip, global, spots_);
    const int mw = textureMap_.width(), mh = textureMap_.height();
    if (!lightMap_ || lightMapW_ < mw || lightMapH_ < mh) {
        if (lightMap_) SDL_DestroyTexture(lightMap_);
        lightMapW_ = std::max(mw, lightMapW_);
        lightMapH_ = std::max(mh, lightMapH_);
        lightMap_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, lightMapW_, lightMapH_);
        if (lightMap_) SDL_SetTextureScaleMode(lightMap_, SDL_ScaleModeLinear);
    }
    const SDL_Rect area{0, 0, mw, mh};
    textureMap_.halfLightPixels(mapPixels_);
    if (!lightMap_ || SDL_UpdateTexture(lightMap_, &area, mapPixels_.data(), mw * 4) != 0) {
        // Without a light map the global light still applies.
        logWarning("Render: no light map (", SDL_GetError(), "); point lights are not drawn");
        multiplyFill(clip, {std::min(global.x, 2.0f), std::min(global.y, 2.0f), std::min(global.z, 2.0f)});
        return;
    }
    // Each texel over its cell of pixels, its centre on theirs.
    const SDL_Rect dst{clip.x, clip.y, mw * textureMap_.cell(), mh * textureMap_.cell()};
    SDL_SetTextureBlendMode(lightMap_, SDL_BLENDMODE_MUL);
    list_->copy(lightMap_, &area, &dst);
    // The map held half the light.
    multiplyFill(clip, {2, 2, 2});
}

void RenderSystem::drawScreenPasses(int outW, int outH) {
    DrawContext ctx{backend_->renderer(), textures_.get(), {}, software_, list_.get()};
    ctx.view.halfWidth = float(outW) / 2;
    ctx.view.halfHeight = float(outH) / 2;
    ctx.view.position = {ctx.view.halfWidth, ctx.view.halfHeight, 0};
    ctx.view.pixelRect = {0, 0, float(outW), float(outH)};
    ctx.view.outputHeight = outH;

    OverlayPass overlays(world_);
    bool overlaysDone = false;
    for (const Pass& p : passes_) {
        if (!overlaysDone && p.order >= 0) {
            overlays.drawScreen(ctx);
            overlaysDone = true;
        }
        p.pass->drawScreen(ctx);
    }
    if (!overlaysDone) overlays.drawScreen(ctx);
}

bool RenderSystem::saveLastFrame(const std::string& file, std::string& error) const {
    if (!lastFrame_) {
        error = "no frame was drawn";
        return false;
    }
    return savePng(lastFrame_.get(), file, error);
}

bool savePng(const SDL_Surface* surface, const std::string& file, std::string& error) {
    if (!surface) {
        error = "no picture";
        return false;
    }
    // Written beside the file and renamed over it, so a reader never sees
    // half a picture.
    const std::string tmp = file + ".tmp";
    if (IMG_SavePNG(const_cast<SDL_Surface*>(surface), tmp.c_str()) != 0) {
        error = "cannot write " + tmp + ": " + IMG_GetError();
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        error = "cannot rename " + tmp + " to " + file;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
