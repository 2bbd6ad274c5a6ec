#pragma once
// Base of everything a canvas draws (images, texts) and of what the pointer
// can hit. A graphic fills a small mesh in its rectangle's local space; the
// mesh is kept until the graphic or its rectangle changes, so a screen that
// does not change costs only the placing of its vertices each frame.
//
// The colour drawn is color() times the cross-fade tint times the alpha of
// the canvas groups above. Cross-fades (the controls' highlight transitions)
// change the tint over time, in unscaled time when asked, and leave color()
// alone, as the game expects from them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class Canvas;
class RectTransform;
class Texture;
struct UiDrawCache;

struct UiVertex {
    Vec2 position;  // local space of the graphic's rectangle
    Color color;
    Vec2 uv;        // 0,0 at the texture's top-left corner
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<int> indices;
    // Move the whole mesh to whole output pixels when drawn (texts, whose
    // pictures are rasterised one texel per pixel).
    bool snap = false;
    void clear() {
        vertices.clear();
        indices.clear();
        snap = false;
    }
    // A quad from `lo` to `hi` with texture coordinates `uvLo` (at lo) to `uvHi`.
    void addQuad(Vec2 lo, Vec2 hi, Color c, Vec2 uvLo = {0, 1}, Vec2 uvHi = {1, 0});
};

class Graphic : public Component {
public:
    Graphic();
    ~Graphic() override;

    Color color() const { return color_; }
    void setColor(Color c);
    // Whether the pointer hits it (and so stops at it).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    // Fades the tint to `target` over `duration` seconds (unscaled when
    // `ignoreTimeScale`). Without `useAlpha` the tint keeps its alpha;
    // without `useRGB` its colour.
    void crossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // The tint now (white when no fade ran).
    Color tint() const;
    // The tint a running fade ends on.
    Color tintTarget() const { return fade_.to; }

    // Layout sizes in canvas units (0 when the graphic has none).
    virtual float preferredWidth() const { return 0; }
    virtual float preferredHeight() const { return 0; }

    // The mesh must be built again.
    void setVerticesDirty() { ++dirty_; }

    // --- engine side
    // Fills `mesh` in local space; `pixelsPerUnit` is how many output pixels
    // one canvas unit of this graphic covers now (texts raster at it).
    virtual void populateMesh(UiMesh& mesh, float pixelsPerUnit) = 0;
    virtual const Texture* mainTexture() const { return nullptr; }
    // The mesh, built again when something changed. `pixelsPerUnit` as above.
    const UiMesh& mesh(float pixelsPerUnit);
    // Does a point in local space hit it? (Its rectangle by default.)
    virtual bool hitsLocal(Vec2 local) const;
    // Bumped each time the mesh is built again.
    uint64_t meshGeneration() const { return meshGeneration_; }
    UiDrawCache& drawCache();

protected:
    // Subclasses that depend on the pixel density (texts) say so.
    virtual bool dependsOnPixelDensity() const { return false; }
    Color color_ = Color::white();

private:
    friend struct GraphicFields;
    struct Fade {
        Color from = Color::white(), to = Color::white();
        double start = 0;
        float duration = 0;
        bool unscaled = true;
    } fade_;
    UiMesh mesh_;
    uint64_t dirty_ = 1, builtDirty_ = 0, builtLayout_ = 0;
    uint64_t meshGeneration_ = 0;
    float builtPpu_ = 0;
    std::unique_ptr<UiDrawCache> drawCache_;
};

}  // namespace eng
