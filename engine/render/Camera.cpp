/*
 * Keeps a shared list of the enabled cameras and converts points between screen, viewport and
 * world space for an orthographic view. The target texture's or the screen's size gives the
 * clipped pixel rectangle, the rectangle gives the aspect unless one is set, and view() turns that
 * into half sizes and axes. Nothing of this is cached, so a conversion follows the transform,
 * fields and output size as they stand at the call. Screen and world points convert by way of
 * viewport space.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace eng {

namespace {
std::vector<Camera*>& cameraList() {
    static std::vector<Camera*> v;
    return v;
}
}  // namespace

Camera::~Camera() {
    // A camera destroyed while still listed would leave a dangling pointer for main() and
    // allCameras() to hand out.
    if (listed_) std::erase(cameraList(), this);
}

void Camera::engineEnabled() {
    if (listed_) return;
    listed_ = true;
    // Kept in creation order, whatever order they are enabled in.
    auto& v = cameraList();
    // With ids 3 and 9 listed, enabling 5 puts it between them; main() relies on this order to
    // choose among several tagged cameras.
    v.insert(std::upper_bound(v.begin(), v.end(), this,
                              [](const Camera* a, const Camera* b) { return a->instanceId() < b->instanceId(); }),
             this);
}

void Camera::engineDisabled() {
    if (!listed_) return;
    listed_ = false;
    std::erase(cameraList(), this);
}

// This is the live list, so enabling or disabling a camera while walking it invalidates the
// iterators.
const std::vector<Camera*>& Camera::allCameras() { return cameraList(); }

Camera* Camera::main() {
    World* w = World::current();
    for (Camera* c : cameraList())
        if (c->gameObject()->world() == w && c->gameObject()->compareTag("MainCamera")) return c;
    return nullptr;
}

void Camera::outputSize(int& w, int& h) const {
    if (target_) {
        w = target_->width();
        h = target_->height();
    } else {
        w = Screen::width();
        h = Screen::height();
    }
}

Rect Camera::pixelRect() const {
    int w, h;
    outputSize(w, h);
    return pixelRectIn(w, h);
}

Rect Camera::pixelRectIn(int w, int h) const {
    // The viewport rectangle is clipped to the output, as it is drawn.
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
    // A rect running from -0.25 to 0.25 across an 800 pixel output gives x 0 and width 200; one
    // wholly outside clamps to zero width.
    return {x0 * float(w), y0 * float(h), std::max(0.0f, x1 - x0) * float(w), std::max(0.0f, y1 - y0) * float(h)};
}

int Camera::pixelWidth() const { return int(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return int(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    int w, h;
    outputSize(w, h);
    return aspectIn(w, h);
}

float Camera::aspectIn(int w, int h) const {
    if (aspect_ > 0) return aspect_;
    Rect r = pixelRectIn(w, h);
    // With no height left after clipping, 1 stands in for a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

CameraView Camera::view() const {
    int w, h;
    outputSize(w, h);
    return view(w, h);
}

CameraView Camera::view(int outputWidth, int outputHeight) const {
    CameraView v;
    const Transform* t = transform();
    v.position = t->position();
    const Quat q = t->rotation();
    v.right = q * Vec3{1, 0, 0};
    v.up = q * Vec3{0, 1, 0};
    v.forward = q * Vec3{0, 0, 1};
    // The floor keeps worldToViewportPoint() from dividing by a zero height; a negative size gets
    // the floor too.
    v.halfHeight = std::max(orthographicSize, 1e-6f);
    v.halfWidth = v.halfHeight * aspectIn(outputWidth, outputHeight);
    v.pixelRect = pixelRectIn(outputWidth, outputHeight);
    v.outputHeight = outputHeight;
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    return v;
}

Vec3 Camera::viewportToWorldPoint(Vec3 p) const {
    CameraView v = view();
    // Maps 0..1 to -1..1 around the centre: x 0.75 with a half width of 8 lands 4 units to the
    // right.
    return v.position + v.right * ((p.x * 2 - 1) * v.halfWidth) + v.up * ((p.y * 2 - 1) * v.halfHeight) +
           v.forward * p.z;
}

Vec3 Camera::worldToViewportPoint(Vec3 p) const {
    CameraView v = view();
    Vec3 d = p - v.position;
    return {Vec3::dot(d, v.right) / (2 * v.halfWidth) + 0.5f, Vec3::dot(d, v.up) / (2 * v.halfHeight) + 0.5f,
            Vec3::dot(d, v.forward)};
}

Vec3 Camera::screenToViewportPoint(Vec3 p) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (p.x - r.x) / r.width : 0.0f, r.height > 0 ? (p.y - r.y) / r.height : 0.0f, p.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 p) const {
    Rect r = pixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 p) const { return viewportToWorldPoint(screenToViewportPoint(p)); }
Vec3 Camera::worldToScreenPoint(Vec3 p) const { return viewportToScreenPoint(worldToViewportPoint(p)); }

Ray Camera::viewportPointToRay(Vec3 p) const {
    Vec3 origin = viewportToWorldPoint({p.x, p.y, nearClipPlane});
    // The direction doesn't depend on p, since the rays of an orthographic view run parallel.
    return {origin, (transform()->rotation() * Vec3{0, 0, 1}).normalized()};
}

Ray Camera::screenPointToRay(Vec3 p) const { return viewportPointToRay(screenToViewportPoint(p)); }

VELMOR_COMPONENT(Camera, "Camera", "Component") {
    c.field("orthographicSize", &Camera::orthographicSize);
    c.field("backgroundColor", &Camera::backgroundColor);
    c.field("clearFlags", &Camera::clearFlags);
    c.field("depth", &Camera::depth);
    c.field("rect", &Camera::rect);
    c.field("nearClipPlane", &Camera::nearClipPlane);
    c.field("farClipPlane", &Camera::farClipPlane);
}

}  // namespace eng
