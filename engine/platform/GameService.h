#pragma once
// The game service: sign-in, achievement progress and the achievements
// screen. A desktop has no store service, so this is a local one: it keeps
// what it was told (who signed in, the progress of every identifier, how
// often the achievements screen was asked for) in a file of the data
// folder, and it answers each request's callback on a later frame, as a
// remote service would, never inside the call.
//
// It is a WorldSystem: add it to the world so that answers are delivered
// (at the start of the frame after the request) and changes written (at
// most once a frame, at its end).
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/World.h"

namespace eng {

class GameService : public WorldSystem {
public:
    static constexpr const char* kFileName = "gameservice.json";
    using Callback = std::function<void(bool success)>;

    // A service that keeps its record in `file` (empty: in memory only).
    explicit GameService(std::string file = {});

    // Reads the record. A missing file is a fresh service; a damaged one is
    // set aside (renamed to "<file>.damaged") with a log line and the
    // service starts fresh. Returns false only for a damaged file.
    bool load();

    // Signs the local user in. The answer is true unless sign-in was made
    // unavailable (setSignInAvailable), for tests of the failure path.
    void signIn(Callback done = {});
    void signOut();
    bool isSignedIn() const { return signedIn_; }

    // Progress 0..100 of an achievement identifier. Kept only while signed
    // in and for a non-empty identifier; otherwise the answer is false.
    // Progress never goes down.
    void reportProgress(const std::string& id, double progress, Callback done = {});
    void showAchievementsScreen();

    // What it was told.
    double progress(std::string_view id) const;  // 0 when never reported
    const std::map<std::string, double, std::less<>>& allProgress() const { return progress_; }
    int achievementsScreenRequests() const { return screenRequests_; }
    int signInCount() const { return signIns_; }

    void setSignInAvailable(bool available) { signInAvailable_ = available; }

    // Writes the record now when it changed; false (logged) on failure.
    bool save();

    // The service the game's calls use (set by the app).
    static GameService* current();
    static void setCurrent(GameService* s);

    void beginFrame() override;
    void endFrame() override;

private:
    void answer(Callback cb, bool result);

    std::string file_;
    bool signedIn_ = false;
    int signIns_ = 0;
    int screenRequests_ = 0;
    std::map<std::string, double, std::less<>> progress_;
    bool signInAvailable_ = true;
    bool dirty_ = false;
    bool failing_ = false;

    struct Answer {
        Callback cb;
        bool result;
    };
    std::vector<Answer> posted_;  // asked during this frame (or before the first one)
    std::vector<Answer> ready_;   // delivered at the next beginFrame
};

}  // namespace eng
