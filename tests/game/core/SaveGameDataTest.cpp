/*
 * Pins the stream format of saves and settings from several sides. Fixed sizes, offsets and a
 * complete byte sequence hold the written layout, and round trips over sample records hold the
 * content. Cut, altered or mismatched streams have to end in a FormatError or, for a flipped bit,
 * possibly in a readable save. The record types are also checked alone, mainly for the difference
 * between an empty text and one without a value.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/core/SaveFormat.h"
#include "tests/peers/nrbf/SampleTrees.h"
#include "tests/support/TestWorld.h"

using namespace Velmor;

namespace {

// Overwrites in place, so both texts must have the same length: the streams store string lengths,
// and later records would shift otherwise. The loop adds to `i` instead of subtracting from the
// size, so an input shorter than `from` gives no pass rather than an unsigned wrap-around.
std::vector<uint8_t> replaceAll(std::vector<uint8_t> bytes, const std::string& from, const std::string& to) {
    EXPECT_EQ(from.size(), to.size());
    for (size_t i = 0; i + from.size() <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, from.data(), from.size()) == 0)
            std::memcpy(bytes.data() + i, to.data(), to.size());
    return bytes;
}

SaveGameData roundTrip(const SaveGameData& s) { return readSaveGameData(writeSaveGameData(s)); }

}  // namespace

TEST(SaveRecords, AFreshObjectRecordHasEmptyTextsAndZeros) {
    BaseObjectData o;
    for (const Text* t : {&o.className, &o.objectId, &o.prefabName, &o.originLevel, &o.currentLevel,
                          &o.isPossessible, &o.isKinematic})
        EXPECT_EQ(*t, Text("")) << "an empty text, not one without a value";
    EXPECT_EQ(eng::Vec3(o.position), eng::Vec3(0, 0, 0));
    // The all-zero quaternion, not the identity.
    EXPECT_EQ(eng::Quat(o.rotation), eng::Quat(0, 0, 0, 0));
    EXPECT_EQ(o.ToString(), "");
    o.objectId = "lamp_3";
    EXPECT_EQ(o.ToString(), "lamp_3");
}

TEST(SaveRecords, OnlyExactlyOneIsTrue) {
    // The near misses show that the text is compared, not parsed: " 1" and "01" would be one as
    // numbers, and "true" would be true as a word.
    const std::vector<std::pair<Text, bool>> cases = {
        {"1", true}, {"0", false}, {"", false}, {"true", false}, {" 1", false}, {"01", false}, {std::nullopt, false}};
    for (const auto& [text, truth] : cases) {
        BaseObjectData o;
        o.isKinematic = text;
        o.isPossessible = text;
        EXPECT_EQ(o.kinematic(), truth) << text.value_or("(no value)");
        EXPECT_EQ(o.possessible(), truth) << text.value_or("(no value)");
    }
}

TEST(SaveRecords, ConversionsCopyComponentsUnchanged) {
    MyVector3 v(eng::Vec3(-3.25f, 1.5f, -4));
    EXPECT_EQ(eng::Vec3(v), eng::Vec3(-3.25f, 1.5f, -4));
    // If the conversion normalised, this would come back as (0, 0, 0, 1).
    MyQuaternion q(eng::Quat(0, 0, 0, 2));  // not normalised
    EXPECT_EQ(eng::Quat(q), eng::Quat(0, 0, 0, 2));
}

// The layout of the game's own files: an empty save is 1565 bytes with its
// landmarks where they are...
TEST(SaveStream, WritesTheGamesLayout) {
    auto save = writeSaveGameData(SaveGameData());
    // Fatal on purpose: the fixed offsets below are in range only for this size.
    ASSERT_EQ(save.size(), 1565u);
    EXPECT_EQ(save[0x3db], 0x0a);  // curLevel: null
    EXPECT_EQ(save[0x3fe], 0x04);  // the first list's class record
    EXPECT_EQ(save[0x5e4], 0x11);  // the shared empty string array
    EXPECT_EQ(save[0x5ed], 0x07);  // the empty array of entries
    // 0x61c is 1564, the last byte of the 1565, so the end marker closes the stream with nothing
    // after it.
    EXPECT_EQ(save[0x61c], 0x0b);
    // 0x17 is 23: a 17 byte header, then one byte for the record kind, four for the library id and
    // one for the length of the name.
    const std::string lib(reinterpret_cast<const char*>(&save[0x17]), kGameLibrary.size());
    EXPECT_EQ(lib, kGameLibrary);
    // Lists name the system library as the game's files do, never as the
    // runtime that reads them may.
    const std::string text(save.begin(), save.end());
    EXPECT_NE(text.find("List`1[[System.String, mscorlib, Version=2.0.0.0, Culture=neutral, "
                        "PublicKeyToken=b77a5c561934e089]]"),
              std::string::npos);
    EXPECT_EQ(text.find("4.0.0.0"), std::string::npos);
}

// ... and default settings are these 184 bytes.
TEST(Settings, DefaultsWriteTheGamesBytes) {
    {
        std::vector<uint8_t> want = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0, 12, 2, 0, 0, 0, 0x46};
        want.insert(want.end(), kGameLibrary.begin(), kGameLibrary.end());
        auto add = [&](std::initializer_list<uint8_t> b) { want.insert(want.end(), b); };
        // One length byte is enough because the strings written here are all shorter than 128
        // bytes.
        auto str = [&](const char* s) {
            want.push_back(uint8_t(std::strlen(s)));
            want.insert(want.end(), s, s + std::strlen(s));
        };
        add({5, 1, 0, 0, 0});
        str("GameSettings");
        add({4, 0, 0, 0});
        // The member names come first and the values follow in the same order, so a reordered
        // member changes both parts.
        for (const char* m : {"Sound", "Music", "brightness", "language"}) str(m);
        add({0, 0, 0, 1, 0x0b, 0x0b, 0x0b, 2, 0, 0, 0});
        // The bytes 0, 0, 0x80, 0x3f are 1.0f in little-endian order, once for each volume; the
        // four zeros after them are the brightness.
        add({0, 0, 0x80, 0x3f, 0, 0, 0x80, 0x3f, 0, 0, 0, 0, 6, 3, 0, 0, 0});
        str("English");
        add({0x0b});
        EXPECT_EQ(writeGameSettings(GameSettings()), want);
        // The sum is 23 bytes up to the library name, 70 for the name, 22 for the class head, 32
        // for the member names, 11 for their types, 17 for the numbers and the string's head, 8
        // for "English" and 1 for the end.
        EXPECT_EQ(want.size(), 184u);
    }
}

TEST(SaveStream, AListWithCapacityEightAndThreeEntriesReadsBackAsThoseThree) {
    SaveGameData s;
    // Set apart from the number of entries, so that a reader which sized the list by its capacity
    // would return five entries too many.
    s.rooms->setCapacity(8);
    for (const char* r : {"01_01_A", "01_02_B", "01_03_C"}) s.rooms->add(std::string(r));
    SaveGameData back = roundTrip(s);
    ASSERT_TRUE(back.rooms);
    EXPECT_EQ(back.rooms->items(), (std::vector<Text>{"01_01_A", "01_02_B", "01_03_C"}));
    EXPECT_EQ(back.rooms->capacity(), 8);
    // Three additions give version 3, so the earlier setCapacity() call is not counted.
    EXPECT_EQ(back.rooms->version(), 3);
}

TEST(SaveStream, ACurLevelWithoutValueReadsBackWithoutValue) {
    SaveGameData back = roundTrip(SaveGameData());
    EXPECT_FALSE(back.curLevel.has_value());
    SaveGameData empty;
    empty.curLevel = "";
    EXPECT_EQ(roundTrip(empty).curLevel, Text(""));
}

TEST(SaveStream, EverySampleTreeReadsBackTheSame) {
    for (const std::string& name : sample::saveTrees())
        EXPECT_EQ(sample::difference(sample::save(name), roundTrip(sample::save(name))), "") << name;
    for (const std::string& name : sample::settingsTrees())
        EXPECT_EQ(sample::difference(sample::settings(name), readGameSettings(writeGameSettings(sample::settings(name)))),
                  "")
            << name;
}

TEST(SaveStream, ReadsTheSystemLibraryOfEitherVersion) {
    // Both version texts are 15 characters long, as replaceAll() requires.
    auto bytes = replaceAll(writeSaveGameData(sample::save("typical")), "Version=2.0.0.0", "Version=4.0.0.0");
    EXPECT_EQ(sample::difference(sample::save("typical"), readSaveGameData(bytes)), "");
}

TEST(SaveStream, RefusesAStreamOfTheOtherRecord) {
    // Written as try and catch because the message is checked too, which EXPECT_THROW alone cannot
    // do.
    try {
        readSaveGameData(writeGameSettings(GameSettings()));
        FAIL();
    } catch (const eng::nrbf::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("expected an instance of Velmor.SaveGameData"), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(readGameSettings(writeSaveGameData(SaveGameData())), eng::nrbf::FormatError);
    EXPECT_EQ(streamRoot(eng::nrbf::readTree(writeGameSettings(GameSettings()))), StreamRoot::GameSettings);
    EXPECT_EQ(streamRoot(eng::nrbf::readTree(writeSaveGameData(SaveGameData()))), StreamRoot::SaveGameData);
}

// Damaged saves: every cut and every flipped bit of a real save gives an
// error or a save, never a crash or any other failure.
TEST(SaveStream, CutsAndFlippedBitsGiveAnErrorOrASave) {
    for (const char* name : {"nulls", "french"}) {
        const auto good = writeSaveGameData(sample::save(name));
        // The cut runs from an empty stream to one that lacks just its last byte, and every one of
        // these must be refused.
        for (size_t cut = 0; cut < good.size(); ++cut)
            EXPECT_THROW(readSaveGameData(std::span(good.data(), cut)), eng::nrbf::FormatError) << name << " " << cut;
        // A flipped bit may still leave a valid stream, for instance with one letter of a text
        // changed, so success is accepted here. Only an exception of another type counts as a
        // failure.
        for (size_t i = 0; i < good.size(); ++i)
            for (int bit = 0; bit < 8; ++bit) {
                auto bad = good;
                bad[i] ^= uint8_t(1u << bit);
                try {
                    readSaveGameData(bad);
                } catch (const eng::nrbf::FormatError&) {
                } catch (const std::exception& e) {
                    ADD_FAILURE() << name << " byte " << i << " bit " << bit << ": " << e.what();
                }
            }
    }
}

TEST(Settings, NewSettingsLogBothVolumesAndReadSettingsLogNothing) {
    eng::test::LogCapture log;
    GameSettings gs;
    EXPECT_TRUE(log.contains("SETTING SOUND TO:1"));
    EXPECT_TRUE(log.contains("SETTING MUSIC TO:1"));
    EXPECT_EQ(gs.brightness, 0);
    EXPECT_EQ(gs.language, Text("English"));
    // The sample is built and written before the log is cleared, because creating new settings
    // logs both volumes and would hide whether reading does.
    auto bytes = writeGameSettings(sample::settings("settings-french"));
    log.clear();
    GameSettings back = readGameSettings(bytes);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(back.sound(), -1);  // "not set" survives saving and loading
    EXPECT_EQ(back.music(), 0.35f);
    EXPECT_EQ(back.language, Text("French"));
}
