#pragma once
// The folders the game reads and writes outside its content:
// - the persistent data folder, which holds the saved game, the settings, the
//   preferences and the local game service's record. It is the folder given
//   with --data-dir, else a per-user folder: $XDG_DATA_HOME/velmor, or
//   ~/.local/share/velmor when that variable is unset or not absolute;
// - the streaming assets folder of the content pack ("streaming/" in it),
//   from which videos are played.
#include <string>
#include <string_view>

namespace eng {

class DataFolder {
public:
    // The per-user folder (not created). Empty when neither $XDG_DATA_HOME
    // nor a home folder is known.
    static std::string defaultPath();

    // Makes `dir` (empty: defaultPath()) the data folder, creating it and its
    // parents when needed. False with `error` when it cannot be made or is
    // not a folder; the previous choice stays. Opening it removes what
    // writes killed half way left there (removeStaleWriteTemps, Files.h).
    static bool open(const std::string& dir, std::string* error = nullptr);
    // The data folder as an absolute path; empty until open succeeded.
    static const std::string& path();

    // The path of a file of the data folder, by its plain name
    // ("settings.velmor"). Empty when no folder is open or the name is not a
    // plain file name (it has a "/", or is "." or "..").
    static std::string file(std::string_view name);

    // Forgets the folder (tests).
    static void reset();
};

// The content pack's folder of streaming assets (absolute), or empty when
// no pack is open.
std::string streamingAssetsPath();

}  // namespace eng
