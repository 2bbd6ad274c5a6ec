// The selected control and key navigation: moving between controls,
// submitting, repeating a held key, and the highlight colours in unscaled
// time.
#include <gtest/gtest.h>

#include "tests/engine/ui/UiStage.h"

namespace eng::test {
namespace {

// Four buttons: A above B above C, and D to the right of B.
struct Grid {
    explicit Grid(UiStage& s)
        : a(s.button("A", {0, 100})), b(s.button("B", {0, 0})), c(s.button("C", {0, -100})), d(s.button("D", {200, 0})) {}
    Button *a, *b, *c, *d;
};

std::string selectedName(UiStage& s) {
    GameObject* g = s.ui->events().currentSelectedGameObject();
    return g ? g->name() : "none";
}

TEST(Navigation, ArrowsMoveToTheNearestControlThatWay) {
    UiStage s;
    Grid g(s);
    s.ui->events().setSelectedGameObject(g.b->gameObject());
    struct Step {
        KeyCode key;
        const char* then;
    };
    const Step steps[] = {
        {KeyCode::Down, "C"}, {KeyCode::Down, "C"},  // nothing further down
        {KeyCode::Up, "B"},   {KeyCode::Right, "D"}, {KeyCode::Right, "D"},
        {KeyCode::Left, "B"}, {KeyCode::Up, "A"},
    };
    for (const Step& st : steps) {
        s.key(st.key);
        EXPECT_EQ(selectedName(s), st.then) << "after " << keyName(st.key);
    }
    // Controls that cannot be used are passed over.
    g.b->setInteractable(false);
    s.key(KeyCode::Down);
    EXPECT_EQ(selectedName(s), "C");
}

TEST(Navigation, ModesLimitTheWaysOut) {
    UiStage s;
    Grid g(s);
    g.b->navigation.mode = Navigation::Mode::Horizontal;
    s.ui->events().setSelectedGameObject(g.b->gameObject());
    s.key(KeyCode::Down);
    EXPECT_EQ(selectedName(s), "B");
    s.key(KeyCode::Right);
    EXPECT_EQ(selectedName(s), "D");

    g.b->navigation.mode = Navigation::Mode::Explicit;
    g.b->navigation.selectOnDown = g.a;  // the scene may name any neighbour
    s.ui->events().setSelectedGameObject(g.b->gameObject());
    s.key(KeyCode::Down);
    EXPECT_EQ(selectedName(s), "A");
    s.ui->events().setSelectedGameObject(g.b->gameObject());
    s.key(KeyCode::Right);
    EXPECT_EQ(selectedName(s), "B");
    // A control with no navigation is never reached by the keys.
    g.b->navigation.mode = Navigation::Mode::Automatic;
    g.c->navigation.mode = Navigation::Mode::None;
    s.ui->events().setSelectedGameObject(g.b->gameObject());
    s.key(KeyCode::Down);
    EXPECT_EQ(selectedName(s), "B");
}

TEST(Navigation, SubmitClicksTheSelectedButtonByKeyOrPad) {
    UiStage s;
    Grid g(s);
    int clicksB = 0, clicksC = 0;
    g.b->onClick.addListener([&] { ++clicksB; });
    g.c->onClick.addListener([&] { ++clicksC; });
    s.key(KeyCode::Return);  // nothing selected: nothing happens
    EXPECT_EQ(clicksB + clicksC, 0);

    s.ui->events().firstSelectedGameObject = g.b->gameObject();
    s.key(KeyCode::Down);  // the first key lands on the first selected
    EXPECT_EQ(selectedName(s), "B");
    s.key(KeyCode::Return);
    EXPECT_EQ(clicksB, 1);

    int pad = -1;
    s.queue([&](InputDevices& d) { pad = d.padConnect("Test pad"); });
    s.frame();
    s.queue([&](InputDevices& d) { d.padButtonEvent(pad, PadButton::DPadDown, true); });
    s.frame();
    s.queue([&](InputDevices& d) {
        d.padButtonEvent(pad, PadButton::DPadDown, false);
        d.padButtonEvent(pad, PadButton::A, true);
    });
    s.frame();
    s.queue([&](InputDevices& d) { d.padButtonEvent(pad, PadButton::A, false); });
    s.frame();
    EXPECT_EQ(selectedName(s), "C");
    EXPECT_EQ(clicksC, 1);

    // The game may keep the keys for itself.
    s.ui->events().sendNavigationEvents = false;
    s.key(KeyCode::Return);
    s.key(KeyCode::Up);
    EXPECT_EQ(clicksC, 1);
    EXPECT_EQ(selectedName(s), "C");
}

TEST(Navigation, AHeldKeyRepeatsAfterAPause) {
    UiStage s;  // 0.02 s frames
    std::vector<Button*> column;
    for (int i = 0; i < 8; ++i) column.push_back(s.button("B" + std::to_string(i), {0, 200 - 50.0f * float(i)}, {100, 30}));
    s.ui->events().setSelectedGameObject(column[0]->gameObject());
    s.queue([](InputDevices& d) { d.keyEvent(KeyCode::Down, true); });
    s.frame();
    EXPECT_EQ(selectedName(s), "B1");
    s.t.runFor(0.46f);  // held, within the first pause
    EXPECT_EQ(selectedName(s), "B1");
    s.t.runFor(0.06f);  // past 0.5 s
    EXPECT_EQ(selectedName(s), "B2");
    s.t.runFor(0.1f);  // then ten a second
    EXPECT_EQ(selectedName(s), "B3");
    s.queue([](InputDevices& d) { d.keyEvent(KeyCode::Down, false); });
    s.t.runFor(1.0f);
    EXPECT_EQ(selectedName(s), "B3");
}

TEST(Navigation, TheHighlightFadesInUnscaledTime) {
    UiStage s;
    Button* b = s.button("B", {0, 0});
    ColorBlock colors = b->colors();
    colors.selectedColor = {1, 0, 0, 1};
    colors.fadeDuration = 0.2f;
    b->setColors(colors);
    s.frame();
    Time::setTimeScale(0);  // a paused game still fades its menus
    b->select();
    const Color start = b->targetGraphic->tint();
    EXPECT_EQ(start, colors.normalColor);
    s.t.runFor(0.1f);
    const Color mid = b->targetGraphic->tint();
    EXPECT_GT(mid.g, 0.2f);
    EXPECT_LT(mid.g, 0.8f);
    s.t.runFor(0.12f);
    EXPECT_EQ(b->targetGraphic->tint(), colors.selectedColor);
    EXPECT_EQ(b->currentState(), SelectionState::Selected);
    // The colour of the graphic itself is left alone.
    EXPECT_EQ(b->targetGraphic->color(), Color::white());
    b->setInteractable(false);
    EXPECT_EQ(b->currentState(), SelectionState::Disabled);
    EXPECT_EQ(selectedName(s), "none");
    Time::setTimeScale(1);
}

}  // namespace
}  // namespace eng::test
