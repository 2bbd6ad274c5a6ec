// A message bubble opening: each iteration opens a bubble (it replaces the
// one before), then runs the frame that lays it out and draws it, with the
// demo pack's bubble template and skins on a 1280 x 720 camera canvas drawn
// by the headless software back end. "seen" opens texts shown before (their
// layout comes from the shared cache), "new" a text never shown (laid out
// and rasterised from nothing); "no bubble" is the same frame without one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GlobalSettings.h"
#include "game/core/Localization.h"
#include "game/core/Utils.h"
#include "game/interface/MessageBoxComponent.h"

namespace {

using namespace eng;

enum class Kind { NoBubble = 0, Seen = 1, New = 2 };

void BM_BubbleOpen(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    std::string error;
    if (!Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    SortingLayers::configure(Assets::instance().packSettings());
    Localization::setLanguage("English");
    {
        World world;
        Screen::setSize(1280, 720);
        RenderSystem render(world, HeadlessBackend::create(1280, 720, error));
        UiSystem ui(world, &render);
        world.setRenderEnabled(true);

        GameObject* camObj = world.createObject("Main Camera");
        camObj->setTag("MainCamera");
        camObj->transform()->setPosition({0, 0, -10});
        auto* cam = camObj->addComponent<Camera>();
        cam->orthographicSize = 5;
        GameObject* root = world.createObject("Canvas_UI");
        auto* canvas = root->addComponent<Canvas>();
        canvas->renderMode = RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = cam;
        canvas->planeDistance = 10;
        auto* scaler = root->addComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1280, 720};
        scaler->matchWidthOrHeight = 1;
        GameObject* ghost = world.createObject("ghostie");
        ghost->setTag("Player");
        ghost->transform()->setPosition({-4, -2, -4});
        auto* box = world.createObject("table")->addComponent<MessageBoxComponent>();
        world.frame(0.02f);

        const char* seen[] = {"00_01_depart_LookTable", "00_01_depart_LookPortrait1", "00_01_depart_LookPortrait2",
                              "00_01_depart_LookPortrait3"};
        for (const char* k : seen) {
            box->Display("", k);
            world.frame(0.02f);
        }
        long n = 0;
        for (auto _ : state) {
            switch (kind) {
                case Kind::NoBubble: break;
                case Kind::Seen: box->Display("", seen[n % 4]); break;
                case Kind::New:
                    // A key the table lacks shows as itself: a text never laid out.
                    box->Display("", "A text never shown before, number " + std::to_string(n) + ", long enough to wrap.");
                    break;
            }
            world.frame(0.02f);
            ++n;
        }
        Utils::resetCaller();
        world.destroyAllObjects();
    }
    GlobalSettings::reset();
    Localization::reset();
    SortingLayers::reset();
    Assets::instance().close();
    Screen::reset();
}
BENCHMARK(BM_BubbleOpen)
    ->ArgName("kind")
    ->Arg(int(Kind::NoBubble))
    ->Arg(int(Kind::Seen))
    ->Arg(int(Kind::New))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
