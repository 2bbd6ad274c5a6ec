// The stele reader: its spreads of two keys over the demo's stele picture.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/enigmas/ActionSteleComponent.h"
#include "tests/game/interface/BoxTestSupport.h"

namespace {

// Builds a stele from a list of text keys and returns it already open, with its first spread
// shown.
class SteleTest : public boxtest::BoxWorld {
protected:
    ActionSteleComponent* stele(const std::string& keys) {
        // `keys` is a JSON array written as text. The page texts start as "old left" and "old
        // right", so a side that is not written on opening is noticed.
        const std::string json = R"({"objects": [
          {"name": "texts", "components": [{"type": "Canvas"}], "children": [
            {"name": "left", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "old left"}]},
            {"name": "right", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "old right"}]},
            {"name": "title", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Title"}]}]},
          {"name": "stele", "components": [
            {"type": "AudioSource", "playOnAwake": false},
            {"type": "EnigmaComponent"},
            {"type": "MessageBoxComponent"},
            {"type": "ActionSteleComponent", "imgName": ["01_09_stele"], "isLocalized": false,
             "namesToDisplay": )" + keys + R"(,
             "uiTextL": "texts/left", "uiTextR": "texts/right", "uiTextTitle": "texts/title"}]}]})";
        EXPECT_EQ(t.load(json), 0) << json;
        t.frames(1);
        auto* s = t.find("stele")->getComponent<ActionSteleComponent>();
        s->doIt();
        for (int i = 0; i < 200 && !s->textOn; ++i) t.frames(1);
        EXPECT_TRUE(s->textOn);
        return s;
    }
    std::string left(ActionSteleComponent* s) { return s->uiTextL->text(); }
    std::string right(ActionSteleComponent* s) { return s->uiTextR->text(); }
    void turn(ActionSteleComponent* s, bool next) {
        // Turns within 0.25 s of the last one are ignored, so each turn first waits a little
        // longer than that.
        t.runFor(0.3f);
        s->ChangePage(next);
    }
};

TEST_F(SteleTest, ThreeKeysShowTwoThenOneThenClose) {
    ActionSteleComponent* s = stele(R"(["01_09_stele_1", "01_09_stele_2", "01_09_stele_3"])");
    EXPECT_EQ(left(s), "Here lived a family who loved the night.");
    EXPECT_EQ(right(s), "They left, but their light stayed behind.");
    // The index stands on the last key shown, not on the first: keys 0 and 1 are up, so it is 1.
    EXPECT_EQ(s->indiceCour, 1);
    EXPECT_TRUE(s->IsFirstPage());
    EXPECT_FALSE(s->IsLastPage());
    // The title takes its alpha from the page picture, so the two fade together.
    EXPECT_EQ(s->uiTextTitle->color().a, s->imgRend->color.a);

    turn(s, true);
    EXPECT_EQ(left(s), "Whoever reads this carries it on.");
    // The third key has no partner, so the right side is emptied instead of keeping the text of
    // the spread before.
    EXPECT_EQ(right(s), "");
    EXPECT_TRUE(s->IsLastPage());

    turn(s, false);  // back to the first spread
    EXPECT_EQ(left(s), "Here lived a family who loved the night.");
    EXPECT_EQ(right(s), "They left, but their light stayed behind.");
    // Going back from a spread of one key must land on 1 again; stepping back by the number of
    // keys shown would break the pairs.
    EXPECT_EQ(s->indiceCour, 1);

    // The first turn reaches the last spread, the second goes past it and closes.
    turn(s, true);
    turn(s, true);
    EXPECT_TRUE(s->fadeOut);
    for (int i = 0; i < 200 && s->img; ++i) t.frames(1);
    t.frames(1);
    EXPECT_TRUE(solved("stele"));
    // The codex gets one entry for the one picture, however many keys were read.
    EXPECT_TRUE(level->GameDataManager()->Codex().size() == 1);
}

TEST_F(SteleTest, OneKeyShowsOnTheLeftAndAnEmptyKeyLeavesTheLeftPage) {
    ActionSteleComponent* s = stele(R"(["01_09_stele_1"])");
    EXPECT_EQ(left(s), "Here lived a family who loved the night.");
    EXPECT_EQ(right(s), "");
    EXPECT_TRUE(s->IsLastPage());

    // The second spread holds just the empty key. The left side keeps its old text, while the
    // right, which has no key at all, is cleared.
    ActionSteleComponent* gap = stele(R"(["01_09_stele_1", "01_09_stele_2", ""])");
    turn(gap, true);
    EXPECT_EQ(left(gap), "Here lived a family who loved the night.");
    EXPECT_EQ(right(gap), "");
}

}  // namespace
