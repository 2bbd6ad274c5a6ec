#pragma once
// The expansion-file locator and downloader. On a phone the game's content
// comes in a separate expansion file that the store downloads; on a desktop
// the content pack is that file. The locator answers as the store's would:
// the application's data path names "velmor.obb" once the content pack is
// open, and the main expansion file is the pack itself. There is nothing to
// download, so a download request only says so.
#include <optional>
#include <string>

namespace eng {

class ExpansionFiles {
public:
    static constexpr const char* kMainFileName = "velmor.obb";

    // The application's data path: "<pack>/velmor.obb" while a content
    // pack is open, else empty.
    static std::string dataPath();
    // The folder of expansion files (the pack's folder), or none.
    static std::optional<std::string> folder();
    // The main expansion file in that folder, or none when no pack is open.
    static std::optional<std::string> mainFile();
    // Asks the downloader for the main file. Logs that there is nothing to
    // fetch; returns whether the content is already there.
    static bool requestDownload();
    static int downloadRequests();
};

}  // namespace eng
