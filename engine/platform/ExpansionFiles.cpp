/*
 * Answers from the state of the content pack alone: the paths are built on folder, which has a
 * value only while a pack is open. The main file's path is composed without looking for it on
 * disk, and a download request only counts, logs and reports.
 */
#include "engine/platform/ExpansionFiles.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
int g_requests = 0;
}

std::string ExpansionFiles::dataPath() {
    auto f = mainFile();
    return f ? *f : std::string();
}

std::optional<std::string> ExpansionFiles::folder() {
    const Assets& a = Assets::instance();
    if (!a.isOpen()) return std::nullopt;
    return a.packDir();
}

std::optional<std::string> ExpansionFiles::mainFile() {
    auto dir = folder();
    if (!dir) return std::nullopt;
    return *dir + "/" + kMainFileName;
}

bool ExpansionFiles::requestDownload() {
    ++g_requests;
    const bool present = folder().has_value();
    logInfo("Expansion files: nothing to download on this platform; the content pack is ",
            present ? "open" : "not open");
    return present;
}

int ExpansionFiles::downloadRequests() { return g_requests; }

}  // namespace eng
