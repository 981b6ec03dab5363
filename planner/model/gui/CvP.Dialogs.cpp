/*
 * Wraps the styled dialogs in small calls with fixed captions and icons, and adds a handler that
 * asks the user what to do after a failed connection. The question functions return true for
 * acceptance and hand their value back through a reference. The connection handler may be called
 * on a worker thread, so it moves its dialogs to the UI thread and waits for the answer.
 */
#include "planner/model/gui/CvP.Dialogs.h"

#include "infosystem/uQsApi.h"
#include "infosystem/uQsAuth.h"
#include "infosystem/uQsExceptionManager.h"
#include "planner/kit/CvP.App.Settings.h"
#include "planner/kit/QSErrorStyledDialog.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/gui/CvP.Dialog.AutoFillProp.h"
#include "platform/Dispatcher.h"

#include <QCoreApplication>

namespace cvp {

void ShowInfoMessage(const std::string& Text) { StyledMessageOk("Уведомление", Text, true, sdatTalvir); }

void ShowErrorMessage(const std::string& Text) { StyledMessageOk("Ошибка", Text, true, sditError, sdatTalvir); }

bool ShowRepeatCheckLink(const std::string& Message, const std::string& UrlCaption, const std::string& UrlLink) {
    return ShowStyledLink(UrlCaption, UrlLink, CvPAppSettings().Browser(), "Уведомление", Message, "Повторить проверку",
                          "Отмена", true, false, 600, sditWarning, sdatTalvir);
}

bool ExecuteAutoFillProperties(TCvPTKFlowFillProperties& Properties) {
    auto dialog = CreateStyledDialog<TCvPAutoFillPropDialog>(Properties);
    // Result 0 stands for the first button, the one that continues. With another result
    // PrepareResult is not reached and Properties keeps its mode.
    if (RunStyledDialog(*dialog) != 0) return false;
    dialog->PrepareResult();
    return true;
}

bool InputComment(std::string& Text) {
    return StyledInputOkCancel(Text, "Задать комментарий", "Введите комментарий", sdatTalvir);
}

bool SelectTKFlowWasteFlow(TCvPTKFlow& ATKFlow, TCvPWasteFlow*& AWasteFlow) {
    static const char* const kNone = "<Поток отходов не назначен>";
    // Cleared first, so the caller gets null on both cancel and no choice.
    AWasteFlow = nullptr;
    std::vector<std::string> items{kNone};
    TCvPWasteFlowList& flows = ATKFlow.WasteFlows();
    for (const auto& flow : flows) items.push_back(flow->Name());
    // The entry for no flow is preselected and stands first in the list.
    std::string chosen = kNone;
    if (!StyledComboBoxOkCancel(chosen, items, "Установить поток отходов", "Поток отходов", sdatTalvir)) return false;
    // The dialog returns a name, not an index, so the flow is searched by name; with two flows of
    // the same name the first one wins.
    for (const auto& flow : flows)
        if (flow->Name() == chosen) {
            AWasteFlow = flow.get();
            return true;
        }
    // The chosen text matched no flow, as with the entry for no flow.
    return false;
}

namespace {

TStyledDialogFormSettings NoticeSettings() {
    TStyledDialogFormSettings settings;
    settings.SetDefaultValues();
    settings.FormWidth = 500;
    return settings;
}

TStyledDialogOptions NoticeOptions(const std::string& message) {
    TStyledDialogOptions options;
    options.SetDefaultValues();
    options.Caption = "Уведомление";
    options.AddButton("ОК", true);
    options.SetMessage(message);
    options.IconType = sditWarning;
    options.ApplicationType = sdatTalvir;
    return options;
}

}  // namespace

TCvPElementMenuDialog::TCvPElementMenuDialog(const std::string& AMessage, QWidget* parent)
    : TBaseStyledDialogForm(NoticeSettings(), NoticeOptions(AMessage), parent) {}

void TCvPElementMenuDialog::Execute(const QPoint&, TCvPProject*) { RunStyledDialog(*this); }

void RegisterConnectionRetryHandler(std::function<void()> closeProgram) {
    // An empty function is replaced here, so the handler can call closeProgram without checking
    // it.
    if (!closeProgram) closeProgram = [] { QCoreApplication::exit(0); };
    TQsExceptionManager::RegisterHandler(74, [closeProgram](int32_t, TQsErrorInfo* info) {
        static const TErrorData kNoData;
        // Gives null when info is null or of another type; the dialogs then get the empty kNoData.
        const auto* data = dynamic_cast<const TErrorData*>(info);
        bool repeat = false;
        // Synchronize waits, so repeat has its final value when it is returned below.
        Dispatcher().Synchronize([&] {
            // A failure before the connection is the login's (a mistyped address): the user may go
            // back to it; its request then fails and the login says so.
            if (!TQsAuth::GetInstance().Connected()) {
                const TConnectionErrorChoice choice = ShowLoginConnectionError(data ? *data : kNoData, sdatTalvir);
                // Of the choices, ceRepeat sends the request again and ceClose ends the program.
                // Another choice does neither: repeat stays false, the request fails and the user
                // is back at the login.
                repeat = choice == TConnectionErrorChoice::ceRepeat;
                if (choice == TConnectionErrorChoice::ceClose) closeProgram();
                return;
            }
            repeat = ShowConnectionErrorRetry(data ? *data : kNoData, sdatTalvir);
            if (!repeat) closeProgram();
        });
        return repeat;
    });
}

}  // namespace cvp
