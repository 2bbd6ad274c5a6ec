#pragma once
// A colour (and optionally a picture tinted by it) over the whole output,
// drawn after every camera: the fades to and from black. Several overlays
// draw in creation order. The alpha of `color` is the amount of cover.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

namespace eng {

class ScreenOverlay : public Component {
public:
    ~ScreenOverlay() override;

    Color color = Color::black();
    std::shared_ptr<Texture> texture;  // none: the plain colour

    // Enabled overlays on active objects, of every world, in creation order.
    static const std::vector<ScreenOverlay*>& enabledOverlays();

protected:
    void engineEnabled() override;
    void engineDisabled() override;

private:
    bool listed_ = false;
};

}  // namespace eng
