/*
 * Checks whole-file reads and writes in a real temporary folder. A write fills a temporary file
 * beside the target, and a rename then puts it in place, so the target holds either the old bytes
 * or the new ones. Injected faults make a chosen step fail, and folder listings show whether a
 * temporary file stayed behind. Temporary names carry the writer's process id, which lets the
 * clean-up tell an interrupted write from one that another process still has under way.
 */
#include "engine/platform/Files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/support/TempFolder.h"

namespace eng {
namespace {

using test::TempFolder;

// At 200000 bytes, the fault set to half the size strikes after 100000, so a large part of the new
// text has been written by then.
std::string bigText() {
    std::string s;
    for (int i = 0; i < 200000; ++i) s += char('a' + i % 26);
    return s;
}

TEST(AtomicWrite, CreatesAndReplacesWholeFiles) {
    TempFolder dir;
    const std::string file = dir / "USER_saveFile.json";
    // The length of 9 is needed because the first byte is zero: without it the string would end
    // there and be empty.
    const std::string binary("\0\x01\xff\n\r\0end", 9);
    std::string err;
    ASSERT_TRUE(writeFileAtomic(file, binary, &err)) << err;
    EXPECT_EQ(readFile(file), binary);
    ASSERT_TRUE(writeFileAtomic(file, "short", &err)) << err;
    EXPECT_EQ(readFile(file), "short");
    // Empty text is valid content. The read then gives an empty string, which differs from the
    // empty result of a failed read.
    ASSERT_TRUE(writeFileAtomic(file, "", &err)) << err;
    EXPECT_EQ(readFile(file), "");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"USER_saveFile.json"});
}

TEST(AtomicWrite, KeepsThePermissionsOfTheFileItReplaces) {
    TempFolder dir;
    const std::string file = dir / "settings.velmor";
    dir.write("settings.velmor", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // The rename puts a different file under the old name, so the mode has to be carried over;
    // otherwise a 0600 file would come out with default permissions.
    ASSERT_TRUE(writeFileAtomic(file, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each fault strikes a step before the rename: the old file must stay as
// it was, byte for byte, and no temporary file may be left behind.
TEST(AtomicWrite, AFailureBeforeTheRenameLeavesTheOldFileWhole) {
    const std::string next = bigText();
    struct Case {
        const char* name;
        WriteFaults faults;
    } cases[] = {
        {"write fails half-way", {.failWriteAfter = (long long)(next.size() / 2)}},
        {"write fails at once", {.failWriteAfter = 0}},
        {"sync fails", {.failSync = true}},
        {"rename fails", {.failRename = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string file = dir / "USER_saveFile.json";
        dir.write("USER_saveFile.json", "the old save");
        std::string err;
        {
            ScopedWriteFaults faults(c.faults);
            EXPECT_FALSE(writeFileAtomic(file, next, &err));
        }
        // The message must hold the full path of the target. The temporary file's path would not
        // match, since it has a dot before the name.
        EXPECT_NE(err.find(file), std::string::npos) << err;
        EXPECT_EQ(dir.read("USER_saveFile.json"), "the old save");
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"USER_saveFile.json"});
        // Once the fault is gone the same write goes through.
        EXPECT_TRUE(writeFileAtomic(file, next, &err)) << err;
        EXPECT_EQ(dir.read("USER_saveFile.json"), next);
    }
}

TEST(AtomicWrite, AFolderSyncFailureIsReportedThoughTheNewFileIsInPlace) {
    TempFolder dir;
    const std::string file = dir / "f";
    dir.write("f", "old");
    std::string err;
    {
        ScopedWriteFaults faults({.failFolderSync = true});
        // The folder is synced after the rename, so the name already leads to the new bytes. False
        // here means that the change may not outlast a power loss, not that the old file is still
        // there.
        EXPECT_FALSE(writeFileAtomic(file, "new", &err));
    }
    EXPECT_NE(err.find("synced"), std::string::npos) << err;
    EXPECT_EQ(dir.read("f"), "new");
}

TEST(AtomicWrite, FailsWhereNoFileCanBeMade) {
    TempFolder dir;
    dir.write("plain", "a regular file");
    std::string err;
    // A parent that is a regular file stops the write even for root.
    EXPECT_FALSE(writeFileAtomic(dir / "plain/settings.velmor", "x", &err));
    EXPECT_FALSE(err.empty());
    // A missing parent folder is not made on the way; the write just fails.
    EXPECT_FALSE(writeFileAtomic(dir / "missing/settings.velmor", "x", &err));
    // A folder in the way is not replaced.
    std::filesystem::create_directory(dir / "sub");
    EXPECT_FALSE(writeFileAtomic(dir / "sub", "x", &err));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    EXPECT_EQ(dir.read("plain"), "a regular file");
}

TEST(AtomicWrite, FailsInAReadOnlyFolder) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, where permission bits do not stop writes; the failure path is "
                        "covered by the fault-injection and regular-file-parent tests";
    TempFolder dir;
    dir.write("f", "old");
    // Making or renaming a file needs write permission on the folder, not on the file, so the
    // folder is what gets locked. The mode is put back below so that its content can be removed
    // again.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    std::string err;
    EXPECT_FALSE(writeFileAtomic(dir / "f", "new", &err));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(dir.read("f"), "old");
}

// A process id that is free: a child that has already ended.
long endedProcess() {
    // Waiting for the child matters: until it is reaped, an ended process still holds its id and
    // would pass for a running one.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return long(child);
}

TEST(AtomicWrite, TemporaryFilesOfKilledWritesAreRemovedAndNothingElse) {
    TempFolder dir;
    const std::string dead = std::to_string(endedProcess());
    // The third name carries this process's own id and must go too, so a running owner protects a
    // file only when it is another process.
    const std::string stale[] = {"." "USER_saveFile.json.tmp-" + dead + "-0", ".settings.velmor.tmp-" + dead + "-17",
                                 ".prefs.v2.json.tmp-" + std::to_string(::getpid()) + "-3"};
    // Another running copy's write in progress (process 1 runs), names that
    // only look alike, a folder and a link of the naming.
    const std::string kept[] = {".USER_saveFile.json.tmp-1-0", "USER_saveFile.json.tmp-" + dead + "-0",
                                ".USER_saveFile.json.tmp-" + dead, ".USER_saveFile.json.tmp-x-1", ".tmp-" + dead + "-1",
                                ".USER_saveFile.json.tmp-" + dead + "-1a", "USER_saveFile.json",
                                "USER_saveFile.json.damaged", "notes.tmp"};
    for (const auto& n : stale) dir.write(n, "half a save");
    for (const auto& n : kept) dir.write(n, "keep me");
    ASSERT_EQ(::mkdir((dir / (".x.tmp-" + dead + "-2")).c_str(), 0755), 0);
    ASSERT_EQ(::symlink((dir / "USER_saveFile.json").c_str(), (dir / (".y.tmp-" + dead + "-2")).c_str()), 0);

    EXPECT_EQ(removeStaleWriteTemps(dir.path()), 3);
    std::vector<std::string> left = dir.entries();
    for (const auto& n : stale) EXPECT_EQ(std::count(left.begin(), left.end(), n), 0) << n;
    for (const auto& n : kept) EXPECT_EQ(std::count(left.begin(), left.end(), n), 1) << n;
    EXPECT_TRUE(fileExists(dir / "USER_saveFile.json")) << "the link's target stays";
    // The extra 2 are the folder and the link, whose names fit the pattern but which are not
    // regular files.
    EXPECT_EQ(left.size(), std::size(kept) + 2);
    EXPECT_EQ(removeStaleWriteTemps(dir / "no-such-folder"), 0);

    // A real write makes a name of this form.
    long pid = 0;
    EXPECT_TRUE(isAtomicWriteTemp(".USER_saveFile.json.tmp-" + std::to_string(::getpid()) + "-5", &pid));
    EXPECT_EQ(pid, long(::getpid()));
}

TEST(ReadFile, RefusesWhatIsNotAWholeRegularFileWithinTheBound) {
    TempFolder dir;
    dir.write("ten", "0123456789");
    std::filesystem::create_directory(dir / "folder");
    std::string err;
    // The bound is inclusive: ten bytes pass with a bound of 10. With 9 the read fails outright
    // instead of giving the first nine bytes.
    EXPECT_EQ(readFile(dir / "ten", &err, 10), "0123456789");
    EXPECT_FALSE(readFile(dir / "ten", &err, 9));
    EXPECT_NE(err.find("larger"), std::string::npos);
    EXPECT_FALSE(readFile(dir / "missing", &err));
    EXPECT_NE(err.find("missing"), std::string::npos);
    EXPECT_FALSE(readFile(dir / "folder", &err));
    EXPECT_TRUE(fileExists(dir / "ten"));
    EXPECT_FALSE(fileExists(dir / "folder"));
    EXPECT_FALSE(fileExists(dir / "missing"));
}

}  // namespace
}  // namespace eng
