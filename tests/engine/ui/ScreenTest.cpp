// The demo pack's UI test screen: it loads without a fault, draws each
// control where its rectangle is, answers the pointer and the keys, and
// leaves screenshots in the build folder (ui-shots/) to look at.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/render/SortingLayers.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiStage.h"

namespace eng::test {
namespace {

class UiScreen : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", error)) << error;
        SortingLayers::configure(Assets::instance().packSettings());
        Font::setDefaultFont(nullptr);  // the pack's own font
        stage = std::make_unique<UiStage>(GetParam().first, GetParam().second, true);
        auto r = Assets::instance().loadSceneFromBundle("scenes/main/uitest", "uitest");
        ASSERT_FALSE(r->failed()) << r->error;
        stage->frame(2);
    }
    void TearDown() override {
        stage.reset();
        SortingLayers::reset();
        Assets::instance().close();
        Font::setDefaultFont(nullptr);
    }
    std::string shot(const std::string& name) {
        const std::string dir = std::string(VELMOR_BINARY_DIR) + "/ui-shots";
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/" + name + "-" + std::to_string(GetParam().first) + ".png";
        SurfacePtr px = stage->draw();
        std::string error;
        EXPECT_TRUE(px && savePng(px.get(), file, error)) << error;
        frame = std::move(px);
        return file;
    }
    GameObject* find(const std::string& path) { return stage->t.find("Canvas_UI/" + path); }
    SDL_Color at(Vec2 p) { return pixelAt(frame.get(), int(p.x), int(p.y)); }
    // The screen point at a fraction of an object's rectangle.
    Vec2 pointIn(const std::string& path, Vec2 f) {
        auto* r = find(path)->getComponent<RectTransform>();
        const Rect rc = r->rect();
        return r->localToScreen({rc.x + rc.width * f.x, rc.y + rc.height * f.y});
    }

    std::unique_ptr<UiStage> stage;
    SurfacePtr frame;
};

TEST_P(UiScreen, DrawsEveryControlWhereItsRectangleIs) {
    EXPECT_EQ(stage->t.log.count(LogLevel::Error), 0);
    EXPECT_EQ(stage->t.log.count(LogLevel::Warning), 0);
    for (auto& l : stage->t.log.lines)
        if (l.level >= LogLevel::Warning) ADD_FAILURE() << l.text;
    shot("uitest");
    // The button: its blue on the left part (the label is in the middle).
    const SDL_Color button = at(pointIn("Panel/Button", {0.1f, 0.5f}));
    EXPECT_NEAR(button.r, 77, 6);
    EXPECT_NEAR(button.g, 128, 6);
    EXPECT_NEAR(button.b, 217, 6);
    // The progress bar is green up to 65 % and the track after it.
    const SDL_Color full = at(pointIn("Panel/Progress/Bar", {0.6f, 0.5f}));
    const SDL_Color empty = at(pointIn("Panel/Progress/Bar", {0.7f, 0.5f}));
    EXPECT_GT(full.g, 150);
    EXPECT_LT(empty.g, 100);
    // The half-alpha group: half the red over the dark panel.
    const SDL_Color faded = at(pointIn("Panel/Faded Group", {0.05f, 0.5f}));
    EXPECT_NEAR(faded.r, (204 + 41) / 2, 8);
    // The scroll view clips its content: entry 8 lies below the view.
    const SDL_Color below = at(pointIn("ScrollView", {0.5f, -0.02f}));
    EXPECT_NEAR(below.r, 26, 4);  // the background
    // Some text was drawn: the title's middle has bright pixels.
    int bright = 0;
    const Vec2 lo = pointIn("Title", {0.3f, 0.2f}), hi = pointIn("Title", {0.7f, 0.8f});
    for (int y = int(lo.y); y < int(hi.y); ++y)
        for (int x = int(lo.x); x < int(hi.x); ++x)
            if (pixelAt(frame.get(), x, y).r > 200) ++bright;
    EXPECT_GT(bright, 50);
}

TEST_P(UiScreen, ThePointerAndTheKeysWorkIt) {
    auto* button = find("Panel/Button")->getComponent<Button>();
    int clicks = 0;
    button->onClick.addListener([&] { ++clicks; });
    stage->click(pointIn("Panel/Button", {0.5f, 0.5f}));
    EXPECT_EQ(clicks, 1);

    auto* toggle = find("Panel/Toggle")->getComponent<Toggle>();
    stage->click(pointIn("Panel/Toggle/Background", {0.5f, 0.5f}));
    EXPECT_FALSE(toggle->isOn());

    // Type into the field after its text.
    auto* field = find("Panel/InputField")->getComponent<InputField>();
    stage->click(pointIn("Panel/InputField", {0.5f, 0.5f}));
    ASSERT_TRUE(field->isFocused());
    stage->ui->events().typeText("!");
    stage->frame();
    EXPECT_EQ(field->text(), "Malphas!");
    stage->key(KeyCode::Return);

    // The drop-down's list opens over the field below it.
    auto* dropdown = find("Panel/Dropdown")->getComponent<Dropdown>();
    stage->click(pointIn("Panel/Dropdown", {0.5f, 0.5f}));
    ASSERT_TRUE(dropdown->isExpanded());
    stage->frame();
    shot("uitest-open");
    const Vec2 overField = pointIn("Panel/InputField", {0.8f, 0.5f});
    const SDL_Color list = at(overField);
    EXPECT_LT(list.b, 250);  // not the field's white: the list covers it
    EXPECT_GT(list.r, 200);
    // The keys choose the second language.
    stage->key(KeyCode::Down);
    stage->key(KeyCode::Return);
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(find("Panel/Dropdown/Label")->getComponent<Text>()->text(), "Fran\xC3\xA7" "ais");

    // The wheel over the scroll view scrolls it.
    const Vec2 view = pointIn("ScrollView", {0.5f, 0.5f});
    stage->queue([view](InputDevices& d) {
        d.mouseMoveEvent(view);
        d.mouseWheelEvent({0, -2});
    });
    stage->frame(2);
    auto* scroll = find("ScrollView")->getComponent<ScrollRect>();
    EXPECT_LT(scroll->verticalNormalizedPosition(), 1);
    shot("uitest-used");
}

INSTANTIATE_TEST_SUITE_P(TwoScreens, UiScreen, ::testing::Values(std::make_pair(800, 600), std::make_pair(1280, 720)),
                         [](const auto& info) { return std::to_string(info.param.first); });

}  // namespace
}  // namespace eng::test
