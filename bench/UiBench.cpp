// The UI of one screen, laid out and drawn: half the controls are panels
// (nine-sliced images sharing one picture), half are texts that do not
// change, on a 1280 x 720 camera canvas scaled from 800 x 600, drawn with
// the headless software back end. Each iteration is one frame's UI work:
// the frame start (binding, layout, pointer and keys) and both screen
// passes, flushed to the surface.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace eng;

void BM_UiScreen(benchmark::State& state) {
    const int controls = int(state.range(0));
    std::string error;
    if (!Assets::instance().openPack(std::string(VELMOR_SOURCE_DIR) + "/content/demo", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto sprite = Assets::instance().load<Sprite>("scenes/main/uitest", "Assets/UI/panel.png", &error);
    if (!sprite) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        World world;
        Screen::setSize(1280, 720);
        auto backend = HeadlessBackend::create(1280, 720, error);
        RenderSystem render(world, std::move(backend));
        InputSystem input(world);
        UiSystem ui(world, &render);

        GameObject* camObj = world.createObject("Main Camera");
        camObj->setTag("MainCamera");
        camObj->transform()->setPosition({0, 0, -10});
        auto* cam = camObj->addComponent<Camera>();
        GameObject* root = world.createObject("Canvas_UI");
        auto* canvas = root->addComponent<Canvas>();
        canvas->renderMode = RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = cam;
        canvas->planeDistance = 10;
        auto* scaler = root->addComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {800, 600};
        scaler->matchWidthOrHeight = 0.5f;

        // A grid of cells, each a panel holding a label: 10 columns.
        const int cells = controls / 2;
        for (int i = 0; i < cells; ++i) {
            const int col = i % 10, row = i / 10;
            GameObject* cell = world.createObject("Cell " + std::to_string(i), root->transform());
            auto* r = cell->addComponent<RectTransform>();
            r->setAnchors({0, 1}, {0, 1});
            r->setPivot({0, 1});
            r->setSizeDelta({72, 40});
            r->setAnchoredPosition({10 + 78.0f * float(col), -10 - 48.0f * float(row % 12)});
            auto* img = cell->addComponent<Image>();
            img->setSprite(sprite);
            img->setType(Image::Type::Sliced);
            img->setColor({0.3f, 0.4f, 0.6f + 0.03f * float(col), 1});
            GameObject* label = world.createObject("Label", cell->transform());
            auto* lr = label->addComponent<RectTransform>();
            lr->fillParent();
            auto* t = label->addComponent<Text>();
            t->setText("Item " + std::to_string(i));
            t->setFontSize(14);
            t->setAlignment(TextAnchor::MiddleCenter);
        }
        world.frame(0.016f);  // starts, binds, first layout

        SDL_Renderer* sdl = render.backend().renderer();
        DrawContext ctx;
        ctx.sdl = sdl;
        ctx.textures = &render.textures();
        ctx.view.pixelRect = {0, 0, 1280, 720};
        ctx.view.outputHeight = 720;
        ctx.softwareRenderer = true;  // the headless back end is SDL's software renderer
        // The first frame rasterises the texts and uploads the pictures.
        ui.draw(ctx, UiSystem::Pass::UnderFades);
        ui.draw(ctx, UiSystem::Pass::OverFades);
        SDL_RenderFlush(sdl);

        for (auto _ : state) {
            ui.beginFrame();
            ui.draw(ctx, UiSystem::Pass::UnderFades);
            ui.draw(ctx, UiSystem::Pass::OverFades);
            // The software renderer draws when its queue is flushed.
            SDL_RenderFlush(sdl);
        }
        state.counters["graphics"] = double(ui.lastDraw().graphics);
        state.counters["batches"] = double(ui.lastDraw().batches);
    }
    Assets::instance().close();
    Screen::reset();
}
BENCHMARK(BM_UiScreen)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
