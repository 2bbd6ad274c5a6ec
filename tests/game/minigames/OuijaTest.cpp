// The ouija game: letters read under the planchette as it is let go, the
// rolling buffer that recognises the father's name (also in the language's
// own spelling) and the easter word, and the flashes on the letters.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Assets.h"
#include "engine/render/Light2D.h"
#include "engine/scene/Transform.h"
#include "game/core/Localization.h"
#include "game/enigmas/EnigmaComponent.h"
#include "game/minigames/Ouija.h"
#include "game/minigames/ouijaController.h"
#include "tests/game/minigames/MiniGameTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using playertest::screenOf;

// Plays the ouija board in two ways: touches that drag the planchette onto letter colliders, and
// letters handed straight to its word buffer. Letting go over a letter appends it to currentWord
// and starts a flash. When the buffer holds the father's name, the board writes its answer, and
// after that the game fades out and solves its enigma. The fixture keeps plain pointers into the
// loaded board, so they are valid only while the board exists.
struct OuijaTest : minigametest::MiniGameWorld {
    void SetUp() override {
        MiniGameWorld::SetUp();
        std::string places;
        // Writes one JSON triple per place the controller expects, with x running from 0 to 5 and
        // starting over: "[0, 1, -1], [1, 1, -1]" and so on. The comma precedes all but the first.
        for (int i = 0; i < ouijaController::kPlaces; ++i) places += (i ? ", [" : "[") + std::to_string(i % 6) + ", 1, -1]";
        // A board of three letters A, B and R in a row, the planchette
        // below with its reader, one flash.
        ASSERT_EQ(t.load(R"({"objects": [
            {"name": "Cursor", "position": [0, 4, -1], "components": [{"type": "SpriteRenderer"}, {"type": "CursorScript"}]},
            {"name": "03_06_grenier_E01", "components": [{"type": "EnigmaComponent"}]},
            {"name": "03_06_grenier_E02", "components": [{"type": "EnigmaComponent"}]},
            {"name": "board", "tag": "MiniGame", "position": [0, 0, -6],
             "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]},
               {"type": "miniGameOuiJa", "enigmaToTrigger": "03_06_grenier_E01", "easterToTrigger": "03_06_grenier_E02",
                "elements": ["board/ouija"]},
               {"type": "BoxCollider2D", "isTrigger": true, "size": [10, 8]}],
             "children": [
               {"name": "abraham", "children": [
                 {"name": "A", "position": [-2, 1, 0], "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [0.6, 0.6]}]},
                 {"name": "B", "position": [0, 1, 0], "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [0.6, 0.6]}]},
                 {"name": "R", "position": [2, 1, 0], "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [0.6, 0.6]}]},
                 {"name": "_", "position": [2, -2, 0], "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [0.6, 0.6]}]}]},
               {"name": "flash", "position": [0, 0, -0.5], "components": [{"type": "Light2D", "intensity": 0},
                 {"type": "OuijaLightCursor", "lightCursor": "board/flash"}]},
               {"name": "ouija", "position": [0, -2, -1],
                "components": [{"type": "SpriteRenderer", "color": [1, 1, 1, 1]}, {"type": "Rigidbody2D", "bodyType": 1},
                  {"type": "BoxCollider2D", "isTrigger": true, "size": [1, 1]},
                  {"type": "ouijaController", "pause": 0.05, "positions": [)" +
                             places + R"(]},
                  {"type": "MiniGameDragNDropOuiJa", "cutSceneDisableDragNDrop": "03_06_grenier_ouija", "dontDisableDrapNDrop": true}],
                "children": [{"name": "ColliderOuiJa", "position": [0, 0, 0.1], "components": [{"type": "Rigidbody2D", "bodyType": 1},
                  {"type": "BoxCollider2D", "isTrigger": true, "size": [0.2, 0.2]},
                  {"type": "OuiJaDetectLetter", "lightCursor": "board/flash"}]}]}]}]})"),
                  0);
        t.frames(2);
        // The components are looked up through the board's own transform, so the paths are
        // relative to it.
        planchette = t.find("board")->transform()->find("ouija")->gameObject()->getComponent<MiniGameDragNDropOuiJa>();
        reader = t.find("board")->transform()->find("ouija/ColliderOuiJa")->gameObject()->getComponent<OuiJaDetectLetter>();
        game = t.find("board")->getComponent<miniGameOuiJa>();
        // Ends the fade-in by hand so that a test can start playing at once.
        game->fadeIn = false;
    }
    // `from` has to lie on the planchette, or the touch takes hold of nothing. The path is cut
    // into ten moves: from (0, -2) to (-2, 1) each one goes -0.2 in x and 0.3 in y.
    void drag(eng::Vec2 from, eng::Vec2 to) {
        frameWith([=](eng::InputDevices& d) { d.touchDown(1, screenOf(from.x, from.y)); });
        for (int i = 1; i <= 10; ++i) {
            const eng::Vec2 p = eng::Vec2::lerp(from, to, float(i) / 10);
            frameWith([=](eng::InputDevices& d) { d.touchMove(1, screenOf(p.x, p.y)); });
        }
        // The finger rests at the end point before it lifts, so the planchette is in place when
        // the letter is read.
        t.frames(30);
        // The release is what reads a letter, and two more frames let the result arrive.
        frameWith([=](eng::InputDevices& d) { d.touchUp(1, screenOf(to.x, to.y)); });
        t.frames(2);
    }
    eng::Vec2 at() const {
        const eng::Vec3 p = planchette->transform()->position();
        return {p.x, p.y};
    }
    ouijaController* board() { return planchette->gameObject()->getComponent<ouijaController>(); }

    MiniGameDragNDropOuiJa* planchette = nullptr;
    OuiJaDetectLetter* reader = nullptr;
    miniGameOuiJa* game = nullptr;
};

TEST_F(OuijaTest, ThePlanchetteStaysPutUntilTheSceneHasBeenPlayedThenReadsOneLetterPerRelease) {
    // The planchette's cutSceneDisableDragNDrop names a scene that is not yet recorded as played,
    // so this drag must not move it.
    drag({0, -2}, {-2, 1});
    EXPECT_NEAR(at().y, -2, 1e-4) << "the ouija scene has not been played";

    // Records that scene as played, which frees the planchette. It has not moved, so the same drag
    // can be repeated.
    level->GameDataManager()->UpdateCutScene("03_06_grenier_ouija");
    drag({0, -2}, {-2, 1});
    EXPECT_NEAR(at().x, -2, 0.02f);
    EXPECT_EQ(planchette->currentWord, "A");
    // Resting on A for twenty more frames must not add a second A.
    t.frames(20);
    EXPECT_EQ(planchette->currentWord, "A") << "one letter per release";
    auto* flash = t.find("board")->transform()->find("flash")->gameObject()->getComponent<OuijaLightCursor>();
    EXPECT_TRUE(flash->isPlaying);
    // The flash was built at x 0 and has moved to the letter at x -2.
    EXPECT_NEAR(flash->transform()->position().x, -2, 1e-4);

    // Another letter while the first flash still plays: a second flash.
    drag({-2, 1}, {0, 1});
    EXPECT_EQ(planchette->currentWord, "AB");
    // The first flash is still busy on A, so the reader has to hold a second one for B.
    EXPECT_EQ(reader->lightCursors.size(), 2u);
    // A release on no letter reads nothing.
    drag({0, 1}, {0, -1});
    EXPECT_EQ(planchette->currentWord, "AB");
    // The flash rises to 6 and falls to nothing in about 1.9 s.
    t.runFor(2.2f);
    EXPECT_FALSE(flash->isPlaying);
    EXPECT_EQ(flash->lightCursor->intensity, 0);
}

TEST_F(OuijaTest, TheBufferWinsOnTheNameAndOnItsLocalSpellingAndTheEasterWordOnlyWithoutIt) {
    struct Case {
        const char* what;
        std::string father;
        std::vector<std::string> letters;
        bool name, easter;
    };
    // The first case feeds nine letters into a buffer of seven, so X and Q drop out and ABRAHAM
    // remains. The second leaves ZAVRAM, where the name is found behind another letter. The third
    // ends as BRAXHAM, which holds no name.
    const std::vector<Case> cases = {
        {"the name, after other letters", "ABRAHAM", {"X", "Q", "A", "B", "R", "A", "H", "A", "M"}, true, false},
        {"the name of the language's table", "AVRAM", {"Z", "A", "V", "R", "A", "M"}, true, false},
        {"a name broken by another letter", "ABRAHAM", {"A", "B", "R", "A", "X", "H", "A", "M"}, false, false},
        {"the easter word", "ABRAHAM", {"R", "U", "V", "E", "N", "T"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pack whose English table spells the name its own way.
        eng::test::TempFolder pack;
        // The blanks and the line break around the name are there to check that the planchette
        // trims it.
        pack.write("resources/English.txt", "oui_ja_father=A, " + c.father + " \n");
        // The language table has to come from this case's pack, so the open pack is closed first,
        // and the language is reset and chosen again once the new one is open.
        eng::Assets::instance().close();
        std::string err;
        ASSERT_TRUE(eng::Assets::instance().openPack(pack.path(), err)) << err;
        Localization::reset();
        Localization::setLanguage("English");
        // The planchette is shared by all cases, so letters and results of the previous one have
        // to go.
        planchette->currentWord.clear();
        planchette->okWord = planchette->okWordEaster = false;
        // The planchette takes up the new name during a frame, so the letters may only follow
        // after it.
        t.frames(1);
        EXPECT_EQ(planchette->wordFather, c.father) << "trimmed";
        // The buffer never gets shorter than seven: AVRAM has five letters but still gives 7.
        EXPECT_EQ(planchette->maxLength, int(std::max<size_t>(7, c.father.size())));
        for (const auto& l : c.letters) planchette->updateCurrentWord(l);
        EXPECT_EQ(planchette->okWord, c.name);
        EXPECT_EQ(planchette->okWordEaster, c.easter);
        EXPECT_LE(int(planchette->currentWord.size()), planchette->maxLength) << "a rolling buffer";
        if (c.name) EXPECT_TRUE(board()->isWriting) << "the board answers";
        // Lets the answer finish before the next case, with a cap in case it never does.
        for (int i = 0; i < 400 && board()->isWriting; ++i) t.frames(1);
        // Keep the game open for the next case.
        game->fadeOut = false;
        game->EnigmaOk = game->EasterOk = false;
    }
}

TEST_F(OuijaTest, TheNameIsAnsweredYesThenTheGameClosesAndSolvesItsEnigma) {
    // No pack or language is set up here, so the name is recognised with the fixture's own setup.
    for (const char* l : {"A", "B", "R", "A", "H", "A", "M"}) planchette->updateCurrentWord(l);
    ASSERT_TRUE(board()->isWriting);
    EXPECT_EQ(board()->currentWord, "yes");
    t.frames(5);
    EXPECT_FALSE(game->fadeOut) << "not while the board answers";
    // The win waits for the board to finish writing, and one further frame lets the game notice.
    for (int i = 0; i < 600 && board()->isWriting; ++i) t.frames(1);
    t.frames(1);
    EXPECT_TRUE(game->EnigmaOk);
    EXPECT_TRUE(game->fadeOut);
    // The fade-out ends with the board being destroyed. From then on `game`, `planchette` and
    // `reader` must not be used.
    for (int i = 0; i < 200 && t.find("board"); ++i) t.frames(1);
    EXPECT_EQ(t.find("board"), nullptr);
    // The enigmas are root objects beside the board, so they can still be asked once it is gone.
    EXPECT_TRUE(solved("03_06_grenier_E01"));
    EXPECT_FALSE(solved("03_06_grenier_E02"));
}

}  // namespace
