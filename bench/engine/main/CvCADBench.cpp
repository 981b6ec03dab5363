// The drawing application's start: from the start of a process to the prepared, shown window with
// one drawing of 100 000 elements open and a frame of each shown view drawn with it
// (BM_WindowWithDrawing), beside the baseline of the same run, a process that opens the same
// drawing alone with a headless application object without views (BM_DrawingAlone). Run under
// Xvfb. Each sample is a fresh process of this program (started with --child), so that both begin
// as a user's start does: nothing loaded, linked or allocated before. The window's own share is
// the difference of the two, which BM_WindowWithDrawing also measures itself, a process opening
// the drawing alone beside each start of the window (counter window_added_s, wall seconds). From
// the moment the start has opened the drawing the window child keeps an input waiting in its event
// queue, as a user's input arriving at any time would (each posted as the one before is handled):
// answer_s is the longest one waited until the window had answered one posted after the last shown
// view's first frame, the longest a user's first input waits after the drawing is opened;
// last_view_s is the wall time from the opened drawing to that last first frame. The child says
// when it has answered its first input: first_input_added_s is the wall time from its start to
// that word less the drawing opened alone, how much later than the drawing alone the window first
// answers a user. Every child starts with empty caches (TFreshCaches: the driver's shader cache
// and Qt's in a new folder).
#include <benchmark/benchmark.h>

#include "bench/support/FreshCaches.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/QtAppServices.h"
#include "engine/views/QtAppUi.h"
#include "engine/main/CvCADProgram.h"
#include "engine/main/DemoDrawing.h"
#include "engine/views/FormViewPort.h"
#include "platform/Process.h"

#include <QApplication>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace cvp {
namespace {

constexpr std::int32_t Elements = 100000;
// What a child writes to its standard output when its work is done, before its figures if any.
constexpr char DoneWord[] = "done";
// What the window child writes when it has answered its first input.
constexpr char AnsweredWord[] = "answered";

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

// --- the child processes ---------------------------------------------------------------------

// The frames each shown view has drawn so far (null when a view is no window).
std::vector<std::int32_t> Frames(TCADApplication& app) {
    std::vector<std::int32_t> n;
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) {
            auto* f = dynamic_cast<TViewPortForm*>(v);
            n.push_back(f ? f->Renderer().frameCount : -1);
        }
    return n;
}

// Every shown view is on the screen and has drawn a full frame since the start returned: the start
// opens and fits the drawing with the window's updates held, so that frame is the one with it.
bool ViewsDrawn(TCADApplication& app, const std::vector<std::int32_t>& atStart) {
    std::size_t k = 0;
    for (IView* v : app.ViewsInUse())
        if (v->IsVisible()) {
            auto* f = dynamic_cast<TViewPortForm*>(v);
            if (!f || !f->IsReady() || !f->window()->windowHandle() || !f->window()->windowHandle()->isExposed() ||
                k >= atStart.size() || f->Renderer().frameCount <= atStart[k])
                return false;
            ++k;
        }
    return k > 0;
}

// A line to the standard output, at once; the process ends when it cannot be written.
void Say(const std::string& line) {
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) std::_Exit(1);
}

// Says on the standard output that the child is done, with its figures, and ends the process at
// once: the measurement ends there, and what a start leaves to free is no part of it (for neither
// case).
[[noreturn]] void Done(const std::vector<double>& figures = {}) {
    std::string line = DoneWord;
    for (double f : figures) line += " " + std::to_string(f);
    line += "\n";
    Say(line);
    std::_Exit(0);
}

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point t) { return std::chrono::duration<double>(TClock::now() - t).count(); }

// An input kept waiting in the event queue: posted when made and again each time it is handled.
class TInputProbe final : public QObject {
public:
    TInputProbe() { Post(); }
    // The longest an input waited, seconds; the inputs handled.
    double Longest = 0;
    std::int64_t Handled = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() != ProbeEvent) return QObject::event(e);
        Longest = std::max(Longest, SecondsSince(FPosted));
        ++Handled;
        Post();
        return true;
    }

private:
    static constexpr QEvent::Type ProbeEvent = QEvent::User;
    void Post() {
        FPosted = TClock::now();
        QCoreApplication::postEvent(this, new QEvent(ProbeEvent));
    }
    TClock::time_point FPosted;
};

// The drawing opened by a headless application object, then Done; returns when it fails.
void OpenDrawingAlone(const std::string& drawing) {
    TMemorySettingsStore store;
    TQtAppUi ui;
    TQtClock clock;
    TAppServices s;
    s.Store = &store;
    s.Ui = &ui;
    s.Clock = &clock;
    TCADApplication app(s, "qvdr", "\\Software\\Tavrel\\RuZovovez");
    if (app.OpenFile(drawing, false, false, false) < 0) return;
    benchmark::DoNotOptimize(app.ActiveFile());
    Done();
}

// CvCAD started on the drawing until every shown view has drawn it, then Done; returns with the
// reason when it fails.
void StartWindow(const std::string& drawing, const std::filesystem::path& settings, std::string& error) {
    TCvCADProgram program({drawing}, settings);
    if (!program.Start(error)) return;
    const TClock::time_point opened = TClock::now();
    TCADApplication& app = *program.Form().App();
    const std::vector<std::int32_t> atStart = Frames(app);
    TInputProbe input;
    std::optional<double> lastView;
    std::int64_t handledAtLastView = 0;
    // As the event loop would, with the input always waiting: no sleep between the turns.
    const TClock::time_point giveUp = opened + std::chrono::seconds(20);
    bool answered = false;
    while (!(lastView && input.Handled > handledAtLastView) && TClock::now() < giveUp) {
        QApplication::processEvents();
        if (!answered && input.Handled > 0) {
            answered = true;
            Say(std::string(AnsweredWord) + "\n");
        }
        if (!lastView && ViewsDrawn(app, atStart)) {
            lastView = SecondsSince(opened);
            handledAtLastView = input.Handled;
        }
    }
    if (!lastView) {
        error = "the views did not draw";
        return;
    }
    if (input.Handled <= handledAtLastView) {
        error = "the window did not answer";
        return;
    }
    Done({input.Longest, *lastView});
}

// A child's work: "window" or "alone" on the drawing; it ends in Done unless it fails.
int RunChild(const std::string& what, const std::string& drawing, const std::string& settings) {
    int argc = 1;
    char name[] = "CvCAD";
    char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    static_cast<void>(app);
    std::string error = "unknown case " + what;
    if (what == "window") {
        StartWindow(drawing, settings, error);
    } else if (what == "alone") {
        error = "the drawing does not open";
        OpenDrawingAlone(drawing);
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    std::_Exit(1);
}

// --- the parent ------------------------------------------------------------------------------

// Wall seconds from starting a child on what until it says it is done, the figures it says into
// figures, and into answered the wall seconds until it said it answered its first input (negative
// when it did not say so); negative when it fails.
double ChildSeconds(const char* what, std::vector<double>* figures = nullptr, double* answered = nullptr) {
    const std::string drawing = Drawing();
    static int n = 0;
    const TFreshCaches caches(Folder() / ("cache" + std::to_string(++n)));
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    TSpawnOptions options;
    options.StdOut = pipeFds[1];
    int error = 0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid =
        SpawnProcess("/proc/self/exe",
                     {"bench_engine_main", "--child", what, drawing, (Folder() / "settings").string()}, error, options);
    ::close(pipeFds[1]);
    const auto since = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    if (answered) *answered = -1;
    // The answered lines are taken off as they come; what stays is the done line once it is whole.
    std::string said;
    char buf[64];
    for (;;) {
        const ssize_t n = pid < 0 ? 0 : ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, static_cast<std::size_t>(n));
        std::size_t end = said.find('\n');
        while (end != std::string::npos && said.compare(0, end, AnsweredWord) == 0) {
            if (answered && *answered < 0) *answered = since();
            said.erase(0, end + 1);
            end = said.find('\n');
        }
        if (end != std::string::npos) break;
    }
    const double seconds = since();
    ::close(pipeFds[0]);
    const int code = pid < 0 ? -1 : WaitChild(pid, 60000);
    if (code != 0 || said.rfind(DoneWord, 0) != 0 || said.empty() || said.back() != '\n') return -1;
    if (figures) {
        figures->clear();
        std::istringstream in(said.substr(sizeof DoneWord - 1));
        for (double f; in >> f;) figures->push_back(f);
    }
    return seconds;
}

void BM_WindowWithDrawing(benchmark::State& state) {
    double window = 0, alone = 0, answer = 0, lastView = 0, firstInput = 0;
    for (auto _ : state) {
        const double a = ChildSeconds("alone");
        if (a < 0) {
            state.SkipWithError("the drawing does not open");
            return;
        }
        std::vector<double> figures;
        double answered = -1;
        const double w = ChildSeconds("window", &figures, &answered);
        if (w < 0 || figures.size() != 2 || answered < 0) {
            state.SkipWithError("the window did not start, answer and draw");
            return;
        }
        alone += a;
        window += w;
        answer += figures[0];
        lastView += figures[1];
        firstInput += answered - a;
        state.SetIterationTime(w);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["elements"] = Elements;
    state.counters["window_s"] = window / n;
    state.counters["alone_s"] = alone / n;
    state.counters["window_added_s"] = (window - alone) / n;
    state.counters["answer_s"] = answer / n;
    state.counters["last_view_s"] = lastView / n;
    state.counters["first_input_added_s"] = firstInput / n;
}

void BM_DrawingAlone(benchmark::State& state) {
    for (auto _ : state) {
        const double a = ChildSeconds("alone");
        if (a < 0) {
            state.SkipWithError("the drawing does not open");
            return;
        }
        state.SetIterationTime(a);
    }
    state.counters["elements"] = Elements;
}

BENCHMARK(BM_DrawingAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WindowWithDrawing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace cvp

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return cvp::RunChild(argv[2], argv[3], argv[4]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
