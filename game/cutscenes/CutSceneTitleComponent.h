#pragma once
// The room's title, faded in and out on the first visit of the room: the
// text object "ZoneName" comes up over a second, holds a little over two,
// and goes in another. The visit is recorded under the component's object
// name at once, so that the title never shows again, even when the room is
// left before the fade is over.
#include "engine/scene/Component.h"

namespace eng {
class Text;
}

class GameDataManager;

namespace Velmor {

// One frame of the title fade on `text` (its red, green and blue kept). The
// alpha stays within [0, 1]: the hold counts time at full opacity rather
// than pushing the alpha on, so the fade out starts from 1.
void zoneTitleFadeStep(eng::Text* text, bool& fadeIn, bool& fadeOut, float& timer, float dt);

class CutSceneTitleComponent : public eng::Component {
public:
    static constexpr const char* kZoneName = "ZoneName";
    // Seconds at full opacity before the fade out.
    static constexpr float kHold = 2;

    bool isTrigger = false;
    ::GameDataManager* manager = nullptr;
    eng::Ref<eng::Text> ZoneName;
    bool zoneNameFadeIn = false;
    bool zoneNameFadeOut = false;
    float timerZoneName = 0;

    // The room's title text, or null (said once).
    static eng::Text* findZoneName(eng::Component* owner);

    void start() override;
    void update() override;
};

}  // namespace Velmor
