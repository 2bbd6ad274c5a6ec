// Tight images: the sprite's own outline in place of a rectangle, kept
// between builds, recoloured without a rebuild; any other sprite drawn as the
// standard image.
#include "game/core/TightImage.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/UiStage.h"

namespace {

using eng::Vec2;

bool rgbNear(SDL_Color c, int r, int g, int b) {
    return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
}

// A 40 x 40 red picture packed tight as a diamond: its corners are outside
// the outline.
std::shared_ptr<eng::Sprite> diamond(const char* packing = "tight") {
    auto s = eng::Sprite::create(eng::Texture::fromSurface(eng::makeSurface(40, 40, 255, 0, 0)));
    std::string side = std::string(R"({"pixelsPerUnit": 100, "packing": ")") + packing + "\"";
    if (std::string(packing) == "tight")
        side += R"(, "outline": {"vertices": [[20, 0], [40, 20], [20, 40], [0, 20]], "triangles": [0, 1, 2, 0, 2, 3]})";
    side += "}";
    std::string error;
    EXPECT_TRUE(eng::Sprite::applySettings(side, *s, error)) << error;
    return s;
}

struct TightImageTest : ::testing::Test {
    eng::test::UiStage stage{200, 200, true};

    template <typename T>
    T* make(const char* name, std::shared_ptr<eng::Sprite> sprite, Vec2 size = {80, 80}) {
        auto* img = stage.object(name, {0, 0}, size)->addComponent<T>();
        img->setSprite(std::move(sprite));
        return img;
    }
    static std::vector<Vec2> positions(const eng::UiMesh& m) {
        std::vector<Vec2> out;
        for (const auto& v : m.vertices) out.push_back(v.position);
        return out;
    }
};

TEST_F(TightImageTest, SpritesThatAreNotPackedTightDrawAsTheStandardImage) {
    std::shared_ptr<eng::Sprite> loose = eng::Sprite::create(eng::Texture::fromSurface(eng::makeSurface(40, 40, 0, 0, 255)));
    for (auto sprite : {std::shared_ptr<eng::Sprite>(), loose, diamond("rectangle")}) {
        auto* tight = make<TightImage>("tight", sprite);
        auto* plain = make<eng::Image>("plain", sprite);
        tight->setPreserveAspect(true);
        plain->setPreserveAspect(true);
        const eng::UiMesh& a = tight->mesh(1);
        const eng::UiMesh& b = plain->mesh(1);
        EXPECT_EQ(positions(a), positions(b));
        EXPECT_EQ(a.indices, b.indices);
        EXPECT_TRUE(tight->cachedVertexStream.empty());
        eng::destroy(tight->gameObject());
        eng::destroy(plain->gameObject());
        stage.frame();
    }
}

TEST_F(TightImageTest, TheOutlineScalesAroundThePivotAndIsKeptUntilTheRectangleChanges) {
    auto* img = make<TightImage>("tight", diamond());
    const eng::UiMesh& m = img->mesh(1);
    // 40 sprite pixels over 80 canvas units: two units a pixel, around the pivot.
    EXPECT_EQ(positions(m), (std::vector<Vec2>{{0, -40}, {40, 0}, {0, 40}, {-40, 0}}));
    EXPECT_EQ(m.indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(m.vertices[1].uv, (Vec2{1, 0.5f}));
    EXPECT_EQ(img->cachedDim.dimensions, (TightImage::Vector4{-40, -40, 40, 40}));
    EXPECT_EQ(img->rebuildCount(), 1);

    // A new colour recolours the kept vertices.
    img->setColor({0, 1, 0, 0.5f});
    const eng::UiMesh& green = img->mesh(1);
    EXPECT_EQ(img->rebuildCount(), 1);
    EXPECT_EQ(positions(green), (std::vector<Vec2>{{0, -40}, {40, 0}, {0, 40}, {-40, 0}}));
    for (const auto& v : green.vertices) EXPECT_EQ(v.color, (eng::Color{0, 1, 0, 0.5f}));

    // A wider rectangle: new dimensions, a new build, still around the pivot.
    img->rectTransform()->setSizeDelta({160, 80});
    const eng::UiMesh& wide = img->mesh(1);
    EXPECT_EQ(img->rebuildCount(), 2);
    EXPECT_EQ(positions(wide), (std::vector<Vec2>{{0, -40}, {80, 0}, {0, 40}, {-80, 0}}));
    EXPECT_EQ(img->cachedDim.dimensions, (TightImage::Vector4{-80, -40, 80, 40}));

    // Keeping the aspect narrows the drawing to the sprite's square.
    img->setPreserveAspect(true);
    EXPECT_EQ(positions(img->mesh(1)), (std::vector<Vec2>{{0, -40}, {40, 0}, {0, 40}, {-40, 0}}));
    EXPECT_EQ(img->rebuildCount(), 3);
}

TEST_F(TightImageTest, OnlyTheOutlineIsDrawn) {
    make<TightImage>("tight", diamond());
    stage.frame();
    auto px = stage.draw();
    ASSERT_TRUE(px);
    EXPECT_TRUE(rgbNear(eng::test::pixelAt(px.get(), 100, 100), 255, 0, 0));
    EXPECT_TRUE(rgbNear(eng::test::pixelAt(px.get(), 130, 100), 255, 0, 0));
    // The rectangle's corner lies outside the diamond.
    EXPECT_TRUE(rgbNear(eng::test::pixelAt(px.get(), 64, 64), 0, 0, 0));
}

}  // namespace
