#include "engine/main/CvCADProgram.h"

#include "engine/app/application/DrawingReadAhead.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/SettingsStore.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/QtAppServices.h"
#include "engine/views/QtAppUi.h"
#include "engine/main/CvCADCommands.h"
#include "engine/views/AppChildForm.h"
#include "engine/views/ContentManager.h"
#include "engine/views/FormViewPort.h"
#include "platform/ScopeGuard.h"

#include <QApplication>

#include <cstdlib>
#include <fstream>

namespace cvp {

namespace {
const char* const AppRegistryKey = "\\Software\\Tavrel\\RuZovovez";

// For `make explore` (CVP_EXPLORE_PROBE, see ExploreProbe.h): the registered commands, a line
// each ("command <name> <category>"), into <probe>.commands; each command's start appended to
// <probe>.log as "started <name>".
void ListCommandsForTheProbe(TCommandManager& cm) {
    const char* probe = std::getenv("CVP_EXPLORE_PROBE");
    if (!probe || !*probe) return;
    const std::string journal = std::string(probe) + ".log";
    std::ofstream out(std::string(probe) + ".commands", std::ios::trunc);
    for (std::size_t i = 0; i < cm.CommandsCount(); ++i) {
        TCommandDef* cd = cm.CommandDefAt(i);
        if (!cd || !cd->CP) continue;
        out << "command\t" << cd->Name << '\t' << cd->Category << '\n';
        cd->CP = [cp = cd->CP, journal](const TStringArray& params, TCommandDef& def) {
            std::ofstream(journal, std::ios::app) << "started\t" << def.Name << '\n';
            cp(params, def);
        };
    }
}
}  // namespace

TCvCADProgram::TCvCADProgram(std::vector<std::string> files, std::filesystem::path settingsFolder)
    : FFiles(std::move(files)), FSettingsFolder(std::move(settingsFolder)) {}

TCvCADProgram::~TCvCADProgram() {
    // The window frees the application object, which still uses the seams.
    FForm.reset();
}

bool TCvCADProgram::Start(std::string& error) {
    // The first drawing is read on a thread of its own while the window is made: the reading
    // needs nothing of the window, nor the window of the drawing until it shows it.
    std::unique_ptr<TDrawingReadAhead> readAhead =
        FFiles.empty() ? nullptr : std::make_unique<TDrawingReadAhead>(FFiles.front(), false, TPLFiles::FirstId);
    // The OpenGL check (most of it the driver's loading) runs beside the window's making; the
    // views it decides on come after.
    TGLFormatCheck glCheck;
    FStore = FSettingsFolder.empty() ? std::make_unique<TRegistrySettingsStore>()
                                     : std::make_unique<TRegistrySettingsStore>(FSettingsFolder);
    FUi = std::make_unique<TQtAppUi>();
    FClock = std::make_unique<TQtClock>();
    FForm = std::make_unique<TMainform>();
    bool multiSample = false;
    if (!glCheck.Finish(multiSample, error)) {
        FForm.reset();
        return false;
    }
    FUi->SetParentForm(FForm.get());
    FViews = std::make_unique<TViewPortFactory>(multiSample, FForm->ViewsParent());
    TAppServices s;
    s.Store = FStore.get();
    s.Ui = FUi.get();
    s.Clock = FClock.get();
    s.ViewFactory = FViews.get();
    FToolWindows = std::make_unique<TToolWindowFactory>(FForm.get());
    s.ToolWindows = FToolWindows.get();
    FForm->SetCommandRegistration(RegisterCvCADCommands);
    auto app = std::make_unique<TCADApplication>(s, "qvdr", AppRegistryKey);
    // What the views show and the user points at: the documents' elements and the grips.
    FElements = std::make_unique<TElementsContentManager>(*app);
    FAux = std::make_unique<TAuxContentManager>(*app);
    FElements->AuxLayer = FAux.get();
    FAux->ElementsLayer = FElements.get();
    app->SetContentLayers({FElements.get(), nullptr, FAux.get()});
    FForm->SetApplication(std::move(app));
    FForm->PrepareForm();
    TCADApplication& a = *FForm->App();
    ListCommandsForTheProbe(a.CommandManager());
    // The views draw the opened drawing once, fitted: without this every view would draw the
    // drawing after its opening and again after its fit. The rest of the window draws as it shows.
    // Then each view draws it in a turn of its own, the window answering input between.
    QWidget* views = FForm->ViewsParent();
    views->setUpdatesEnabled(false);
    ScopeExit drawOnce([views, &a] { DrawFirstFramesInTurns(views, a.ViewsInUse()); });
    FForm->show();
    // What the start stores (recent files, folders) reaches the disk in one write.
    TSettingsUpdate settings(*FStore);
    a.SetReadAhead(std::move(readAhead));
    a.DrawReadAheadWithViews();
    a.StartApplication(FFiles.empty() ? std::vector<std::string>{} : std::vector<std::string>{FFiles.front()});
    a.SetReadAhead(nullptr);
    for (std::size_t i = 1; i < FFiles.size(); ++i) a.OpenFile(FFiles[i], false, false, true);
    if (!FFiles.empty()) a.FitViewsInUse();
    try {
        settings.Commit();
    } catch (const std::exception& e) {
        FUi->ShowMessage(TMessageKind::Error, "", e.what());
    }
    return true;
}

}  // namespace cvp
