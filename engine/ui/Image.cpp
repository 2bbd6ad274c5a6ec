/*
 * Turns a sprite, or a plain colour, into quads inside the component's rectangle. The setters
 * store a value and mark the vertices dirty; populateMesh() reads that state and takes one of two
 * paths: a nine-slice grid for Sliced, or a single quad that Filled trims. The sizing methods read
 * the same active sprite and share one conversion from sprite pixels to canvas units.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Image::setSprite(std::shared_ptr<Sprite> s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    setVerticesDirty();
}
void Image::setOverrideSprite(std::shared_ptr<Sprite> s) {
    if (s == overrideSprite_) return;
    overrideSprite_ = std::move(s);
    setVerticesDirty();
}
void Image::setType(Type t) {
    type_ = t;
    setVerticesDirty();
}
void Image::setPreserveAspect(bool b) {
    preserveAspect_ = b;
    setVerticesDirty();
}
void Image::setFillCenter(bool b) {
    fillCenter_ = b;
    setVerticesDirty();
}
void Image::setFillMethod(FillMethod m) {
    fillMethod_ = m;
    setVerticesDirty();
}
void Image::setFillOrigin(int o) {
    fillOrigin_ = o;
    setVerticesDirty();
}
// Clamped before the comparison, so setting 1.5 on a full image counts as 1 and rebuilds nothing.
void Image::setFillAmount(float a) {
    a = mathf::clamp01(a);
    if (a == fillAmount_) return;
    fillAmount_ = a;
    setVerticesDirty();
}

// The canvas's reference density over the sprite's own: a reference of 100 and a sprite of 50
// pixels per unit give 2. Without a sprite, or with a density not above 0, it is 1, which avoids
// dividing by zero.
float Image::unitsPerPixel() const {
    const Sprite* s = activeSprite().get();
    if (!s || s->pixelsPerUnit <= 0) return 1;
    const Canvas* c = canvas();
    const float ref = c ? c->referencePixelsPerUnit() : 100;
    return ref / s->pixelsPerUnit;
}

// A sliced image asks for its borders only, as its middle stretches: borders of 8 and 8 at a scale
// of 2 give 32.
float Image::preferredWidth() const {
    const Sprite* s = activeSprite().get();
    if (!s) return 0;
    if (type_ == Type::Sliced) return (s->border.left + s->border.right) * unitsPerPixel();
    return s->rect.width * unitsPerPixel();
}

float Image::preferredHeight() const {
    const Sprite* s = activeSprite().get();
    if (!s) return 0;
    if (type_ == Type::Sliced) return (s->border.bottom + s->border.top) * unitsPerPixel();
    return s->rect.height * unitsPerPixel();
}

void Image::setNativeSize() {
    const Sprite* s = activeSprite().get();
    RectTransform* r = rectTransform();
    if (!s || !r) return;
    const float k = unitsPerPixel();
    r->setSizeWithCurrentAnchors(0, s->rect.width * k);
    r->setSizeWithCurrentAnchors(1, s->rect.height * k);
}

const Texture* Image::mainTexture() const {
    const Sprite* s = activeSprite().get();
    return s ? s->texture.get() : nullptr;
}

void Image::populateMesh(UiMesh& mesh, float) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    const Sprite* s = activeSprite().get();
    const Color c = color_;
    const bool textured = s && s->texture;
    const float tw = textured ? float(s->texture->width()) : 1, th = textured ? float(s->texture->height()) : 1;
    // Texture coordinates of the sprite's edges (v grows downwards).
    const float u0 = textured ? s->rect.x / tw : 0, u1 = textured ? (s->rect.x + s->rect.width) / tw : 1;
    const float vTop = textured ? s->rect.y / th : 0, vBottom = textured ? (s->rect.y + s->rect.height) / th : 1;

    // A sprite without borders has nothing to slice and falls through to the single quad below.
    if (textured && type_ == Type::Sliced && (s->border.left + s->border.right + s->border.top + s->border.bottom) > 0) {
        const float k = unitsPerPixel();
        float bl = s->border.left * k, br = s->border.right * k, bb = s->border.bottom * k, bt = s->border.top * k;
        // A rectangle smaller than the borders shrinks them in proportion.
        if (bl + br > r.width && bl + br > 0) {
            // Borders of 30 and 10 in a width of 20 give f = 0.5: they become 15 and 5, and the
            // middle column has no width left.
            const float f = r.width / (bl + br);
            bl *= f;
            br *= f;
        }
        if (bb + bt > r.height && bb + bt > 0) {
            const float f = r.height / (bb + bt);
            bb *= f;
            bt *= f;
        }
        const float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
        const float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
        // Taken from the unshrunk borders, so squeezed corners still show their whole picture.
        const float us[4] = {u0, u0 + s->border.left / tw, u1 - s->border.right / tw, u1};
        // ys runs upwards while v grows downwards, so vs starts at the bottom edge and decreases.
        const float vs[4] = {vBottom, vBottom - s->border.bottom / th, vTop + s->border.top / th, vTop};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !fillCenter_) continue;
                if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
                mesh.addQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, c, {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
            }
        return;
    }

    if (textured && preserveAspect_ && s->rect.height > 0 && r.height > 0) {
        const float spriteRatio = s->rect.width / s->rect.height;
        const float rectRatio = r.width / r.height;
        const Vec2 pv = rt->pivot();
        if (spriteRatio > rectRatio) {
            // A 2:1 sprite in a 100 by 100 rectangle gets height 50; the pivot splits the 50 left
            // over, so a pivot y of 0.5 moves the bottom up by 25.
            const float h = r.width / spriteRatio;
            r.y += (r.height - h) * pv.y;
            r.height = h;
        } else {
            const float w = r.height * spriteRatio;
            r.x += (r.width - w) * pv.x;
            r.width = w;
        }
    }

    Vec2 lo{r.xMin(), r.yMin()}, hi{r.xMax(), r.yMax()};
    Vec2 uvLo{u0, vBottom}, uvHi{u1, vTop};
    if (type_ == Type::Filled) {
        const float a = fillAmount_;
        if (a <= 0) return;
        if (fillMethod_ == FillMethod::Horizontal) {
            if (fillOrigin_ == 1) {
                // Position and texture are cut by the same fraction, so the picture is uncovered,
                // not squashed: from 0 to 100 with a = 0.25, this keeps 75 to 100.
                lo.x = hi.x - (hi.x - lo.x) * a;
                uvLo.x = uvHi.x - (uvHi.x - uvLo.x) * a;
            } else {
                hi.x = lo.x + (hi.x - lo.x) * a;
                uvHi.x = uvLo.x + (uvHi.x - uvLo.x) * a;
            }
        } else {
            if (fillOrigin_ == 1) {
                lo.y = hi.y - (hi.y - lo.y) * a;
                // uvLo.y is the larger v, hence the swapped subtraction.
                uvLo.y = uvHi.y + (uvLo.y - uvHi.y) * a;
            } else {
                hi.y = lo.y + (hi.y - lo.y) * a;
                uvHi.y = uvLo.y - (uvLo.y - uvHi.y) * a;
            }
        }
    }
    mesh.addQuad(lo, hi, c, uvLo, uvHi);
}

// Needs to be Image's friend, because the registration takes pointers to private members.
struct ImageFields {
    static void describe(ClassBuilder<Image>& c) {
        c.field("sprite", &Image::sprite_);
        c.field("imageType", &Image::type_);
        c.field("preserveAspect", &Image::preserveAspect_);
        c.field("fillCenter", &Image::fillCenter_);
        c.field("fillMethod", &Image::fillMethod_);
        c.field("fillOrigin", &Image::fillOrigin_);
        c.field("fillAmount", &Image::fillAmount_);
    }
};

VELMOR_COMPONENT(Image, "Image", "Graphic") { ImageFields::describe(c); }

}  // namespace eng
