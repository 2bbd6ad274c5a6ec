/*
 * Moves a mesh's vertices to output pixels on each draw and passes them on with the mesh's own
 * index list. The indices go through unchanged, so they are checked against the vertex count
 * first. Short colour and texture coordinate lists do not count as a problem: draw fills in the
 * missing entries vertex by vertex.
 */
#include "engine/render/MeshRenderer.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

std::string Mesh::problem() const {
    if (triangles.size() % 3 != 0)
        return "the triangle list has " + std::to_string(triangles.size()) + " indices, not a multiple of 3";
    for (size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || size_t(triangles[i]) >= vertices.size())
            return "index " + std::to_string(triangles[i]) + " (entry " + std::to_string(i) + ") is outside the " +
                   std::to_string(vertices.size()) + " vertices";
    return {};
}

Bounds MeshRenderer::bounds() const {
    if (mesh.vertices.empty()) return Bounds(transform()->position(), {});
    const Mat4& m = transform()->localToWorldMatrix();
    Bounds local = mesh.bounds();
    Vec3 lo = local.min(), hi = local.max();
    Vec3 c[8];
    // The three bits of i pick the low or high side on x, y and z: 5 is high x, low y, high z. All
    // eight corners are needed because a rotation can make any of them the outermost.
    for (int i = 0; i < 8; ++i)
        c[i] = m.transformPoint({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    return boundsOf(c, c + 8);
}

void MeshRenderer::draw(DrawContext& ctx) {
    if (mesh.triangles.empty() || color.a <= 0) return;
    std::string why = mesh.problem();
    if (!why.empty()) {
        if (why != reported_) logWarning("MeshRenderer of \"", gameObject()->path(), "\": ", why, "; not drawn");
        reported_ = std::move(why);
        return;
    }
    // Forgetting the message after a good check lets the same problem be logged again if it
    // returns.
    reported_.clear();

    // Vertices are rebuilt every draw: meshes that move (water) change them
    // every step anyway, and one buffer serves every mesh.
    static std::vector<SDL_Vertex> verts;
    verts.resize(mesh.vertices.size());
    const Mat4& m = transform()->localToWorldMatrix();
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        Vec2 p = ctx.view.toOutput(m.transformPoint(mesh.vertices[i]));
        Color c = color * (i < mesh.colors.size() ? mesh.colors[i] : Color::white());
        Vec2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vec2{};
        verts[i].position = {p.x, p.y};
        verts[i].color = {c.r8(), c.g8(), c.b8(), c.a8()};
        // The mesh's v runs up from the bottom and SDL's runs down from the top, so 0.25 becomes
        // 0.75.
        verts[i].tex_coord = {uv.x, 1.0f - uv.y};
    }
    ctx.drawTriangles(texture.get(), verts.data(), int(verts.size()), mesh.triangles.data(),
                      int(mesh.triangles.size()));
}

VELMOR_COMPONENT(MeshRenderer, "MeshRenderer", "Renderer") {
    c.field("mesh", &MeshRenderer::mesh);
    c.field("texture", &MeshRenderer::texture);
    c.field("color", &MeshRenderer::color);
}

}  // namespace eng
