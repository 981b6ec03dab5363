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

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace cvp {
namespace {

constexpr int LineCount = 100000;

class TQuietUi final : public IAppUi {
public:
    void ShowMessage(TMessageKind, const std::string&, const std::string&) override {}
    TMessageAnswer Ask(const std::string&, const std::string&, bool) override { return TMessageAnswer::No; }
    std::optional<std::string> OpenFileDialog(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFileDialog(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void ShowProgress(const std::string&, double, double, bool) override {}
    void SetProgress(double) override {}
    void HideProgress() override {}
    void ProcessEvents() override {}
};

// A top view (pixel = model / Upp) whose pick scans the lines' ranges.
class TBenchView final : public IView, public ISnapView {
public:
    std::vector<TPLLine*> Lines;
    double Upp = 0.01;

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
    TVector3D PixelToModel(std::int32_t x, std::int32_t y, double depth) const override {
        return {x * Upp, y * Upp, -100 * depth};
    }
    TVector3D ViewVector() const override { return {0, 0, 1}; }
    TVector3D ViewXVector() const override { return {1, 0, 0}; }
    TVector3D ViewYVector() const override { return {0, 1, 0}; }
    double UnitsPerPixel() const override { return Upp; }
    bool Perspective() const override { return false; }
    double NearDistance() const override { return 1; }
    double CenterDistance() const override { return -100; }
    bool PointInFrustum(const TVector3D&, double& depth) const override {
        depth = 0;
        return true;
    }
    bool SnapToGrid() const override { return false; }

    TViewKind Kind() const override { return TViewKind::View3D; }
    std::int32_t ViewId() const override { return 0; }
    bool IsVisible() const override { return true; }
    bool Mode2D() const override { return false; }
    void Repaint() override {}
    void RepaintDynamics() override {}
    void SetDepthByPoint(const TVector3D&) override {}
    void SetPivotPoint(std::int32_t, std::int32_t) override {}
    TViewNavigationMode NavigationMode() const override { return vnNone; }
    void SetNavigation(TViewNavigationMode) override {}
    TVector2D GlobalPointToViewPoint(const TVector3D& pt) const override { return {pt.x / Upp, pt.y / Upp}; }
    void SetCursor(std::int32_t) override {}
    void SetHandlers(TViewHandlers) override {}
    void SetViewId(std::int32_t) override {}
    std::int32_t FileId() const override { return -1; }
    void SetFile(std::int32_t, const std::string&) override {}
    std::string Caption() const override { return {}; }
    void SetCaption(const std::string&) override {}
    TPixelRect Bounds() const override { return {}; }
    void SetBounds(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    bool VisibleFlag() const override { return true; }
    void SetShown(bool) override {}
    void SetMode2D(bool) override {}
    void SetOrientationButtonEnabled(bool) override {}
    void SetGrid(const TViewGrid&) override {}
    void SetSnapToGrid(bool) override {}
    void SetOldVideo(bool) override {}
    void ExpandDepth(const TRange3D&, bool) override {}
    void FitRange(const TRange3D&, bool) override {}
    TViewOptions& ViewOptions() override { return FOptions; }
    TMatrix4x4D InvRotationMatrix() const override { return IdentityMatrix; }
    TVector3D GripViewVector() const override { return {0, 0, -1}; }
    void MakeCurrent() override {}

private:
    TViewOptions FOptions;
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
    TQuietUi Ui;
    TSystemClock Clock;
    std::unique_ptr<TCADApplication> App;
    TBenchView View;
    std::vector<std::unique_ptr<TPLLine>> Lines;
};

TScene& Scene(bool dense) {
    static TScene sparse(false), full(true);
    return dense ? full : sparse;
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
