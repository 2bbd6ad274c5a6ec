#pragma once
// Triangles with texture coordinates and vertex colours, drawn at the
// object's transform and sorted like sprites (tight sprite outlines, water,
// cloth). Texture coordinates run from (0, 0) at the texture's bottom-left
// corner to (1, 1) at its top-right corner.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/FieldTraits.h"

namespace eng {

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;         // one per vertex; missing ones are (0, 0)
    std::vector<Color> colors;    // one per vertex; missing ones are white
    std::vector<int> triangles;   // three vertex indices per triangle

    // In the mesh's own space.
    Bounds bounds() const { return boundsOf(vertices.begin(), vertices.end()); }
    // Why it cannot be drawn; empty when it can.
    std::string problem() const;

    static void describe(StructFields<Mesh>& f) {
        f.field("vertices", &Mesh::vertices)
            .field("uv", &Mesh::uv)
            .field("colors", &Mesh::colors)
            .field("triangles", &Mesh::triangles);
    }
};

class MeshRenderer : public Renderer {
public:
    Mesh mesh;
    std::shared_ptr<Texture> texture;  // none: vertex colours only
    Color color = Color::white();      // multiplies the vertex colours

    Bounds bounds() const override;
    // A mesh that cannot be drawn is logged once (until its problem changes)
    // and draws nothing.
    void draw(DrawContext& ctx) override;

private:
    std::string reported_;
};

}  // namespace eng
