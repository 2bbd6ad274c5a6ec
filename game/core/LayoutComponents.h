#pragma once
// Small components of the interface's layout: a trial of pictures inside a
// rich text, a scale for screens narrower than 16:10, and a fixed reference
// height for a canvas's scaler.
#include <memory>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

// Beside a text: hands the text its quad pictures ("materials") and shows a
// sentence with one inline picture, logging the text's picture count before
// and after.
class RichTextQuad : public eng::Component {
public:
    std::vector<std::shared_ptr<eng::Sprite>> materials;

    static constexpr const char* kText =
        "Appuyez sur <quad material=0 size=10 x=0 y=0 width=1 height=1 /> pour l'afficher.";

    void start() override;
};

// Shrinks its object evenly on screens narrower than 16:10, so that what was
// laid out for 16:10 still fits the width.
class AssetRatioController : public eng::Component {
public:
    static constexpr float DEFAULT_RATIO = 1.6f;
    void start() override;
};

// Keeps the canvas scaler of its object at a reference of 800 x `hajt`.
class ChangeCanvasScaler : public eng::Component {
public:
    float hajt = 600;
    void awake() override;
    void update() override;
};
