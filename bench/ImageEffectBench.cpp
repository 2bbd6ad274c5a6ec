// A 1280 x 720 frame of the hall drawn headless (SDL's software renderer),
// with the camera's image effects (aberration with its blur, grain and the
// masked blur) and without; then the same room lit by 8 point lights and
// by none. Each pair runs in one process, on the same room.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "engine/render/PixelRows.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/StandardEffects.h"
#include "engine/scene/World.h"
#include "game/effects/CameraImageEffects.h"

namespace {

// Times one frame of the hall under a chosen variation. Each thin function near the end passes its
// Setup to hallFrame, which loads the room, runs it until it has a camera, adds the effects or
// lights asked for and then times world.frame alone. Plain and NoLights add nothing to the room,
// so each serves as the base of its own group. The benchmark's argument picks whole or partial
// redraw.
enum class Setup { Plain, Effects, Aberration, Grain, Mask, NoLights, Unlit, WhiteAmbient, PointLights };

void hallFrame(benchmark::State& state, Setup setup) {
    eng::Log::setMinLevel(eng::LogLevel::Error);
    // VELMOR_PIXEL_THREADS=1 times the pixel passes on one thread.
    if (const char* t = std::getenv("VELMOR_PIXEL_THREADS")) eng::setPixelThreads(std::atoi(t));
    eng::World world;
    world.setHeadless(true);
    std::string error;
    eng::Assets& assets = eng::Assets::instance();
    if (!assets.openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Reads the settings of the opened pack, so it has to follow openPack.
    eng::SortingLayers::configure(assets.packSettings());
    auto backend = eng::HeadlessBackend::create(1280, 720, error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The backend is moved in, so the local pointer is empty from here on. The world is declared
    // earlier, since the render system is built on it, and so outlives it.
    eng::RenderSystem render(world, std::move(backend));
    // state.range(0): 1 draws every frame whole, 0 lets the partial redraw work.
    render.setPartialRedraw(state.range(0) == 0);
    assets.loadSceneFromBundle("scenes/01/01_01_hall", "01_01_hall");
    world.setRenderEnabled(true);
    world.frame(0.016f);
    world.frame(0.016f);
    // The camera comes with the loaded scene, so it is looked up only after the two frames above
    // have built and started the room.
    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        state.SkipWithError("no main camera");
        return;
    }
    const bool all = setup == Setup::Effects;
    eng::GameObject* c = cam->gameObject();
    if (all || setup == Setup::Aberration) {
        auto* a = c->addComponent<eng::AberrationEffect>();
        a->intensity = 0.4f;
        a->chromaticAberration = 1;
        a->axialAberration = 5;
        a->blur = 0.8f;
        a->blurDistance = 5;
    }
    if (all || setup == Setup::Grain) c->addComponent<eng::GrainEffect>()->intensityMultiplier = 0.4f;
    if (all || setup == Setup::Mask) {
        auto* bm = c->addComponent<BlurMask>();
        bm->blurShader = "blur";
        // A mask white in its outer ring, as a room would give.
        eng::SurfacePtr m(SDL_CreateRGBSurfaceWithFormat(0, 64, 36, 32, SDL_PIXELFORMAT_RGBA32));
        auto* px = static_cast<uint8_t*>(m->pixels);
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x) {
                // Distance from the centre is scaled so that each edge lies near 1, and the grey
                // is its square less 0.3. Up to a distance of about 0.55 the mask stays black; the
                // middle of the left edge gives 0.97 - 0.3 = 0.67, stored as 170, and the corners
                // clamp to 255.
                const float dx = (x - 31.5f) / 32, dy = (y - 17.5f) / 18;
                const uint8_t v = uint8_t(std::min(1.0f, std::max(0.0f, dx * dx + dy * dy - 0.3f)) * 255);
                // Rows are stepped by pitch, which counts bytes and may exceed 64 * 4. RGBA32
                // means red, green, blue, alpha in memory on either endianness, so p[3] is the
                // alpha.
                uint8_t* p = px + y * m->pitch + x * 4;
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        bm->mask = eng::Texture::fromSurface(std::move(m));
    }
    if (setup == Setup::Unlit || setup == Setup::PointLights || setup == Setup::WhiteAmbient) {
        auto* g = world.createObject("ambient")->addComponent<eng::Light2D>();
        g->lightType = eng::Light2D::LightType::Global;
        // Unlit and PointLights share the half-strength ambient, so they differ only by the eight
        // lamps.
        g->intensity = setup == Setup::WhiteAmbient ? 1.0f : 0.5f;
    }
    if (setup == Setup::PointLights) {
        const eng::Vec3 c = cam->transform()->position();
        for (int i = 0; i < 8; ++i) {
            eng::GameObject* o = world.createObject("lamp");
            // The lamps stand 2 units apart from 7 left of the camera to 7 right, stepping through
            // heights -1, 0 and 1 around it: lamp 4 is at x + 1, y + 0.
            o->transform()->setPosition({c.x - 7 + 2 * float(i), c.y + float(i % 3) - 1, 0});
            auto* l = o->addComponent<eng::Light2D>();
            l->intensity = 1;
            l->radius = 1.5f;
            l->color = {1, 0.85f, 0.6f, 1};
        }
    }
    // Two more untimed frames keep whatever the added components do only at their start out of the
    // measurement.
    world.frame(0.016f);
    world.frame(0.016f);
    for (auto _ : state) world.frame(0.016f);
    assets.close();
}

void BM_HallNoEffects(benchmark::State& s) { hallFrame(s, Setup::Plain); }
void BM_HallImageEffects(benchmark::State& s) { hallFrame(s, Setup::Effects); }
void BM_HallAberrationOnly(benchmark::State& s) { hallFrame(s, Setup::Aberration); }
void BM_HallGrainOnly(benchmark::State& s) { hallFrame(s, Setup::Grain); }
void BM_HallBlurMaskOnly(benchmark::State& s) { hallFrame(s, Setup::Mask); }
void BM_HallNoLights(benchmark::State& s) { hallFrame(s, Setup::NoLights); }
void BM_HallWhiteAmbient(benchmark::State& s) { hallFrame(s, Setup::WhiteAmbient); }
void BM_HallUnlit(benchmark::State& s) { hallFrame(s, Setup::Unlit); }
void BM_HallEightPointLights(benchmark::State& s) { hallFrame(s, Setup::PointLights); }

BENCHMARK(BM_HallNoEffects)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HallImageEffects)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// The single effects are timed with whole redraw only, so compare them with the /1 results of the
// pair above.
BENCHMARK(BM_HallAberrationOnly)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HallGrainOnly)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HallBlurMaskOnly)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HallNoLights)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HallWhiteAmbient)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HallUnlit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HallEightPointLights)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
