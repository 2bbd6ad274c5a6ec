/*
 * Checks the key-value store behind the game's preferences. Changes stay in memory and mark the
 * store as pending until a world frame ends or save() is called, which writes the file. The tests
 * load a second store from the same file to see what was really written. A file that cannot be
 * read in full is kept under a name ending in .damaged, so that a later write does not destroy the
 * only copy.
 */
#include "engine/platform/Preferences.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/platform/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

using test::TempFolder;

class PreferencesTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::string file = dir / Preferences::kFileName;
    test::LogCapture log;

    // A store that is flushed by a world's frames, as in the game.
    struct Running {
        explicit Running(const std::string& f) : prefs(f) {
            prefs.load();
            world.addSystem(&prefs);
        }
        // This body runs before either member is destroyed, so the world lets go of prefs while
        // both still exist.
        ~Running() { world.removeSystem(&prefs); }
        void frame() { world.frame(0.02f); }
        Preferences prefs;
        World world;
    };
};

TEST_F(PreferencesTest, ValuesSurviveARestart) {
    {
        Running run(file);
        run.prefs.setInt("LoggedIn", 1);
        run.prefs.setString("Reader", "CgkI-reader-000001");
        run.prefs.setString("Texte", "Chargement... été");
        run.prefs.setFloat("f", 0.1f);
        // Negative zero equals zero and NaN does not equal itself, so the checks below use signbit
        // and isnan instead of comparing. JSON has no number for NaN or infinity, so the file must
        // hold them in some other form.
        run.prefs.setFloat("negzero", -0.0f);
        run.prefs.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        run.prefs.setFloat("inf", -std::numeric_limits<float>::infinity());
        // The smallest int has no positive counterpart, so reading its digits as an int and then
        // negating would overflow.
        run.prefs.setInt("min", std::numeric_limits<int>::min());
        run.frame();
    }
    Preferences again(file);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.getInt("LoggedIn"), 1);
    EXPECT_EQ(again.getString("Reader"), "CgkI-reader-000001");
    EXPECT_EQ(again.getString("Texte"), "Chargement... été");
    EXPECT_EQ(again.getFloat("f"), 0.1f);
    EXPECT_TRUE(std::signbit(again.getFloat("negzero")));
    EXPECT_TRUE(std::isnan(again.getFloat("nan")));
    EXPECT_EQ(again.getFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(again.getInt("min"), std::numeric_limits<int>::min());
    // A key read as another type gives the fallback; a missing key too.
    EXPECT_EQ(again.getInt("Reader", -7), -7);
    EXPECT_EQ(again.getString("LoggedIn", "none"), "none");
    EXPECT_FALSE(again.hasKey("Family"));
    EXPECT_EQ(again.getInt("Family", 3), 3);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(PreferencesTest, WritesOnlyAtTheFrameEndAndOnlyWhenSomethingChanged) {
    Running run(file);
    run.prefs.setInt("LoggedIn", 1);
    run.prefs.setInt("LoggedIn", 0);
    run.prefs.setInt("LoggedIn", 1);
    EXPECT_FALSE(fileExists(file)) << "nothing is written inside the frame";
    run.frame();
    ASSERT_TRUE(fileExists(file));

    // Setting what is already there, or changing a value and changing it
    // back within the frame, is no change: the file is not written again
    // (it would come back if it were).
    std::filesystem::remove(file);
    // The comparison is with what was last written: going from 1 to 0 and back ends at the stored
    // 1. That the file is gone from the disk is not noticed.
    run.prefs.setInt("LoggedIn", 1);
    run.prefs.setInt("LoggedIn", 0);
    run.prefs.setInt("LoggedIn", 1);
    // A key made and deleted within one frame ends absent, as it began.
    run.prefs.setFloat("nothing", 0.0f);
    run.prefs.deleteKey("nothing");
    run.prefs.deleteKey("never there");
    run.frame();
    EXPECT_FALSE(fileExists(file));
    // A real change brings the file back, which shows that the store had not simply stopped
    // writing.
    run.prefs.setInt("LoggedIn", 2);
    run.frame();
    EXPECT_TRUE(fileExists(file));

    // A type change with the same bits is a change.
    run.prefs.setFloat("LoggedIn", 1.0f);
    EXPECT_TRUE(run.prefs.pending());
    // save() writes at once, without a frame, and clears the pending mark on success.
    EXPECT_TRUE(run.prefs.save());
    EXPECT_FALSE(run.prefs.pending());
}

TEST_F(PreferencesTest, AFailedWriteKeepsTheOldFileAndTriesAgainNextFrame) {
    Running run(file);
    run.prefs.setInt("LoggedIn", 1);
    run.frame();
    const std::string before = dir.read(Preferences::kFileName);
    {
        // The write fails after ten bytes, so the new file is begun but never complete.
        ScopedWriteFaults faults({.failWriteAfter = 10});
        run.prefs.setString("Family", "CgkI-family-000001");
        run.frame();
        run.frame();
        EXPECT_EQ(dir.read(Preferences::kFileName), before);
        EXPECT_TRUE(run.prefs.pending());
    }
    // Both frames in the block tried and failed. Logging only the first keeps a lasting fault from
    // adding a line every frame.
    EXPECT_EQ(log.count(LogLevel::Error), 1) << "one line for a run of failures";
    // Nothing is set before this frame; the change still pending from the failed writes is enough
    // to make it try again.
    run.frame();
    EXPECT_FALSE(run.prefs.pending());
    Preferences again(file);
    again.load();
    EXPECT_EQ(again.getString("Family"), "CgkI-family-000001");
}

TEST_F(PreferencesTest, ADamagedFileIsSetAsideNotOverwritten) {
    // The texts fail at different depths. "[1, 2, 3]" and "{"version": 1}" are valid JSON, but the
    // first is not an object and the second has no values. A file of zero length counts as damaged
    // too, not as an empty store.
    const std::string damaged[] = {"{\"values\": {\"LoggedIn\": {\"int\": 1}", "not json at all", "[1, 2, 3]",
                                   "{\"version\": 1}", std::string("\0\0\0", 3), ""};
    int n = 0;
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        dir.write(Preferences::kFileName, bytes);
        Preferences prefs(file);
        EXPECT_FALSE(prefs.load());
        EXPECT_EQ(prefs.size(), 0u);
        EXPECT_TRUE(log.contains(file)) << "the log names the file";
        EXPECT_FALSE(fileExists(file));
        ++n;
        // The first copy ends in .damaged, the second in .damaged-2, the third in .damaged-3.
        const std::string aside = n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
        EXPECT_EQ(dir.read(std::string(Preferences::kFileName) + aside), bytes) << "earlier copies are kept too";
        // The store works on: a change writes a fresh file.
        prefs.setInt("LoggedIn", 1);
        EXPECT_TRUE(prefs.save());
        Preferences again(file);
        EXPECT_TRUE(again.load());
        EXPECT_EQ(again.getInt("LoggedIn"), 1);
        // Only the fresh file is removed. The damaged copies stay, so the next case has to find a
        // free name.
        std::filesystem::remove(file);
        // Without this, a line from an earlier case would satisfy the next check for the file
        // name.
        log.clear();
    }
}

TEST_F(PreferencesTest, DamagedEntriesAreDroppedAndTheRestKept) {
    // Three of the seven entries survive: LoggedIn, Reader and f. The others are dropped one by
    // one: 99999999999 is over the int limit of 2147483647, "wrong" has a number as text, "two"
    // claims two types, and 1e300 is beyond the float limit of about 3.4e38.
    const std::string text = R"({"version": 1, "values": {
        "LoggedIn": {"int": 1},
        "Reader": {"text": "CgkI-reader"},
        "big": {"int": 99999999999},
        "wrong": {"text": 5},
        "two": {"int": 1, "text": "a"},
        "f": {"float": 0.5},
        "hugefloat": {"float": 1e300}}})";
    dir.write(Preferences::kFileName, text);
    {
        Running run(file);
        EXPECT_EQ(run.prefs.size(), 3u);
        EXPECT_TRUE(log.contains("\"big\""));
        EXPECT_TRUE(log.contains("\"wrong\""));
        // The file did load, but dropping entries loses data, so the full original is copied aside
        // as well.
        EXPECT_EQ(dir.read(std::string(Preferences::kFileName) + ".damaged"), text);
        // What was kept is written back without waiting for a change.
        run.frame();
    }
    Preferences again(file);
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.getInt("LoggedIn"), 1);
    EXPECT_EQ(again.getString("Reader"), "CgkI-reader");
    EXPECT_EQ(again.getFloat("f"), 0.5f);
    EXPECT_FALSE(again.hasKey("big"));
}

TEST_F(PreferencesTest, TextThatIsNotUtf8IsRefusedAndTheStoreStillSaves) {
    Preferences prefs(file);
    prefs.setString("Reader", "ok");
    // In order: a byte that UTF-8 never uses, a lead byte with nothing after it, an overlong form
    // of "/", a surrogate, and a three-byte character cut off after two.
    for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "a\xe2\x82"}) {
        prefs.setString("bad", bad);
        EXPECT_FALSE(prefs.hasKey("bad")) << "refused";
    }
    // Keys are held to the same rule as values, so the size stays at 1.
    prefs.setString("\xff", "key is bad");
    EXPECT_EQ(prefs.size(), 1u);
    EXPECT_TRUE(log.contains("not UTF-8"));
    // Bad text is stopped on the way in, so one refused value cannot make later saves fail.
    EXPECT_TRUE(prefs.save());
}

}  // namespace
}  // namespace eng
