#pragma once
// Whole-file reads and atomic whole-file writes for the files the game keeps
// in its data folder (saved game, settings, preferences).
//
// writeFileAtomic never leaves a half-written file at `path`: the bytes go to
// a temporary file in the same folder, which is flushed and synced, then
// renamed over the old file, and the folder is synced so the rename itself
// survives a power loss. On any failure the old file stays as it was, the
// temporary file is removed and the caller gets false with the reason.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Files from outside are read whole; anything larger than this is refused
// rather than read into memory.
constexpr size_t kMaxReadBytes = size_t(256) << 20;

// The whole content of a regular file, or nullopt (with `error`) when it is
// missing, is not a regular file, cannot be read or is larger than maxBytes.
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr,
                                    size_t maxBytes = kMaxReadBytes);

bool fileExists(const std::string& path);

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The temporary files of writeFileAtomic are named "." + the file's name +
// ".tmp-" + the writer's process id + "-" + a number. True for such a name,
// with the process id.
bool isAtomicWriteTemp(std::string_view name, long* pid = nullptr);

// Removes from `folder` the temporary files that writes killed half way left
// behind: regular files of that naming whose writer is no longer running
// (or is this process, which has not begun writing when it calls this).
// Nothing else is touched. Returns how many were removed.
int removeStaleWriteTemps(const std::string& folder);

// Fault injection for tests: makes the next atomic writes fail at a chosen
// step, as a full disk or a failing device would.
struct WriteFaults {
    // Fail the data write once this many bytes have reached the temporary
    // file (negative: never). The bytes before it are really written.
    long long failWriteAfter = -1;
    bool failSync = false;        // fsync of the temporary file
    bool failRename = false;      // rename over the old file
    bool failFolderSync = false;  // fsync of the folder after the rename
};
// Installs the faults (null: none). The pointer must stay valid until reset.
void setWriteFaults(const WriteFaults* faults);

// Installs faults for the lifetime of the scope.
class ScopedWriteFaults {
public:
    explicit ScopedWriteFaults(WriteFaults f) : faults_(f) { setWriteFaults(&faults_); }
    ~ScopedWriteFaults() { setWriteFaults(nullptr); }
    ScopedWriteFaults(const ScopedWriteFaults&) = delete;
    ScopedWriteFaults& operator=(const ScopedWriteFaults&) = delete;

private:
    WriteFaults faults_;
};

}  // namespace eng
