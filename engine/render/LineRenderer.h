#pragma once
// A strip through a list of points, with a width and a colour that go from
// their start values to their end values along the strip's length.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace eng {

class LineRenderer : public Renderer {
public:
    std::vector<Vec3> positions;
    // False: the points are in the object's own space.
    bool useWorldSpace = true;
    float startWidth = 1, endWidth = 1;  // world units
    Color startColor = Color::white(), endColor = Color::white();

    int positionCount() const { return int(positions.size()); }
    // New points are at the origin.
    void setPositionCount(int n) { positions.resize(size_t(n < 0 ? 0 : n)); }
    // An index outside the list is logged and ignored.
    void setPosition(int index, Vec3 p);
    Vec3 getPosition(int index) const;

    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;

private:
    Vec3 worldPoint(size_t i) const;
};

}  // namespace eng
