#pragma once
// A wheel of a code panel: a tap on it, while its panel is not fading out,
// steps it to its next symbol, back to the first after the last. The symbol
// N is the picture "Assets/<path>N.png" (else ".jpg") of the bundle
// "panneau-code"; a symbol without a picture is logged and shows nothing.
// The wheel gets a polygon collider when first enabled, fitted to its
// picture, so that the cursor can pick it.
#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class ActionCodeComponentBase;

class CombiComponent : public eng::Component {
public:
    int nbMaxCombi = 0;
    std::string path;
    eng::Ref<eng::SpriteRenderer> Renderer;
    std::vector<std::string> imgs;
    eng::Ref<ActionCodeComponentBase> actionCodeComponent;
    int index = 0;

    void onEnable() override;
    void start() override;
    void onDestroy() override;

    // Steps to the next symbol (what a tap on the wheel does).
    void next();

private:
    void onObjectPointerDown(eng::GameObject* go);
    // Fits the collider to the picture shown.
    void fitCollider();
    bool enabledOnce_ = false;
};
