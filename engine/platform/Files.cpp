/*
 * Reads whole files and replaces them through a temporary file, using POSIX calls directly. The
 * low-level helpers return 0 or an errno value, which the public functions turn into a message.
 * The name that writeFileAtomic gives its temporary file is the one isAtomicWriteTemp parses and
 * removeStaleWriteTemps deletes by, so the three have to change together. Installed write faults
 * are consulted at the steps of a write.
 */
#include "engine/platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace eng {

namespace {

const WriteFaults* g_faults = nullptr;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string errnoText(int err) { return std::strerror(err); }

// "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d", so the result can always be
// opened as a folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of `bytes`, going on after short writes and interruptions.
// Returns 0 or the errno of the failure.
int writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        size_t chunk = bytes.size() - done;
        if (g_faults && g_faults->failWriteAfter >= 0) {
            const size_t limit = size_t(g_faults->failWriteAfter);
            if (done >= limit) return EIO;
            // With a limit of 10 and 25 bytes to write, the chunk is cut to 10 and really written;
            // the next round finds done at the limit and fails. Data of 10 bytes or fewer ends the
            // loop first and succeeds.
            chunk = std::min(chunk, limit - done);
        }
        ssize_t n = ::write(fd, bytes.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress without an error would otherwise loop forever.
        if (n == 0) return EIO;
        done += size_t(n);
    }
    return 0;
}

int syncFd(int fd) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        return errno;
    }
    return 0;
}

}  // namespace

void setWriteFaults(const WriteFaults* faults) { g_faults = faults; }

bool isAtomicWriteTemp(std::string_view name, long* pid) {
    constexpr std::string_view kMark = ".tmp-";
    if (name.size() < 2 || name.front() != '.') return false;
    // Searched from the end, since the file's own name may contain the mark.
    // ".settings.velmor.tmp-812-3" leaves the tail "812-3": process 812, number 3.
    const size_t mark = name.rfind(kMark);
    if (mark == std::string_view::npos || mark < 2) return false;  // "." + at least one character of the name
    const std::string_view tail = name.substr(mark + kMark.size());
    const size_t dash = tail.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view pidText = tail.substr(0, dash), number = tail.substr(dash + 1);
    auto digits = [](std::string_view d) {
        // Eighteen digits always fit a 64-bit long, so the std::stol below cannot throw for range.
        if (d.empty() || d.size() > 18) return false;
        for (char c : d)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (!digits(pidText) || !digits(number)) return false;
    if (pid) *pid = std::stol(std::string(pidText));
    return true;
}

int removeStaleWriteTemps(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        long pid = 0;
        if (!isAtomicWriteTemp(e->d_name, &pid)) continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st {};
        // Never follow a link, never touch a folder.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Another copy of the game may be writing right now: its file stays.
        const bool writerAlive = pid > 0 && pid != long(::getpid()) && pid <= long(INT32_MAX) &&
                                 (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does but
        // may not be signalled. Process id 0 would address the caller's own group and one above
        // INT32_MAX is outside the range accepted here, so neither counts as a live writer.
        if (writerAlive) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> readFile(const std::string& path, std::string* error, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, path + ": " + errnoText(errno));
        return std::nullopt;
    }
    struct stat st {};
    // Checked on the open descriptor, not the path, so the file examined is the one that is read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, path + ": not a regular file");
        return std::nullopt;
    }
    if (st.st_size < 0 || size_t(st.st_size) > maxBytes) {
        ::close(fd);
        setError(error, path + ": larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    std::string out;
    out.reserve(size_t(st.st_size));
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            setError(error, path + ": " + errnoText(err));
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while we read it; the bound still holds.
        if (out.size() + size_t(n) > maxBytes) {
            ::close(fd);
            setError(error, path + ": larger than " + std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return out;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    if (path.empty() || path.back() == '/') {
        setError(error, "\"" + path + "\" is not a file path");
        return false;
    }
    const std::string folder = folderOf(path);
    static std::atomic<unsigned> counter{0};
    // Hidden, and unique per process and call, so two writers never share one.
    const std::string temp = folder + "/." + baseOf(path) + ".tmp-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1));

    // Keep the permissions of the file we replace.
    mode_t mode = 0644;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            setError(error, path + ": is a folder");
            return false;
        }
        mode = old.st_mode & 07777;
    }

    // O_EXCL fails if the name already exists, so a leftover file or a link is never written
    // through.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        setError(error, "cannot create a temporary file in " + folder + ": " + errnoText(errno));
        return false;
    }
    // Shared way out until the rename has succeeded: closes the descriptor if it is still open,
    // deletes the temporary file and reports. The errno value comes in as an argument, taken
    // before close and unlink can change it.
    auto fail = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        setError(error, path + ": " + what + ": " + errnoText(err));
        return false;
    };
    if (int err = writeAll(fd, bytes)) return fail("write failed", err);
    if (g_faults && g_faults->failSync) return fail("sync failed", EIO);
    // The data must be on disk before the rename; otherwise a power loss could leave the final
    // name on a file with missing content.
    if (int err = syncFd(fd)) return fail("sync failed", err);
    // close reports deferred write errors on some file systems.
    const int closed = ::close(fd);
    // Tells fail that the descriptor is gone. Closing the number twice could hit a file that
    // another thread has just opened.
    fd = -1;
    if (closed != 0) return fail("close failed", errno);
    if (g_faults && g_faults->failRename) return fail("rename failed", EIO);
    // The rename swaps the name in one step, so a reader opening the path gets either the old file
    // or the new one.
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename failed", errno);

    // The new file is in place; syncing the folder makes the rename durable.
    int dirErr = 0;
    // The temporary name no longer exists from here on, so errors are gathered in dirErr instead
    // of going through fail.
    if (g_faults && g_faults->failFolderSync) {
        dirErr = EIO;
    } else {
        int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0) {
            dirErr = errno;
        } else {
            dirErr = syncFd(dfd);
            ::close(dfd);
        }
    }
    if (dirErr != 0) {
        // Said as a failure, so that a caller that keeps its data dirty
        // writes again, though the new content is already readable.
        setError(error, path + ": written, but the folder " + folder + " could not be synced: " + errnoText(dirErr));
        return false;
    }
    return true;
}

}  // namespace eng
