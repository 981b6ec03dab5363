// The snap search over a drawing of 100 000 lines against the bare pick of the same candidates.
// The view's pick is a scan of every line's range against the 28 x 28 pixel pick square (what the
// selection pass decides per element); the snap search is that pick followed by the search of
// the candidates (key point, middle and nearest modes) through a tentative click.
//   sparse: lines spread over the plane, a few under the cursor;
//   dense:  every line passes the cursor, the pick stops at its 5000 hits.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/app/snapping/SnapsCommand.h"
#include "engine/elements/PLLine.h"
#include "tests/engine/app/snapping/TopSnapView.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace cvp {
namespace {

constexpr int LineCount = 100000;

// A top view (pixel = model / Upp) whose pick scans the lines' ranges.
class TBenchView final : public test::TTopSnapView {
public:
    TBenchView() { Scale = 1 / Upp; }  // model points back to the pixels they come from
    std::vector<TPLLine*> Lines;

    std::vector<TSnapCandidate> SnapPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                         std::int32_t maxCount) override {
        const double x1 = (x - w / 2) * Upp, x2 = (x + w / 2) * Upp, y1 = (y - h / 2) * Upp, y2 = (y + h / 2) * Upp;
        std::vector<TSnapCandidate> hits;
        for (TPLLine* l : Lines) {
            const TRange3D& r = l->Range();
            if (r.Xmax < x1 || r.Xmin > x2 || r.Ymax < y1 || r.Ymin > y2) continue;
            TP_Geometry* g = l->Geometry();
            hits.push_back({g, g, -1, 0});
            if (static_cast<std::int32_t>(hits.size()) >= maxCount) break;
        }
        return hits;
    }
};

struct TScene {
    explicit TScene(bool dense) {
        TAppServices s;
        s.Store = &Store;
        s.Ui = &Ui;
        s.Clock = &Clock;
        s.ExePath = std::filesystem::temp_directory_path() / "cvp-bench" / "cvp";
        App = std::make_unique<TCADApplication>(s, "qvdr", "\\Software\\Tavrel\\RuZovovez");
        RegisterSnapCommands(App->CommandManager());
        App->CommandManager().Execute("Snap KeyPoint");
        App->CommandManager().Execute("Snap Middle On");
        App->CommandManager().Execute("Snap Nearest On");
        std::mt19937 rnd(7);
        std::uniform_real_distribution<double> u(0, 100), a(0, TwoPi);
        for (int i = 0; i < LineCount; ++i) {
            std::unique_ptr<TPLLine> l;
            if (dense) {
                // Through the cursor at (50, 50), in every direction.
                const double t = a(rnd), len = 1 + u(rnd) / 20;
                l = std::make_unique<TPLLine>(50 - len * std::cos(t), 50 - len * std::sin(t), 0, 50 + len * std::cos(t),
                                              50 + len * std::sin(t), 0);
            } else {
                const double x = u(rnd), y = u(rnd), t = a(rnd);
                l = std::make_unique<TPLLine>(x, y, 0, x + 0.5 * std::cos(t), y + 0.5 * std::sin(t), 0);
            }
            View.Lines.push_back(l.get());
            Lines.push_back(std::move(l));
        }
    }
    ~TScene() { App.reset(); }
    TMemorySettingsStore Store;
    test::TRecordingUi Ui;
    TSystemClock Clock;
    std::unique_ptr<TCADApplication> App;
    TBenchView View;
    std::vector<std::unique_ptr<TPLLine>> Lines;
};

// One application object may exist at a time: the scene of the other density is made anew.
TScene& Scene(bool dense) {
    static std::unique_ptr<TScene> scene;
    static bool sceneDense = false;
    if (!scene || sceneDense != dense) {
        scene.reset();
        scene = std::make_unique<TScene>(dense);
        sceneDense = dense;
    }
    return *scene;
}

void BM_BarePick(benchmark::State& state) {
    TScene& sc = Scene(state.range(0) != 0);
    std::size_t hits = 0;
    for (auto _ : state) {
        const auto c = sc.View.SnapPick(5000, 5000, SnapPickSize, SnapPickSize, SnapPickLimit);
        hits = c.size();
        benchmark::DoNotOptimize(c.data());
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_SnapSearch(benchmark::State& state) {
    TScene& sc = Scene(state.range(0) != 0);
    auto* snap = dynamic_cast<TSnapCommand*>(sc.App->Snapper());
    for (auto _ : state) {
        snap->TentativePoint(&sc.View, {}, 5000, 5000, {50, 50, 0});
        benchmark::DoNotOptimize(snap->SnapPoint());
        snap->Unsnap();
    }
    state.counters["hits"] = snap->LocatedCount();
}

BENCHMARK(BM_BarePick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cvp

BENCHMARK_MAIN();
