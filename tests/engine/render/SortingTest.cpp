// Draw order: sorting layer, then order in layer, then depth (farther
// first), then creation; and the layers content declares.
#include <gtest/gtest.h>

#include "engine/render/SortingLayers.h"
#include "engine/scene/Registry.h"
#include "tests/engine/render/RenderFixture.h"

namespace eng::test {
namespace {

// One case of two overlapping sprites, each with its layer, order and depth. The expected colour
// is that of the sprite seen where they overlap.
struct Overlap {
    const char* what;
    // The first sprite is red and made first, the second blue.
    const char* layerA;
    int orderA;
    float zA;
    const char* layerB;
    int orderB;
    float zB;
    Color expected;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of Overlap. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const Overlap& c, std::ostream* os) { *os << c.what; }

class DrawOrder : public ::testing::TestWithParam<Overlap> {};

TEST_P(DrawOrder, TheRightSpriteIsInFront) {
    const Overlap& c = GetParam();
    RenderStage s;
    // Overlapping squares: only the middle is shared.
    s.sprite("A", kRed, {-0.5f, 0, c.zA}, 2, c.layerA, c.orderA);
    // A covers x from -1.5 to 0.5 and B from -0.5 to 1.5, so they share -0.5 to 0.5 and each has a
    // strip of its own on the outside.
    s.sprite("B", kBlue, {0.5f, 0, c.zB}, 2, c.layerB, c.orderB);
    s.draw();
    // The offset of 0.05 is half a pixel at 10 pixels per unit. It puts the sample inside a pixel
    // instead of on the edge between two, where rounding could pick either.
    EXPECT_EQ(s.at({0.05f, 0.05f}), rgba(c.expected)) << c.what;
    // Each keeps its own side.
    EXPECT_EQ(s.at({-1.25f, 0.05f}), rgba(kRed)) << c.what;
    EXPECT_EQ(s.at({1.25f, 0.05f}), rgba(kBlue)) << c.what;
}

// The camera stands at z = -10, so a smaller z is nearer: -1 is in front of 2. Each case sets the
// weaker rules against the one it tests, as with order 100 on Background, which still loses to
// order 0 on Foreground.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawOrder,
    ::testing::Values(
        Overlap{"a later layer wins over a higher order", "Foreground", 0, 0, "Background", 100, 0, kRed},
        Overlap{"Character is in front of Foreground", "Foreground", 9, 0, "Character", 0, 0, kBlue},
        Overlap{"Default is in front of Background", "Background", 5, -5, "Default", 0, 5, kBlue},
        Overlap{"a higher order wins over a nearer depth", "Default", 1, 5, "Default", 0, -5, kRed},
        Overlap{"negative orders sort below zero", "Default", -1, 0, "Default", 0, 0, kBlue},
        Overlap{"the nearer sprite wins in the same order", "Default", 0, -1, "Default", 0, 2, kRed},
        Overlap{"the farther sprite is drawn first", "Default", 0, 3, "Default", 0, 1, kBlue},
        Overlap{"a tie goes to the later one", "Default", 0, 0, "Default", 0, 0, kBlue},
        Overlap{"an unknown layer draws on Default", "NoSuchLayer", 0, 0, "Background", 50, 0, kRed}));

TEST(SortingLayerAccess, NamesAndIdsOfTheStandardLayers) {
    RenderStage s;
    SpriteRenderer* r = s.sprite("A", kRed, {0, 0, 0});
    EXPECT_EQ(r->sortingLayerID(), 0);
    EXPECT_EQ(r->sortingLayerName(), "Default");
    r->setSortingLayerName("Character");
    // An id is not a place in the draw order: Background has id 1 and Default id 0, yet Background
    // is drawn first.
    EXPECT_EQ(r->sortingLayerID(), 3);
    r->setSortingLayerID(1);
    EXPECT_EQ(r->sortingLayerName(), "Background");

    s.t.log.clear();
    // The renderer was on Background just before, so reading Default afterwards shows that an
    // unknown name resets the layer rather than leaving it as it was.
    r->setSortingLayerName("Nope");
    EXPECT_EQ(r->sortingLayerName(), "Default");
    EXPECT_TRUE(s.t.log.contains("no sorting layer named \"Nope\""));
}

TEST(SortingLayerAccess, SceneFieldsSetTheLayerByNameOrId) {
    RenderStage s;
    ASSERT_EQ(s.t.load(R"({"objects": [
        {"name": "byName", "components": [{"type": "SpriteRenderer", "sortingLayerName": "Foreground", "sortingOrder": 3}]},
        {"name": "byId", "components": [{"type": "SpriteRenderer", "sortingLayerID": 3}]},
        {"name": "both", "components": [{"type": "SpriteRenderer", "sortingLayerID": 3, "sortingLayerName": "Background"}]}
    ]})"),
              0);
    auto* byName = s.t.find("byName")->getComponent<SpriteRenderer>();
    EXPECT_EQ(byName->sortingLayerName(), "Foreground");
    EXPECT_EQ(byName->sortingOrder, 3);
    EXPECT_EQ(s.t.find("byId")->getComponent<SpriteRenderer>()->sortingLayerName(), "Character");
    // A name wins over an id given beside it.
    EXPECT_EQ(s.t.find("both")->getComponent<SpriteRenderer>()->sortingLayerName(), "Background");
    // A lookup by the name of the base type finds the derived component, the very same object.
    EXPECT_EQ(s.t.find("both")->getComponent("Renderer"), s.t.find("both")->getComponent<SpriteRenderer>());
}

TEST(SortingLayerAccess, HiddenRenderersAreNotDrawn) {
    RenderStage s;
    SpriteRenderer* back = s.sprite("back", kRed, {0, 0, 0}, 2, "Background");
    SpriteRenderer* front = s.sprite("front", kBlue, {0, 0, 0}, 2, "Foreground");
    // With the blue front sprite disabled, the red one behind it must show at the shared point.
    front->setEnabled(false);
    s.draw();
    EXPECT_EQ(s.at({0.05f, 0.05f}), rgba(kRed));
    // The front sprite is enabled again so that its destruction, not the disabled flag, is what
    // removes it. The back one stays enabled but sits on an inactive object.
    front->setEnabled(true);
    back->gameObject()->setActive(false);
    s.t.world.destroy(front->gameObject());
    s.t.frames(1);
    s.draw();
    EXPECT_EQ(s.at({0.05f, 0.05f}), rgba(Color::black()));
    // The count tells an empty frame from one that drew something black.
    EXPECT_EQ(s.system->drawnLastFrame(), 0);
}

// --- layers that content declares

struct LayerList {
    const char* what;
    const char* settings;
    // The layers from back to front, each with its name and id.
    std::vector<SortingLayer> expected;
    bool logsError;
};

void PrintTo(const LayerList& c, std::ostream* os) { *os << c.what; }

class DeclaredLayers : public ::testing::TestWithParam<LayerList> {
protected:
    // The layers are static state shared by all tests in the process. No RenderStage is used here
    // whose destructor would restore them, so the fixture does it.
    void TearDown() override { SortingLayers::reset(); }
};

TEST_P(DeclaredLayers, ConfigureGivesThisOrder) {
    const LayerList& c = GetParam();
    LogCapture log;
    SortingLayers::configure(nlohmann::json::parse(c.settings));
    EXPECT_EQ(SortingLayers::all(), c.expected) << c.what;
    // Only whether errors were logged is compared, not how many, since one list can hold several
    // bad entries.
    EXPECT_EQ(log.count(LogLevel::Error) > 0, c.logsError) << c.what;
}

// In draw order, which is why the ids do not rise.
const std::vector<SortingLayer> kStandard = {{"Background", 1}, {"Default", 0}, {"Foreground", 2}, {"Character", 3}};

// Fixed ids are set aside before new ones are handed out. With Tall at 4, Water gets 5 although it
// stands earlier in the list; with Sky at 5, Mist gets 4 and UI gets 6. Standard layers keep their
// ids whatever the list says, and those it leaves out go behind all listed ones, in their standard
// order. A repeated name counts once, at its first place.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredLayers,
    ::testing::Values(
        LayerList{"no list keeps the standard layers", R"({})", kStandard, false},
        LayerList{"the list is the draw order",
                  R"({"sortingLayers": ["Character", "Water", "Background", "Default", "Foreground"]})",
                  {{"Character", 3}, {"Water", 4}, {"Background", 1}, {"Default", 0}, {"Foreground", 2}},
                  false},
        LayerList{"standard layers left out come first",
                  R"({"sortingLayers": ["Default", "UI"]})",
                  {{"Background", 1}, {"Foreground", 2}, {"Character", 3}, {"Default", 0}, {"UI", 4}},
                  false},
        LayerList{"a fixed id is kept and new ones fill the gaps",
                  R"({"sortingLayers": ["Background", "Default", {"name": "Sky", "id": 5}, "Mist", "Foreground", "Character", "UI"]})",
                  {{"Background", 1}, {"Default", 0}, {"Sky", 5}, {"Mist", 4}, {"Foreground", 2}, {"Character", 3}, {"UI", 6}},
                  false},
        LayerList{"bad entries are skipped",
                  R"({"sortingLayers": [3, "", {"id": 9}, "Water", "Water", {"name": "Fog", "id": "x"},
                                        {"name": "Mine", "id": 1}, {"name": "Tall", "id": 4}]})",
                  {{"Background", 1}, {"Default", 0}, {"Foreground", 2}, {"Character", 3}, {"Water", 5}, {"Tall", 4}},
                  true},
        LayerList{"a standard layer keeps its id", R"({"sortingLayers": [{"name": "Default", "id": 7}]})",
                  {{"Background", 1}, {"Foreground", 2}, {"Character", 3}, {"Default", 0}}, true},
        LayerList{"not a list", R"({"sortingLayers": "Default"})", kStandard, true}));

TEST(DeclaredLayerOrder, ScreenshotsFollowTheContentOrder) {
    RenderStage s;
    SortingLayers::configure(nlohmann::json::parse(R"({"sortingLayers": ["Character", "Water", "Background", "Default"]})"));
    // Order 10 does not help the ghost, because Character is now behind Water and the layer is
    // compared first.
    s.sprite("ghost", kRed, {-0.5f, 0, 0}, 2, "Character", 10);
    s.sprite("pond", kGreen, {0.5f, 0, 0}, 2, "Water");
    // The wall covers y from 0.2 to 2.2, the other two from -1 to 1. So y = -0.3 lies on ghost and
    // pond only, and y = 0.5 on all three.
    s.sprite("wall", kBlue, {0, 1.2f, 0}, 2, "Background");
    s.draw();
    EXPECT_EQ(s.at({0.05f, -0.3f}), rgba(kGreen));  // water over the character
    EXPECT_EQ(s.at({0.05f, 0.5f}), rgba(kBlue));    // background over both
    // An id that no layer has ranks like Default, whose id is 0.
    EXPECT_EQ(SortingLayers::rank(99), SortingLayers::rank(0));
}

}  // namespace
}  // namespace eng::test
