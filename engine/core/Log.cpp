#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace eng {
namespace {
struct LogState {
    std::mutex mutex;
    Log::Hook hook;
    LogLevel minLevel = LogLevel::Info;
    bool quiet = false;
    std::ofstream file;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view message) {
    auto& s = state();
    Hook hook;
    {
        std::lock_guard lock(s.mutex);
        hook = s.hook;
        if (level >= s.minLevel) {
            if (!s.quiet) {
                std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(message.size()), message.data());
            }
            if (s.file.is_open()) {
                s.file << '[' << logLevelName(level) << "] " << message << '\n';
                s.file.flush();
            }
        }
    }
    if (hook) hook(level, message);
}

Log::Hook Log::setHook(Hook hook) {
    std::lock_guard lock(state().mutex);
    std::swap(state().hook, hook);
    return hook;
}

void Log::setMinLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().minLevel = level;
}

bool Log::setFile(const std::string& path) {
    std::lock_guard lock(state().mutex);
    auto& s = state();
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::out | std::ios::trunc);
    return s.file.is_open();
}

void Log::setQuiet(bool quiet) {
    std::lock_guard lock(state().mutex);
    state().quiet = quiet;
}

}  // namespace eng
