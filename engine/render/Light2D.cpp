/*
 * Keeps one list of the enabled lights of every world and sums from it the light that a world
 * gets. The enable and disable hooks add and remove entries, with listed_ telling whether a light
 * is in the list. The queries walk that list and skip lights of other worlds; lightAt() adds up
 * each light's contribution().
 */
#include "engine/render/Light2D.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace eng {

namespace {
std::vector<Light2D*>& lightList() {
    static std::vector<Light2D*> v;
    return v;
}
Vec3 rgbOf(Color c, float intensity) { return {c.r * intensity, c.g * intensity, c.b * intensity}; }
}  // namespace

Light2D::~Light2D() {
    // A light destroyed while still listed would leave a dangling pointer for the queries.
    if (listed_) std::erase(lightList(), this);
}

const std::vector<Light2D*>& Light2D::enabledLights() { return lightList(); }

void Light2D::engineEnabled() {
    if (listed_) return;
    listed_ = true;
    auto& v = lightList();
    // Placed by instance id, so a light switched off and on again returns to its old place, not
    // the end.
    v.insert(std::upper_bound(v.begin(), v.end(), this,
                              [](const Light2D* a, const Light2D* b) { return a->instanceId() < b->instanceId(); }),
             this);
}

void Light2D::engineDisabled() {
    if (!listed_) return;
    listed_ = false;
    std::erase(lightList(), this);
}

bool Light2D::anyIn(const World& world) {
    for (Light2D* l : lightList())
        if (l->gameObject()->world() == &world) return true;
    return false;
}

Vec3 Light2D::globalLight(const World& world) {
    Vec3 sum;
    for (Light2D* l : lightList())
        if (l->gameObject()->world() == &world && l->lightType == LightType::Global)
            sum += rgbOf(l->color, std::max(0.0f, l->intensity));
    return sum;
}

float Light2D::falloff(float distance, float radius) {
    // The negated tests also turn a NaN into 0, and a zero radius never reaches the division.
    if (!(radius > 0) || !(distance < radius)) return 0;
    const float t = distance / radius;
    // At half the radius t is 0.5, k is 0.75 and the result 0.5625.
    const float k = 1 - t * t;
    return k * k;
}

Vec3 Light2D::contribution(Vec3 point) const {
    const float i = std::max(0.0f, intensity);
    if (lightType == LightType::Global) return rgbOf(color, i);
    const Vec3 p = transform()->position();
    const float d = Vec2::distance(Vec2{p.x, p.y}, Vec2{point.x, point.y});
    return rgbOf(color, i * falloff(d, radius));
}

Vec3 Light2D::lightAt(const World& world, Vec3 point) {
    Vec3 sum;
    for (Light2D* l : lightList())
        if (l->gameObject()->world() == &world) sum += l->contribution(point);
    // Capped after summing: two shares of 1.5 make 3, cut to 2.
    return {std::min(sum.x, kMaxLight), std::min(sum.y, kMaxLight), std::min(sum.z, kMaxLight)};
}

VELMOR_COMPONENT(Light2D, "Light2D", "Component") {
    c.field("lightType", &Light2D::lightType);
    c.field("color", &Light2D::color);
    c.field("intensity", &Light2D::intensity);
    c.field("radius", &Light2D::radius);
}

}  // namespace eng
