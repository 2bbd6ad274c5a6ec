// What the canvases put on the screen: child order, canvases with their own
// sorting, overlays over the fades and camera canvases under them, group
// alpha, masks, nine slices, world canvases and the immediate labels; and
// the same frames whether only what changed is drawn again or all.
#include <cstring>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiStage.h"

namespace eng::test {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

::testing::AssertionResult isRgb(SDL_Color c, int r, int g, int b, int tolerance = 3) {
    if (std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel is " << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST(UiDrawing, ChildrenDrawInOrderAndCanvasesByTheirSorting) {
    UiStage s(200, 100, true);
    Image* red = s.image("Red", {-20, 0}, {60, 60}, kRed);
    Image* green = s.image("Green", {20, 0}, {60, 60}, kGreen);
    SurfacePtr px = s.draw();
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 100, 50), 0, 255, 0));  // the later child on top
    green->transform()->setAsFirstSibling();
    px = s.draw();
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 100, 50), 255, 0, 0));

    // A nested canvas with its own order goes over its later siblings.
    green->transform()->setAsLastSibling();
    auto* nested = red->gameObject()->addComponent<Canvas>();
    nested->overrideSorting = true;
    nested->sortingOrder = 5;
    px = s.draw();
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 100, 50), 255, 0, 0));
    nested->overrideSorting = false;
    px = s.draw();
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 100, 50), 0, 255, 0));

    // A second root canvas of higher order covers the first.
    GameObject* top = s.t.world.createObject("Top");
    auto* c2 = top->addComponent<Canvas>();
    c2->sortingOrder = 1;
    s.image("Blue", {0, 0}, {20, 20}, kBlue, top);
    px = s.draw();
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 100, 50), 0, 0, 255));
    c2->sortingOrder = -1;
    px = s.draw();
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 100, 50), 0, 255, 0));
}

TEST(UiDrawing, OverlaysStayOverAFadeAndCameraCanvasesGoUnderIt) {
    UiStage s(200, 100, true);
    GameObject* camObj = s.t.world.createObject("Main Camera");
    camObj->setTag("MainCamera");
    camObj->transform()->setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->backgroundColor = Color::black();
    GameObject* world = s.t.world.createObject("World UI");
    auto* wc = world->addComponent<Canvas>();
    wc->renderMode = RenderMode::ScreenSpaceCamera;
    wc->worldCamera = cam;
    wc->planeDistance = 5;
    s.frame();
    s.image("Under", {-50, 0}, {40, 40}, kRed, world);
    s.image("Over", {50, 0}, {40, 40}, kGreen);
    auto* fade = s.t.world.createObject("Fader")->addComponent<ScreenOverlay>();
    fade->color = {0, 0, 0, 1};
    SurfacePtr px = s.draw();
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 50, 50), 0, 0, 0));  // the camera canvas is faded out
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 150, 50), 0, 255, 0));
    fade->color = {0, 0, 0, 0};
    px = s.draw();
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 50, 50), 255, 0, 0));
}

TEST(UiDrawing, GroupAlphaMasksAndNineSlices) {
    UiStage s(300, 100, true);
    // Half alpha over the black screen.
    Image* faded = s.image("Faded", {-100, 0}, {40, 40}, kRed);
    faded->gameObject()->addComponent<CanvasGroup>()->alpha = 0.5f;
    // A mask 40 wide over content 80 wide: only its middle shows.
    Image* view = s.image("View", {0, 0}, {40, 40}, {0, 0, 1, 1});
    view->gameObject()->addComponent<Mask>()->showMaskGraphic = false;
    s.image("Content", {0, 0}, {80, 20}, kGreen, view->gameObject());
    // A 30 x 30 picture with a 10-pixel red frame round a green middle,
    // sliced over 100 x 60: the frame stays 10 wide.
    SurfacePtr frame = makeSurface(30, 30, 255, 0, 0);
    SDL_Rect middle{10, 10, 10, 10};
    SDL_FillRect(frame.get(), &middle, SDL_MapRGBA(frame->format, 0, 255, 0, 255));
    auto sprite = Sprite::create(Texture::fromSurface(std::move(frame)), Rect{0, 0, 30, 30}, {0.5f, 0.5f}, 100, {10, 10, 10, 10});
    Image* sliced = s.image("Sliced", {90, 0}, {100, 60});
    sliced->setSprite(sprite);
    sliced->setType(Image::Type::Sliced);
    SurfacePtr px = s.draw();
    const SDL_Color half = pixelAt(px.get(), 50, 50);
    EXPECT_NEAR(half.r, 128, 3);
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 150, 50), 0, 255, 0));   // inside the mask
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 125, 50), 0, 0, 0));     // content cut off by it
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 123, 50), 0, 0, 0));     // nor is the mask drawn
    // The slices: x 190..290, y 20..80.
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 195, 50), 255, 0, 0));
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 205, 50), 0, 255, 0));
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 240, 75), 255, 0, 0));
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 240, 65), 0, 255, 0));
    // Simple stretches the frame with the picture: a third of the width.
    sliced->setType(Image::Type::Simple);
    px = s.draw();
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 215, 50), 255, 0, 0));
    EXPECT_TRUE(isRgb(pixelAt(px.get(), 230, 50), 0, 255, 0));
}

TEST(UiDrawing, AWorldCanvasIsSeenAndPointedAtThroughTheCamera) {
    UiStage s(200, 100, true);
    GameObject* camObj = s.t.world.createObject("Main Camera");
    camObj->setTag("MainCamera");
    camObj->transform()->setPosition({10, 0, -10});
    auto* cam = camObj->addComponent<Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = Color::black();
    // A sign 2 x 1 units at (11, 1) in the world: 100 canvas units scaled down.
    // (A canvas starts as an overlay, which places its object: it is put in
    // the world once it is a world canvas.)
    GameObject* sign = s.t.world.createObject("Sign");
    sign->addComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    sign->transform()->setPosition({11, 1, 0});
    sign->transform()->setLocalScale({0.02f, 0.02f, 1});
    sign->getComponent<RectTransform>()->setSizeDelta({100, 50});
    s.image("Face", {0, 0}, {0, 0}, kRed, sign)->rectTransform()->fillParent();
    SurfacePtr px = s.draw();
    const Vec3 at = cam->worldToScreenPoint({11, 1, 0});
    EXPECT_TRUE(isRgb(pixelAt(px.get(), int(at.x), int(at.y)), 255, 0, 0));
    const Vec3 off = cam->worldToScreenPoint({12.5f, 1, 0});
    EXPECT_TRUE(isRgb(pixelAt(px.get(), int(off.x), int(off.y)), 0, 0, 0));
    EXPECT_TRUE(s.ui->events().isPointerOverUi({at.x, at.y}));
    EXPECT_FALSE(s.ui->events().isPointerOverUi({off.x, off.y}));
}

TEST(UiDrawing, ImmediateLabelsLastOneFrame) {
    UiStage s(200, 100, true);
    auto brightIn = [](const SDL_Surface* px, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixelAt(px, x, px->h - 1 - y).r > 200) ++n;  // rows counted from the top
        return n;
    };
    Gui::label({20, 20, 200, 50}, ":3");
    ASSERT_EQ(Gui::labels().size(), 1u);
    SurfacePtr px = s.draw();
    EXPECT_GT(brightIn(px.get(), 20, 20, 60, 40), 5);
    EXPECT_EQ(brightIn(px.get(), 100, 50, 200, 100), 0);
    s.frame();
    EXPECT_TRUE(Gui::labels().empty());
    px = s.draw();
    EXPECT_EQ(brightIn(px.get(), 20, 20, 60, 40), 0);
}

// A panel of text and pictures that change one at a time (a text, a
// button's colour, a group's alpha, a picture moving under a mask, a fade),
// drawn in two stages: one draws again only what changed, the other every
// frame whole. Every pixel of every frame is the same.
TEST(UiDrawing, DrawingOnlyWhatChangedGivesTheSamePixels) {
    struct Panel {
        explicit Panel(UiStage& s) {
            Image* back = s.image("Back", {0, 0}, {380, 260}, {0.2f, 0.15f, 0.3f, 0.9f});
            text = s.object("Text", {-40, 60}, {260, 80}, back->gameObject())->addComponent<Text>();
            text->setFontSize(18);
            text->setText("The stone is cold");
            button = s.image("Button", {120, -90}, {90, 36}, {0.4f, 0.4f, 0.8f, 1}, back->gameObject());
            group = s.image("Group", {-120, -90}, {70, 40}, kGreen, back->gameObject())
                        ->gameObject()
                        ->addComponent<CanvasGroup>();
            Image* view = s.image("View", {10, -20}, {60, 40}, kBlue, back->gameObject());
            view->gameObject()->addComponent<Mask>()->showMaskGraphic = false;
            moving = s.image("Moving", {0, 0}, {30, 60}, kRed, view->gameObject());
            fade = s.t.world.createObject("Fade")->addComponent<ScreenOverlay>();
            fade->color = {0, 0, 0, 0};
        }
        void step(int f) {
            switch (f % 5) {
                case 0: text->setText(f % 10 ? "The stone is cold" : "Something in it opens its eye"); break;
                case 1: button->setColor({0.4f, 0.4f + 0.05f * float(f % 7), 0.8f, 1}); break;
                case 2: group->alpha = 0.2f + 0.1f * float(f % 8); break;
                case 3: moving->rectTransform()->setAnchoredPosition({float(f % 11) * 3.3f - 15, 0}); break;
                case 4: break;  // nothing changes
            }
            fade->color.a = f >= 20 && f < 24 ? 0.2f * float(f - 19) : 0;
        }
        Text* text = nullptr;
        Image* button = nullptr;
        CanvasGroup* group = nullptr;
        Image* moving = nullptr;
        ScreenOverlay* fade = nullptr;
    };
    UiStage part(480, 320, true), whole(480, 320, true);
    whole.render->setPartialRedraw(false);
    Panel a(part), b(whole);
    int partial = 0;
    for (int f = 0; f < 30; ++f) {
        a.step(f);
        b.step(f);
        part.frame();
        whole.frame();
        SurfacePtr pa = part.draw(), pb = whole.draw();
        ASSERT_TRUE(pa && pb);
        int differ = 0;
        for (int y = 0; y < pa->h; ++y)
            differ += std::memcmp(static_cast<const Uint8*>(pa->pixels) + y * pa->pitch,
                                  static_cast<const Uint8*>(pb->pixels) + y * pb->pitch, size_t(pa->w) * 4) != 0;
        ASSERT_EQ(differ, 0) << "rows differ in frame " << f;
        if (!part.render->drawList().lastWhole()) ++partial;
    }
    EXPECT_GT(partial, 15);
}

}  // namespace
}  // namespace eng::test
