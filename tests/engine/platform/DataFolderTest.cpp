/*
 * Checks where the data folder lies by default, what opening it does on disk and which names it
 * turns into paths. The open folder is process-wide state reached through static calls, so the
 * tests that open one end with reset() and leave nothing open for the next. Environment changes
 * are scoped for the same reason.
 */
#include "engine/platform/DataFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace eng {
namespace {

// Sets or clears an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change because setenv may invalidate the pointer from
        // getenv. An empty old_ means the variable was unset, which is not the same as set to
        // empty text.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Held as a pointer, so the name must outlive this object; the string literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataFolder, DefaultFollowsXdgDataHomeWhenAbsoluteElseHome) {
    ScopedEnv home("HOME", "/home/ghost");
    struct Case {
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/data/xdg", "/data/xdg/velmor"},
        {nullptr, "/home/ghost/.local/share/velmor"},
        {"", "/home/ghost/.local/share/velmor"},
        {"relative/xdg", "/home/ghost/.local/share/velmor"},
    };
    for (auto& c : cases) {
        // A null xdg unsets the variable while "" sets it to empty text, so the two cases test
        // different states.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DataFolder::defaultPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(DataFolder, OpenMakesTheFolderAndNamesItsFiles) {
    test::TempFolder tmp;
    std::string err;
    ASSERT_TRUE(DataFolder::open(tmp / "a/b/velmor", &err)) << err;
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "a/b/velmor"));
    EXPECT_EQ(DataFolder::file("settings.velmor"), tmp / "a/b/velmor/settings.velmor");
    // Each of these names the folder itself, its parent or something not directly inside it, so
    // the answer is an empty path.
    for (const char* bad : {"", ".", "..", "../settings.velmor", "sub/file", "/etc/passwd"})
        EXPECT_EQ(DataFolder::file(bad), "") << bad;

    // A folder that cannot be made leaves the earlier one in use.
    tmp.write("file", "x");
    EXPECT_FALSE(DataFolder::open(tmp / "file", &err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(DataFolder::path(), tmp / "a/b/velmor");
    DataFolder::reset();
    EXPECT_EQ(DataFolder::file("settings.velmor"), "");
}

TEST(DataFolder, OpeningItRemovesWhatKilledWritesLeft) {
    test::TempFolder tmp;
    pid_t child = ::fork();
    // _exit leaves without running exit handlers copied from the test process. Once waitpid has
    // reaped the child, its id belongs to no running process, which marks the file as left over.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string left = ".USER_saveFile.json.tmp-" + std::to_string(child) + "-0";
    tmp.write(left, "half a save");
    tmp.write("USER_saveFile.json", "the save");
    test::LogCapture log;
    std::string err;
    ASSERT_TRUE(DataFolder::open(tmp.path(), &err)) << err;
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{"USER_saveFile.json"});
    EXPECT_TRUE(log.contains("removed 1 temporary file of unfinished writes"));
    DataFolder::reset();
}

}  // namespace
}  // namespace eng
