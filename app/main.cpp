// The game executable: opens a content pack, loads its first scene and runs
// frames until the game quits (or, with --frames, for that many frames), in
// a window or, with --headless, with no display at all.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputSystem.h"
#include "engine/path/PathSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/GameService.h"
#include "engine/platform/Preferences.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/World.h"
#include "engine/skeletal/SkeletonSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"

namespace {

// A picture of one frame of the run, by the frame's number (the first frame
// is 1, as in input scripts).
struct Shot {
    long frame = 0;
    std::string file;
};

// A copy of the data folder (the saved game, settings, preferences) as it
// stands after one frame of the run, for a later run to start from.
struct DataCopy {
    long frame = 0;
    std::string dir;
};

// FRAME:TEXT, with a frame from 1 and some text; false for anything else.
bool frameAndText(const std::string& v, long& frame, std::string& text) {
    const size_t colon = v.find(':');
    const std::string number = v.substr(0, colon);
    char* end = nullptr;
    frame = 0;
    if (!number.empty() && std::isdigit(static_cast<unsigned char>(number[0])))
        frame = std::strtol(number.c_str(), &end, 10);
    if (colon == std::string::npos || !end || *end || frame < 1 || colon + 1 == v.size()) return false;
    text = v.substr(colon + 1);
    return true;
}

struct Options {
    std::string content;
    std::string dataDir;
    std::string logFile;
    bool headless = false;
    long frames = -1;  // -1: until the game quits
    float dt = 0;      // 0: real time
    std::string screenshot;  // PNG of the last frame; empty: none
    std::vector<Shot> shots;  // in frame order
    std::vector<DataCopy> dataCopies;  // in frame order
    std::string script;      // input script played instead of the devices
    std::string frameTimes;  // per frame, its time in milliseconds and its scene; empty: none
    int width = 1280, height = 720;
    bool fullRedraw = false;  // every frame drawn whole (also VELMOR_FULL_REDRAW=1)
};

void usage() {
    std::fprintf(stderr,
                 "usage: velmor [--content DIR] [--data-dir DIR] [--headless] [--frames N] [--dt SECONDS] [--log FILE]\n"
                 "              [--screenshot FILE] [--shot FRAME:FILE]... [--size WxH] [--script FILE]\n"
                 "              [--frame-times FILE] [--full-redraw] [--copy-data FRAME:DIR]...\n"
                 "  --content DIR   content pack (default: the demo pack)\n"
                 "  --data-dir DIR  folder of the saved game, settings and preferences\n"
                 "  --headless      no window, no sound device\n"
                 "  --frames N      stop after N frames\n"
                 "  --dt SECONDS    fixed frame time, for repeatable runs\n"
                 "  --log FILE      also write the log to FILE\n"
                 "  --screenshot FILE  write the last frame drawn as PNG\n"
                 "  --shot FRAME:FILE  write frame FRAME (the first is 1) as PNG; repeatable\n"
                 "  --size WxH      window (or headless picture) size in pixels, default 1280x720\n"
                 "  --script FILE   play from a script of device events instead of the devices\n"
                 "  --frame-times FILE  write each frame's time in milliseconds and its scene, one frame a\n"
                 "                  line (headless: every frame is drawn)\n"
                 "  --full-redraw   draw every frame whole, not only what changed (as VELMOR_FULL_REDRAW=1)\n"
                 "  --copy-data FRAME:DIR  copy the data folder into DIR (made if missing) after frame FRAME;\n"
                 "                  repeatable\n");
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--content") {
            if (!value(o.content)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--log") {
            if (!value(o.logFile)) return false;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.frames = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || o.frames < 0) {
                error = "--frames needs a whole number, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--dt") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.dt = std::strtof(v.c_str(), &end);
            if (!end || *end || !(o.dt > 0) || o.dt > 1) {
                error = "--dt needs seconds between 0 and 1, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
            if (o.screenshot.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
        } else if (a == "--shot") {
            if (!value(v)) return false;
            Shot shot;
            if (!frameAndText(v, shot.frame, shot.file)) {
                error = "--shot needs FRAME:FILE with a frame from 1, not \"" + v + "\"";
                return false;
            }
            o.shots.push_back(std::move(shot));
        } else if (a == "--copy-data") {
            if (!value(v)) return false;
            DataCopy copy;
            if (!frameAndText(v, copy.frame, copy.dir)) {
                error = "--copy-data needs FRAME:DIR with a frame from 1, not \"" + v + "\"";
                return false;
            }
            o.dataCopies.push_back(std::move(copy));
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--full-redraw") {
            o.fullRedraw = true;
        } else if (a == "--frame-times") {
            if (!value(o.frameTimes)) return false;
            if (o.frameTimes.empty()) {
                error = "--frame-times needs a file name";
                return false;
            }
        } else if (a == "--size") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 16384 || h > 16384) {
                error = "--size needs WIDTHxHEIGHT from 16 to 16384 pixels, not \"" + v + "\"";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    if (!o.screenshot.empty() && o.frames == 0) {
        error = "--screenshot needs at least one frame";
        return false;
    }
    for (const Shot& s : o.shots)
        if (o.frames >= 0 && s.frame > o.frames) {
            error = "--shot of frame " + std::to_string(s.frame) + " is past the run's " + std::to_string(o.frames) +
                    " frames";
            return false;
        }
    for (const DataCopy& c : o.dataCopies)
        if (o.frames >= 0 && c.frame > o.frames) {
            error = "--copy-data after frame " + std::to_string(c.frame) + " is past the run's " +
                    std::to_string(o.frames) + " frames";
            return false;
        }
    std::stable_sort(o.shots.begin(), o.shots.end(), [](const Shot& a, const Shot& b) { return a.frame < b.frame; });
    std::stable_sort(o.dataCopies.begin(), o.dataCopies.end(),
                     [](const DataCopy& a, const DataCopy& b) { return a.frame < b.frame; });
    return true;
}

// The data folder's files as they stand, copied into `dir`: what a run that
// starts from `dir` finds, as if the player had quit here.
bool copyDataFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec)
        fs::copy(eng::DataFolder::path(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "velmor: cannot copy the data folder to %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    eng::logInfo("velmor: the data folder copied to ", dir);
    return true;
}

std::string defaultContent(const char* argv0) {
    // Next to the source tree when run from a build folder, else ./content/demo.
#ifdef VELMOR_SOURCE_DIR
    (void)argv0;
    return std::string(VELMOR_SOURCE_DIR) + "/content/demo";
#else
    (void)argv0;
    return "content/demo";
#endif
}

// Loads the first scene of the engine's own scene list.
bool loadFirstScene(eng::Assets& assets, std::string& error) {
    if (assets.builtInScenes().empty()) {
        error = "the content pack lists no scenes";
        return false;
    }
    auto r = assets.loadScene(assets.builtInScenes().front());
    if (r->failed()) error = r->error;
    return !r->failed();
}

// Tells the player over the window why the game cannot go on: the system's
// message box, or where there is none the text drawn in the window, until
// the window is closed or a key, button or finger is pressed.
void showErrorInWindow(eng::WindowBackend& window, const std::string& why) {
    const std::string title = "Velmor cannot go on";
    if (window.showError(title, why + "\n\nThe content pack may be damaged.")) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) == "dummy" || std::string(driver) == "offscreen") return;  // nothing to see

    SDL_Renderer* r = window.renderer();
    int w = 0, h = 0;
    window.outputSize(w, h);
    SDL_Texture* text = nullptr;
    int tw = 0, th = 0;
    auto font = eng::Font::defaultFont();
    if (TTF_Font* face = font ? font->face(std::max(14, h / 30), eng::FontStyle::Normal) : nullptr) {
        const std::string shown = title + "\n\n" + why + "\n\nThe content pack may be damaged. Press any key to close.";
        if (SDL_Surface* surface =
                TTF_RenderUTF8_Blended_Wrapped(face, shown.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(std::max(64, w - 80)))) {
            text = SDL_CreateTextureFromSurface(r, surface);
            tw = surface->w;
            th = surface->h;
            SDL_FreeSurface(surface);
        }
    }
    // Presses already under way when the error came do not close it.
    const Uint32 shownAt = SDL_GetTicks();
    for (bool open = true; open;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            const bool press = e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN ||
                               e.type == SDL_CONTROLLERBUTTONDOWN;
            if (e.type == SDL_QUIT || (press && SDL_GetTicks() - shownAt > 500)) open = false;
        }
        SDL_SetRenderTarget(r, nullptr);
        SDL_SetRenderDrawColor(r, 24, 18, 36, 255);
        SDL_RenderClear(r);
        if (text) {
            SDL_Rect to{40, std::max(40, (h - th) / 2), tw, th};
            SDL_RenderCopy(r, text, nullptr, &to);
        }
        window.present();
        SDL_Delay(16);
    }
    if (text) SDL_DestroyTexture(text);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!parse(argc, argv, opt, error)) {
        std::fprintf(stderr, "velmor: %s\n", error.c_str());
        usage();
        return 2;
    }
    if (opt.content.empty()) opt.content = defaultContent(argv[0]);
    if (!opt.logFile.empty() && !eng::Log::setFile(opt.logFile)) {
        std::fprintf(stderr, "velmor: cannot write the log file %s\n", opt.logFile.c_str());
        return 2;
    }

    if (!eng::DataFolder::open(opt.dataDir, &error)) {
        std::fprintf(stderr, "velmor: no data folder: %s\n", error.c_str());
        return 2;
    }
    // Sound clips decode through the back end, so it comes before any content.
    eng::Audio::installDefault(opt.headless);

    eng::World world;
    world.setHeadless(opt.headless);
    eng::Preferences prefs(eng::DataFolder::file(eng::Preferences::kFileName));
    prefs.load();
    eng::Preferences::setCurrent(&prefs);
    eng::GameService service(eng::DataFolder::file(eng::GameService::kFileName));
    service.load();
    eng::GameService::setCurrent(&service);
    eng::Assets& assets = eng::Assets::instance();
    if (!assets.openPack(opt.content, error)) {
        eng::logError("velmor: ", error);
        std::fprintf(stderr, "velmor: %s\n", error.c_str());
        return 3;
    }
    eng::SortingLayers::configure(assets.packSettings());

    std::unique_ptr<eng::RenderBackend> backend;
    if (opt.headless) {
        backend = eng::HeadlessBackend::create(opt.width, opt.height, error);
    } else {
        eng::WindowOptions wo;
        wo.width = opt.width;
        wo.height = opt.height;
        backend = eng::WindowBackend::create(wo, error);
    }
    if (!backend) {
        eng::logError("velmor: ", error);
        std::fprintf(stderr, "velmor: %s\n", error.c_str());
        return 4;
    }
    // Input also takes every SDL event for the app, so a window closes
    // through it. Headless runs without a script have idle devices. It joins
    // the world first: the interface reads the devices in its own frame
    // start, and must see this frame's presses, not the last one's.
    std::unique_ptr<eng::InputSystem> input;
    if (!opt.script.empty()) {
        input = eng::installScriptedInput(world, opt.script, !opt.headless, error);
        if (!input) {
            std::fprintf(stderr, "velmor: %s\n", error.c_str());
            return 2;
        }
    } else if (!opt.headless) {
        input = eng::installSdlInput(world, error);
        if (!input) {
            eng::logError("velmor: ", error);
            std::fprintf(stderr, "velmor: %s\n", error.c_str());
            return 4;
        }
    }
    // Systems run in the order they join the world: input first, then
    // physics, animation and drawing, the stores last.
    eng::PhysicsSystem physics(world);
    eng::AnimationSystem animation(world);
    eng::SkeletonSystem skeletons(world);
    eng::AudioSystem audio;
    world.addSystem(&audio);
    eng::PathSystem paths(world);
    eng::RenderSystem render(world, std::move(backend));
    eng::UiSystem ui(world, &render);
    // A fixed seed makes two runs of one script show the same pictures.
    if (const char* seed = std::getenv("VELMOR_SEED"); seed && *seed)
        eng::Random::seed(uint32_t(std::strtoul(seed, nullptr, 10)));
    if (const char* full = std::getenv("VELMOR_FULL_REDRAW"); full && *full && std::string(full) != "0")
        opt.fullRedraw = true;
    render.setPartialRedraw(!opt.fullRedraw);
    world.addSystem(&prefs);
    world.addSystem(&service);

    // A headless run draws only what its pictures need: the frames of its
    // shots, and for --screenshot the last frame when the run's length is
    // known, else every frame.
    const bool shot = !opt.screenshot.empty();
    // Frame times are only worth reading with the drawing in them.
    const bool timed = !opt.frameTimes.empty();
    const bool drawEveryFrame = !opt.headless || (shot && opt.frames < 0) || timed;
    const bool captureEveryFrame = shot && opt.frames < 0;
    world.setRenderEnabled(drawEveryFrame);
    render.setCaptureFrames(captureEveryFrame);
    size_t nextShot = 0;
    size_t nextCopy = 0;
    int status = 0;

    // Content the game cannot go on without: said on stderr, and with a
    // window over it too, since a player may not see stderr at all.
    auto cannotGoOn = [&](const std::string& why) {
        std::fprintf(stderr, "velmor: cannot go on: %s\n", why.c_str());
        if (auto* window = dynamic_cast<eng::WindowBackend*>(&render.backend())) showErrorInWindow(*window, why);
        return 3;
    };
    if (!loadFirstScene(assets, error)) return cannotGoOn("the first scene cannot be loaded: " + error);

    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    // Each frame's time, with the scene it ended in (an index into the
    // scenes met, which change only with a level).
    std::vector<std::pair<float, uint32_t>> frameTimes;
    std::vector<std::string> timedScenes;
    if (timed && opt.frames > 0) frameTimes.reserve(size_t(opt.frames));
    const float realFrame = 1.0f / 60.0f;
    for (long n = 0; opt.frames < 0 || n < opt.frames; ++n) {
        float dt = opt.dt;
        if (dt <= 0) {
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (n == 0) dt = realFrame;
        }
        const long number = n + 1;
        const bool shotDue = nextShot < opt.shots.size() && opt.shots[nextShot].frame == number;
        if (shotDue || (shot && n == opt.frames - 1)) {
            world.setRenderEnabled(true);
            render.setCaptureFrames(true);
        }
        const auto frameStart = clock::now();
        world.frame(dt);
        if (timed) {
            const float ms = std::chrono::duration<float, std::milli>(clock::now() - frameStart).count();
            if (timedScenes.empty() || timedScenes.back() != world.activeScene().name)
                timedScenes.push_back(world.activeScene().name);
            frameTimes.push_back({ms, uint32_t(timedScenes.size() - 1)});
        }
        if (shotDue) {
            for (; nextShot < opt.shots.size() && opt.shots[nextShot].frame == number; ++nextShot) {
                const Shot& s = opt.shots[nextShot];
                if (render.saveLastFrame(s.file, error)) {
                    eng::logInfo("velmor: frame ", number, " written to ", s.file);
                } else {
                    // The run goes on, so the other pictures and the save are still made.
                    eng::logError("velmor: no picture of frame ", number, ": ", error);
                    std::fprintf(stderr, "velmor: cannot write the shot %s: %s\n", s.file.c_str(), error.c_str());
                    status = 4;
                }
            }
            world.setRenderEnabled(drawEveryFrame);
            render.setCaptureFrames(captureEveryFrame);
        }
        for (; nextCopy < opt.dataCopies.size() && opt.dataCopies[nextCopy].frame == number; ++nextCopy)
            if (!copyDataFolder(opt.dataCopies[nextCopy].dir)) status = 4;
        if (world.quitRequested()) break;
        if (opt.dt <= 0 && !opt.headless) {
            // Without a display to pace us, hold the frame rate near 60 Hz.
            auto spent = clock::now() - last;
            auto target = std::chrono::duration<float>(realFrame);
            if (spent < target) std::this_thread::sleep_for(target - spent);
        }
    }
    world.applicationQuit();
    prefs.save();
    service.save();
    // Components let go of the systems they use while those still exist.
    world.destroyAllObjects();
    eng::Log::flushRepeats();
    eng::logInfo("velmor: ran ", eng::Time::frameCount(), " frames, scene \"", world.activeScene().name, "\"");
    if (!world.runFailure().empty()) return cannotGoOn(world.runFailure());
    if (timed) {
        FILE* f = std::fopen(opt.frameTimes.c_str(), "w");
        bool written = f != nullptr;
        if (f) {
            for (const auto& [ms, scene] : frameTimes)
                written = std::fprintf(f, "%.4f %s\n", ms, timedScenes[scene].c_str()) > 0 && written;
            written = std::fclose(f) == 0 && written;
        }
        if (!written) {
            std::fprintf(stderr, "velmor: cannot write the frame times %s\n", opt.frameTimes.c_str());
            status = 4;
        }
    }
    for (; nextCopy < opt.dataCopies.size(); ++nextCopy) {
        std::fprintf(stderr, "velmor: the game ended before frame %ld; the data folder was not copied to %s\n",
                     opt.dataCopies[nextCopy].frame, opt.dataCopies[nextCopy].dir.c_str());
        status = 4;
    }
    for (; nextShot < opt.shots.size(); ++nextShot) {
        const Shot& s = opt.shots[nextShot];
        eng::logError("velmor: the game ended before frame ", s.frame, "; ", s.file, " was not written");
        std::fprintf(stderr, "velmor: the game ended before frame %ld; the shot %s was not written\n", s.frame,
                     s.file.c_str());
        status = 4;
    }
    if (shot) {
        if (!render.saveLastFrame(opt.screenshot, error)) {
            eng::logError("velmor: no screenshot: ", error);
            std::fprintf(stderr, "velmor: cannot write the screenshot %s: %s\n", opt.screenshot.c_str(), error.c_str());
            return 4;
        }
        eng::logInfo("velmor: screenshot written to ", opt.screenshot);
    }
    return status;
}
