// The pointer over the UI: what it hits, enter and exit, drags, and button
// clicks by the pointer, by code and by scene bindings.
#include <gtest/gtest.h>

#include "engine/scene/Registry.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Scrollbar.h"
#include "tests/engine/ui/UiStage.h"

namespace eng::test {

// Receives the calls that scenes bind to controls.
class ClickLog : public Component {
public:
    int clicks = 0;
    // Holds each value the scrollbar's binding passes, in order, so a test can compare the whole
    // vector and would notice a missing or doubled call.
    std::vector<float> values;
    std::vector<std::string> texts;
    void count() { ++clicks; }
    void add(int n) { clicks += n; }
    void value(float v) { values.push_back(v); }
    void text(const std::string& s) { texts.push_back(s); }
};
// Bindings in a scene find their method by the names given here, not by the C++ names: "Count" and
// "Add" in the JSON below must match these strings exactly.
VELMOR_COMPONENT(ClickLog, "ClickLog", "Component") {
    c.method("Count", &ClickLog::count);
    c.method("Add", &ClickLog::add);
    c.method("Value", &ClickLog::value);
    c.method("Text", &ClickLog::text);
}

namespace {

// Writes down the pointer events its object gets.
class EventLog : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
public:
    // Must be set before the first pointer event, because note() dereferences it without a check.
    // The vector belongs to the test, and several logs may share it, so the order of events
    // between objects can be compared too.
    std::vector<std::string>* out = nullptr;
    void note(const char* what) { out->push_back(gameObject()->name() + ":" + what); }
    void onPointerEnter(PointerEventData&) override { note("enter"); }
    void onPointerExit(PointerEventData&) override { note("exit"); }
    void onPointerDown(PointerEventData&) override { note("down"); }
    void onPointerUp(PointerEventData&) override { note("up"); }
    void onBeginDrag(PointerEventData&) override { note("begin"); }
    void onDrag(PointerEventData&) override { note("drag"); }
    void onEndDrag(PointerEventData&) override { note("end"); }
};

TEST(Pointer, ButtonClicksNeedPressAndReleaseOverIt) {
    struct Case {
        const char* name;
        Vec2 press, release;
        int clicks;
    };
    // The button spans 350..450 x 285..315 on an 800 x 600 screen.
    const Case cases[] = {
        {"press and release on it", {400, 300}, {410, 305}, 1},
        {"released off it", {400, 300}, {600, 300}, 0},
        {"pressed off it", {600, 300}, {400, 300}, 0},
        {"both off it", {10, 10}, {10, 10}, 0},
    };
    // Each case gets a fresh stage, so neither the pointer's position nor a press left over from
    // one case can affect the next.
    for (const Case& c : cases) {
        UiStage s;
        Button* b = s.button("Button", {0, 0});
        int clicks = 0;
        b->onClick.addListener([&] { ++clicks; });
        // Every mouse helper runs a frame of its own, so the move has been handled before the
        // button goes down. The press therefore lands at c.press and the release at c.release.
        s.mouseTo(c.press);
        s.mouseDown();
        s.mouseTo(c.release);
        s.mouseUp();
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST(Pointer, ButtonsClickByCodeOnlyWhenUsable) {
    UiStage s;
    Button* b = s.button("Button", {0, 0});
    int clicks = 0;
    // The token is kept because removeListener() at the end needs it to find this very listener.
    const EventToken token = b->onClick.addListener([&] { ++clicks; });
    b->press();
    EXPECT_EQ(clicks, 1);
    b->setInteractable(false);
    b->press();
    s.click({400, 300});
    // Still 1 after two attempts, one by code and one by the mouse, so the switch blocks both ways
    // in.
    EXPECT_EQ(clicks, 1);
    b->setInteractable(true);
    // A canvas group above can forbid it too.
    auto* group = s.canvas->gameObject()->addComponent<CanvasGroup>();
    // The group sits on the canvas object, an ancestor of the button, while the button's own
    // switch is on again. Each obstacle is undone before the next is tried, so a count that stays
    // at 1 has just one possible cause.
    group->interactable = false;
    b->press();
    EXPECT_EQ(clicks, 1);
    group->interactable = true;
    b->gameObject()->setActive(false);
    b->press();
    EXPECT_EQ(clicks, 1);
    // Active and interactable again, so after the removal below only the missing listener can
    // explain a silent press().
    b->gameObject()->setActive(true);
    // A listener removed at run time hears nothing more.
    EXPECT_TRUE(b->onClick.removeListener(token));
    b->press();
    EXPECT_EQ(clicks, 1);
}

TEST(Pointer, SceneBoundCallsRunByNameWithTheirArgumentOrTheEventsValue) {
    UiStage s;
    // load() returns the number of errors. The scene brings its own canvas, and the stage's canvas
    // stays empty. "Go" names no position, and the click at 400, 300 counts on it lying in the
    // middle of the screen; "Bar" is set 100 higher, clear of it.
    const int errors = s.t.load(R"({"objects": [
      {"name": "Target", "components": [{"type": "ClickLog"}]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [
          {"type": "RectTransform", "sizeDelta": [100, 40]},
          {"type": "Image"},
          {"type": "Button", "onClick": [
            {"target": "Target", "method": "Count"},
            {"target": "Target", "component": "ClickLog", "method": "Add", "arg": 10}]}]},
        {"name": "Bar", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [100, 20]},
          {"type": "Scrollbar", "onValueChanged": [{"target": "Target", "method": "Value"}]}]}]}]})");
    ASSERT_EQ(errors, 0);
    auto* log = s.t.find("Target")->getComponent<ClickLog>();
    s.frame();
    s.click({400, 300});
    // Count adds 1 and Add adds its bound 10, so 11 shows that one click ran both calls once each,
    // the second with its argument.
    EXPECT_EQ(log->clicks, 11);
    // This binding has no "arg", so the method receives the event's own value. 0.25 has an exact
    // binary form, which lets the vectors be compared with plain equality.
    s.t.find("Bar")->getComponent<Scrollbar>()->setValue(0.25f);
    EXPECT_EQ(log->values, std::vector<float>{0.25f});

    // A call to a method that is not there is logged, and the others still run.
    auto* b = s.t.find("Go")->getComponent<Button>();
    UiCall bad;
    bad.target = s.t.find("Target");
    bad.method = "NoSuchMethod";
    // The bad call goes in front of the two good ones. At the end of the list it could not show
    // that a failure leaves the later calls running.
    b->onClick.calls.insert(b->onClick.calls.begin(), bad);
    // Emptied so that the "NoSuchMethod" line looked for below can only come from this press.
    s.t.log.clear();
    b->press();
    // The second run of both good calls adds another 1 + 10 to the earlier 11.
    EXPECT_EQ(log->clicks, 22);
    EXPECT_TRUE(s.t.log.contains("NoSuchMethod"));
}

TEST(Pointer, EnterExitDownUpAndDragGoToTheObjectAndItsParents) {
    UiStage s;
    std::vector<std::string> events;
    // Centred on the screen, Panel spans 250..550 x 200..400. Inner, 50 to the left of its
    // parent's centre, spans 300..400 x 250..350, so it lies wholly inside Panel.
    Image* panel = s.image("Panel", {0, 0}, {300, 200});
    Image* inner = s.image("Inner", {-50, 0}, {100, 100}, Color::white(), panel->gameObject());
    for (Image* i : {panel, inner}) i->gameObject()->addComponent<EventLog>()->out = &events;

    s.mouseTo({350, 300});  // over Inner, inside Panel
    EXPECT_EQ(events, (std::vector<std::string>{"Inner:enter", "Panel:enter"}));
    events.clear();
    s.mouseTo({500, 300});  // Panel only
    // Panel gets neither an exit nor a new enter, since the pointer never left its area by moving
    // off the child.
    EXPECT_EQ(events, (std::vector<std::string>{"Inner:exit"}));
    events.clear();
    s.mouseTo({700, 300});  // nothing
    EXPECT_EQ(events, (std::vector<std::string>{"Panel:exit"}));
    events.clear();

    // Down goes to the nearest handler; a drag starts after 10 pixels.
    s.mouseTo({350, 300});
    // Coming back to Inner logs the enter events again; they are dropped so that the lists below
    // start with the press.
    events.clear();
    s.mouseDown();
    // Only 5 pixels from the press at 350, so no drag event may appear yet.
    s.mouseTo({355, 300});
    EXPECT_EQ(events, (std::vector<std::string>{"Inner:down"}));
    // Now 15 pixels from the press, past the threshold: begin and the first drag come from this
    // one move.
    s.mouseTo({365, 300});
    s.mouseUp();
    // Panel has the same handlers yet logs nothing, as Inner takes the events first. The up comes
    // before the end of the drag.
    EXPECT_EQ(events, (std::vector<std::string>{"Inner:down", "Inner:begin", "Inner:drag", "Inner:up", "Inner:end"}));
}

TEST(Pointer, OverTheUiOnlyWhereAGraphicTakesThePointer) {
    UiStage s;
    EventSystem& es = s.ui->events();
    s.image("Solid", {-200, 0}, {100, 100});
    Image* ghost = s.image("Ghost", {0, 0}, {100, 100});
    // Two different ways to let the pointer through: this flag concerns one graphic, while the
    // CanvasGroup on "Passing" works through the group.
    ghost->raycastTarget = false;
    Image* passing = s.image("Passing", {200, 0}, {100, 100});
    passing->gameObject()->addComponent<CanvasGroup>()->blocksRaycasts = false;
    // A list clipped by its mask: the part outside it is not there.
    Image* view = s.image("View", {0, 200}, {100, 50});
    view->gameObject()->addComponent<Mask>();
    s.image("Item", {0, -50}, {100, 100}, Color::white(), view->gameObject());

    struct Case {
        Vec2 at;
        const char* hit;
    };
    // View spans y 475..525 and its child Item 400..500, both around x 400. At 510 there is only
    // View, at 490 both overlap and the child wins, and 460 is inside Item but below the mask's
    // lower edge, so nothing is hit.
    const Case cases[] = {
        {{200, 300}, "Solid"}, {{400, 300}, nullptr}, {{600, 300}, nullptr},
        {{400, 510}, "View"},  {{400, 490}, "Item"}, {{400, 460}, nullptr}, {{50, 50}, nullptr},
    };
    for (const Case& c : cases) {
        s.mouseTo(c.at);
        // Null when nothing is under the pointer, hence the "none" used on both sides of the
        // comparison.
        GameObject* under = es.objectUnderPointer();
        EXPECT_EQ(es.isPointerOverGameObject(), c.hit != nullptr) << c.at.x << "," << c.at.y;
        EXPECT_EQ(under ? under->name() : std::string("none"), c.hit ? c.hit : "none") << c.at.x << "," << c.at.y;
        // Asks about a given point instead of the current pointer, and must agree with it.
        EXPECT_EQ(es.isPointerOverUi(c.at), c.hit != nullptr);
    }
    // Later children are in front.
    s.image("Cover", {-200, 0}, {50, 50});
    s.mouseTo({200, 300});
    EXPECT_EQ(es.objectUnderPointer()->name(), "Cover");
}

TEST(Pointer, TouchesAndPointersFedByCode) {
    UiStage s;
    Button* b = s.button("Button", {0, 0});
    int clicks = 0;
    b->onClick.addListener([&] { ++clicks; });
    EventSystem& es = s.ui->events();

    // A finger is over the button only while it is down.
    s.queue([](InputDevices& d) { d.touchDown(7, {400, 300}); });
    s.frame();
    EXPECT_TRUE(b->isPointerInside());
    s.queue([](InputDevices& d) { d.touchUp(7, {400, 300}); });
    s.frame(2);
    EXPECT_FALSE(b->isPointerInside());
    EXPECT_EQ(clicks, 1);

    // The game's cursor may drive a pointer of its own.
    es.readDevices = false;
    es.pointerDown(100, {400, 300});
    es.pointerUp(100, {400, 300});
    EXPECT_EQ(clicks, 2);
    s.click({400, 300});  // the mouse is not read now
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace eng::test
