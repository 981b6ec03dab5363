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
#include "infosystem/uQsK3mb.h"
#include "infrastructure/MessageBus2.h"
#include "planner/main/CvP.GUI.Main.h"
#include "planner/main/PlannerAppUi.h"
#include "planner/model/gui/CvP.Dialog.ValidateErrorTable.h"
#include "planner/model/gui/CvP.GUI.LoginForm.h"
#include "planner/views/uCvAxies.h"
#include "planner/kit/CvP.Common.BaseForm.h"
#include "workspace/uCustomRoom.h"
#include "workspace/uCvWorkspace.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cvp::bench {

// Drives a started program as the user does: the login dialog filled and confirmed, then its project
// page with the project of that name; calls filled (once) when that project's tree is filled and the
// window bears its name, and ends the loop. A check that finds errors ends the benchmark.
inline std::function<void()> DriveLoginToTree(const std::string& base, const std::string& project,
                                              std::function<void()> filled) {
    return [base, project, filled = std::move(filled)] {
        auto* poll = new QTimer(qApp);
        auto step = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [base, project, filled, poll, step] {
            TOstrandPasswordDialog* dialog = PasswordDialog();
            auto* form = dynamic_cast<TCvPMainform*>(ApplicationMainForm());
            if (auto* errors = dynamic_cast<TValidateProjectErrTableFrm*>(QApplication::activeModalWidget())) {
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
                poll->deleteLater();
                QApplication::exit(0);
            }
        });
        poll->start(1);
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
