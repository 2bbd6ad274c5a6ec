#pragma once
// A fixed tutorial panel of a cut-scene: a title and numbered labels, each a
// table text, opened by the cut-scene's "TUTO" step and closed by a press
// once it has been open for two seconds.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Text;
}

class tutoBoxComponent : public eng::Component {
public:
    // Seconds during which presses do not close the panel.
    static constexpr float kCloseDelay = 2;

    std::string idTitle;
    std::vector<std::string> idsLabels;
    // The panel, with a child "Title" and children "Label1", "Label2"...
    eng::Ref<eng::GameObject> newCamBox;
    bool boxOn = false;
    // Seconds the panel has been open; `timer`: seconds since the last display.
    float mNextAction = 0;
    float timer = 0;

    bool BoxOn() const { return boxOn; }
    // Opens the panel.
    void Display();

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void onPress();
    eng::Text* title();
    eng::Ref<eng::Text> title_;
};
