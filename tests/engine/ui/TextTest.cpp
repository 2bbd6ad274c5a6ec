// Texts: preferred sizes (one line, wrapped, with line breaks, rich text),
// cutting at the rectangle's height, and the kept picture.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "tests/engine/ui/UiStage.h"

namespace eng::test {
namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::defaultFont();
        ASSERT_TRUE(font) << "no font to measure with";
    }
    Text* text(const std::string& s, float width = 300, int size = 20) {
        auto* t = stage.object("Text", {0, 0}, {width, 100})->addComponent<Text>();
        t->setFontSize(size);
        t->setText(s);
        return t;
    }
    // Independent measures through SDL2_ttf itself.
    float ttfWidth(const std::string& s, int size = 20, FontStyle st = FontStyle::Normal) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font->face(size, st), s.c_str(), &w, &h);
        return float(w);
    }
    float lineSkip(int size = 20) { return float(TTF_FontLineSkip(font->face(size, FontStyle::Normal))); }

    UiStage stage{800, 600, true};
    std::shared_ptr<Font> font;
};

TEST_F(TextTest, OneLineMeasuresItsGlyphsAndOneLineHeight) {
    Text* t = text("Hello world");
    EXPECT_FLOAT_EQ(t->preferredWidth(), ttfWidth("Hello world"));
    EXPECT_FLOAT_EQ(t->preferredHeight(), lineSkip());
    // Bigger type, bigger sizes.
    t->setFontSize(40);
    EXPECT_FLOAT_EQ(t->preferredWidth(), ttfWidth("Hello world", 40));
    EXPECT_GT(t->preferredWidth(), 1.8f * ttfWidth("Hello world"));
    EXPECT_FLOAT_EQ(t->preferredHeight(), lineSkip(40));
    t->setText("");
    EXPECT_EQ(t->preferredWidth(), 0);
    EXPECT_EQ(t->preferredHeight(), 0);
}

TEST_F(TextTest, LineBreaksAndSpacing) {
    Text* t = text("ab\ncdefgh\n\nij");
    EXPECT_FLOAT_EQ(t->preferredWidth(), ttfWidth("cdefgh"));
    EXPECT_FLOAT_EQ(t->preferredHeight(), 4 * lineSkip());  // the empty line counts
    t->setLineSpacing(1.5f);
    EXPECT_FLOAT_EQ(t->preferredHeight(), lineSkip() * (3 * 1.5f + 1));
}

TEST_F(TextTest, WrapsAtTheRectangleWidth) {
    const std::string s = "one two three four";
    const float twoWords = ttfWidth("one two");
    Text* t = text(s, twoWords + 1);
    // The preferred width ignores the rectangle; the height wraps in it.
    EXPECT_FLOAT_EQ(t->preferredWidth(), ttfWidth(s));
    const int lines = int(std::lround(t->preferredHeight() / lineSkip()));
    EXPECT_EQ(lines, 3);  // "one two" / "three" / "four"
    EXPECT_FLOAT_EQ(t->preferredHeightFor(10000), lineSkip());
    // No wrapping: one line whatever the width.
    t->setHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_FLOAT_EQ(t->preferredHeight(), lineSkip());
    // A word longer than the width is cut between characters.
    t->setHorizontalOverflow(HorizontalWrapMode::Wrap);
    t->setText("abcdefghijklmnopqrstuvwxyz");
    EXPECT_GE(t->preferredHeightFor(ttfWidth("abcdefgh")), 3 * lineSkip());
}

TEST_F(TextTest, RichTextTagsTakeNoRoom) {
    struct Case {
        std::string rich, plain;
        FontStyle style;
    };
    const Case cases[] = {
        {"<color=#ff0000>red</color> text", "red text", FontStyle::Normal},
        {"<color=yellow>a</color>b", "ab", FontStyle::Normal},
        {"<b>bold</b>", "bold", FontStyle::Bold},
        {"<i>lean</i>", "lean", FontStyle::Italic},
        {"<b><i>both</i></b>", "both", FontStyle::BoldAndItalic},
    };
    for (const Case& c : cases) {
        Text* t = text(c.rich);
        EXPECT_FLOAT_EQ(t->preferredWidth(), ttfWidth(c.plain, 20, c.style)) << c.rich;
        t->setSupportRichText(false);
        EXPECT_FLOAT_EQ(t->preferredWidth(), ttfWidth(c.rich)) << c.rich << " as plain text";
    }
    // Unknown and unbalanced tags are shown as they are written.
    EXPECT_FLOAT_EQ(text("<x>a")->preferredWidth(), ttfWidth("<x>a"));
    EXPECT_FLOAT_EQ(text("a</b>")->preferredWidth(), ttfWidth("a</b>"));
    // A bigger size makes its line taller; a quad keeps room and draws nothing.
    EXPECT_FLOAT_EQ(text("a <size=40>B</size>")->preferredHeight(), lineSkip(40));
    EXPECT_FLOAT_EQ(text("x<quad size=10 width=3 height=1/>y")->preferredWidth(), ttfWidth("x") + 30 + ttfWidth("y"));
}

TEST_F(TextTest, APictureIsMadeOnceAndTintedAfter) {
    Text* t = text("Kept picture");
    for (int i = 0; i < 5; ++i) {
        // Colour, alpha and cross-fades only tint the kept picture.
        t->setColor({1, 1, 1, 0.2f * float(i + 1)});
        t->crossFadeColor({0.5f, 0.5f, 0.5f, 1}, 0.1f, true, true);
        stage.frame();
        stage.draw();
    }
    EXPECT_EQ(t->rasterCount(), 1);
    t->setText("Another picture");
    stage.draw();
    EXPECT_EQ(t->rasterCount(), 2);
    // A wider rectangle that changes no line break keeps the picture.
    t->rectTransform()->setSizeDelta({400, 100});
    stage.draw();
    EXPECT_EQ(t->rasterCount(), 2);
    // A colour tag bakes the colour in: then a new colour draws it again.
    t->setText("<color=red>tagged</color> and plain");
    stage.draw();
    t->setColor({0, 0, 1, 1});
    stage.draw();
    EXPECT_EQ(t->rasterCount(), 4);
}

TEST_F(TextTest, CharacterBoxesFollowTheLayout) {
    // As icons placed on marks in a text need: the second and fourth glyphs.
    Text* t = text("a$b$", 300);
    t->setAlignment(TextAnchor::UpperLeft);
    const Rect r = t->rectTransform()->rect();
    const Rect second = t->characterRect(1), fourth = t->characterRect(3);
    EXPECT_FLOAT_EQ(second.x, r.x + ttfWidth("a"));
    EXPECT_FLOAT_EQ(second.width, ttfWidth("a$") - ttfWidth("a"));
    EXPECT_FLOAT_EQ(fourth.x + fourth.width, r.x + ttfWidth("a$b$"));
    EXPECT_FLOAT_EQ(second.height, lineSkip());
    EXPECT_FLOAT_EQ(second.y + second.height, r.yMax());
    // On the second line of a wrapped text, one line lower.
    t->setText("a$\nb$");
    EXPECT_FLOAT_EQ(t->characterRect(4).y + t->characterRect(4).height, r.yMax() - lineSkip());
    EXPECT_EQ(t->characterRect(2).width, 0);  // the line break itself
}

// Characters are found as characterRect counts them: tags and quads are
// not characters, a "$" inside a tag's text is.
TEST_F(TextTest, IndicesOfACharacterSkipTagsAndQuads) {
    Text* t = text("<b>$</b> a<quad material=1 size=10/>$ <color=#ff0000>$</color>");
    EXPECT_EQ(t->indicesOf("$"), (std::vector<int>{0, 4, 6}));
    EXPECT_GT(t->characterRect(4).x, t->characterRect(0).x);
    EXPECT_TRUE(t->indicesOf("z").empty());
    // Without rich text every character of the tags counts.
    t->setSupportRichText(false);
    t->setText("<b>$</b>");
    EXPECT_EQ(t->indicesOf("$"), (std::vector<int>{3}));
    // A quad's material must be a whole index: otherwise the tag shows as written.
    t->setSupportRichText(true);
    t->setText("<quad material=1.5/>$");
    EXPECT_EQ(t->indicesOf("$"), (std::vector<int>{20}));
}

TEST_F(TextTest, TruncatingDropsLinesBelowTheRectangle) {
    Text* t = text("first\nsecond\nthird", 300);
    t->rectTransform()->setSizeDelta({300, lineSkip() * 2 + 1});
    UiMesh full, cut;
    t->populateMesh(full, 1);
    t->setVerticalOverflow(VerticalWrapMode::Truncate);
    t->populateMesh(cut, 1);
    ASSERT_EQ(full.vertices.size(), 4u);
    ASSERT_EQ(cut.vertices.size(), 4u);
    const float fullH = full.vertices[1].position.y - full.vertices[0].position.y;
    const float cutH = cut.vertices[1].position.y - cut.vertices[0].position.y;
    EXPECT_NEAR(fullH, 3 * lineSkip(), 2);
    EXPECT_NEAR(cutH, 2 * lineSkip(), 2);
}

// A text laid out once serves every width its lines fit in, a layout that
// broke no line serves as the natural one, and a text made again (a new
// label with the same words) takes its layout from the shared cache.
TEST_F(TextTest, AFittingTextIsLaidOutOnce) {
    const std::string words = "a text laid out only once";
    const float natural = ttfWidth(words);
    Text* t = text(words, 1000);
    uint64_t before = layoutTextCount();
    EXPECT_FALSE(t->wrapsAt(natural + 50));
    EXPECT_FLOAT_EQ(t->preferredWidth(), natural);
    EXPECT_FLOAT_EQ(t->preferredHeightFor(natural + 10), lineSkip());
    UiMesh mesh;
    t->populateMesh(mesh, 1);
    EXPECT_EQ(layoutTextCount() - before, 1u);

    // Narrower than the text: a line breaks.
    EXPECT_TRUE(t->wrapsAt(natural / 2));
    EXPECT_GE(t->preferredHeightFor(natural / 2), 2 * lineSkip());
    EXPECT_EQ(layoutTextCount() - before, 2u);

    before = layoutTextCount();
    Text* again = text(words, 1000);
    EXPECT_FALSE(again->wrapsAt(natural + 50));
    EXPECT_FLOAT_EQ(again->preferredWidth(), natural);
    EXPECT_EQ(layoutTextCount(), before);
    // Another size is another layout.
    again->setFontSize(30);
    EXPECT_GT(again->preferredWidth(), natural);
    EXPECT_EQ(layoutTextCount() - before, 1u);
}

}  // namespace
}  // namespace eng::test
