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

namespace eng {

namespace {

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

class UiSystem::Pass_ : public ScreenPass {
public:
    Pass_(UiSystem& ui, Pass p) : ui_(ui), pass_(p) {}
    void drawScreen(DrawContext& ctx) override { ui_.draw(ctx, pass_); }

private:
    UiSystem& ui_;
    Pass pass_;
};

struct UiSystem::Batch {
    const Texture* texture = nullptr;
    bool clipped = false;
    SDL_Rect clip{};
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool clipSet = false;

    void flush(DrawContext& ctx, DrawStats& stats) {
        if (indices.empty()) return;
        if (clipped) {
            SDL_RenderSetClipRect(ctx.sdl, &clip);
            clipSet = true;
        } else if (clipSet) {
            SDL_RenderSetClipRect(ctx.sdl, nullptr);
            clipSet = false;
        }
        ctx.drawTriangles(texture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
        ++stats.batches;
        vertices.clear();
        indices.clear();
    }
    bool same(const Texture* t, bool c, const SDL_Rect& r) const {
        if (t != texture || c != clipped) return false;
        return !c || (r.x == clip.x && r.y == clip.y && r.w == clip.w && r.h == clip.h);
    }
};

UiSystem::UiSystem(World& world, RenderSystem* render)
    : world_(world), render_(render), events_(std::make_unique<EventSystem>(*this)), batch_(std::make_unique<Batch>()) {
    currentSlot() = this;
    world_.addSystem(this);
    under_ = std::make_unique<Pass_>(*this, Pass::UnderFades);
    over_ = std::make_unique<Pass_>(*this, Pass::OverFades);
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
    std::vector<Canvas*> list = Canvas::enabledCanvases();
    for (Canvas* c : list)
        if (c->gameObject()->world() == &world_ && c->isRootCanvas()) c->updateLayout();
}

// --- collecting what the canvases show

void UiSystem::walk(std::vector<Entry>& out, size_t entry, Transform* t, float alpha, bool blocks, bool clipped,
                    Rect clip, bool isEntryRoot) const {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy() || go->destroying()) return;
    Mask* mask = nullptr;
    for (auto& c : go->components()) {
        Component* comp = c.get();
        if (!comp->enabled()) continue;
        if (auto* cv = dynamic_cast<Canvas*>(comp); cv && !isEntryRoot && cv->overrideSorting) {
            // A nested canvas with its own sorting is drawn as its own entry.
            Entry e;
            e.canvas = cv;
            e.view = out[entry].view;
            e.overlay = out[entry].overlay;
            e.layerRank = SortingLayers::rank(cv->sortingLayerID());
            e.order = cv->sortingOrder;
            e.sequence = out.size();
            out.push_back(std::move(e));
            walk(out, out.size() - 1, t, alpha, blocks, clipped, clip, true);
            return;
        }
        if (auto* g = dynamic_cast<CanvasGroup*>(comp)) {
            alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        } else if (auto* m = dynamic_cast<Mask*>(comp)) {
            mask = m;
        }
    }
    for (auto& c : go->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) {
            Item it{g, alpha, blocks, clipped, clip, !(mask && !mask->showMaskGraphic)};
            out[entry].items.push_back(it);
        }
    if (mask)
        if (RectTransform* rt = go->getComponent<RectTransform>()) {
            Vec3 w[4];
            rt->getWorldCorners(w);
            const CanvasView& v = out[entry].view;
            Vec2 lo = v.toScreen(w[0]), hi = lo;
            for (int i = 1; i < 4; ++i) {
                const Vec2 s = v.toScreen(w[i]);
                lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
                hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
            }
            const Rect r{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            clip = clipped ? intersect(clip, r) : r;
            clipped = true;
        }
    // Copy: a child may be re-parented by nothing here, but entries grow.
    const std::vector<Transform*>& kids = t->children();
    for (size_t i = 0; i < kids.size(); ++i) walk(out, entry, kids[i], alpha, blocks, clipped, clip, false);
}

void UiSystem::collect(std::vector<Entry>& out) const {
    out.clear();
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::enabledCanvases())
        if (c->gameObject()->world() == &world_ && c->gameObject()->activeInHierarchy() && c->isRootCanvas())
            roots.push_back(c);
    std::sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->creationIndex() < b->creationIndex(); });
    for (Canvas* c : roots) {
        Entry e;
        e.canvas = c;
        e.view = c->view();
        e.overlay = c->effectiveMode() == RenderMode::ScreenSpaceOverlay;
        e.layerRank = SortingLayers::rank(c->sortingLayerID());
        e.order = c->sortingOrder;
        e.sequence = out.size();
        out.push_back(std::move(e));
        walk(out, out.size() - 1, c->transform(), 1, true, false, {}, true);
    }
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
    for (auto e = rayEntries_.rbegin(); e != rayEntries_.rend(); ++e) {
        const Vec3 world = e->view.toWorld(screen);
        for (auto it = e->items.rbegin(); it != e->items.rend(); ++it) {
            Graphic* g = it->graphic;
            if (!g->raycastTarget || !it->blocks) continue;
            if (it->clipped && !inside(it->clip, screen)) continue;
            RectTransform* rt = g->rectTransform();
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
    if (pass == Pass::UnderFades) stats_ = {};
    layoutCanvases();
    collect(entries_);
    const bool overlay = pass == Pass::OverFades;
    for (const Entry& e : entries_)
        if (e.overlay == overlay) drawEntry(ctx, e);
    if (overlay) drawLabels(ctx);
    batch_->flush(ctx, stats_);
    if (batch_->clipSet) {
        SDL_RenderSetClipRect(ctx.sdl, nullptr);
        batch_->clipSet = false;
    }
}

void UiSystem::drawEntry(DrawContext& ctx, const Entry& e) {
    const float outH = float(ctx.view.outputHeight);
    const float outW = ctx.view.pixelRect.width > 0 ? ctx.view.pixelRect.width : float(Screen::width());
    const CanvasView& view = e.view;
    for (const Item& it : e.items) {
        if (!it.visible) continue;
        Graphic* g = it.graphic;
        if (!g->rectTransform()) continue;
        Color mul = g->tint();
        mul.a *= it.alpha;
        if (mul.a <= 0) continue;
        const Mat4& m = g->transform()->localToWorldMatrix();
        const Vec2 o = view.toScreen(m.transformPoint({0, 0, 0}));
        const Vec2 up = view.toScreen(m.transformPoint({0, 1, 0}));
        const float ppu = (up - o).length();
        const UiMesh& mesh = g->mesh(ppu);
        if (mesh.indices.empty()) continue;

        const size_t base = batch_->vertices.size();
        // Clip in output pixels (SDL's origin is the top-left corner).
        SDL_Rect clip{};
        if (it.clipped) {
            const int x0 = int(std::floor(it.clip.xMin())), x1 = int(std::ceil(it.clip.xMax()));
            const int y0 = int(std::floor(outH - it.clip.yMax())), y1 = int(std::ceil(outH - it.clip.yMin()));
            clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
            if (clip.w == 0 || clip.h == 0) continue;
        }
        const Texture* tex = g->mainTexture();
        if (!batch_->same(tex, it.clipped, clip)) {
            batch_->flush(ctx, stats_);
            batch_->texture = tex;
            batch_->clipped = it.clipped;
            batch_->clip = clip;
        }
        const size_t first = batch_->vertices.size();
        float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f;
        for (const UiVertex& v : mesh.vertices) {
            const Vec2 s = view.toScreen(m.transformPoint({v.position.x, v.position.y, 0}));
            SDL_Vertex sv;
            sv.position = {s.x, outH - s.y};
            const Color c = v.color * mul;
            sv.color = {c.r8(), c.g8(), c.b8(), c.a8()};
            sv.tex_coord = {v.uv.x, v.uv.y};
            lx = std::min(lx, sv.position.x);
            ly = std::min(ly, sv.position.y);
            hx = std::max(hx, sv.position.x);
            hy = std::max(hy, sv.position.y);
            batch_->vertices.push_back(sv);
        }
        // Off the output, or outside its clip: nothing to draw.
        bool visible = hx > 0 && lx < outW && hy > 0 && ly < outH;
        if (visible && it.clipped)
            visible = hx > clip.x && lx < clip.x + clip.w && hy > clip.y && ly < clip.y + clip.h;
        if (!visible) {
            batch_->vertices.resize(base);
            continue;
        }
        if (mesh.snap && first < batch_->vertices.size()) {
            const SDL_FPoint p = batch_->vertices[first].position;
            const float dx = std::round(p.x) - p.x, dy = std::round(p.y) - p.y;
            for (size_t k = first; k < batch_->vertices.size(); ++k) {
                batch_->vertices[k].position.x += dx;
                batch_->vertices[k].position.y += dy;
            }
        }
        for (int idx : mesh.indices) batch_->indices.push_back(int(first) + idx);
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
            const int wrap = std::max(1, int(l.rect.width));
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
            entry.lastFrame = frame;
            if (!entry.texture) continue;
            const float x0 = std::round(l.rect.x), y0 = std::round(l.rect.y);
            const float x1 = x0 + float(entry.texture->width()), y1 = y0 + float(entry.texture->height());
            SDL_Rect clip{int(x0), int(y0), std::max(0, int(l.rect.width)), std::max(0, int(l.rect.height))};
            if (!batch_->same(entry.texture.get(), true, clip)) {
                batch_->flush(ctx, stats_);
                batch_->texture = entry.texture.get();
                batch_->clipped = true;
                batch_->clip = clip;
            }
            const int first = int(batch_->vertices.size());
            const SDL_Color white{255, 255, 255, 255};
            batch_->vertices.push_back({{x0, y1}, white, {0, 1}});
            batch_->vertices.push_back({{x0, y0}, white, {0, 0}});
            batch_->vertices.push_back({{x1, y0}, white, {1, 0}});
            batch_->vertices.push_back({{x1, y1}, white, {1, 1}});
            for (int i : {0, 1, 2, 2, 3, 0}) batch_->indices.push_back(first + i);
        }
    }
    // Labels no longer asked for let their pictures go.
    for (auto it = cache.entries.begin(); it != cache.entries.end();)
        if (it->second.lastFrame < frame - 1) it = cache.entries.erase(it);
        else ++it;
}

}  // namespace eng
