/*
 * Gathers the graphics of the world's canvases into a list sorted back to front, which the draw
 * passes paint forwards and raycasts search backwards. The list is collected anew for each draw or
 * raycast, by a walk that carries alpha, raycast blocking and clip down the object tree. Drawing
 * takes each item through its UiDrawCache, which keeps the placed vertices while nothing moved,
 * and then picks the cheapest way out: filled rectangles, a ready-made picture under the software
 * renderer, or quads and triangles. These steps hand data on through shared scratch members such
 * as verts_ and composeKey_, so they must not be entered again halfway.
 */
#include "engine/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/Time.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/Screen.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiDrawCache.h"

namespace eng {

namespace {

// Generations of kept pictures are unique for the run, so that a graphic
// that outlived one UI system never takes a picture of another for its own.
uint64_t nextGeneration() {
    static uint64_t g = 0;
    return ++g;
}

// Holds the system made last, since each constructor overwrites it. The destructor clears it only
// if it still names that system, so an older one going away leaves the newer one current.
UiSystem*& currentSlot() {
    static UiSystem* s = nullptr;
    return s;
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool inside(const Rect& r, Vec2 p) { return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax(); }

// The labels' pictures, kept while they are asked for.
struct LabelCache {
    // Found by text and whole wrap width, so the same words in a wider label get a picture of
    // their own. lastFrame is the frame that last asked for it.
    struct Entry {
        std::shared_ptr<Texture> texture;
        int64_t lastFrame = 0;
    };
    std::map<std::pair<std::string, int>, Entry> entries;
};
LabelCache& labelCache() {
    static LabelCache c;
    return c;
}

}  // namespace

// Lets the render system call back into draw with a fixed pass. It holds a plain reference to the
// UI system, so it has to be taken off the render system before that dies.
class UiSystem::Pass_ : public ScreenPass {
public:
    Pass_(UiSystem& ui, Pass p) : ui_(ui), pass_(p) {}
    void drawScreen(DrawContext& ctx) override { ui_.draw(ctx, pass_); }

private:
    UiSystem& ui_;
    Pass pass_;
};

UiSystem::UiSystem(World& world, RenderSystem* render)
    : world_(world), render_(render), events_(std::make_unique<EventSystem>(*this)), composedGeneration_(nextGeneration()) {
    currentSlot() = this;
    world_.addSystem(this);
    under_ = std::make_unique<Pass_>(*this, Pass::UnderFades);
    over_ = std::make_unique<Pass_>(*this, Pass::OverFades);
    // Without a render system the UI still lays out, takes input and answers raycasts; it only has
    // no passes to draw in.
    if (render_) {
        // Camera canvases sit in the picture the fades cover; overlays (the
        // loading notice) stay readable over a fade.
        render_->addScreenPass(under_.get(), -10);
        render_->addScreenPass(over_.get(), 10);
    }
    sdlHook_ = sdlEventHook().add([this](const SDL_Event& ev) {
        if (ev.type == SDL_TEXTINPUT) events_->typeText(ev.text.text);
    });
}

UiSystem::~UiSystem() {
    // The hook and the passes lead back to this object, so they are unregistered before the
    // members they use are destroyed.
    sdlEventHook().remove(sdlHook_);
    if (render_) {
        render_->removeScreenPass(under_.get());
        render_->removeScreenPass(over_.get());
    }
    world_.removeSystem(this);
    if (currentSlot() == this) currentSlot() = nullptr;
}

UiSystem* UiSystem::current() { return currentSlot(); }

std::unique_ptr<UiSystem> installUi(World& world, RenderSystem* render) {
    return std::make_unique<UiSystem>(world, render);
}

void UiSystem::beginFrame() {
    // The order matters: rectangles are bound and laid out before the events are processed, so
    // that pointer hits are tested against this frame's places, and the selectables are refreshed
    // last, after the state the events left.
    RectTransform::bindPending();
    layoutCanvases();
    events_->process();
    Selectable::refreshAll();
}

void UiSystem::endFrame() {
    events_->endFrame();
    Gui::endFrame();
}

void UiSystem::objectDestroyed(GameObject* go) { events_->objectDestroyed(go); }

void UiSystem::layoutCanvases() {
    // Works on a copy of the list, so a canvas enabled or disabled by a layout does not disturb
    // the loop.
    std::vector<Canvas*> list = Canvas::enabledCanvases();
    for (Canvas* c : list)
        if (c->gameObject()->world() == &world_ && c->isRootCanvas()) c->updateLayout();
}

// --- collecting what the canvases show

uint8_t UiSystem::kindOf(Component* c) const {
    const ClassInfo* info = c->classInfo();
    if (info)
        for (const auto& [cls, kind] : kinds_)
            if (cls == info) return kind;
    // The bits can be combined, as for a class that is both a mask and a graphic. walk relies on
    // them for its static_casts, so a bit may be set only where the dynamic_cast succeeded.
    const uint8_t kind = (dynamic_cast<Canvas*>(c) ? kCanvas : 0) | (dynamic_cast<CanvasGroup*>(c) ? kGroup : 0) |
                         (dynamic_cast<Mask*>(c) ? kMask : 0) | (dynamic_cast<Graphic*>(c) ? kGraphic : 0);
    // A class's components are all of its kind; one the registry does not
    // know is asked each time.
    if (info) kinds_.emplace_back(info, kind);
    return kind;
}

// Takes over an item vector left by an earlier collect, emptied but with its memory, to save
// allocating each frame. The returned reference holds only until the next entry is added, since
// out may then move its contents.
UiSystem::Entry& UiSystem::addEntry(std::vector<Entry>& out) const {
    Entry& e = out.emplace_back();
    if (!spareItems_.empty()) {
        e.items = std::move(spareItems_.back());
        spareItems_.pop_back();
        e.items.clear();
    }
    return e;
}

void UiSystem::walk(std::vector<Entry>& out, size_t entry, Transform* t, float alpha, bool blocks, bool clipped,
                    Rect clip, bool isEntryRoot) const {
    // Visits a parent before its children, so children are drawn over it. Alpha, blocking and clip
    // are passed by value: what an object changes reaches its own subtree and not its siblings.
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy() || go->destroying()) return;
    Mask* mask = nullptr;
    bool graphics = false;
    for (auto& c : go->components()) {
        Component* comp = c.get();
        const uint8_t kind = kindOf(comp);
        graphics = graphics || (kind & kGraphic);
        if (!kind || !comp->enabled()) continue;
        if (kind & kCanvas) {
            auto* cv = static_cast<Canvas*>(comp);
            // isEntryRoot is true when the walk starts at the canvas that owns the entry. Without
            // that test the nested walk below, which begins at this same object, would open a new
            // entry for it without end.
            if (!isEntryRoot && cv->overrideSorting) {
                // A nested canvas with its own sorting is drawn as its own entry.
                const CanvasView view = out[entry].view;
                // Both values are copied before addEntry, which may move the entry they are read
                // from.
                const bool overlay = out[entry].overlay;
                Entry& e = addEntry(out);
                e.canvas = cv;
                e.view = view;
                e.overlay = overlay;
                e.layerRank = SortingLayers::rank(cv->sortingLayerID());
                e.order = cv->sortingOrder;
                e.sequence = out.size() - 1;
                walk(out, out.size() - 1, t, alpha, blocks, clipped, clip, true);
                return;
            }
        }
        if (kind & kGroup) {
            auto* g = static_cast<CanvasGroup*>(comp);
            // Groups multiply: 0.5 inside 0.5 gives 0.25, while a group that ignores its parents
            // gives its own 0.5. Blocking works alike: once a parent turns it off, it stays off
            // until a group ignores the parents.
            alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        } else if (kind & kMask) {
            mask = static_cast<Mask*>(comp);
        }
    }
    // Graphics take a second pass over the components, because a group or mask may stand after the
    // graphic in the list and must still count for it.
    if (graphics)
        for (auto& c : go->components())
            if (kindOf(c.get()) & kGraphic) {
                auto* g = static_cast<Graphic*>(c.get());
                if (!g->isActiveAndEnabled()) continue;
                // A graphic hidden by its mask is kept with visible false: drawEntry skips it, yet
                // raycastAll can still hit it. Its clip is the one from above, since an object's
                // mask does not cut its own graphics.
                Item it{g, alpha, blocks, clipped, clip, !(mask && !mask->showMaskGraphic)};
                out[entry].items.push_back(it);
            }
    if (mask)
        if (RectTransform* rt = go->getComponent<RectTransform>()) {
            Vec3 w[4];
            rt->getWorldCorners(w);
            const CanvasView& v = out[entry].view;
            // The clip is the upright box around the four corners on the screen, so a turned mask
            // clips to its bounds: a square of side 100 turned by 45 degrees clips to about 141 by
            // 141.
            Vec2 lo = v.toScreen(w[0]), hi = lo;
            for (int i = 1; i < 4; ++i) {
                const Vec2 s = v.toScreen(w[i]);
                lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
                hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
            }
            const Rect r{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            // A mask inside another can only narrow the clip, so a child never shows outside an
            // outer mask.
            clip = clipped ? intersect(clip, r) : r;
            clipped = true;
        }
    const std::vector<Transform*>& kids = t->children();
    for (size_t i = 0; i < kids.size(); ++i) walk(out, entry, kids[i], alpha, blocks, clipped, clip, false);
}

void UiSystem::collect(std::vector<Entry>& out) const {
    // The old entries give their item vectors to the spare list before they are cleared; addEntry
    // hands them out again.
    for (Entry& e : out) spareItems_.push_back(std::move(e.items));
    out.clear();
    std::vector<Canvas*>& roots = roots_;
    roots.clear();
    for (Canvas* c : Canvas::enabledCanvases())
        if (c->gameObject()->world() == &world_ && c->gameObject()->activeInHierarchy() && c->isRootCanvas())
            roots.push_back(c);
    // Creation order sets the sequence numbers, so canvases equal in layer and order keep their
    // places when one is switched off and on.
    std::sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->creationIndex() < b->creationIndex(); });
    for (Canvas* c : roots) {
        Entry& e = addEntry(out);
        e.canvas = c;
        e.view = c->view();
        e.overlay = c->effectiveMode() == RenderMode::ScreenSpaceOverlay;
        e.layerRank = SortingLayers::rank(c->sortingLayerID());
        e.order = c->sortingOrder;
        e.sequence = out.size() - 1;
        walk(out, out.size() - 1, c->transform(), 1, true, false, {}, true);
    }
    // Overlay entries come last whatever their order: a camera canvas at order 100 still lies
    // below an overlay at order 0. After that the layer, the order and finally the sequence
    // decide.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.layerRank != b.layerRank) return a.layerRank < b.layerRank;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
}

std::vector<UiRaycastHit> UiSystem::raycastAll(Vec2 screen) const {
    collect(rayEntries_);
    std::vector<UiRaycastHit> hits;
    // Both loops run backwards through the drawing order, so the first hit is the graphic on top.
    // Alpha is not looked at here: a graphic faded out entirely is still tested as long as it is a
    // raycast target.
    for (auto e = rayEntries_.rbegin(); e != rayEntries_.rend(); ++e) {
        const Vec3 world = e->view.toWorld(screen);
        for (auto it = e->items.rbegin(); it != e->items.rend(); ++it) {
            Graphic* g = it->graphic;
            if (!g->raycastTarget || !it->blocks) continue;
            if (it->clipped && !inside(it->clip, screen)) continue;
            RectTransform* rt = g->rectTransform();
            // The clip is tested in screen space but the graphic in its own local space, so a
            // turned or scaled graphic is tested against its true shape and not its box on the
            // screen.
            if (!rt || !g->hitsLocal(rt->worldToLocal(world))) continue;
            hits.push_back({g, g->gameObject(), e->canvas});
        }
    }
    return hits;
}

GameObject* UiSystem::raycast(Vec2 screen) const {
    auto hits = raycastAll(screen);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

// --- drawing

void UiSystem::draw(DrawContext& ctx, Pass pass) {
    // The counters start over with the first pass only, so after the overlay pass they cover both.
    if (pass == Pass::UnderFades) stats_ = {};
    // Laid out again because objects may have moved or changed since beginFrame.
    layoutCanvases();
    collect(entries_);
    const bool overlay = pass == Pass::OverFades;
    clipSet_ = false;
    for (const Entry& e : entries_)
        if (e.overlay == overlay) drawEntry(ctx, e);
    if (overlay) drawLabels(ctx);
    if (clipSet_) SDL_RenderSetClipRect(ctx.sdl, nullptr);
    clipSet_ = false;
}

// Remembers the rectangle last given to SDL, so neighbours under one mask cost a single call.
// clip_ means something only while clipSet_ is true; draw resets the flag at both ends of a pass.
void UiSystem::setClip(DrawContext& ctx, bool clipped, const SDL_Rect& r) {
    if (!clipped) {
        if (clipSet_) SDL_RenderSetClipRect(ctx.sdl, nullptr);
        clipSet_ = false;
        return;
    }
    if (clipSet_ && r.x == clip_.x && r.y == clip_.y && r.w == clip_.w && r.h == clip_.h) return;
    SDL_RenderSetClipRect(ctx.sdl, &r);
    clip_ = r;
    clipSet_ = true;
}

// A picture of one white pixel: untextured graphics draw through it, so
// that every quad goes the same fast way.
static const Texture& whitePixel() {
    static std::shared_ptr<Texture> t = Texture::fromSurface(makeSurface(1, 1, 255, 255, 255, 255));
    return *t;
}


namespace {
// Corners run lower-left, upper-left, upper-right, lower-right. Comparing floats exactly works
// because drawEntry has rounded the corners of quads to whole pixels.
bool upright(const SDL_Vertex* c) {
    return c[0].position.x == c[1].position.x && c[2].position.x == c[3].position.x &&
           c[1].position.y == c[2].position.y && c[0].position.y == c[3].position.y;
}
bool sameColour(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
}  // namespace

bool UiSystem::drawFills(DrawContext& ctx) {
    // Plain colours fill rectangles, which no renderer needs a picture for.
    for (size_t q = 0; q < verts_.size(); q += 4)
        if (!upright(&verts_[q]) || !sameColour(verts_[q].color, verts_[q + 1].color) ||
            !sameColour(verts_[q].color, verts_[q + 2].color) || !sameColour(verts_[q].color, verts_[q + 3].color))
            return false;
    // The quads were all checked above before the first is filled, so a false return means nothing
    // was drawn and the caller can start over with textured quads.
    for (size_t q = 0; q < verts_.size(); q += 4) {
        const SDL_Vertex* c = &verts_[q];
        const float x0 = std::min(c[0].position.x, c[2].position.x), x1 = std::max(c[0].position.x, c[2].position.x);
        const float y0 = std::min(c[0].position.y, c[2].position.y), y1 = std::max(c[0].position.y, c[2].position.y);
        if (x1 <= x0 || y1 <= y0) continue;
        const SDL_Color col = c[0].color;
        // An opaque colour needs no blending and simply overwrites, which is cheaper.
        SDL_SetRenderDrawBlendMode(ctx.sdl, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(ctx.sdl, col.r, col.g, col.b, col.a);
        const SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
        ctx.fillRectF(&r);
        ++stats_.batches;
    }
    return true;
}

// The software renderer scales and tints a picture slowly but copies one
// pixel for pixel fast: a graphic made of upright quads in one colour (a
// nine-sliced panel, a scaled sprite, a tinted text) is drawn from a
// picture made once at its size on the screen, colour included, and kept
// while it is drawn the same.
bool UiSystem::drawComposed(DrawContext& ctx, const Texture& tex, UiDrawCache& dc) {
    SDL_Surface* src = tex.pixels();
    // Each false return here comes before anything is drawn, so drawEntry can fall back to plain
    // quads.
    if (!src || verts_.empty()) return false;
    const SDL_Color col = verts_[0].color;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t q = 0; q < verts_.size(); q += 4) {
        const SDL_Vertex* c = &verts_[q];
        if (!upright(c)) return false;
        for (int k = 0; k < 4; ++k) {
            if (!sameColour(c[k].color, col)) return false;
            x0 = std::min(x0, c[k].position.x);
            y0 = std::min(y0, c[k].position.y);
            x1 = std::max(x1, c[k].position.x);
            y1 = std::max(y1, c[k].position.y);
        }
    }
    const int w = int(x1 - x0), h = int(y1 - y0);
    // The bound is 4194304 pixels, so 4096 by 1024 still passes. The product is taken in 64 bits,
    // so a huge scaled graphic cannot overflow it.
    if (w <= 0 || h <= 0 || int64_t(w) * h > 2048 * 2048) return false;
    const float tw = float(tex.width()), th = float(tex.height());

    Composed* found = nullptr;
    // The remembered picture saves building and hashing the key. drawEntry forgets it when the
    // vertices or the tint change, and a new generation disowns it after an eviction, which leaves
    // only the texture to compare, through its serial in key[0].
    if (dc.composed && dc.composedGeneration == composedGeneration_) {
        found = static_cast<Composed*>(const_cast<void*>(dc.composed));
        if (found->key.empty() || found->key[0] != int64_t(tex.serial())) found = nullptr;
    }
    if (!found) found = findComposed(tex, src, col, x0, y0, w, h, tw, th);
    if (!found) return false;
    dc.composed = found;
    dc.composedGeneration = composedGeneration_;
    found->lastUse = ++useCounter_;
    return blitComposed(ctx, *found, x0, y0, x1, y1, w, h);
}

UiSystem::Composed* UiSystem::findComposed(const Texture& tex, SDL_Surface* src, SDL_Color col, float x0, float y0, int w,
                                           int h, float tw, float th) {
    // The key: the picture, the colour, and each quad's place and source.
    composeKey_.clear();
    // The key has three leading numbers and then four for each quad, so a nine-slice has 3 + 9 * 4
    // = 39. The serial must stay first, as drawComposed reads it there. Places are relative to x0
    // and y0, so equal panels at different spots share one picture.
    composeKey_.push_back(int64_t(tex.serial()));
    composeKey_.push_back((int64_t(col.r) << 24) | (int64_t(col.g) << 16) | (int64_t(col.b) << 8) | col.a);
    composeKey_.push_back((int64_t(w) << 32) | h);
    for (size_t q = 0; q < verts_.size(); q += 4) {
        const SDL_Vertex* c = &verts_[q];
        // Corners: 0 lower-left, 2 upper-right on the screen (y grows down).
        const float u0 = c[0].tex_coord.x, u1 = c[2].tex_coord.x, v0 = c[2].tex_coord.y, v1 = c[0].tex_coord.y;
        const bool mirrored = (c[2].position.x < c[0].position.x) != (u1 < u0) ||
                              (c[2].position.y < c[0].position.y) != (v0 < v1);
        // A blit cannot flip its source, so a quad whose corners and texture coordinates run in
        // opposite directions goes back to the ordinary quad path.
        if (mirrored) return nullptr;
        const int qx0 = int(std::min(c[0].position.x, c[2].position.x) - x0);
        const int qy0 = int(std::min(c[0].position.y, c[2].position.y) - y0);
        const int qx1 = int(std::max(c[0].position.x, c[2].position.x) - x0);
        const int qy1 = int(std::max(c[0].position.y, c[2].position.y) - y0);
        const int sx = int(std::lround(std::min(u0, u1) * tw)), sy = int(std::lround(std::min(v0, v1) * th));
        const int sw = int(std::lround(std::fabs(u1 - u0) * tw)), sh = int(std::lround(std::fabs(v1 - v0) * th));
        // Two ints share one number, the first in the upper half. The cast to uint32_t keeps a
        // negative second value from spreading its sign over the first; the reading side casts to
        // int32_t to get the sign back.
        composeKey_.push_back((int64_t(qx0) << 32) | uint32_t(qy0));
        composeKey_.push_back((int64_t(qx1) << 32) | uint32_t(qy1));
        composeKey_.push_back((int64_t(sx) << 32) | uint32_t(sy));
        composeKey_.push_back((int64_t(sw) << 32) | uint32_t(sh));
    }
    uint64_t hash = 1469598103934665603ull;
    for (int64_t k : composeKey_) hash = (hash ^ uint64_t(k)) * 1099511628211ull;

    Composed* found = nullptr;
    // The hash only narrows the search. Different keys may share it, so the whole key is compared
    // before a picture is taken.
    auto range = composed_.equal_range(hash);
    for (auto i = range.first; i != range.second; ++i)
        if (i->second.key == composeKey_) found = &i->second;
    if (!found) {
        SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!out) return nullptr;
        SDL_FillRect(out.get(), nullptr, 0);
        // With blending off, the source's alpha is written into the cleared picture as it is,
        // multiplied by the tint, and the real blending is left to the moment the picture is
        // drawn.
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_SetSurfaceColorMod(src, col.r, col.g, col.b);
        SDL_SetSurfaceAlphaMod(src, col.a);
        // Reads the quads back out of the key, past its three leading numbers. Those without an
        // area in the picture or the source are skipped.
        for (size_t k = 3; k + 3 < composeKey_.size(); k += 4) {
            SDL_Rect d{int(composeKey_[k] >> 32), int(int32_t(composeKey_[k])), 0, 0};
            d.w = int(composeKey_[k + 1] >> 32) - d.x;
            d.h = int(int32_t(composeKey_[k + 1])) - d.y;
            SDL_Rect sr{int(composeKey_[k + 2] >> 32), int(int32_t(composeKey_[k + 2])), int(composeKey_[k + 3] >> 32),
                        int(int32_t(composeKey_[k + 3]))};
            if (d.w <= 0 || d.h <= 0 || sr.w <= 0 || sr.h <= 0) continue;
            // In a nine-slice at its natural scale the corners are copied as they are and only the
            // edges and the centre are stretched.
            if (sr.w == d.w && sr.h == d.h) SDL_BlitSurface(src, &sr, out.get(), &d);
            else SDL_BlitScaled(src, &sr, out.get(), &d);
        }
        // The surface belongs to the texture and serves other graphics too, so its tint must not
        // stay behind.
        SDL_SetSurfaceColorMod(src, 255, 255, 255);
        SDL_SetSurfaceAlphaMod(src, 255);
        Composed c;
        c.key = composeKey_;
        c.opaqueFrom = c.opaqueTo = 0;
        // Rows opaque from edge to edge (the inside of a panel) are copied
        // without blending, which costs the software renderer most.
        {
            const auto* px = static_cast<const uint8_t*>(out->pixels);
            auto rowOpaque = [&](int y) {
                const auto* row = reinterpret_cast<const uint32_t*>(px + size_t(y) * size_t(out->pitch));
                for (int x = 0; x < w; ++x)
                    if ((row[x] >> 24) != 0xFF) return false;
                return true;
            };
            int top = 0;
            while (top < h && !rowOpaque(top)) ++top;
            int bottom = h;
            while (bottom > top && !rowOpaque(bottom - 1)) --bottom;
            // One band is looked for, at least 8 rows high and without a gap. A panel 100 high
            // with 4 soft rows at either end gives top = 4 and bottom = 96; a single see-through
            // pixel between them drops the band, and both bounds stay 0.
            bool solid = bottom - top >= 8;
            for (int y = top; solid && y < bottom; ++y) solid = rowOpaque(y);
            if (solid) {
                c.opaqueFrom = top;
                c.opaqueTo = bottom;
            }
        }
        c.picture = Texture::fromSurface(std::move(out));
        if (!c.picture) return nullptr;
        // Kept pictures are few; past the bound the least recently drawn go.
        if (composed_.size() >= 512) {
            // Evicting before the new picture is added keeps the table at 512 at most and the
            // newcomer out of the choice.
            auto oldest = composed_.begin();
            for (auto i = composed_.begin(); i != composed_.end(); ++i)
                if (i->second.lastUse < oldest->second.lastUse) oldest = i;
            composed_.erase(oldest);
            // Graphics may still point at the erased picture. The new generation makes them all
            // look theirs up again instead of following a dangling pointer.
            composedGeneration_ = nextGeneration();
        }
        // Growing the table moves nothing (its nodes stay), so graphics
        // may keep pointing at their pictures.
        found = &composed_.emplace(hash, std::move(c))->second;
    }
    return found;
}

bool UiSystem::blitComposed(DrawContext& ctx, Composed& c, float x0, float y0, float x1, float y1, int w, int h) {
    Composed* found = &c;
    // Draws the picture in up to three strips when it has an opaque band but is not opaque
    // throughout. With the band 4..96 of 100 rows the strips are 0..4, 4..96 and 96..100, and only
    // the outer two are blended.
    if (found->opaqueTo > found->opaqueFrom && !found->picture->opaque()) {
        SDL_Texture* t = ctx.textures->get(*found->picture);
        if (!t) return false;
        // The colour is already in the pixels, so tinting here would apply it twice.
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        const int bands[4] = {0, found->opaqueFrom, found->opaqueTo, h};
        for (int b = 0; b < 3; ++b) {
            if (bands[b + 1] <= bands[b]) continue;
            SDL_SetTextureBlendMode(t, b == 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            const SDL_Rect sr{0, bands[b], w, bands[b + 1] - bands[b]};
            const SDL_FRect dr{x0, y0 + float(bands[b]), float(w), float(bands[b + 1] - bands[b])};
            ctx.copyF(t, &sr, &dr);
            ++stats_.batches;
        }
        // The texture is left in blend mode, as the last strip may have been skipped and the
        // middle one turns blending off.
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return true;
    }
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex q[4] = {{{x0, y1}, white, {0, 1}}, {{x0, y0}, white, {0, 0}}, {{x1, y0}, white, {1, 0}},
                             {{x1, y1}, white, {1, 1}}};
    ctx.drawQuad(*found->picture, q);
    ++stats_.batches;
    return true;
}

void UiSystem::drawEntry(DrawContext& ctx, const Entry& e) {
    const float outH = float(ctx.view.outputHeight);
    // A view without a width of its own is taken to be as wide as the screen.
    const float outW = ctx.view.pixelRect.width > 0 ? ctx.view.pixelRect.width : float(Screen::width());
    const CanvasView& view = e.view;
    for (const Item& it : e.items) {
        if (!it.visible) continue;
        Graphic* g = it.graphic;
        if (!g->rectTransform()) continue;
        Color mul = g->tint();
        mul.a *= it.alpha;
        if (mul.a <= 0) continue;
        UiDrawCache& dc = g->drawCache();
        const uint64_t tv = g->transform()->version();
        // The mesh generation is left out on purpose: the mesh depends on the pixels per unit,
        // which must be known before it can be asked for. It is compared further down.
        const bool placed = dc.valid && dc.transformVersion == tv && dc.outputHeight == outH && dc.view == view;
        // Measures how long one local unit upwards is on the screen: if the origin lands at y =
        // 100 and the point one unit up at y = 102, the graphic has 2 pixels per unit.
        const float ppu = placed ? dc.pixelsPerUnit : [&] {
            const Mat4& m = g->transform()->localToWorldMatrix();
            const Vec2 o = view.toScreen(m.transformPoint({0, 0, 0}));
            const Vec2 up = view.toScreen(m.transformPoint({0, 1, 0}));
            return (up - o).length();
        }();
        const UiMesh& mesh = g->mesh(ppu);
        if (mesh.indices.empty()) continue;

        // Clip in output pixels (SDL's origin is the top-left corner).
        SDL_Rect clip{};
        if (it.clipped) {
            // Rounded outwards, so a pixel the mask covers in part is kept. The y axis turns over:
            // with an output 600 high, a clip from 100 to 200 becomes rows 400 to 500.
            const int x0 = int(std::floor(it.clip.xMin())), x1 = int(std::ceil(it.clip.xMax()));
            const int y0 = int(std::floor(outH - it.clip.yMax())), y1 = int(std::ceil(outH - it.clip.yMin()));
            clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
            if (clip.w == 0 || clip.h == 0) continue;
        }
        // Recognised by the counts: four vertices and six indices for each quad, so a nine-slice
        // of 36 vertices has 54 indices.
        const bool quads = mesh.vertices.size() % 4 == 0 && mesh.indices.size() == mesh.vertices.size() / 4 * 6;
        if (!(placed && dc.meshGeneration == g->meshGeneration())) {
            // Place the vertices again: the graphic, its mesh or the view changed.
            const Mat4& m = g->transform()->localToWorldMatrix();
            dc.vertices.clear();
            for (const UiVertex& v : mesh.vertices) {
                const Vec2 sp = view.toScreen(m.transformPoint({v.position.x, v.position.y, 0}));
                SDL_Vertex sv;
                sv.position = {sp.x, outH - sp.y};
                sv.tex_coord = {v.uv.x, v.uv.y};
                dc.vertices.push_back(sv);
            }
            // The whole mesh shifts by the offset that brings its first vertex onto a pixel: from
            // x = 10.3 everything moves by -0.3, which keeps the distances between vertices.
            if (mesh.snap && !dc.vertices.empty()) {
                const SDL_FPoint p = dc.vertices.front().position;
                const float dx = std::round(p.x) - p.x, dy = std::round(p.y) - p.y;
                for (SDL_Vertex& v : dc.vertices) {
                    v.position.x += dx;
                    v.position.y += dy;
                }
            }
            // Whole pixels: slices side by side then meet without a seam,
            // and upright quads go as rectangle copies.
            if (quads)
                for (SDL_Vertex& v : dc.vertices) v.position = {std::round(v.position.x), std::round(v.position.y)};
            dc.lx = dc.ly = 1e30f;
            dc.hx = dc.hy = -1e30f;
            for (const SDL_Vertex& v : dc.vertices) {
                dc.lx = std::min(dc.lx, v.position.x);
                dc.ly = std::min(dc.ly, v.position.y);
                dc.hx = std::max(dc.hx, v.position.x);
                dc.hy = std::max(dc.hy, v.position.y);
            }
            dc.valid = true;
            dc.transformVersion = tv;
            dc.meshGeneration = g->meshGeneration();
            dc.view = view;
            dc.outputHeight = outH;
            dc.pixelsPerUnit = ppu;
            // No real tint is negative, so the comparison below fails and the fresh vertices,
            // which have no colour yet, are given one.
            dc.tint = Color{-1, -1, -1, -1};
            dc.composed = nullptr;
        }
        // A change of colour alone, as in a fade, rewrites the colours and keeps the places. The
        // composed picture is forgotten because it has the old colour in it.
        if (!(dc.tint == mul)) {
            for (size_t k = 0; k < dc.vertices.size(); ++k) {
                const Color c = mesh.vertices[k].color * mul;
                dc.vertices[k].color = {c.r8(), c.g8(), c.b8(), c.a8()};
            }
            dc.tint = mul;
            dc.composed = nullptr;
        }
        // Off the output, or outside its clip: nothing to draw.
        bool visible = dc.hx > 0 && dc.lx < outW && dc.hy > 0 && dc.ly < outH;
        if (visible && it.clipped)
            visible = dc.hx > clip.x && dc.lx < clip.x + clip.w && dc.hy > clip.y && dc.ly < clip.y + clip.h;
        if (!visible) continue;
        // drawFills, drawComposed and findComposed read the vertices from verts_, so it has to be
        // filled before they are called.
        verts_ = dc.vertices;
        setClip(ctx, it.clipped, clip);
        const Texture* tex = g->mainTexture();
        const Texture& pic = tex ? *tex : whitePixel();
        if (quads) {
            // The quickest ways are tried first, and each draws either the whole graphic or
            // nothing, so falling through to the quads never paints it twice.
            if (!tex && drawFills(ctx)) {
                ++stats_.graphics;
                continue;
            }
            if (tex && ctx.softwareRenderer && drawComposed(ctx, *tex, dc)) {
                ++stats_.graphics;
                continue;
            }
            for (size_t q = 0; q < verts_.size(); q += 4) {
                ctx.drawQuad(pic, &verts_[q]);
                ++stats_.batches;
            }
        } else {
            ctx.drawTriangles(&pic, verts_.data(), int(verts_.size()), mesh.indices.data(), int(mesh.indices.size()));
            ++stats_.batches;
        }
        ++stats_.graphics;
    }
}

void UiSystem::drawLabels(DrawContext& ctx) {
    LabelCache& cache = labelCache();
    const int64_t frame = Time::frameCount();
    const auto& labels = Gui::labels();
    if (!labels.empty()) {
        Font* font = Font::defaultFont().get();
        for (const Gui::Label& l : labels) {
            if (!font || l.text.empty()) continue;
            // At least 1, because layoutText takes a wrap width of 0 as no wrapping at all.
            const int wrap = std::max(1, int(l.rect.width));
            // Adds an empty entry for a new text. If no picture comes of it the entry stays empty,
            // and the next draw tries again.
            auto& entry = cache.entries[{l.text, wrap}];
            if (!entry.texture) {
                TextSettings s;
                s.size = 14;
                s.richText = false;
                s.wrapWidth = float(wrap);
                TextLayout layout = layoutText(l.text, font, s);
                if (SurfacePtr surf = renderText(layout, *font, 1, 0, Color::white()))
                    entry.texture = Texture::fromSurface(std::move(surf));
            }
            // Marks the entry as wanted. The sweep at the end spares the previous frame as well:
            // in frame 10 a label last drawn in 9 stays and one last drawn in 8 goes.
            entry.lastFrame = frame;
            if (!entry.texture) continue;
            const float x0 = std::round(l.rect.x), y0 = std::round(l.rect.y);
            const float x1 = x0 + float(entry.texture->width()), y1 = y0 + float(entry.texture->height());
            // The picture keeps its own size, so text longer than the label is cut off at the
            // label's rectangle instead of being squeezed.
            setClip(ctx, true, SDL_Rect{int(x0), int(y0), std::max(0, int(l.rect.width)), std::max(0, int(l.rect.height))});
            const SDL_Color white{255, 255, 255, 255};
            const SDL_Vertex q[4] = {{{x0, y1}, white, {0, 1}}, {{x0, y0}, white, {0, 0}}, {{x1, y0}, white, {1, 0}},
                                     {{x1, y1}, white, {1, 1}}};
            ctx.drawQuad(*entry.texture, q);
            ++stats_.batches;
        }
    }
    // Labels no longer asked for let their pictures go.
    for (auto it = cache.entries.begin(); it != cache.entries.end();)
        if (it->second.lastFrame < frame - 1) it = cache.entries.erase(it);
        else ++it;
}

}  // namespace eng
