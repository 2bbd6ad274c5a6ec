#pragma once
// The few file operations the saved game and the settings need: where the
// persistent data folder is, whole-file reads, atomic whole-file writes, and
// moving an unreadable file aside.
//
// The file operations are the platform's; the folder is the platform's data
// folder unless one was set here (tests and tools set their own).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace savefs {

// The persistent data folder: the one set here, else the platform's, else
// the current folder.
const std::string& dataFolder();
void setDataFolder(std::string folder);
// A file of the data folder by its plain name ("settings.velmor").
std::string file(std::string_view name);

bool fileExists(const std::string& path);

// Saves larger than this are not ours: they are refused, not read.
constexpr size_t kMaxReadBytes = size_t(64) << 20;

// The whole content of a regular file, or nullopt with `error`.
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr,
                                    size_t maxBytes = kMaxReadBytes);

// Writes `bytes` to a temporary file in the same folder, flushes and syncs
// it, renames it over `path` and syncs the folder. On failure the old file
// stays as it was, the temporary file is removed, and false comes back with
// the reason.
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Renames `path` to `path` + ".damaged" (or ".damaged.2", ".damaged.3"… when
// that name is taken) and returns the new path; nullopt with `error` when it
// could not be moved.
std::optional<std::string> moveAside(const std::string& path, std::string* error = nullptr);

}  // namespace savefs
