#pragma once
// Joins the UI to the frame:
//   frame start  new rectangles bind to their Transforms, screen canvases
//                take the screen's size, then pointers and keys are handled
//                (after the input system, which the app installs first);
//   render       two screen passes of the render system: camera and world
//                canvases under the full-screen fades, overlay canvases and
//                the immediate labels over them;
//   frame end    the frame's typed text and immediate labels are dropped.
// One UI system per world; it must not outlive the world or the render
// system it draws through. The app installs it after input and render:
//
//   auto input = eng::installSdlInput(world, error);
//   eng::RenderSystem render(world, std::move(backend));
//   auto ui = eng::installUi(world, &render);
//   ...frames...
//   ui.reset();  // before the render system goes
#include <SDL_rect.h>
#include <SDL_render.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace eng {

class Graphic;
struct UiDrawCache;

struct UiRaycastHit {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    Canvas* canvas = nullptr;  // the canvas entry it is drawn in
};

class UiSystem final : public WorldSystem {
public:
    // `render` may be null (a run that never draws); raycasts and events
    // still work, measured against the display's size.
    UiSystem(World& world, RenderSystem* render);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem* current();
    World& world() const { return world_; }
    EventSystem& events() { return *events_; }
    const EventSystem& events() const { return *events_; }

    void beginFrame() override;
    void endFrame() override;
    void objectDestroyed(GameObject* go) override;

    // Sizes and places every screen canvas for the current screen.
    void layoutCanvases();

    // Graphics that take the pointer at a screen point, front-most first.
    std::vector<UiRaycastHit> raycastAll(Vec2 screen) const;
    // The front-most one's object, or null.
    GameObject* raycast(Vec2 screen) const;

    enum class Pass { UnderFades, OverFades };
    // Draws the canvases of one pass (the render system calls it; tests
    // without one may too).
    void draw(DrawContext& ctx, Pass pass);

    struct DrawStats {
        int graphics = 0;  // graphics drawn
        int batches = 0;   // draw calls
    };
    const DrawStats& lastDraw() const { return stats_; }

private:
    struct Item {
        Graphic* graphic;
        float alpha;
        bool blocks;
        bool clipped;
        Rect clip;  // screen pixels, origin bottom-left
        bool visible;  // false: takes the pointer but is not drawn
    };
    struct Entry {
        Canvas* canvas;
        CanvasView view;
        bool overlay;
        int layerRank;
        int order;
        size_t sequence;
        std::vector<Item> items;
    };
    void collect(std::vector<Entry>& out) const;
    void walk(std::vector<Entry>& out, size_t entry, Transform* t, float alpha, bool blocks, bool clipped, Rect clip,
              bool isEntryRoot) const;
    void drawEntry(DrawContext& ctx, const Entry& e);
    void drawLabels(DrawContext& ctx);

    class Pass_;
    World& world_;
    RenderSystem* render_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<Pass_> under_, over_;
    EventToken sdlHook_ = 0;
    mutable std::vector<Entry> entries_;
    mutable std::vector<Entry> rayEntries_;
    // Reused from walk to walk, so that collecting allocates nothing once
    // warm: the root canvases, and the item lists of entries gone.
    mutable std::vector<Canvas*> roots_;
    mutable std::vector<std::vector<Item>> spareItems_;
    // What each class of component is to the walk (kCanvas, ...), found
    // once per class.
    enum : uint8_t { kCanvas = 1, kGroup = 2, kMask = 4, kGraphic = 8 };
    uint8_t kindOf(Component* c) const;
    mutable std::vector<std::pair<const ClassInfo*, uint8_t>> kinds_;
    // A new entry, with an item list from the spares.
    Entry& addEntry(std::vector<Entry>& out) const;
    int64_t collectedFrame_ = -1;
    DrawStats stats_;
    void setClip(DrawContext& ctx, bool clipped, const SDL_Rect& r);
    bool drawFills(DrawContext& ctx);
    bool drawComposed(DrawContext& ctx, const Texture& tex, UiDrawCache& dc);
    struct Composed {
        std::vector<int64_t> key;
        std::shared_ptr<Texture> picture;
        uint64_t lastUse = 0;
        int opaqueFrom = 0, opaqueTo = 0;  // rows opaque edge to edge
    };
    Composed* findComposed(const Texture& tex, SDL_Surface* src, SDL_Color col, float x0, float y0, int w, int h, float tw,
                           float th);
    bool blitComposed(DrawContext& ctx, Composed& c, float x0, float y0, float x1, float y1, int w, int h);
    std::unordered_multimap<uint64_t, Composed> composed_;
    uint64_t composedGeneration_;
    std::vector<int64_t> composeKey_;
    uint64_t useCounter_ = 0;
    bool clipSet_ = false;
    SDL_Rect clip_{};
    std::vector<SDL_Vertex> verts_;  // reused from graphic to graphic
};

// The app's way in: joins `world` (after the input system) and draws
// through `render` (may be null).
std::unique_ptr<UiSystem> installUi(World& world, RenderSystem* render);

}  // namespace eng
