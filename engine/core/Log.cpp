/*
 * Sends log lines to stderr, a file and a hook, and folds warnings and errors that recur frame
 * after frame into one summary line. write() holds back the repeats, and beginFrame() or
 * flushRepeats() later closes the runs and emits their summaries. Folding starts with the first
 * beginFrame(); before it, nothing is held back. One mutex guards the shared state, and hooks are
 * called after it is released, so a hook may itself log.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace eng {
namespace {
struct Repeat {
    int64_t lastFrame = 0;
    // Meaningful only once repeats is above 0.
    int64_t firstRepeatFrame = 0;
    long long repeats = 0;  // occurrences held back
    LogLevel level = LogLevel::Warning;
    std::string message;
};

struct LogState {
    std::mutex mutex;
    Log::Hook hook;
    LogLevel minLevel = LogLevel::Info;
    bool quiet = false;
    std::ofstream file;
    bool framesKnown = false;
    int64_t frame = 0;
    // Warnings and errors of this frame and the one before, by level and text.
    std::unordered_map<std::string, Repeat> recent;
};
LogState& state() {
    // Built on first use, so logging works even from static initialisers in other files.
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

namespace {

// Writes to stderr and the file; the caller holds the lock.
void output(LogState& s, LogLevel level, std::string_view message) {
    // The minimum level limits stderr and the file only; the hook receives lines of every level.
    if (level < s.minLevel) return;
    if (!s.quiet) std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(message.size()), message.data());
    if (s.file.is_open()) {
        s.file << '[' << logLevelName(level) << "] " << message << '\n';
        // Flushed line by line so that the last lines are on disk if the program crashes.
        s.file.flush();
    }
}

std::string repeatSummary(const Repeat& r) {
    // A message printed in frame 10 and held back once in each of frames 11 to 15 reads as 5 more
    // times over 5 frames.
    return r.message + " [repeated " + std::to_string(r.repeats) + " more times over " +
           std::to_string(r.lastFrame - r.firstRepeatFrame + 1) + " frames]";
}

// Takes out the repeats that stopped before `frame` (all of them when
// `frame` is negative), as the lines that close them.
std::vector<std::pair<LogLevel, std::string>> endRepeats(LogState& s, int64_t frame) {
    std::vector<std::pair<LogLevel, std::string>> lines;
    for (auto it = s.recent.begin(); it != s.recent.end();) {
        const Repeat& r = it->second;
        // At frame 20, entries last seen in 19 or 20 stay and one last seen in 18 ends. The upper
        // bound also ends entries from later frames when the frame number has gone back.
        if (frame >= 0 && r.lastFrame >= frame - 1 && r.lastFrame <= frame) {
            ++it;
            continue;
        }
        // A message that was never held back leaves without a closing line.
        if (r.repeats > 0) lines.emplace_back(r.level, repeatSummary(r));
        it = s.recent.erase(it);
    }
    return lines;
}

// Takes the lock itself, so callers must have released it. The hook is copied under the lock and
// called outside it.
void emitAll(LogState& s, std::vector<std::pair<LogLevel, std::string>> lines) {
    if (lines.empty()) return;
    Log::Hook hook;
    {
        std::lock_guard lock(s.mutex);
        hook = s.hook;
        for (auto& [level, text] : lines) output(s, level, text);
    }
    if (hook)
        for (auto& [level, text] : lines) hook(level, text);
}

}  // namespace

void Log::write(LogLevel level, std::string_view message) {
    auto& s = state();
    Hook hook;
    {
        std::lock_guard lock(s.mutex);
        if (s.framesKnown && level >= LogLevel::Warning) {
            // The level digit keeps the same text logged as a warning and as an error apart.
            std::string key(1, char('0' + int(level)));
            key.append(message);
            auto [it, fresh] = s.recent.try_emplace(std::move(key));
            Repeat& r = it->second;
            // Several occurrences in the first frame are all printed. A run starts when the
            // message comes back in the next frame, and from then on further ones in the same
            // frame are held back too.
            if (!fresh && (r.lastFrame == s.frame - 1 || (r.repeats > 0 && r.lastFrame == s.frame))) {
                if (r.repeats == 0) r.firstRepeatFrame = s.frame;
                ++r.repeats;
                r.lastFrame = s.frame;
                // Returns before the hook as well, so a held occurrence shows up only in the
                // summary.
                return;
            }
            if (fresh) {
                r.level = level;
                r.message = std::string(message);
            }
            r.lastFrame = s.frame;
        }
        hook = s.hook;
        output(s, level, message);
    }
    if (hook) hook(level, message);
}

void Log::beginFrame(int64_t frame) {
    auto& s = state();
    std::vector<std::pair<LogLevel, std::string>> lines;
    {
        std::lock_guard lock(s.mutex);
        s.framesKnown = true;
        s.frame = frame;
        if (!s.recent.empty()) lines = endRepeats(s, frame);
    }
    // Called after the block has released the lock, which emitAll takes again.
    emitAll(s, std::move(lines));
}

void Log::flushRepeats() {
    auto& s = state();
    std::vector<std::pair<LogLevel, std::string>> lines;
    {
        std::lock_guard lock(s.mutex);
        // A negative frame ends every run, so the next occurrence of a message is printed afresh.
        lines = endRepeats(s, -1);
    }
    emitAll(s, std::move(lines));
}

Log::Hook Log::setHook(Hook hook) {
    std::lock_guard lock(state().mutex);
    std::swap(state().hook, hook);
    // After the swap this is the previous hook, which the caller can put back later.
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
    // An empty path just closes the current file and counts as success. Any other path is
    // truncated on opening.
    if (path.empty()) return true;
    s.file.open(path, std::ios::out | std::ios::trunc);
    return s.file.is_open();
}

// Silences stderr only; the file and the hook go on receiving lines.
void Log::setQuiet(bool quiet) {
    std::lock_guard lock(state().mutex);
    state().quiet = quiet;
}

}  // namespace eng
