/*
 * Chooses, creates and remembers a single data folder for the process. The choice lives in a
 * function static that is empty until open succeeds, and file builds its paths from it. The
 * default comes from XDG_DATA_HOME, then HOME, then the password database. streamingAssetsPath is
 * independent of all this and follows the open content pack.
 */
#include "engine/platform/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
std::string& current() {
    static std::string p;
    return p;
}

std::string homeFolder() {
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return h;
    // A service account may run without HOME; the password database knows.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, hence the fallback.
    std::vector<char> buf(size > 0 ? size_t(size) : 16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}
}  // namespace

std::string DataFolder::defaultPath() {
    // Base directories must be absolute paths; a relative value is ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return std::string(x) + "/velmor";
    std::string home = homeFolder();
    if (home.empty()) return {};
    return home + "/.local/share/velmor";
}

bool DataFolder::open(const std::string& dir, std::string* error) {
    std::string want = dir.empty() ? defaultPath() : dir;
    if (want.empty()) {
        if (error) *error = "no data folder: neither XDG_DATA_HOME nor a home folder is known";
        return false;
    }
    std::error_code ec;
    // Made absolute so that a later change of working directory does not move the folder, then
    // tidied: "a/../b" opened from /srv becomes /srv/b.
    fs::path p = fs::absolute(want, ec).lexically_normal();
    if (ec) {
        if (error) *error = want + ": " + ec.message();
        return false;
    }
    fs::create_directories(p, ec);
    if (ec || !fs::is_directory(p, ec)) {
        if (error) *error = "cannot make the data folder " + p.string() + (ec ? ": " + ec.message() : ": not a folder");
        return false;
    }
    // Normalizing keeps a trailing slash, so "/data/" is cut to "/data" before file adds its own;
    // the root "/" is left whole.
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    current() = s;
    // A write killed half way leaves its temporary file; nothing else would
    // ever remove it.
    if (int n = removeStaleWriteTemps(s))
        logInfo("Data folder ", s, ": removed ", n, " temporary file", n == 1 ? "" : "s", " of unfinished writes");
    return true;
}

const std::string& DataFolder::path() { return current(); }

std::string DataFolder::file(std::string_view name) {
    // A zero byte is refused too, because system calls would end the path there and open a
    // different file.
    if (current().empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return {};
    return current() + "/" + std::string(name);
}

void DataFolder::reset() { current().clear(); }

std::string streamingAssetsPath() {
    const Assets& a = Assets::instance();
    if (!a.isOpen()) return {};
    return a.packDir() + "/streaming";
}

}  // namespace eng
