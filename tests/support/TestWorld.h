#pragma once
// Test helpers: a world driven with a fixed frame time, scenes from JSON
// text, and a capture of the log.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"

namespace eng::test {

// Collects every log line while alive.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture() {
        previous_ = Log::setHook([this](LogLevel l, std::string_view t) { lines.push_back({l, std::string(t)}); });
    }
    ~LogCapture() { Log::setHook(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(std::string_view text) const {
        for (auto& l : lines)
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    int count(LogLevel level) const {
        int n = 0;
        for (auto& l : lines)
            if (l.level == level) ++n;
        return n;
    }
    void clear() { lines.clear(); }
    std::vector<Line> lines;

private:
    Log::Hook previous_;
};

class TestWorld {
public:
    explicit TestWorld(float dt = 0.02f) : dt_(dt) {}

    World world;
    LogCapture log;

    // Builds a scene from JSON text into the current scene. Returns the
    // number of errors the loader reported.
    int load(std::string_view sceneJson, const std::string& file = "test.scene") {
        nlohmann::json doc;
        std::string err;
        if (!parseSceneJson(sceneJson, file, doc, err, false)) {
            ADD_FAILURE_AT(__FILE__, __LINE__) << err;
            return -1;
        }
        return buildScene(world, doc, file);
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(dt_);
    }
    // Runs frames until `seconds` of game time passed.
    void runFor(float seconds) {
        int n = int(seconds / dt_ + 0.5f);
        frames(n);
    }
    GameObject* find(std::string_view name) const { return world.find(name); }
    float dt() const { return dt_; }

private:
    float dt_;
};

}  // namespace eng::test
