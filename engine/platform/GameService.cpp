/*
 * Plays the part of an online game service on the local machine, keeping sign-in state, counters
 * and the best progress per id in a JSON file. Requests change the state at once and mark it
 * dirty, but their callbacks are queued. endFrame moves the queued answers to the ready list and
 * saves what changed; beginFrame then calls them. load resets the saved state, so it belongs
 * before the first request.
 */
#include "engine/platform/GameService.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Utf8.h"

namespace eng {

using nlohmann::json;

namespace {
GameService* g_current = nullptr;
}

GameService::GameService(std::string file) : file_(std::move(file)) {}

GameService* GameService::current() { return g_current; }
void GameService::setCurrent(GameService* s) { g_current = s; }

bool GameService::load() {
    signedIn_ = false;
    signIns_ = 0;
    screenRequests_ = 0;
    progress_.clear();
    dirty_ = false;
    // Without a file the service lives in memory only; save then just clears the dirty mark.
    if (file_.empty()) return true;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return true;

    std::string err;
    auto bytes = readFile(file_, &err, size_t(4) << 20);
    // Exceptions are turned off: malformed text yields a discarded value, which is not an object
    // and so takes the same path as any other damage.
    json doc = bytes ? json::parse(*bytes, nullptr, false) : json();
    bool ok = bytes && doc.is_object();
    if (ok) {
        auto s = doc.find("signedIn");
        auto n = doc.find("signIns");
        auto r = doc.find("achievementsScreenRequests");
        auto p = doc.find("progress");
        ok = s != doc.end() && s->is_boolean() && n != doc.end() && n->is_number_integer() && r != doc.end() &&
             r->is_number_integer() && p != doc.end() && p->is_object();
        if (ok) {
            // Entries are stored while they are checked, so a bad one can leave progress_ partly
            // filled; the damage path below clears it.
            for (auto it = p->begin(); it != p->end() && ok; ++it) {
                ok = it.value().is_number() && std::isfinite(it.value().get<double>());
                if (ok) progress_[it.key()] = it.value().get<double>();
            }
            // Read as 64-bit and checked before narrowing: 3000000000 is refused instead of
            // turning into some other int.
            const auto signIns = n->get<int64_t>(), requests = r->get<int64_t>();
            ok = ok && signIns >= 0 && signIns <= INT32_MAX && requests >= 0 && requests <= INT32_MAX;
            if (ok) {
                signedIn_ = s->get<bool>();
                signIns_ = int(signIns);
                screenRequests_ = int(requests);
            }
        }
    }
    if (ok) return true;

    signedIn_ = false;
    signIns_ = 0;
    screenRequests_ = 0;
    progress_.clear();
    std::string aside = file_ + ".damaged";
    // Looks for a free name, ".damaged", then ".damaged-2" and so on up to ".damaged-999", so that
    // earlier copies are kept.
    for (int k = 2; std::filesystem::exists(aside, ec) && k < 1000; ++k) aside = file_ + ".damaged-" + std::to_string(k);
    std::filesystem::rename(file_, aside, ec);
    logError("Game service: ", file_, " is damaged", bytes ? "" : " (" + err + ")",
             ec ? "; it could not be moved aside: " + ec.message() : "; it was moved to " + aside,
             "; starting signed out with no progress");
    return false;
}

void GameService::answer(Callback cb, bool result) {
    // The callback is never run from inside the request, so callers need not expect to be
    // re-entered; an empty one is dropped.
    if (cb) posted_.push_back({std::move(cb), result});
}

void GameService::signIn(Callback done) {
    if (!signInAvailable_) {
        logInfo("Game service: sign-in is not available");
        answer(std::move(done), false);
        return;
    }
    signedIn_ = true;
    ++signIns_;
    dirty_ = true;
    answer(std::move(done), true);
}

void GameService::signOut() {
    if (!signedIn_) return;
    signedIn_ = false;
    dirty_ = true;
}

void GameService::reportProgress(const std::string& id, double value, Callback done) {
    // Both value checks protect the saved file: the JSON writer throws on invalid UTF-8, and it
    // writes a non-finite number as null, which load would refuse as damage.
    if (!signedIn_ || id.empty() || !isValidUtf8(id) || !std::isfinite(value)) {
        logInfo("Game service: progress of \"", id, "\" not taken (", !signedIn_ ? "not signed in" : "bad report", ")");
        answer(std::move(done), false);
        return;
    }
    value = std::clamp(value, 0.0, 100.0);
    // Progress only rises. After 40, a report of 25 leaves 40 and does not mark the state dirty,
    // yet is still answered with true; a report of 130 is stored as 100.
    auto it = progress_.find(id);
    if (it == progress_.end()) {
        progress_.emplace(id, value);
        dirty_ = true;
    } else if (value > it->second) {
        it->second = value;
        dirty_ = true;
    }
    answer(std::move(done), true);
}

void GameService::showAchievementsScreen() {
    ++screenRequests_;
    dirty_ = true;
    logInfo("Game service: achievements screen requested");
}

double GameService::progress(std::string_view id) const {
    auto it = progress_.find(id);
    return it == progress_.end() ? 0.0 : it->second;
}

bool GameService::save() {
    if (!dirty_) return true;
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    json p = json::object();
    for (const auto& [k, v] : progress_) p[k] = v;
    json doc = {{"version", 1},
                {"signedIn", signedIn_},
                {"signIns", signIns_},
                {"achievementsScreenRequests", screenRequests_},
                {"progress", std::move(p)}};
    std::string err;
    if (!writeFileAtomic(file_, doc.dump(1, '\t') + "\n", &err)) {
        // dirty_ stays set after a failure, so each endFrame tries again; failing_ limits the log
        // to the first failure of a run.
        if (!failing_) logError("Game service: cannot save: ", err, " (will try again)");
        failing_ = true;
        return false;
    }
    failing_ = false;
    dirty_ = false;
    return true;
}

void GameService::beginFrame() {
    // Answers to requests of earlier frames; an answer may ask again, which
    // is answered a frame later still.
    std::vector<Answer> now;
    // The list is emptied before the first callback runs, so no answer can be delivered twice.
    now.swap(ready_);
    for (auto& a : now) a.cb(a.result);
}

void GameService::endFrame() {
    // A request made during frame 5 moves over here at its end and is answered when frame 6
    // begins. One made by that answer waits in posted_ until frame 7.
    for (auto& a : posted_) ready_.push_back(std::move(a));
    posted_.clear();
    if (dirty_) save();
}

}  // namespace eng
