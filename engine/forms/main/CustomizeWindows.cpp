/*
 * Connects the customizing windows to the main window: registers the tool-window classes by name,
 * places the log indicator, and runs the about box and the new-file dialog modally over the main
 * window.
 */
#include "engine/forms/main/CustomizeWindows.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/forms/main/FormAbout.h"
#include "engine/forms/main/FormActCommands.h"
#include "engine/forms/main/FormLogging.h"
#include "engine/forms/main/FormMButtons.h"
#include "engine/forms/main/FormMain.h"
#include "engine/forms/main/FormNewFile.h"
#include "engine/forms/main/FormShortCuts.h"
#include "engine/forms/main/FormSnapshot.h"
#include "infrastructure/uloc.h"
#include "platform/Format.h"

#include <QGuiApplication>
#include <QLabel>

namespace cvp {

namespace {
// Ends with a null pointer, which tells a reader of the bare array where to stop. The names must
// match those registered below.
const char* const Classes[] = {"TSnapshotForm", "TForm_cm", "TShortCutsForm", "TMButtonsForm", nullptr};
}

const char* const* CustomizeToolWindowClasses() { return Classes; }

void RegisterCustomizeToolWindows() {
    RegisterToolWindowClass<TSnapshotForm>("TSnapshotForm");
    RegisterToolWindowClass<TForm_cm>("TForm_cm");
    RegisterToolWindowClass<TShortCutsForm>("TShortCutsForm");
    RegisterToolWindowClass<TMButtonsForm>("TMButtonsForm");
}

// With major 3 and minor 1, the title CvCAD gives "CvCAD (version v3.1.0 build 0)".
std::string AboutAppName(const std::string& title) {
    return title + " (version " + Format("v%d.%d.%d build %d", CVP_VERSION_MAJOR, CVP_VERSION_MINOR, 0, 0) + ")";
}

void InstallCustomizeWindows(TCADApplication& app, TMainform& form) {
    RegisterCustomizeToolWindows();
    form.AdoptApplicationPart(new TLogIndicator(app, *form.StatusPanel(spLog)));
}

void ShowAppAboutBox() {
    // The application's title, not the window's caption (which names the active drawing).
    TMainform* f = MainForm();
    const std::string title = QGuiApplication::applicationDisplayName().toStdString();
    ShowAboutBox(f, AboutAppName(title.empty() ? "CvCAD" : title), LocStrings().L("Все права защищены."), "", "");
}

std::optional<TNewFileAnswer> RunNewFileDialog() {
    TCADApplication* a = CADApplication();
    // Without an application there are no settings to open the dialog with; the caller gets the
    // same empty answer as for a cancelled dialog.
    if (!a) return std::nullopt;
    TNewFileForm dlg(a->Ui(), a->Store(), a->AppSettingsRegistryKey(), a->AppExeDirectory(), MainForm());
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // A dialog without a template path is reported as an empty Template.
    return TNewFileAnswer{dlg.FilePath(), dlg.Is2D(), dlg.TemplatePath().value_or("")};
}

}  // namespace cvp
