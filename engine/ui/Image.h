#pragma once
// A picture in a rectangle: a sprite (or a plain colour without one), drawn
// whole (Simple), as nine slices that keep the sprite's borders unscaled
// (Sliced), or cut to a fraction of its width or height (Filled).
//
// Scene fields: "sprite", "imageType" (0 Simple, 1 Sliced, 3 Filled; not
// "type", which names the component), "preserveAspect", "fillCenter",
// "fillMethod", "fillOrigin", "fillAmount", and the graphic's "color" and
// "raycastTarget".
#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };

    std::shared_ptr<Sprite> sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s);
    // Shown in place of the sprite while set.
    std::shared_ptr<Sprite> overrideSprite() const { return overrideSprite_; }
    void setOverrideSprite(std::shared_ptr<Sprite> s);
    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }

    Type type() const { return type_; }
    void setType(Type t);
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool b);
    bool fillCenter() const { return fillCenter_; }
    void setFillCenter(bool b);
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m);
    // 0: from the left (or bottom), 1: from the right (or top).
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int o);
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float a);

    // The sprite's size in canvas units (its borders for Sliced); 0 without one.
    float preferredWidth() const override;
    float preferredHeight() const override;
    // Makes the rectangle the sprite's size.
    void setNativeSize();

    void populateMesh(UiMesh& mesh, float pixelsPerUnit) override;
    const Texture* mainTexture() const override;

private:
    friend struct ImageFields;
    float unitsPerPixel() const;  // canvas units per sprite pixel

    std::shared_ptr<Sprite> sprite_, overrideSprite_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
};

}  // namespace eng
