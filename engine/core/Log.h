#pragma once
// The engine's log: one sink for every message the engine and the game write.
// Tests install a hook to read what was logged; the default sink writes to
// stderr (and to a file when one is set).
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

const char* logLevelName(LogLevel level);

class Log {
public:
    using Hook = std::function<void(LogLevel, std::string_view)>;

    static void write(LogLevel level, std::string_view message);

    // One hook at a time; it is called for every message, whatever the level.
    // Returns the hook that was installed before.
    static Hook setHook(Hook hook);
    // Messages under this level do not reach stderr or the file (the hook sees all).
    static void setMinLevel(LogLevel level);
    // Also append every message to this file (empty: none). Returns false when it cannot be opened.
    static bool setFile(const std::string& path);
    static void setQuiet(bool quiet);  // no stderr output

    // A warning or an error that comes again frame after frame (a broken
    // scene asked for each frame) is written, and seen by the hook, once;
    // when it stops, one line says how many more times it came. Repeats
    // within one frame are written as they come. The world tells the log
    // where each frame begins.
    static void beginFrame(int64_t frame);
    // Writes the counts of repeats still going (at the end of a run).
    static void flushRepeats();
};

namespace detail {
template <typename... Args>
std::string concat(Args&&... args) {
    std::ostringstream out;
    (out << ... << std::forward<Args>(args));
    return out.str();
}
}  // namespace detail

template <typename... Args> void logDebug(Args&&... a) { Log::write(LogLevel::Debug, detail::concat(std::forward<Args>(a)...)); }
template <typename... Args> void logInfo(Args&&... a) { Log::write(LogLevel::Info, detail::concat(std::forward<Args>(a)...)); }
template <typename... Args> void logWarning(Args&&... a) { Log::write(LogLevel::Warning, detail::concat(std::forward<Args>(a)...)); }
template <typename... Args> void logError(Args&&... a) { Log::write(LogLevel::Error, detail::concat(std::forward<Args>(a)...)); }

}  // namespace eng
