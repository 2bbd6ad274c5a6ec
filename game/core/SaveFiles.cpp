#include "game/core/SaveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace savefs {

namespace {

std::string& folder() {
    static std::string f = ".";
    return f;
}

void setError(std::string* error, const std::string& what) {
    if (error) *error = what;
}

std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

std::string parentOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

const std::string& dataFolder() { return folder(); }
void setDataFolder(std::string f) { folder() = f.empty() ? std::string(".") : std::move(f); }

std::string file(std::string_view name) {
    std::string p = folder();
    if (!p.empty() && p.back() != '/') p += '/';
    p += name;
    return p;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> readFile(const std::string& path, std::string* error, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, errnoText("cannot open", path));
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, path + " is not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    if (size_t(st.st_size) > maxBytes) {
        setError(error, path + " is larger than any file of ours (" + std::to_string(st.st_size) + " bytes)");
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    data.resize(size_t(st.st_size));
    size_t got = 0;
    for (;;) {
        if (got == data.size()) {
            // The file may have grown since fstat: read on, within the cap.
            if (data.size() >= maxBytes) break;
            data.resize(std::min(maxBytes, data.size() + 4096));
        }
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            setError(error, errnoText("cannot read", path));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    data.resize(got);
    return data;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    const std::string dir = parentOf(path);
    std::string tmpl = path + ".tmp-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        setError(error, errnoText("cannot create a temporary file for", path));
        return false;
    }
    const std::string tmp(name.data());
    auto failWith = [&](const std::string& why) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        setError(error, why);
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failWith(errnoText("cannot write", tmp));
        }
        done += size_t(n);
    }
    // mkstemp makes the file private; a saved game is an ordinary user file.
    ::fchmod(fd, 0644);
    if (::fsync(fd) != 0) return failWith(errnoText("cannot sync", tmp));
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return failWith(errnoText("cannot close", tmp));
    if (::rename(tmp.c_str(), path.c_str()) != 0) return failWith(errnoText("cannot rename the new file over", path));
    // The rename is only durable once the folder itself is synced.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        setError(error, errnoText("cannot open the folder", dir));
        return false;
    }
    int synced = ::fsync(dfd);
    ::close(dfd);
    if (synced != 0) {
        setError(error, errnoText("cannot sync the folder", dir));
        return false;
    }
    return true;
}

std::optional<std::string> moveAside(const std::string& path, std::string* error) {
    std::string target = path + ".damaged";
    for (int n = 2; fileExists(target); ++n) {
        if (n > 1000) {
            setError(error, "too many damaged copies of " + path + " already");
            return std::nullopt;
        }
        target = path + ".damaged." + std::to_string(n);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        setError(error, errnoText("cannot move aside", path));
        return std::nullopt;
    }
    return target;
}

}  // namespace savefs
