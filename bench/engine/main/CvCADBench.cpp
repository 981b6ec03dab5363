// The drawing application's start: from nothing to the prepared, shown window with one drawing of
// 100 000 elements open and each shown view's first frame drawn (BM_WindowWithDrawing), beside the
// baseline of the same run, the drawing opened alone by a headless application object without
// views (BM_DrawingAlone). Run under Xvfb; the window's own share is the difference of the two,
// which BM_WindowWithDrawing also measures itself, the drawing opened alone beside each start of
// the window (counter window_added_s, wall seconds).
#include <benchmark/benchmark.h>

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/forms/FormMain.h"
#include "engine/forms/QtAppServices.h"
#include "engine/views/QtAppUi.h"
#include "engine/main/CvCADProgram.h"
#include "engine/main/DemoDrawing.h"
#include "engine/views/FormViewPort.h"

#include <QApplication>
#include <QThread>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace cvp {
namespace {

constexpr std::int32_t Elements = 100000;

QApplication& App() {
    static int argc = 1;
    static char name[] = "CvCAD";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a static one would go after the objects Qt's exit routines still use.
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("cvp_bench_cvcad_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        if (!WriteDemoDrawing((d / "demo.qvdr").string(), Elements)) std::abort();
        return d;
    }();
    return dir;
}

std::string Drawing() { return (Folder() / "demo.qvdr").string(); }

// Every shown view is on the screen and has drawn a full frame since its context was made (the
// drawing is open before the window shows, so that frame holds it).
bool ViewsDrawn(TCADApplication& app) {
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) {
            auto* f = dynamic_cast<TViewPortForm*>(v);
            if (!f || !f->IsReady() || !f->window()->windowHandle() || !f->window()->windowHandle()->isExposed() ||
                f->Renderer().frameCount == 0)
                return false;
        }
    return true;
}

// Wall seconds of opening the drawing by a headless application object; negative when it fails.
double OpenDrawingAlone(const std::string& drawing) {
    const auto start = std::chrono::steady_clock::now();
    TMemorySettingsStore store;
    TQtAppUi ui;
    TQtClock clock;
    TAppServices s;
    s.Store = &store;
    s.Ui = &ui;
    s.Clock = &clock;
    TCADApplication app(s, "qvdr", "\\Software\\Tavrel\\RuZovovez");
    if (app.OpenFile(drawing, false, false, false) < 0) return -1;
    benchmark::DoNotOptimize(app.ActiveFile());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WindowWithDrawing(benchmark::State& state) {
    App();
    const std::string drawing = Drawing();
    double window = 0, alone = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double a = OpenDrawingAlone(drawing);
        if (a < 0) {
            state.SkipWithError("the drawing does not open");
            return;
        }
        alone += a;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        TCvCADProgram program({drawing}, Folder() / "settings");
        std::string error;
        if (!program.Start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        TCADApplication& app = *program.Form().App();
        for (int i = 0; i < 2000 && !ViewsDrawn(app); ++i) {
            QApplication::processEvents();
            QThread::msleep(1);
        }
        if (!ViewsDrawn(app)) {
            state.SkipWithError("the views did not draw");
            return;
        }
        window += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        program.Form().close();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["elements"] = Elements;
    state.counters["window_s"] = window / n;
    state.counters["alone_s"] = alone / n;
    state.counters["window_added_s"] = (window - alone) / n;
}

void BM_DrawingAlone(benchmark::State& state) {
    App();
    const std::string drawing = Drawing();
    for (auto _ : state) {
        if (OpenDrawingAlone(drawing) < 0) {
            state.SkipWithError("the drawing does not open");
            return;
        }
    }
    state.counters["elements"] = Elements;
}

BENCHMARK(BM_DrawingAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowWithDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace cvp
