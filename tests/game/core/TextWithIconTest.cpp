// Texts with icons: each child image stands on its "$", sized after the
// glyph; images beyond the marks are hidden until there are marks for them.
#include "game/core/TextWithIcon.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/UiStage.h"

namespace {

using UI::Sources::TextWithIcon;
using eng::Vec2;

struct TextWithIconTest : ::testing::Test {
    eng::test::UiStage stage{800, 600};
    TextWithIcon* text = nullptr;
    std::vector<eng::Image*> icons;

    void SetUp() override {
        ASSERT_TRUE(eng::Font::defaultFont());
        eng::GameObject* o = stage.object("hint", {0, 0}, {400, 40});
        text = o->addComponent<TextWithIcon>();
        text->setFontSize(20);
        text->ImageScalingFactor = 1.5f;
        for (const char* name : {"first", "second", "third"})
            icons.push_back(stage.image(name, {300, 300}, {10, 10}, eng::Color::white(), o));
    }
    // What drawing does: the text's mesh is built, then a frame runs.
    void build() {
        text->mesh(1);
        stage.frame();
    }
    Vec2 at(int i) const { return icons[size_t(i)]->rectTransform()->anchoredPosition(); }
    Vec2 centreOf(int character) const {
        const eng::Rect r = text->characterRect(character);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

TEST_F(TextWithIconTest, EachIconStandsOnItsMarkSizedAfterTheGlyph) {
    text->setText("a$b$c");
    build();
    ASSERT_EQ(text->positions.size(), 2u);
    EXPECT_EQ(at(0), centreOf(1));
    EXPECT_EQ(at(1), centreOf(3));
    EXPECT_LT(at(0).x, at(1).x);
    const eng::Rect glyph = text->characterRect(3);
    EXPECT_GT(glyph.width, 0);
    EXPECT_EQ(icons[0]->rectTransform()->sizeDelta(), (Vec2{glyph.width * 1.5f, glyph.height * 1.5f}));
    // Two marks, three images: the third waits.
    EXPECT_TRUE(icons[0]->enabled());
    EXPECT_TRUE(icons[1]->enabled());
    EXPECT_FALSE(icons[2]->enabled());

    // Rich-text tags do not count as characters; a third mark brings the
    // third image back.
    text->setText("<b>Press</b> $ or $ then $");
    build();
    ASSERT_EQ(text->positions.size(), 3u);
    EXPECT_EQ(at(0), centreOf(6));
    EXPECT_EQ(at(1), centreOf(11));
    EXPECT_EQ(at(2), centreOf(18));
    EXPECT_TRUE(icons[2]->enabled());
}

TEST_F(TextWithIconTest, BeforeItsFirstBuildTheIconsStayAsPlaced) {
    text->setText("$");
    stage.frame(3);
    EXPECT_EQ(at(0), (Vec2{300, 300}));
    EXPECT_TRUE(icons[2]->enabled());
    EXPECT_EQ(TextWithIcon::CenterOfVectors({}), (eng::Vec3{}));
    EXPECT_EQ(TextWithIcon::CenterOfVectors({{0, 0, 0}, {2, 4, 6}}), (eng::Vec3{1, 2, 3}));
}

}  // namespace
