#pragma once
// An orthographic camera. It looks along its transform's forward axis from
// its transform's position and shows `orthographicSize` world units above
// and below its centre; the width follows from the aspect ratio.
//
// Coordinate spaces, as the game uses them:
//   screen    pixels of the camera's output, origin at the bottom-left
//             corner, y up; z is the distance in front of the camera
//   viewport  0..1 over the camera's rectangle, origin at the bottom left
//   world     scene units
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace eng {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { SolidColor = 0, Nothing = 1 };

class Camera : public Component {
public:
    ~Camera() override;

    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    // Cameras draw in increasing depth (those with a target texture first).
    float depth = 0;
    // The part of the output it draws to, in viewport units of the output.
    Rect rect{0, 0, 1, 1};
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    // Width over height: the pixel rectangle's, unless set.
    float aspect() const;
    void setAspect(float a) { aspect_ = a; }
    void resetAspect() { aspect_ = 0; }

    // Where it draws: the screen, or a texture.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void setTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }

    // The output rectangle in pixels (screen space).
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    Vec3 screenToWorldPoint(Vec3 p) const;
    Vec3 worldToScreenPoint(Vec3 p) const;
    Vec3 viewportToWorldPoint(Vec3 p) const;
    Vec3 worldToViewportPoint(Vec3 p) const;
    Vec3 screenToViewportPoint(Vec3 p) const;
    Vec3 viewportToScreenPoint(Vec3 p) const;
    // Rays start on the near plane and run along the camera's forward axis.
    Ray screenPointToRay(Vec3 p) const;
    Ray viewportPointToRay(Vec3 p) const;

    // The mapping the conversions use: onto its texture, or the screen.
    CameraView view() const;
    // The same onto an output of this size (what the render system really
    // draws to, should the screen's size lag behind it).
    CameraView view(int outputWidth, int outputHeight) const;

    // The first enabled camera tagged "MainCamera" in the current world.
    static Camera* main();
    // Enabled cameras on active objects, of every world, in creation order.
    static const std::vector<Camera*>& allCameras();

protected:
    void engineEnabled() override;
    void engineDisabled() override;

private:
    // The size of what it draws to: its texture, or the screen.
    void outputSize(int& w, int& h) const;
    Rect pixelRectIn(int w, int h) const;
    float aspectIn(int w, int h) const;

    float aspect_ = 0;  // 0: from the pixel rectangle
    std::shared_ptr<RenderTexture> target_;
    bool listed_ = false;
};

}  // namespace eng
