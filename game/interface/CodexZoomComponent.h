#pragma once
// The codex's close-up of a document: the chosen picture full-size over the
// codex panel, enlarged up to four times by two fingers and dragged within
// bounds, with previous and next buttons through the other pictures of the
// same book. It fades in and out in a second. The input manager drives the
// zoom and the pan through the two shared values below.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace eng {
class Image;
}
class Key;

class CodexZoomComponent : public eng::Component {
public:
    // The picture's room on screen, in pixels; a larger picture may be dragged
    // by its overflow.
    static constexpr float kViewWidth = 800, kViewHeight = 600;
    // World units per pixel of pan.
    static constexpr float kPanScale = 0.01f;

    eng::Ref<eng::Image> exitButton;
    eng::Ref<eng::Image> img;
    eng::Ref<eng::Image> nextButton;
    eng::Ref<eng::Image> previousButton;
    eng::Ref<eng::GameObject> foregroundZoom;
    std::vector<std::shared_ptr<eng::Sprite>> imgs;
    int currentIndex = 0;
    bool fadeIn = false;
    bool fadeOut = false;
    bool fadeInNextprevButtons = false;
    eng::Vec3 originalSize{1, 1, 1};
    eng::Vec3 originalPos;

    // Zoom factor; the input manager keeps it within [1, 4].
    static inline float scaleMulitplier = 1;
    // Pan offset in screen pixels.
    static inline eng::Vec2 dragPos;

    // The book of a picture name: its leading numbers and first word.
    static std::string BookStem(const std::string& name);
    // The pictures of `spriteList` from the book of `refImg`, in list order.
    static std::vector<std::shared_ptr<eng::Sprite>> RegroupSameBookImages(
        const std::shared_ptr<eng::Sprite>& refImg, const std::vector<std::shared_ptr<eng::Sprite>>& spriteList);
    // Keeps the pan within the picture's overflow at zoom `m`.
    static eng::Vec2 ClampDrag(eng::Vec2 drag, eng::Vec2 picturePixels, float m);

    void Display(std::shared_ptr<eng::Sprite> sprite, const std::vector<std::shared_ptr<eng::Sprite>>& spriteList);
    void Next();
    void Previous();
    void Quit();

    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onDestroy() override;

private:
    void takeOwnPlace();
    void showPage();
    void onKey(const Key& k);
    bool placed_ = false;
};
