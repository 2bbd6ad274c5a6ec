#pragma once
// An image that draws a tightly packed sprite with the sprite's own outline
// mesh instead of a rectangle, so the transparent corners of an irregular
// picture cost nothing to draw. Any other sprite (none, not in an atlas, or
// packed in rectangles) draws exactly as the standard image.
//
// The built mesh is kept: it is built again only when the sprite or the
// drawing dimensions change; a new colour only recolours the kept vertices.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Image.h"

class TightImage : public eng::Image {
public:
    struct Vector4 {
        float x = 0, y = 0, z = 0, w = 0;
        bool operator==(const Vector4&) const = default;
    };
    // Where the picture goes in the image's local space, and how the
    // sprite's own units map onto it.
    struct DrawingDimensions {
        Vector4 dimensions;  // left, bottom, right, top
        eng::Mat4 transformation;
        bool operator==(const DrawingDimensions& o) const;
    };

    std::shared_ptr<eng::Sprite> cachedSprite;
    DrawingDimensions cachedDim;
    eng::Color cachedColor;
    std::vector<eng::UiVertex> cachedVertexStream;
    std::vector<int> cachedIndices;

    TightImage();

    DrawingDimensions GetDrawingDimensions(bool shouldPreserveAspect) const;
    void GenerateTightSprite(eng::UiMesh& vh, bool lPreserveAspect);

    void populateMesh(eng::UiMesh& mesh, float pixelsPerUnit) override;

    // Times the vertices were built anew (not counting recolouring).
    int rebuildCount() const { return rebuilds_; }

private:
    int rebuilds_ = 0;
};
