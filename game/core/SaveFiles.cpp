/*
 * Finds the data folder and passes whole-file reads and writes on to the platform, adding the
 * renaming of damaged files. The folder is worked out again at each dataFolder() call, so
 * setDataFolder() takes effect at once, and setting an empty one gives the choice back to the
 * platform. Failures come back as return values, with the reason in error when the caller passed
 * one.
 */
#include "game/core/SaveFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"

namespace savefs {

namespace {

// A folder set here (tests, tools) wins over the platform's data folder.
std::string& chosenFolder() {
    static std::string f;
    return f;
}

void setError(std::string* error, const std::string& what) {
    if (error) *error = what;
}

std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

const std::string& dataFolder() {
    static const std::string current = ".";
    if (!chosenFolder().empty()) return chosenFolder();
    if (!eng::DataFolder::path().empty()) return eng::DataFolder::path();
    return current;
}

void setDataFolder(std::string f) { chosenFolder() = std::move(f); }

std::string file(std::string_view name) {
    std::string p = dataFolder();
    if (!p.empty() && p.back() != '/') p += '/';
    p += name;
    return p;
}

bool fileExists(const std::string& path) { return eng::fileExists(path); }

std::optional<std::string> readFile(const std::string& path, std::string* error, size_t maxBytes) {
    return eng::readFile(path, error, maxBytes);
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    return eng::writeFileAtomic(path, bytes, error);
}

std::optional<std::string> moveAside(const std::string& path, std::string* error) {
    std::string target = path + ".damaged";
    // Looks for a free name first, because a rename onto an existing file can replace it. With
    // .damaged and .damaged.2 taken, the target becomes .damaged.3; once .damaged.1000 is reached
    // and taken too, it gives up.
    for (int n = 2; fileExists(target); ++n) {
        if (n > 1000) {
            setError(error, "too many damaged copies of " + path + " already");
            return std::nullopt;
        }
        target = path + ".damaged." + std::to_string(n);
    }
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        setError(error, errnoText("cannot move aside", path));
        return std::nullopt;
    }
    return target;
}

}  // namespace savefs
