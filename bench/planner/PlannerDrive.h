#pragma once
// What the planner's GUI benchmarks share: the start driven through the login dialog to a project's
// filled tree, the record of the requests a run sends, and a room's first opening in the room
// workspace. Run under Xvfb with a Qt application.
#include "bench/planner/BenchStandin.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "infosystem/QsHttp.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsK3mb.h"
#include "infrastructure/MessageBus2.h"
#include "planner/main/CvP.GUI.Main.h"
#include "planner/main/CvP.h"
#include "planner/main/PlannerAppUi.h"
#include "planner/model/gui/CvP.Dialog.ValidateErrorTable.h"
#include "planner/model/gui/CvP.GUI.LoginForm.h"
#include "planner/views/uCvAxies.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "platform/Dispatcher.h"
#include "platform/QtDispatcher.h"
#include "workspace/FacilityElementClasses.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uCvWorkspace.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cvp::bench {

// The process's Qt application and its dispatcher, made once.
inline void MakeQtApplication() {
    static int argc = 1;
    static char name[] = "CvP";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    SetDispatcher(std::make_unique<TQtDispatcher>());
}

// A fresh login of the bench user with the planner's room and facility-element classes.
inline void ConnectForRooms(const std::string& base) {
    TQsAuth::GetInstance().Disconnect();
    Ostrand().AddRequiredConsts({"Room"}, {}, {});
    TQsAuth::GetInstance().SetParamsAndConnect("Демо", base, kBenchUser, kBenchPassword);
    if (!TQsAuth::GetInstance().Connected()) BenchFail("bench_planner", "the bench user is not connected");
    Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TDesignRoom>(), "Room", {}, {});
    RegisterFacilityElementClasses();
}

// Lets a driver look at the program once whenever a widget is shown, a window's title changes or a
// widget is enabled or disabled (what a user would react to), in the event loop's next turn; the
// driver's look is not repeated between such events, so the program's own work is not interrupted.
class TDriveWatch final : public QObject {
public:
    explicit TDriveWatch(std::function<void()> look) : QObject(qApp), FLook(std::move(look)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::WindowTitleChange:
            case QEvent::EnabledChange:
                if (!FPending && watched->isWidgetType()) {
                    FPending = true;
                    QTimer::singleShot(0, this, [this] {
                        FPending = false;
                        FLook();
                    });
                }
                break;
            default: break;
        }
        return false;
    }

private:
    std::function<void()> FLook;
    bool FPending = false;
};

// A shown project check's error table, or null.
inline TValidateProjectErrTableFrm* ShownErrorTable() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* errors = dynamic_cast<TValidateProjectErrTableFrm*>(w); errors && errors->isVisible()) return errors;
    return nullptr;
}

// Drives a started program as the user does: the login dialog filled and confirmed, then its project
// page with the project of that name; calls filled (once) when that project's tree is filled and the
// window bears its name, and ends the loop. A check that finds errors ends the benchmark.
inline std::function<void()> DriveLoginToTree(const std::string& base, const std::string& project,
                                              std::function<void()> filled) {
    return [base, project, filled = std::move(filled)] {
        auto step = std::make_shared<int>(0);
        auto watch = std::make_shared<TDriveWatch*>(nullptr);
        const auto look = [base, project, filled, step, watch] {
            if (*step == 3) return;
            TOstrandPasswordDialog* dialog = PasswordDialog();
            auto* form = dynamic_cast<TCvPMainform*>(ApplicationMainForm());
            if (TValidateProjectErrTableFrm* errors = ShownErrorTable()) {
                for (int i = 0; i < errors->ErrTreeList->topLevelItemCount(); ++i)
                    std::fprintf(stderr, "bench_planner: %s\n",
                                 errors->ErrTreeList->topLevelItem(i)
                                     ->text(TValidateProjectErrTableFrm::ColText)
                                     .toUtf8()
                                     .constData());
                BenchFail("bench_planner", "the project's check found errors");
            }
            if (*step == 0 && dialog && dialog->isVisible()) {
                dialog->cbURL->setEditText(QString::fromStdString(base));
                dialog->edtUser->setEditText(QString::fromLatin1(kBenchUser));
                dialog->edtPassword->setText(QString::fromLatin1(kBenchPassword));
                dialog->btnOKClick();
                *step = 1;
            } else if (*step == 1 && dialog && dialog->cbProject->isVisible() && dialog->cbProject->count() > 0) {
                const int at = dialog->cbProject->findText(QString::fromStdString(project));
                if (at < 0) BenchFail("bench_planner", "the project page lacks the project");
                dialog->cbProject->setCurrentIndex(at);
                dialog->btnOKClick();
                *step = 2;
            } else if (*step == 2 && form &&
                       form->windowTitle().startsWith(QString::fromStdString(project) + QStringLiteral(" - "))) {
                *step = 3;
                filled();
                qApp->removeEventFilter(*watch);
                (*watch)->deleteLater();
                QApplication::exit(0);
            }
        };
        *watch = new TDriveWatch(look);
        // The window may be shown already when the driver starts.
        QTimer::singleShot(0, *watch, look);
    };
}

// The requests a run sends until Stop, with the status each got.
struct TRequestLog {
    std::mutex Lock;
    bool Filled = false;
    std::vector<THttpRequest> Requests;
    std::vector<int32_t> Statuses;

    void Record() {
        SetHttpObserver([this](const THttpRequest& request, const THttpResponse& response) {
            std::lock_guard guard(Lock);
            if (Filled) return;
            Requests.push_back(request);
            Statuses.push_back(response.Status);
        });
    }
    void Stop() {
        std::lock_guard guard(Lock);
        Filled = true;
    }
};

// One start of the program (RunCvP, the connection dropped before) driven through the login to the
// project's filled tree: wall seconds from the start to the tree filled and from then to the
// program's end. With a log, the requests until the tree was filled.
struct TDrivenStart {
    double Seconds = 0;
    double CloseSeconds = 0;
};
inline TDrivenStart StartToTree(const std::filesystem::path& lockFile, const std::string& base,
                                const std::string& project, TRequestLog* log) {
    TQsAuth::GetInstance().Disconnect();
    if (log) log->Record();
    TCvPStartOptions options;
    options.LockFile = lockFile;
    bool filled = false;
    std::chrono::steady_clock::time_point filledAt;
    options.OnStarted = DriveLoginToTree(base, project, [&] {
        filledAt = std::chrono::steady_clock::now();
        filled = true;
        if (log) log->Stop();
    });
    static int argc = 1;
    static char name[] = "CvP";
    static char* argv[] = {name, nullptr};
    const auto started = std::chrono::steady_clock::now();
    const int result = RunCvP(argc, argv, options);
    const auto ended = std::chrono::steady_clock::now();
    SetHttpObserver(nullptr);
    if (result != 0 || !filled) BenchFail("bench_planner", "CvP did not reach the project's tree");
    return {std::chrono::duration<double>(filledAt - started).count(),
            std::chrono::duration<double>(ended - filledAt).count()};
}

// A headless application object with the room workspace and the axes' hook, and a room of the
// planner's room class; the room's model files forgotten and its model not yet processed, as
// before its first opening.
struct TRoomOpening {
    TMemorySettingsStore Store;
    TPlannerAppUi Ui;
    TSystemClock Clock;
    std::unique_ptr<TCADApplication> App;
    TCvWorkspace* Ws = nullptr;
    TCustomRoom* Room = nullptr;
    std::string Drawing;

    explicit TRoomOpening(TQsObject* room) {
        TAppServices s;
        s.Store = &Store;
        s.Ui = &Ui;
        s.Clock = &Clock;
        App = std::make_unique<TCADApplication>(s, "qvdr", "\\Software\\Tavrel\\RuZovovez");
        auto ws = std::make_unique<TCvWorkspace>();
        Ws = ws.get();
        App->Listener().AddCommand(std::move(ws), nullptr);
        TSingleton::FreeInstance<TQsK3mb>();
        TCvAxies::Init();
        Room = dynamic_cast<TCustomRoom*>(room);
        if (!Room) BenchFail("bench_planner", "the room is not the planner's room class");
        const std::shared_ptr<ITList<TFileContent*>> files = Room->model3DFileContents();
        for (TFileContent* f : *files) Ostrand().ForgetFileContent(f->guidText());
        WriteModelDrawingProcessed(Room->modelId3d(), Room->guidText(), false);
        MessageBus().Subscribe<TQsK3mbExportToQuorvelNotify>(this, &TRoomOpening::Ready);
    }
    ~TRoomOpening() {
        MessageBus().Unsubscribe(this);
        App.reset();
    }
    void Ready(TMessageBus2&, const TQsK3mbExportToQuorvelNotify& m) { Drawing = m.Value; }
    // The opening itself; the requests sent.
    std::uint64_t Open() {
        const std::uint64_t before = HttpRequestCount();
        Ws->SetRoom(Room);
        if (Drawing.empty()) BenchFail("bench_planner", "the room's model was not exported");
        Ws->OpenRoom(Drawing);
        if (!Ws->ObjectElements()) BenchFail("bench_planner", "the room's model was not opened");
        return HttpRequestCount() - before;
    }
};

}  // namespace cvp::bench
