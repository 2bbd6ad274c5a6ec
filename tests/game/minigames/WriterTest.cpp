// The writer, built in the test's room with the demo pack's symbols: a game
// root, a paper of four slots, a rotation button and two symbol stamps.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "game/core/GameManager.h"
#include "game/minigames/ButtonComponent.h"
#include "game/minigames/MinigameWriterComponent.h"
#include "game/minigames/SymbolController.h"
#include "tests/game/minigames/MiniGameTestSupport.h"

namespace {

// The JSON reference to one of the writer's pictures: sprite("sym_eye") names sym_eye.png in the
// bundle "common". symbol() below loads from the same folder, so a change of path must be made in
// both.
std::string sprite(const std::string& name) {
    return R"({"bundle": "common", "path": "Assets/Sprites/minigame/writer/)" + name + R"(.png"})";
}

// Tests call writer() before anything else: it builds the scene and sets `paper`, which slot() and
// slotName() go through.
class WriterTest : public minigametest::MiniGameWorld {
protected:
    // The game expects the eye at `eyeAngle` and the ram at `ramScale`;
    // the turn button holds `turn` fields.
    MinigameWriterComponent* writer(const std::string& turn, const std::string& extra = "") {
        // `slots` gets the child objects and `refs` the paths to them, from the same name n. Both
        // must keep the order s0 to s3, because slot(i) reads the paper's list by index.
        std::string slots, refs;
        for (int i = 0; i < 4; ++i) {
            const std::string n = "s" + std::to_string(i);
            slots += std::string(slots.empty() ? "" : ",") + R"({"name": ")" + n +
                     R"(", "components": [{"type": "SpriteRenderer"}]})";
            refs += std::string(refs.empty() ? "" : ",") + "\"writer/paper/" + n + "\"";
        }
        // A stamp named n that writes the symbol s. Both stamps point at the one turn button, so a
        // press on it changes what either writes next.
        auto stamp = [&](const std::string& n, const std::string& s) {
            return R"({"name": ")" + n + R"(", "components": [{"type": "SpriteRenderer"},
                {"type": "WriterButtonComponent", "Symbole": )" +
                   sprite(s) + R"(, "paper": "writer/paper", "button": "writer/turn",
                 "spriteOn": )" + sprite(s + "_on") + R"(, "spriteOff": )" + sprite(s + "_off") + "}]}";
        };
        // `turn` stands alone after a comma and so starts with a field, while `extra` follows a
        // finished value and must bring its own leading comma. The two goodRotation entries belong
        // to the eye and the key; the ram is judged by its scale instead.
        const std::string json = R"({"objects": [
            {"name": "writerEnigma", "components": [{"type": "EnigmaComponent"}]},
            {"name": "writer", "tag": "MiniGame", "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]},
              {"type": "MinigameWriterComponent", "enigmaName": "writerEnigma", "sc": "writer/paper",
               "goodSymbols": ["sym_eye", "sym_key", "zodiac_ram"], "goodRotation": [270, 0],
               "goodScaleZodiac": [-0.75, 0.75, 1])" +
                                 extra + R"(}],
             "children": [
               {"name": "paper", "components": [{"type": "SymbolController", "symbols": [)" +
                                 refs + R"(]}], "children": [)" + slots + R"(]},
               {"name": "turn", "components": [{"type": "RotationButtonComponent", )" +
                                 turn + R"(}]},
               )" + stamp("eye", "sym_eye") +
                                 "," + stamp("ram", "zodiac_ram") + "]}]}";
        EXPECT_EQ(t.load(json), 0) << json;
        // The components get a frame to start before the paper is looked up. Each call replaces
        // `paper`, so a test that builds the writer twice works on the newer one.
        t.frames(1);
        paper = t.find("writer")->transform()->find("paper")->gameObject()->getComponent<SymbolController>();
        return t.find("writer")->getComponent<MinigameWriterComponent>();
    }
    eng::GameObject* child(const std::string& name) { return t.find("writer")->transform()->find(name)->gameObject(); }
    eng::SpriteRenderer* slot(int i) { return paper->symbols[i].get(); }
    std::string slotName(int i) { return slot(i)->sprite ? slot(i)->sprite->name : ""; }
    // Raises the press directly, with no hover before it. The 0.3 s also outlasts the 0.2 s in
    // which a stamp ignores a second press, so taps in a row all count.
    void tapOn(const std::string& name) {
        CursorScript::OnObjectPointerDownEvent(child(name));
        t.runFor(0.3f);  // the stamp comes back up
    }
    static std::shared_ptr<eng::Sprite> symbol(const std::string& name) {
        return GameManager::LoadCustomFile<eng::Sprite>("common", "Assets/Sprites/minigame/writer/" + name + ".png");
    }

    SymbolController* paper = nullptr;
};

TEST_F(WriterTest, HoverPreviewsAPressStampsAndClearRewinds) {
    writer(R"("rotations": [0, 90, 180, 270])");
    eng::GameObject* eye = child("eye");
    CursorScript::OnPointerOverEvent(eye);
    EXPECT_EQ(slotName(0), "sym_eye");
    EXPECT_FLOAT_EQ(slot(0)->color.a, 0.5f);
    EXPECT_EQ(paper->curIdx, 0);
    // Leaving without a press takes the preview away again, and curIdx has not moved.
    CursorScript::OnPointerExitEvent(eye);
    EXPECT_EQ(slotName(0), "");
    CursorScript::OnPointerOverEvent(eye);
    CursorScript::OnObjectPointerDownEvent(eye);
    CursorScript::OnObjectPointerDownEvent(eye);  // within 0.2 s: nothing
    EXPECT_FLOAT_EQ(slot(0)->color.a, 1.f);
    EXPECT_EQ(paper->curIdx, 1);
    EXPECT_EQ(eye->getComponent<eng::SpriteRenderer>()->sprite->name, "sym_eye_on");
    t.runFor(0.3f);
    EXPECT_EQ(eye->getComponent<eng::SpriteRenderer>()->sprite->name, "sym_eye_off");
    CursorScript::OnPointerExitEvent(eye);  // clears the next slot, not the stamp
    EXPECT_EQ(slotName(0), "sym_eye");

    // One press goes from the first rotation, 0, to the second, 90. The eye in slot 0 is already
    // written and is not looked at again; the ram lands in slot 1 and the eye in slot 2, which
    // leaves curIdx at 3.
    tapOn("turn");  // the next ones a quarter turn counter-clockwise
    tapOn("ram");
    tapOn("eye");
    EXPECT_EQ(MinigameWriterComponent::wholeDegrees(slot(1)->gameObject()->transform()->eulerAngles().z), 90);
    // A stamp with no mirroring has the scale (1, 1), and the paper writes it times 0.75.
    EXPECT_EQ(slot(1)->gameObject()->transform()->localScale(), (eng::Vec3{0.75f, 0.75f, 1}));
    EXPECT_EQ(paper->curIdx, 3);
    CursorScript::OnPointerOverEvent(eye);  // hovered again after its press
    EXPECT_EQ(slotName(3), "sym_eye");
    paper->clear();
    // The three stamps, and the preview after them.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slotName(i), "") << i;
    EXPECT_EQ(paper->curIdx, 0);
    tapOn("eye");
    EXPECT_EQ(slotName(0), "sym_eye");
    // The eye holds slot 0, so three rams fill slots 1 to 3 and bring curIdx to 4. The fourth
    // finds no slot left and changes nothing.
    for (int i = 0; i < 4; ++i) tapOn("ram");  // the last slot, then a full paper
    EXPECT_EQ(paper->curIdx, 4);
    EXPECT_EQ(slotName(3), "zodiac_ram");
}

TEST_F(WriterTest, AnglesAreWholeDegreesFrom0To359) {
    struct Case {
        float degrees;
        int whole;
    };
    // The angle is rounded first and wrapped afterwards: 359.6 becomes 360 and then 0, and 725
    // less two full turns is 5. Wrapping first would let 360 through as a result.
    for (const Case& c : {Case{-90, 270}, Case{270, 270}, Case{359.4f, 359}, Case{359.6f, 0}, Case{360, 0},
                          Case{-0.4f, 0}, Case{0.5f, 1}, Case{725, 5}})
        EXPECT_EQ(MinigameWriterComponent::wholeDegrees(c.degrees), c.whole) << c.degrees;
}

TEST_F(WriterTest, EveryExpectedSymbolAsExpectedWinsWhateverElseIsOnThePaper) {
    auto* g = writer(R"("rotations": [0])", R"(, "enigmasPrerec": ["notYet"])");
    // The star takes slot 0 and pushes the expected symbols one place along, so the win can't
    // depend on which slot holds which symbol.
    paper->changeCurrentSymbols(symbol("sym_star"), 1, 0.f, true);  // not asked for
    paper->changeCurrentSymbols(symbol("sym_eye"), 1, -90.f, true);
    // A turn that rounds to 360 is the upright key.
    paper->changeCurrentSymbols(symbol("sym_key"), 1, 359.7f, true);
    // The last argument, false, makes this a preview: the ram shows in slot 3 but does not count,
    // and curIdx stays. The real stamp below therefore lands in the same slot 3.
    paper->changeCurrentSymbols(symbol("zodiac_ram"), 0.5f, eng::Vec2{-1, 1}, false);  // a preview
    t.frames(2);
    EXPECT_FALSE(g->fadeOut);
    paper->changeCurrentSymbols(symbol("zodiac_ram"), 1, eng::Vec2{-1, 1}, true);
    EXPECT_EQ(slot(3)->gameObject()->transform()->localScale(), (eng::Vec3{-0.75f, 0.75f, 1}));
    t.frames(2);
    EXPECT_FALSE(solved("writerEnigma"));  // the prerequisite first
    // No symbol changes after this, so the win in the next frame shows that the game checks the
    // paper again by itself.
    solve("notYet");
    t.frames(1);
    EXPECT_TRUE(solved("writerEnigma"));
    EXPECT_TRUE(g->fadeOut);
}

TEST_F(WriterTest, AWrongAngleOrScaleDoesNotCount) {
    struct Case {
        float eye;
        eng::Vec2 ram;
        bool wins;
    };
    // One winning case, then one fault at a time: the eye turned the wrong way, the ram not
    // mirrored, and the ram mirrored top to bottom instead of left to right.
    for (const Case& c : {Case{270, {-1, 1}, true}, Case{90, {-1, 1}, false}, Case{270, {1, 1}, false},
                          Case{270, {1, -1}, false}}) {
        for (const char* old : {"writer", "writerEnigma"}) eng::destroy(t.find(old));
        t.frames(1);
        // The first case solves the enigma. Its record is kept apart from the scene objects, so
        // destroying those is not enough to start the next case unsolved.
        level->GameDataManager()->DeleteEnigma("writerEnigma");
        auto* g = writer(R"("rotations": [0])");
        paper->changeCurrentSymbols(symbol("sym_eye"), 1, c.eye, true);
        paper->changeCurrentSymbols(symbol("sym_key"), 1, 0.f, true);
        paper->changeCurrentSymbols(symbol("zodiac_ram"), 1, c.ram, true);
        t.frames(2);
        EXPECT_EQ(g->fadeOut, c.wins) << c.eye << " " << c.ram.x << "," << c.ram.y;
    }
}

TEST_F(WriterTest, TheStampWritesWithTheScaleOfARotationButtonThatScales) {
    auto* g = writer(R"("rotateWithScale": true, "rotationsScale": [[1, 1], [-1, 1]])");
    // Eye and key are written straight into slots 0 and 1 with the values the game expects, so
    // only the ram depends on the turn button.
    paper->changeCurrentSymbols(symbol("sym_eye"), 1, 270.f, true);
    paper->changeCurrentSymbols(symbol("sym_key"), 1, 0.f, true);
    // One press moves the button from the scale (1, 1) to (-1, 1). The ram then lands in slot 2
    // with -1 times 0.75 across, which is the expected mirrored scale.
    tapOn("turn");
    tapOn("ram");
    EXPECT_EQ(slot(2)->gameObject()->transform()->localScale(), (eng::Vec3{-0.75f, 0.75f, 1}));
    t.frames(1);
    EXPECT_TRUE(solved("writerEnigma"));
    EXPECT_TRUE(g->fadeOut);
}

}  // namespace
