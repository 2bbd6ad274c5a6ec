// The codex panel as the demo rooms carry it: pictures through the books'
// bundle index only, the chapter's list (the first chapter with the
// prologue's documents), seven thumbnails at the opening and one a frame
// after, the chapter chosen at a room's start, the selectors, and the
// gamepad's moves with their repeat block.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "tests/game/interface/CodexTestSupport.h"

namespace {

using codextest::CodexWorld;

struct CodexScreenTest : CodexWorld {};

TEST_F(CodexScreenTest, PicturesComeFromTheBooksIndexAndNoEntryBecomesAPath) {
    struct Case {
        const char* entry;
        const char* language;
        const char* picture;  // sprite name, or empty for none
        bool logged;
    };
    const Case cases[] = {
        {"00_lettre_01", "English", "00_lettre_01_English", false},
        {"00_lettre_01", "French", "00_lettre_01_French", false},
        {"01_01_tableau", "French", "01_01_tableau", false},
        {"00_lettre_03", "English", "", false},
        {"../english/00_lettre_01", "English", "", true},
        {"..", "English", "", true},
        {"00_lettre_01/../00_lettre_02", "English", "", true},
        {"other\\01_01_tableau", "English", "", true},
        {"", "English", "", true},
    };
    for (const Case& c : cases) {
        Localization::setLanguage(c.language);
        t.log.clear();
        auto s = ScrollViewController::LoadPicture(c.entry);
        EXPECT_EQ(s ? s->name : std::string(), c.picture) << c.entry << " in " << c.language;
        EXPECT_EQ(t.log.contains("is not a picture name"), c.logged) << c.entry;
    }
}

TEST_F(CodexScreenTest, ChapterOneListsThePrologueTooSevenItemsAtOnceThenOneAFrame) {
    found({"00_lettre_01", "01_01_tableau", "02_plaque", "00_lettre_02", "01_a", "01_b", "01_c", "01_d", "01_e",
           "01_f", "01_g"});
    // The hall's selector chose its chapter at the room's start.
    ASSERT_EQ(ScrollViewController::currentZone, "01");
    ScrollViewController* sc = list();
    sc->initX = 75;
    openCodex();
    const std::vector<std::string> expected = {"00_lettre_01", "01_01_tableau", "00_lettre_02", "01_a", "01_b",
                                               "01_c",         "01_d",          "01_e",         "01_f", "01_g"};
    EXPECT_EQ(sc->codexCurrentZone, expected);
    EXPECT_EQ(sc->codexItems.size(), 7u);
    EXPECT_FLOAT_EQ(sc->viewportContent->sizeDelta().y, 1500);
    // The main picture holds the first document but stays clear until a click.
    ASSERT_NE(mainImage()->sprite(), nullptr);
    EXPECT_EQ(mainImage()->sprite()->name, "00_lettre_01_English");
    EXPECT_EQ(mainImage()->color(), eng::Color::clear());
    t.frames(1);
    EXPECT_EQ(sc->codexItems.size(), 8u);
    t.frames(2);
    ASSERT_EQ(sc->codexItems.size(), 10u);
    t.frames(1);
    EXPECT_EQ(sc->codexItems.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        const eng::Vec3 p = sc->codexItems[k]->transform()->localPosition();
        EXPECT_FLOAT_EQ(p.x, 75) << k;
        EXPECT_FLOAT_EQ(p.y, -75.0f - 150.0f * k) << k;
    }
    // Entries without a picture give thumbnails without one.
    ASSERT_EQ(sc->spriteList.size(), 10u);
    EXPECT_NE(sc->spriteList[2], nullptr);
    EXPECT_EQ(sc->spriteList[3], nullptr);

    // Reopening rebuilds the list, the old thumbnails gone.
    panelObject()->sendMessage("Close", {}, false);
    openCodex();
    t.frames(4);
    EXPECT_EQ(thumbnails().size(), 10u);
    EXPECT_EQ(panelObject()->transform()->find("List/Viewport/Content")->children().size(), 10u);
}

TEST_F(CodexScreenTest, AChaptersFirstRoomSwitchesTheCodexOnlyWhenItHasASelector) {
    ScrollViewController::ResetStatics();
    loadCanvas("00_01_depart");
    EXPECT_EQ(ScrollViewController::currentZone, "00");
    EXPECT_TRUE(zone("00")->isOn());
    loadCanvas("01_01_hall");
    EXPECT_EQ(ScrollViewController::currentZone, "01");
    EXPECT_TRUE(zone("01")->isOn());
    EXPECT_FALSE(zone("00")->isOn());
    // The player goes back to the prologue; the chapter's next room keeps it.
    ScrollViewController::currentZone = "00";
    loadCanvas("01_09_remise");
    EXPECT_EQ(ScrollViewController::currentZone, "00");
    EXPECT_TRUE(zone("00")->isOn());
    // A chapter without a selector leaves the choice as it was.
    loadCanvas("02_07_SACRISTIE");
    EXPECT_EQ(ScrollViewController::currentZone, "00");
}

TEST_F(CodexScreenTest, TheShownChaptersSelectorEmptiesTheListAndRebuildsItOnTheNextClick) {
    found({"00_lettre_01", "01_01_tableau"});
    openCodex();
    thumbnails()[1]->click();
    EXPECT_EQ(mainImage()->color(), eng::Color::white());
    EXPECT_EQ(mainImage()->sprite()->name, "01_01_tableau");

    CodexZoneSelector* one = zone("01");
    one->click();
    EXPECT_FALSE(one->isOn());
    EXPECT_EQ(ScrollViewController::currentZone, "");
    EXPECT_EQ(mainImage()->color(), eng::Color::clear());
    t.frames(1);
    EXPECT_TRUE(thumbnails().empty());
    // The clicked selector's entry is the selection.
    EXPECT_EQ(selection()->cur_button.get(), one->gameObject());

    one->click();
    EXPECT_TRUE(one->isOn());
    EXPECT_EQ(thumbnails().size(), 2u);
    // The other chapter's selector goes dark when a chapter is chosen elsewhere.
    zone("00")->click();
    t.frames(1);
    EXPECT_TRUE(zone("00")->isOn());
    EXPECT_FALSE(one->isOn());
    EXPECT_EQ(list()->codexCurrentZone, std::vector<std::string>{"00_lettre_01"});

    // In view, a touch on the first chapter's selector clicks it; so does the mouse.
    panelObject()->transform()->setLocalPosition({0, 0, 0});
    t.frames(1);
    frameWith([](eng::InputDevices& d) { d.touchDown(1, {170, 360}); });
    frameWith([](eng::InputDevices& d) { d.touchUp(1, {170, 360}); });
    EXPECT_TRUE(one->isOn());
    EXPECT_EQ(list()->codexCurrentZone.size(), 2u);
    frameWith([](eng::InputDevices& d) {
        d.mouseMoveEvent({170, 490});
        d.mouseButtonEvent(0, true);
    });
    frameWith([](eng::InputDevices& d) { d.mouseButtonEvent(0, false); });
    EXPECT_TRUE(zone("00")->isOn());
    EXPECT_EQ(list()->codexCurrentZone.size(), 1u);
}

// Ten documents come seven at the opening and one a frame after; the
// chapter switched off before the last three stays empty.
TEST_F(CodexScreenTest, AChapterSwitchedOffWhileItsThumbnailsAreComingStaysEmpty) {
    found({"01_a", "01_b", "01_c", "01_d", "01_e", "01_f", "01_g", "01_h", "01_i", "01_j"});
    openCodex();
    ASSERT_EQ(list()->codexItems.size(), 7u);
    zone("01")->click();
    t.frames(4);
    EXPECT_TRUE(thumbnails().empty());
    EXPECT_TRUE(list()->codexItems.empty());
    EXPECT_EQ(panelObject()->transform()->find("List/Viewport/Content")->children().size(), 0u);
    // Chosen again, it comes back whole.
    zone("01")->click();
    t.frames(4);
    EXPECT_EQ(thumbnails().size(), 10u);
}

TEST_F(CodexScreenTest, TheGamepadMovesOncePerPressOrOnceEveryThirteenFramesOfStick) {
    found({"00_lettre_01", "01_01_tableau", "00_lettre_02", "01_a", "01_b"});
    useGamepad();
    openCodex();
    t.frames(2);
    CodexMenuController* sel = selection();
    // The two selectors' frames first, then the thumbnails as they started.
    ASSERT_EQ(sel->buttons.size(), 7u);
    announce(InputManager::KeyName::DPad_Left);
    EXPECT_EQ(sel->curIndex, 0);
    t.frames(14);
    announce(InputManager::KeyName::DPad_Down);
    EXPECT_EQ(sel->curIndex, 1);
    // A second press inside the block is ignored.
    announce(InputManager::KeyName::DPad_Down);
    EXPECT_EQ(sel->curIndex, 1);
    t.frames(13);
    announce(InputManager::KeyName::DPad_Down);
    EXPECT_EQ(sel->curIndex, 2);
    EXPECT_EQ(sel->cur_button->getComponent<ItemCodexComponent>(), thumbnails()[0]);
    // The activation shows the thumbnail's document.
    announce(InputManager::KeyName::ActionRight);
    EXPECT_EQ(mainImage()->color(), eng::Color::white());
    EXPECT_EQ(mainImage()->sprite()->name, "00_lettre_01_English");
    // DPad_Right jumps to the sixth entry.
    announce(InputManager::KeyName::DPad_Right);
    EXPECT_EQ(sel->curIndex, 5);

    // The stick held down: one move, then one every 13 frames.
    t.frames(14);
    announce(InputManager::KeyName::DPad_Left);
    frameWith([this](eng::InputDevices& d) { d.padAxisEvent(padSlot, eng::PadAxis::LeftY, 1); });
    const float down = manager->axis.y < 0 ? 1.0f : -1.0f;
    frameWith([this, down](eng::InputDevices& d) { d.padAxisEvent(padSlot, eng::PadAxis::LeftY, down); });
    std::vector<int> moves;
    int last = sel->curIndex;
    for (int f = 0; f < 40 && sel->curIndex < 6; ++f) {
        t.frames(1);
        if (sel->curIndex != last) moves.push_back(f);
        last = sel->curIndex;
    }
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves[1] - moves[0], 13);
    EXPECT_EQ(moves[2] - moves[1], 13);
    frameWith([this](eng::InputDevices& d) { d.padAxisEvent(padSlot, eng::PadAxis::LeftY, 0); });

    // Off the codex page nothing moves.
    screens()->setCurMenu(MainMenuController::CurrentMenu::None);
    t.frames(14);
    const int at = sel->curIndex;
    announce(InputManager::KeyName::DPad_Down);
    EXPECT_EQ(sel->curIndex, at);
}

TEST_F(CodexScreenTest, ACraftedEntryWithAWayUpIsShownWithoutAPicture) {
    found({"01_01_tableau", "01_../../english/00_lettre_01", "00_..\\x", "../../../../etc/passwd"});
    openCodex();
    EXPECT_TRUE(t.log.contains("is not a picture name"));
    ScrollViewController* sc = list();
    // The last names no chapter of the codex and is not listed at all.
    ASSERT_EQ(sc->spriteList.size(), 3u);
    EXPECT_NE(sc->spriteList[0], nullptr);
    EXPECT_EQ(sc->spriteList[1], nullptr);
    EXPECT_EQ(sc->spriteList[2], nullptr);
    t.frames(1);
    ASSERT_EQ(thumbnails().size(), 3u);
    thumbnails()[1]->click();
    // A white main image without a picture opens no close-up.
    sc->Zoom();
    EXPECT_FALSE(zoom()->gameObject()->activeSelf());
}

}  // namespace
