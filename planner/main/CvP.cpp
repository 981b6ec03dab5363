#include "planner/main/CvP.h"

#include "engine/app/seams/Clock.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/views/ContentManager.h"
#include "engine/views/FormViewPort.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/EmptyPasteGuard.h"
#include "infrastructure/ExploreProbe.h"
#include "infrastructure/QtTranslations.h"
#include "infrastructure/uSingletonTemplate.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/main/CvP.GUI.Main.h"
#include "planner/main/CvPApplication.h"
#include "planner/main/PlannerAppUi.h"
#include "planner/main/PlannerCommands.h"
#include "planner/main/PlannerServices.h"
#include "planner/main/SingleInstance.h"
#include "planner/views/CvP.GUI.ViewForm.h"
#include "platform/Dispatcher.h"
#include "platform/Format.h"
#include "platform/QtDispatcher.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <optional>
#include <string>

namespace cvp {

namespace {

// The engine's OpenGL check, made once in the process: the formats a display offers do not change
// while the process runs. The process's first check runs on a thread of its own from Begin (most of
// it is the driver's loading) beside the window's making; Finish gives its result.
class TOpenGLCheckOnce {
public:
    void Begin() {
        if (!Result()) FCheck = std::make_unique<TGLFormatCheck>();
    }
    bool Finish(bool& multiSample, std::string& errText) {
        std::optional<TResult>& result = Result();
        if (!result) {
            TResult r;
            if (FCheck)
                r.Ok = FCheck->Finish(r.MultiSample, r.ErrText);
            else
                r.Ok = SetupGLPixelFormat(r.MultiSample, r.ErrText);
            FCheck.reset();
            result = std::move(r);
        }
        multiSample = result->MultiSample;
        errText = result->ErrText;
        return result->Ok;
    }

private:
    struct TResult {
        bool Ok = false;
        bool MultiSample = false;
        std::string ErrText;
    };
    static std::optional<TResult>& Result() {
        static std::optional<TResult> result;
        return result;
    }
    std::unique_ptr<TGLFormatCheck> FCheck;
};

}  // namespace

int RunCvP(int argc, char** argv, const TCvPStartOptions& options) {
    // 1. The framework's application object.
    std::unique_ptr<QApplication> ownApp;
    if (!QApplication::instance()) {
        ownApp = std::make_unique<QApplication>(argc, argv);
        SetDispatcher(std::make_unique<TQtDispatcher>());
    }
    QApplication::setApplicationName(QStringLiteral("CvP"));
    QApplication::setApplicationDisplayName(QStringLiteral("Cv Talvir"));
    LoadQtTranslations();
    InstallEmptyPasteGuard();
    InstallExploreProbe();
    TLogSession logging(argc, argv);

    // 2.-4. One instance per user.
    std::unique_ptr<TSingleInstanceLock> instance;
    try {
        instance = TSingleInstanceLock::TryAcquire(options.LockFile.empty() ? TSingleInstanceLock::DefaultLockFile()
                                                                            : options.LockFile);
    } catch (const std::exception& e) {
        Log::CaughtException("CvP", e);
    }
    if (!instance) {
        StyledMessageOk("Уведомление", kAlreadyRunning, true, sditDeny, sdatTalvir);
        return 1;
    }

    // The OpenGL check begins here, beside the client's start and the window's making; its answer is
    // taken once the window is made.
    TOpenGLCheckOnce glCheck;
    if (!options.CheckOpenGL) glCheck.Begin();

    // The client's singletons and its dialogs, before any request.
    StartPlannerServices();

    // 5. The main window.
    auto mainForm = std::make_unique<TCvPMainform>();

    // 6.-7. OpenGL: a context, and the multisampled format the views ask for.
    bool multiSample = false;
    std::string errText;
    const bool glOk =
        options.CheckOpenGL ? options.CheckOpenGL(multiSample, errText) : glCheck.Finish(multiSample, errText);
    if (!glOk || !multiSample) {
        if (glOk) errText = "Не найден формат пикселей с мультисэмплингом.";
        if (QScreen* screen = QGuiApplication::primaryScreen()) mainForm->setGeometry(screen->geometry());
        StyledMessageOk("Ошибка", Format(kNoFurtherWork, errText), true, sditError, sdatTalvir);
        return 1;
    }

    // 8. The application object.
    TRegistrySettingsStore store;
    TPlannerAppUi ui;
    TSystemClock clock;
    // The planner's one view goes into the chapter-3 frame at once. It is made without a parent, not
    // in the window's views panel: a GL widget anywhere in a window turns on GL composition of the
    // whole window, which costs every repaint of the login and the tree until a room is opened.
    TCvPViewForm views(multiSample, nullptr);
    TAppServices services;
    services.Store = &store;
    services.Ui = &ui;
    services.Clock = &clock;
    services.ViewFactory = &views;
    // What the start writes into the settings (the defaults it reads, the active file, the
    // shortcuts) reaches the disk in one write, not in one synchronous write per value.
    TSettingsUpdate startWrites(store);
    auto made = std::make_unique<TCvPApplication>(services, "qvdr", "\\Software\\Tavrel\\RuZovovez");
    TCvPApplication& app = *made;
    // What the views show: the documents' elements and the grips (they outlive the application).
    TElementsContentManager elements(app);
    TAuxContentManager aux(app);
    elements.AuxLayer = &aux;
    aux.ElementsLayer = &elements;
    app.SetContentLayers({&elements, nullptr, &aux});
    // The window owns the application object and frees it when it closes.
    mainForm->SetApplication(std::move(made));

    // 9.-11. Commands, start, shortcuts.
    mainForm->PrepareForm();
    app.StartApplication({});
    app.CorrectShortCut();
    try {
        startWrites.Commit();
    } catch (const std::exception& e) {
        Log::CaughtException("CvP", e);  // the store keeps them for its next write
    }

    // 12. The loop, until the main window has closed (whatever other window is still shown).
    QObject::connect(mainForm.get(), &TCvPMainform::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    mainForm->show();
    if (options.OnStarted) options.OnStarted();
    const int result = QApplication::exec();
    // What the window and the application object write as they go reaches the disk in one write.
    WithSettingsInOneWrite(store, [&mainForm] { mainForm.reset(); });
    SavePlannerStateAtNormalEnd();
    return result;
}

void EndCvPProcess() { TSingleton::FinalizeAll(); }

}  // namespace cvp
