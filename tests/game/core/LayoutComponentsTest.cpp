// The small layout components: the inline quad picture's sentence, the scale
// for narrow screens and the canvas scaler's fixed reference.
#include "game/core/LayoutComponents.h"

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "tests/engine/ui/UiStage.h"

namespace {

// The scale is the screen's width over its height, divided by 1.6 and held at 1 at most. 1024 x
// 768 gives 1.3333 / 1.6, about 0.833, while 1280 x 720 is wider than 1.6 and is not enlarged.
// Depth keeps its scale of 1.
TEST(AssetRatioController, ShrinksOnScreensNarrowerThanSixteenByTen) {
    struct Case {
        int w, h;
        float scale;
    } cases[] = {{1024, 768, 1.3333333f / 1.6f}, {1280, 720, 1}, {1280, 800, 1}, {800, 600, 1.3333333f / 1.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        eng::test::UiStage stage{c.w, c.h};
        eng::GameObject* o = stage.object("panel", {0, 0}, {100, 100});
        o->addComponent<AssetRatioController>();
        stage.frame();
        EXPECT_NEAR(o->transform()->localScale().x, c.scale, 1e-4);
        EXPECT_NEAR(o->transform()->localScale().y, c.scale, 1e-4);
        EXPECT_EQ(o->transform()->localScale().z, 1);
    }
}

TEST(ChangeCanvasScaler, HoldsTheReferenceAtEightHundredByItsHeight) {
    eng::test::UiStage stage{800, 600};
    auto* scaler = stage.canvas->gameObject()->addComponent<eng::CanvasScaler>();
    auto* change = stage.canvas->gameObject()->addComponent<ChangeCanvasScaler>();
    EXPECT_TRUE(stage.t.log.contains("CZY JEST ŹLE? 600"));
    change->hajt = 720;
    // A value that cannot be right is put in first, so the check passes only if the component
    // writes the reference again during the frame, with the new height.
    scaler->referenceResolution = {1, 1};
    stage.frame();
    EXPECT_EQ(scaler->referenceResolution, (eng::Vec2{800, 720}));
}

TEST(RichTextQuad, GivesTheTextItsPicturesAndTheSentenceWithAQuad) {
    eng::test::UiStage stage{400, 200, true};
    auto* text = stage.object("text", {0, 0}, {380, 60})->addComponent<eng::Text>();
    text->setFontSize(20);
    text->setColor({1, 1, 1, 1});
    auto* quad = text->gameObject()->addComponent<RichTextQuad>();
    quad->materials = {eng::Sprite::create(eng::Texture::fromSurface(eng::makeSurface(8, 8, 0, 255, 0)))};
    stage.frame();
    EXPECT_EQ(text->text(), RichTextQuad::kText);
    ASSERT_EQ(text->quadMaterials().size(), 1u);
    // The picture count before and after.
    std::vector<std::string> counts;
    // The log is shared with the rest of the stage, so only lines that are exactly "0" or "1" are
    // taken, in the order they were logged.
    for (const auto& l : stage.t.log.lines)
        if (l.text == "0" || l.text == "1") counts.push_back(l.text);
    EXPECT_EQ(counts, (std::vector<std::string>{"0", "1"}));
    auto px = stage.draw();
    ASSERT_TRUE(px);
    // The quad's picture shows inside the text, in green.
    int green = 0;
    // These ranges are the text's own box: 380 x 60 centred on a 400 x 200 stage spans 10 to 390
    // across and 70 to 130 down.
    for (int y = 70; y < 130; ++y)
        for (int x = 10; x < 390; ++x) {
            const SDL_Color c = eng::test::pixelAt(px.get(), x, y);
            // The text is white, so its pixels are high in red and blue too and fail this test;
            // what is counted comes from the green sprite.
            if (c.g > 200 && c.r < 60 && c.b < 60) ++green;
        }
    EXPECT_GE(green, 50);
}

}  // namespace
