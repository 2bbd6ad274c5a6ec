#pragma once
// 2D lights. A world with at least one enabled light is lit: what each of its
// cameras draws is multiplied, pixel by pixel, by the light there, which is
// the sum of
//   global lights  colour x intensity, everywhere;
//   point lights   colour x intensity x falloff, the falloff going smoothly
//                  from 1 at the light's position to 0 at `radius` world
//                  units from it (in the world's x-y plane).
// A light above 1 brightens the picture, up to kMaxLight times; a world
// without lights is drawn as it is. Canvases are drawn after the lighting and
// are never lit. Intensity and colour may change every frame (the lights cost
// nothing to change).
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class World;

class Light2D : public Component {
public:
    enum class LightType { Global = 0, Point = 1 };

    LightType lightType = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    // Point lights: where the light ends, in world units.
    float radius = 1;

    // The most a pixel is brightened.
    static constexpr float kMaxLight = 2;

    ~Light2D() override;

    // Enabled lights on active objects, of every world, in creation order.
    static const std::vector<Light2D*>& enabledLights();
    // Whether `world` has an enabled light.
    static bool anyIn(const World& world);
    // The sum of the global lights of `world`, per channel (not clamped).
    static Vec3 globalLight(const World& world);
    // The light of `world` at a world point, per channel, clamped to kMaxLight.
    static Vec3 lightAt(const World& world, Vec3 point);
    // This light's share at a point: colour x intensity x falloff.
    Vec3 contribution(Vec3 point) const;
    // The point falloff at `distance` from the light (1 at 0, 0 from radius on).
    static float falloff(float distance, float radius);

protected:
    void engineEnabled() override;
    void engineDisabled() override;

private:
    bool listed_ = false;
};

}  // namespace eng
