/*
 * Drives the batch run from the UI thread. Run stores the inputs, resets the counters and posts a
 * message; the receiver turns it into StartProcess, which walks the rooms one at a time. Each
 * room's work goes to CreateForRoom on the pool, while StartProcess waits in short slices and
 * keeps pumping messages. FFlows and FMaps collect what was made, so that UndoProcess can take it
 * back after a confirmed cancel. FCanceled carries the wizard's cancel flag over to the task.
 */
#include "planner/views/CvP.GUI.BatchTKFinishProcess.h"

#include "infosystem/uQsObject.h"
#include "infrastructure/CvLogs.h"
#include "planner/kit/CvP.Util.Common.h"
#include "planner/kit/LongWork.h"
#include "planner/kit/StyledDialogs.h"
#include "planner/kit/WizardIntf.h"
#include "planner/model/CvP.APP.h"
#include "planner/model/CvP.App.FlowFill.Journals.h"
#include "planner/views/CvP.GUI.BatchTK.h"
#include "platform/Dispatcher.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <chrono>
#include <future>

namespace cvp {
namespace {

// a * b / c rounded to the nearest integer, 0 for c = 0.
int MulDiv(int a, int b, int c) {
    // A zero divisor gives 0 instead of a division error.
    if (c == 0) return 0;
    // Widened before multiplying, so a large product does not overflow int.
    const long long p = static_cast<long long>(a) * b;
    // Adding half the divisor turns truncation into rounding for non-negative values: 1 of 3 gives
    // (100 + 1) / 3 = 33, 2 of 3 gives (200 + 1) / 3 = 67.
    return static_cast<int>((p + c / 2) / c);
}

QLabel* MakeLabel(QWidget* parent, int pixels, bool bold = false) {
    auto* label = new QLabel(parent);
    QFont font("Tahoma");
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: white;");
    return label;
}

QProgressBar* MakeBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setFixedHeight(8);
    bar->setTextVisible(false);
    return bar;
}

}  // namespace

TBatchTKFinishProcessFrame::TBatchTKFinishProcessFrame(QWidget* parent) : QFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 90, 32, 0);
    lbCancel = MakeLabel(this, 11);
    // Replaces the white sheet MakeLabel has set, since setStyleSheet overwrites the whole sheet.
    lbCancel->setStyleSheet("color: red;");
    lbCreateDesc = MakeLabel(this, 16, true);
    lbCreateDesc->setText(QString::fromUtf8("Создание вариантов тех. паспорта"));
    lbCreateDescSite = MakeLabel(this, 16);
    lbCreateDescSite->setText(QString::fromUtf8("Создание вариантов тех. паспорта"));
    ProgressBar = MakeBar(this);
    lbTemplateName = MakeLabel(this, 11);
    lbCurrent = MakeLabel(this, 16);
    barCurrent = MakeBar(this);
    // Fixed at 0..100 because ShowFillProgress passes percentages, while ProgressBar counts rooms
    // and gets its range in Run.
    barCurrent->setRange(0, 100);
    lbCurrentProgress = MakeLabel(this, 11);
    // The order of this list is the order on screen from top to bottom.
    for (QWidget* w : std::initializer_list<QWidget*>{lbCancel, lbCreateDesc, lbCreateDescSite, ProgressBar,
                                                      lbTemplateName, lbCurrent, barCurrent, lbCurrentProgress})
        layout->addWidget(w);
    layout->addStretch(1);
    FReceiver = std::make_shared<TMessageReceiver>([this](const TPostedMessage& m) { OnMessage(m); });
}

TBatchTKFinishProcessFrame::~TBatchTKFinishProcessFrame() = default;

// Both pointers are kept without ownership and are used until the run or its undo has ended, so
// they must live that long. AProperties is read at once and must not be null.
void TBatchTKFinishProcessFrame::Run(IWizardDialog* AWizard, TBatchTKProperties* AProperties,
                                     std::function<void()> AOnComplete) {
    FWizard = AWizard;
    FProperties = AProperties;
    FOnComplete = std::move(AOnComplete);
    // One step more than there are rooms, so the bar is not full while the last room is still
    // being worked on: with 3 rooms the range is 0..4, the third room shows 75%, and the end of
    // StartProcess sets 4.
    ProgressBar->setRange(0, static_cast<int>(FProperties->Rooms.size()) + 1);
    ProgressBar->setValue(0);
    FFlows.clear();
    FMaps.clear();
    FSummary = std::make_unique<TFlowfillSummary>();
    // Posted and not called directly, because StartProcess does not return before its rooms are
    // done and would hold up the caller of Run.
    Dispatcher().PostMessage(FReceiver, WM_START_PROCESS);
}

void TBatchTKFinishProcessFrame::OnMessage(const TPostedMessage& message) {
    if (message.Msg == WM_START_PROCESS) StartProcess();
    if (message.Msg == WM_UNDO_PROCESS) UndoProcess();
}

// The percentage goes into lbTemplateName. Run sets the maximum to at least 1, so even an empty
// room list has a usable divisor.
void TBatchTKFinishProcessFrame::SetPercent(int position, int maximum) {
    lbTemplateName->setText(QString::number(MulDiv(position, 100, maximum)) + "%");
}

void TBatchTKFinishProcessFrame::StartProcess() {
    // Stopped as the wizard's "Отмена" stops it: the user is asked whether to undo the run.
    const TLongWork work("создание вариантов тех. паспорта", [this] { FWizard->SetCanceled(true); });
    const std::vector<TCvPRoom*>& rooms = FProperties->Rooms;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        TCvPRoom* room = rooms[i];
        ProgressBar->setValue(static_cast<int>(i) + 1);
        SetPercent(static_cast<int>(i) + 1, ProgressBar->maximum());
        // A room may lack a floor, or the floor a building; the caption then uses empty names.
        TCvPFloor* floor = room->Floor();
        lbCreateDesc->setText(
            QString::fromStdString((floor && floor->Building() ? floor->Building()->Name() : std::string()) + " - " +
                                   FloorMarkCaption(floor ? floor->Name() : std::string())));
        lbCreateDescSite->setText(QString::fromStdString("Создание: Помещение " + room->Name()));
        // Checked before a room is started, so a confirmed stop begins no further task.
        if (FWizard->GetCanceled()) {
            if (StyledConfirmOkCancel(
                    "Предупреждение", "Хотите прекратить автоматическое создание вариантов тех. паспорта?",
                    TStyledDialogIconType::sditWarning, true, TStyledDialogApplicationType::sdatTalvir)) {
                // The undo is posted so that this method returns first, which ends the long-work
                // guard before UndoProcess begins. The completion is left to UndoProcess on this
                // path.
                Dispatcher().PostMessage(FReceiver, WM_UNDO_PROCESS);
                return;
            }
            // The user chose to go on. With the flag left set, the polling below would copy it
            // into FCanceled and cancel the next fill too.
            FWizard->SetCanceled(false);
        }
        // The last poll for the previous room may have left this true; it must be cleared before
        // the new task can read it.
        FCanceled = false;
        std::future<void> task = FTasks.Run([this, i](TTaskToken& token) { CreateForRoom(token, i); });
        // Pumping messages can destroy this frame; the QPointer on the stack then becomes null and
        // can still be tested.
        QPointer<TBatchTKFinishProcessFrame> self(this);
        // Waits at most 100 ms at a time. The task's synchronized steps run on this thread, so a
        // plain blocking wait would leave the task and the UI waiting for each other.
        while (task.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            Dispatcher().ProcessMessages();
            if (!self) return;  // gone with the wizard: its guard ended the task
            // Copied here so that the pool task reads an atomic and does not call the wizard from
            // its own thread.
            FCanceled = FWizard->GetCanceled();
        }
        // The task is ready, so this does not block; an exception that escaped it is rethrown
        // here.
        task.get();
    }
    ProgressBar->setValue(ProgressBar->maximum());
    lbTemplateName->setText("100%");
    lbCreateDesc->setText(QString::fromUtf8("Создание вариантов тех. паспорта завершено"));
    lbCreateDescSite->clear();
    if (FOnComplete) FOnComplete();
}

// Works in three stages: create the TK variant, fill it, create the map. The first and last go
// through Synchronize, the fill stays on the pool thread. An exception in a stage skips the later
// ones and is journalled with its message.
void TBatchTKFinishProcessFrame::CreateForRoom(TTaskToken& token, std::size_t i) {
    // On a pool thread. What changes the model's lists or the journal runs on the UI thread, and
    // nothing more once the frame is going.
    TCvPRoom* room = FProperties->Rooms[i];
    TTKFlowProperties props;
    props.Name = FProperties->TemplateName();
    props.Base = FProperties->Base;
    try {
        TCvPTKFlow* flow = nullptr;
        // False means the step was not run because the frame is going, so there is no flow to
        // fill. The lambda writes to the local flow by reference, which the code below then reads.
        if (!token.Synchronize([&] {
                flow = room->TKFlows().AddNew(props);
                // Thrown before push_back, so FFlows holds no null entries for UndoProcess to trip
                // over.
                if (!flow) throw Exception("Сервер не создал вариант раздела тех. паспорта");
                FFlows.push_back(flow);
                FProperties->Journal().Add(room, {});
            }))
            return;
        TCvPTKFlowFillProperties fill;
        fill.Mode = FProperties->Mode;
        fill.Unmount = FProperties->Unmount;
        // Uses the one FSummary of the run; this needs no lock between rooms because the next task
        // starts after the previous one has finished.
        flow->Autofill(
            fill,
            [this, &token](void*, TCvPProgress& progress) {
                // Two reasons to stop the fill: the user's cancel as copied by StartProcess, or
                // the task guard ending the task.
                progress.Cancel = FCanceled || token.Cancelled();
                if (progress.Cancel) return;
                // A value above 100 is shown as 99, so 130 gives 99 while exactly 100 stays 100.
                const int percent = progress.Progress > 100 ? 99 : progress.Progress;
                const QString text = progress.Obj ? QString::fromStdString(progress.Obj->Name()) : QString();
                // The number and text are captured by value, since the posted call may run after
                // this callback has returned.
                token.Post([this, percent, text] { ShowFillProgress(percent, text); });
            },
            FSummary.get());
        token.Synchronize([&] {
            lbCurrent->setText(QString::fromUtf8("Создание: Технологический паспорт"));
            TCvPTechnologicalMap* map = room->TMList().AddNew(FProperties->TemplateName());
            if (!map) throw Exception("Сервер не создал технологический паспорт");
            // Recorded before the setters, so a map whose setup throws below is still known to
            // UndoProcess.
            FMaps.push_back(map);
            map->SetBuildingRoom(room->BuildingRoom());
            map->SetTKFlow(flow);
            // dynamic_cast gives null both for no base and for a base of another class. The test
            // tells them apart: no base is passed on as null, a wrong class raises.
            auto* base = dynamic_cast<TCvPGSWasteStreamVariant*>(FProperties->Base);
            if (FProperties->Base && !base) throw EInvalidCast("Invalid class typecast");
            map->SetWasteStreamVariant(base);
        });
    } catch (...) {
        const std::string error = CurrentExceptionMessage();
        // An empty message is replaced, because the journal takes an empty error for a success.
        token.Synchronize([&] { FProperties->Journal().Add(room, error.empty() ? "Ошибка" : error); });
    }
}

void TBatchTKFinishProcessFrame::ShowFillProgress(int progress, const QString& text) {
    barCurrent->setValue(progress);
    lbCurrent->setText(QString::fromUtf8("Автонаполнение: ") + text);
    lbCurrentProgress->setText(QString::number(progress) + "%");
}

// Walks FFlows in creation order, moving the progress bar back one step per variant. Runs on the
// UI thread, like the other changes to the model's lists.
void TBatchTKFinishProcessFrame::UndoProcess() {
    lbCancel->setText(QString::fromUtf8("Отмена"));
    // The undo has no cancel check of its own, so the button is switched off while it runs.
    if (auto cancel = FWizard->GetButton(TWizardButton::wbCancel)) cancel->SetEnabled(false);
    try {
        // Each TK variant of the run goes with the technological maps the run made for its room.
        for (TCvPTKFlow* flow : FFlows) {
            ProgressBar->setValue(ProgressBar->value() - 1);
            SetPercent(ProgressBar->value(), ProgressBar->maximum());
            TCvPRoom* room = flow->Room();
            // Maps are matched to the variant by their owning room. The iterator moves on by
            // itself only when nothing is erased; otherwise erase supplies the next one.
            for (auto it = FMaps.begin(); it != FMaps.end();) {
                if ((*it)->Owner() != room) {
                    ++it;
                    continue;
                }
                // Fetched before Remove, so the map need not be touched after it has left the
                // list.
                TQsObject* obj = (*it)->Obj();
                room->TMList().Remove(*it);
                if (obj) obj->DeleteFromQS();
                it = FMaps.erase(it);
            }
            // Deleted after the room's maps, because those were linked to this variant through
            // SetTKFlow.
            room->TKFlows().Delete(flow);
            Dispatcher().ProcessMessages();
        }
    } catch (...) {
        // the undo ends here; what was made and not deleted stays
        Log::Error("TBatchTKFinishProcessFrame.UndoProcess", CurrentExceptionMessage());
    }
    // Dropped so that Flows() does not hand out pointers to deleted variants.
    FFlows.clear();
    if (FOnComplete) FOnComplete();
    IWizardDialog* wizard = FWizard;
    // The closing is posted, so it may run when this frame is gone. Hence the lambda captures no
    // member: it holds the wizard pointer and uses it only while the top-level window still
    // exists.
    QPointer<QWidget> host(window());
    Dispatcher().Post([wizard, host] {
        if (host) wizard->CloseWiazard();
    });
}

}  // namespace cvp
