/*
 * Carries mouse, keyboard, view, document and application events to the running commands and owns
 * the ordered list of those commands. An event normally goes through Visit, which walks FCommands
 * from the front and calls the matching handler where a command has one; VisitBreak lets a handler
 * stop the walk, VisitAll does not. Handlers may add or remove commands or raise further events in
 * mid-walk, so FVisits keeps the walk positions right and a removed command waits in FRemoved
 * until the outermost dispatch ends. Adding a normal-priority command replaces the active one, and
 * removing that one first tries the host's default command line in its place. A command whose
 * handlers throw more often than its limit allows is removed.
 */
#include "engine/app/commands/PLListener.h"

#include "engine/app/commands/CommandHost.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/geometry/BoundingObject.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/seams/Clock.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/foundation/RangeUtils.h"
#include "infrastructure/CvLogs.h"
#include "infrastructure/uloc.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cmath>

namespace cvp {

// Counts nested dispatches; the outermost one destroys the commands removed meanwhile.
class TPLListener::TDispatchScope {
public:
    // While a scope is open, Discard parks commands instead of destroying them, so code further up
    // the stack can still use a command that has left the list.
    explicit TDispatchScope(TPLListener& l) : FL(l) { ++FL.FDispatchDepth; }
    ~TDispatchScope() {
        // With two nested dispatches the inner scope takes the depth from 2 to 1 and leaves
        // FRemoved alone; the outer one takes it to 0 and destroys what both collected.
        if (--FL.FDispatchDepth == 0) {
            // Destroying a command may not add or remove commands; take the list first.
            std::vector<std::unique_ptr<TPLCommand>> removed = std::move(FL.FRemoved);
            FL.FRemoved.clear();
            while (!removed.empty()) {
                // What its handler added after it left the list goes with it too.
                FL.FHost.CommandManager().ForgetDynamicElementsOf(removed.back().get());
                // The command is destroyed only after the manager has forgotten its dynamic
                // elements, so the dynamic list never points into a dead command.
                removed.pop_back();
            }
        }
    }
    TDispatchScope(const TDispatchScope&) = delete;
    TDispatchScope& operator=(const TDispatchScope&) = delete;

private:
    TPLListener& FL;
};

// Registers the position of a running visit, so that insertions and removals move it.
class TPLListener::TVisitCursor {
public:
    // The stored address is that of a local variable in Visit. Visits nest strictly, so the last
    // entry is the one this cursor added and pop_back in the destructor removes the right one.
    TVisitCursor(TPLListener& l, std::size_t& next) : FL(l) { FL.FVisits.push_back(&next); }
    ~TVisitCursor() { FL.FVisits.pop_back(); }
    TVisitCursor(const TVisitCursor&) = delete;
    TVisitCursor& operator=(const TVisitCursor&) = delete;

private:
    TPLListener& FL;
};

// Names the command whose handler runs to the command manager, which gives it what it adds to
// the dynamic list.
class TRunningCommand {
public:
    // EnterCommand and LeaveCommand stay paired even when the handler throws, because the
    // destructor runs during unwinding.
    TRunningCommand(TCommandManager& cm, const TPLCommand* c) : FCM(cm) { FCM.EnterCommand(c); }
    ~TRunningCommand() { FCM.LeaveCommand(); }
    TRunningCommand(const TRunningCommand&) = delete;
    TRunningCommand& operator=(const TRunningCommand&) = delete;

private:
    TCommandManager& FCM;
};

// The host is kept by reference and is used up to the destructor, so it must outlive the listener.
TPLListener::TPLListener(ICommandHost& host) : FHost(host) {}

// ClearCommandsList reaches the command manager through Discard, so the host's manager must still
// exist here. FRemoved is emptied on both sides of it, so nothing parked before or during the
// clearing is left.
TPLListener::~TPLListener() {
    FRemoved.clear();
    ClearCommandsList();
    FRemoved.clear();
}

// Calls one handler slot on the commands in list order and returns true when a call asked to stop.
// A handler that throws does not end the walk: stop stays false and the next command gets its
// turn.
template <class F, class Call>
bool TPLListener::Visit(F TPLEvents::*slot, const char* logName, Call&& call) {
    TDispatchScope scope(*this);
    std::size_t next = 0;  // kept in step when commands are inserted or removed during the visit
    TVisitCursor cursor(*this, next);
    while (next < FCommands.size()) {
        // The position moves past the command before its handler runs, so Insert and Discard can
        // tell visited entries from those still to come. The scope above keeps c valid even if the
        // handler removes its own command.
        TPLCommand* c = FCommands[next++].get();
        // A copy: the handler may replace its command's event table while it runs.
        const F handler = c->Events().*slot;
        if (!handler) continue;
        bool stop = false;
        try {
            // Declared inside the try block, so LeaveCommand has already run when a catch clause
            // reports the failure and perhaps starts other commands.
            const TRunningCommand running(FHost.CommandManager(), c);
            stop = call(handler);
        } catch (const std::exception& e) {
            Log::CaughtException(logName, e);
            HandleCommandException(c, logName, e.what());
        } catch (...) {
            Log::CaughtUnknown(logName);
            HandleCommandException(c, logName, "Unknown exception");
        }
        if (stop) return true;
    }
    return false;
}

// The arguments reach the handlers as the same lvalues, so what one handler writes into a
// reference parameter is seen by the next one and by the caller. Each handler gets its own brk,
// which starts false.
template <class F>
bool TPLListener::VisitBreak(F TPLEvents::*slot, const char* logName, auto&&... args) {
    return Visit(slot, logName, [&](const F& h) {
        bool brk = false;
        h(args..., brk);
        return brk;
    });
}

// Uses the same walk as VisitBreak but always answers false, so no handler can keep the event from
// the commands behind it.
template <class F>
void TPLListener::VisitAll(F TPLEvents::*slot, const char* logName, auto&&... args) {
    Visit(slot, logName, [&](const F& h) {
        h(args...);
        return false;
    });
}

// Logs a failed handler and ends the command once its count exceeds the limit: with a limit of 3,
// a count of 3 still passes and 4 removes it. It must run inside a dispatch scope, because cmd is
// still read for its name after the removal.
void TPLListener::HandleCommandException(TPLCommand* cmd, const std::string& logName, const std::string& message) {
    const std::string time = EngineLogTime(FHost.Clock().Now());
    FHost.InsertErrorLogLine(time);
    cmd->AddException();
    // A command whose ending fails again while it is being ended is not ended a second time.
    if (cmd->ExceptionCount() > cmd->ExceptionLimit() &&
        std::find(FEnding.begin(), FEnding.end(), cmd) == FEnding.end()) {
        // Removing a command may run its deactivation handler, which can throw and lead back here.
        // The FEnding entry stops that second pass from starting another removal.
        FEnding.push_back(cmd);
        try {
            RemoveCommand(cmd->CommandId());
        } catch (const std::exception& e) {
            Log::CaughtException("HandleCommandException", e);
        } catch (...) {
            Log::CaughtUnknown("HandleCommandException");
        }
        std::erase(FEnding, cmd);
        FHost.InsertErrorLogLine(time + " - " + "Команда принудительно завершена");
    }
    FHost.InsertErrorLogLine(time + " - " + message);
    FHost.InsertErrorLogLine(time + " - Exception in " + logName + ": " + cmd->Name());
    FHost.SetErrorsExist();
}

// True when the host works in 2D only and the view is not a 2D one. A null view is never ignored.
bool TPLListener::IgnoredIn2DOnly(const IView* view) const {
    return FHost.ViewWorkMode() == vwOnly2D && view && !view->Mode2D();
}

void TPLListener::ShowPrompt() {
    FHost.CommandManager().ChangeActiveCommandInfo(ACDescription + " > " + LocStrings().L(ACPromptMessage));
}

void TPLListener::RepaintLastDynamics() {
    TCommandManager& cm = FHost.CommandManager();
    // RedrawDynam is a one-time request: it is cleared even when there is no last view to repaint,
    // while DynamicDraw repaints on each call.
    if (LastView && (DynamicDraw || cm.RedrawDynam)) LastView->RepaintDynamics();
    cm.RedrawDynam = false;
}

// --- mouse and keys ---------------------------------------------------------------------------------

void TPLListener::MouseDownEvent(IView* Sender, TMouseButton Button, TShiftState Shift, std::int32_t vp_x,
                                 std::int32_t vp_y, double X, double Y, double Z) {
    TDispatchScope scope(*this);
    TShortCutsManager& scm = FHost.ShortCutsManager();
    TCommandManager& cm = FHost.CommandManager();
    // A new press drops the shortcut of the previous one, so a later move or release can only act
    // on a shortcut chosen by this press.
    asc.reset();
    TVector3D pt{X, Y, Z};
    if (Button == scm.DataMB) {
        if (IgnoredIn2DOnly(Sender)) return;
        // The flag swallows a single data-button event, press or release, whichever comes first,
        // and clears itself. The commands do not see that event.
        if (BreakDataPointEvent) {
            BreakDataPointEvent = false;
            return;
        }
        DataMB_Down = true;
        VisitBreak(&TPLEvents::OnDataMBDown, "DataMBDownEvent", Sender, Shift, vp_x, vp_y, pt);
        // The depth is taken from pt after the visit, so a handler that receives the point by
        // reference can change what is used here.
        cm.SetDepthByPoint(pt);
        cm.DrawAll();
    } else {
        DataMB_Down = false;
        int ind = -1;
        // The shortcut is kept in asc because it may act later: on this press, on the first move
        // (navigation), or on release.
        if (scm.IsMouseShortCutExist(Shift, ind)) asc = scm.MouseShortCuts[static_cast<std::size_t>(ind)];
        if (Button == scm.TentativeMB && FHost.Snapper()) {
            FHost.Snapper()->TentativePoint(Sender, Shift, vp_x, vp_y, pt);
        } else if (asc) {
            if (asc->NavigationMode == vnNone && asc->OnButtonDown) {
                // The command text is copied first, since the executed command can raise mouse
                // events that reset asc.
                const std::string line = asc->Command;
                cm.Execute(line);
            } else if (asc->NavigationMode == vnRotating && Sender) {
                Sender->SetPivotPoint(vp_x, vp_y);
            }
        } else {
            // A non-data button with no tentative point and no shortcut counts as a reset.
            ResetEvent();
            RepaintLastDynamics();
        }
    }
    // Early returns above, for an ignored view or a swallowed event, skip this prompt refresh.
    if (FActiveCommand) ShowPrompt();
}

void TPLListener::MouseUpEvent(IView* Sender, TMouseButton Button, TShiftState Shift, std::int32_t vp_x,
                               std::int32_t vp_y, double X, double Y, double Z) {
    TDispatchScope scope(*this);
    TShortCutsManager& scm = FHost.ShortCutsManager();
    TCommandManager& cm = FHost.CommandManager();
    TVector3D pt{X, Y, Z};
    if (Button == scm.DataMB) {
        // Cleared before the early returns, so a release that is ignored or swallowed cannot leave
        // the button marked as held.
        DataMB_Down = false;
        if (IgnoredIn2DOnly(Sender)) return;
        if (BreakDataPointEvent) {
            BreakDataPointEvent = false;
        } else {
            VisitBreak(&TPLEvents::OnDataMBUp, "DataMBUpEvent", Sender, Shift, vp_x, vp_y, pt);
            cm.SetDepthByPoint(pt);
            cm.DrawAll();
        }
        return;
    }
    if (NavView) {
        IView* view = NavView;
        // The mode is read before SetNavigation overwrites it, and the rotation is reported only
        // once navigation is off.
        const bool rotating = view->NavigationMode() == vnRotating;
        view->SetNavigation(vnNone);
        if (rotating) ViewRotate(view);
        // Cleared after ViewRotate, so a mouse move raised by its handlers still counts as
        // navigation and is not passed to commands.
        NavView = nullptr;
    } else if (asc && asc->NavigationMode == vnNone && !asc->OnButtonDown) {
        // Shortcuts not marked OnButtonDown run here, on release, with cpar appended; those run on
        // press get no such suffix.
        const std::string line = asc->Command + cpar;
        cm.Execute(line);
    }
    asc.reset();
}

// Works from the stored cursor position rather than parameters, which lets RepeatDynam replay the
// last move. Handlers get a local copy of the point, so changing it does not alter LastX, LastY
// and LastZ.
void TPLListener::MouseMoveStep(IView* Sender, TShiftState Shift, bool showCoordinates) {
    TVector3D pt{LastX, LastY, LastZ};
    VisitBreak(&TPLEvents::OnMouse_Move, "MouseMoveEvent", Sender, Shift, Last_wx, Last_wy, pt);
    if (showCoordinates && CC) {
        TVector3D sp;
        // An active snap point takes precedence over the raw cursor position in the coordinate
        // display.
        if (FHost.Snapper() && FHost.Snapper()->ActiveSnapPoint(sp))
            CC(sp.x, sp.y, sp.z);
        else
            CC(LastX, LastY, LastZ);
    }
    RepaintLastDynamics();
}

void TPLListener::MouseMoveEvent(IView* Sender, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y, double X,
                                 double Y, double Z) {
    TDispatchScope scope(*this);
    LastView = Sender;
    // Navigation begins with the first move after the press, not with the press itself, so a click
    // without movement never puts the view into a navigation mode.
    if (!NavView && asc && asc->NavigationMode != vnNone && Sender) {
        Sender->SetNavigation(asc->NavigationMode);
        NavView = Sender;
    }
    // During navigation, commands get no move events and the stored position stays at the last
    // move before it began.
    if (NavView) return;
    Last_wx = vp_x;
    Last_wy = vp_y;
    LastX = X;
    LastY = Y;
    LastZ = Z;
    MouseMoveStep(Sender, Shift, true);
}

void TPLListener::RepeatDynam() {
    TDispatchScope scope(*this);
    // Replays the last move with no modifier keys and without touching the coordinate display.
    // LastView is null if no move has come yet or the view was forgotten, and handlers then get a
    // null sender.
    MouseMoveStep(LastView, TShiftState{}, false);
}

void TPLListener::KeyDownEvent(std::uint16_t& Key, TShiftState Shift) {
    TDispatchScope scope(*this);
    TShortCutsManager& scm = FHost.ShortCutsManager();
    // Escape is tested before the shortcut table, so a shortcut on Escape works only while
    // UseEscapeAsReset is off.
    if (scm.UseEscapeAsReset && Key == vkEscape) {
        ResetEvent();
        return;
    }
    int ind = -1;
    if (scm.IsShortCutExist(KeyShortCutValue(Key, Shift), ind)) {
        const std::string line = scm.ShortCuts[static_cast<std::size_t>(ind)].Command;
        FHost.CommandManager().Execute(line);
    }
}

void TPLListener::SnapPointEvent(IView*, bool State, TVector3D& spoint) {
    // The coordinates are shown after the handlers have run, so a corrected spoint is what
    // appears; a handler that stops the visit suppresses the display.
    if (!VisitBreak(&TPLEvents::OnSnapPoint, "SnapPointEvent", State, spoint) && CC) CC(spoint.x, spoint.y, spoint.z);
}

// Draws in a fixed order: the host's content, then the manager's dynamic list, then the commands'
// own drawing. The scope spans all three, so a command removed on the way is not destroyed before
// the drawing ends.
void TPLListener::DynamicDrawEvent(IView* view) {
    TDispatchScope scope(*this);
    FHost.DrawContentDynamics(view);
    FHost.CommandManager().DrawDynamicList(view);
    VisitBreak(&TPLEvents::OnDrawDynamics, "DynamicDrawEvent", view);
}

void TPLListener::PaintEvent(IView* view) { VisitBreak(&TPLEvents::OnPaint, "PaintEvent", view); }

void TPLListener::AfterPaintEvent(IView* view) { VisitBreak(&TPLEvents::OnAfterPaint, "AfterPaintEvent", view); }

void TPLListener::ViewRotate(IView* Sender) {
    if (IgnoredIn2DOnly(Sender)) return;
    VisitBreak(&TPLEvents::OnViewRotate, "ViewRotateEvent", Sender);
}

void TPLListener::ViewMouseEnter(IView* Sender) {
    if (IgnoredIn2DOnly(Sender)) return;
    if (VisitBreak(&TPLEvents::OnViewMouseEnter, "ViewMouseEnterEvent", Sender)) return;
    // Unlike ViewMouseLeave, entering leaves RedrawDynam set, so the request still holds for the
    // next dynamic repaint.
    if (Sender && (DynamicDraw || FHost.CommandManager().RedrawDynam)) Sender->Repaint();
}

void TPLListener::ViewMouseLeave(IView* Sender) {
    if (IgnoredIn2DOnly(Sender)) return;
    // A handler that stops the visit takes over the repaint, and RedrawDynam then keeps its value.
    if (VisitBreak(&TPLEvents::OnViewMouseLeave, "ViewMouseLeaveEvent", Sender)) return;
    TCommandManager& cm = FHost.CommandManager();
    if (Sender && (DynamicDraw || cm.RedrawDynam)) Sender->Repaint();
    cm.RedrawDynam = false;
}

// LastView and NavView are kept between events, so this must be called before a view is destroyed;
// otherwise a later move, release or RepeatDynam would use a dead view.
void TPLListener::ForgetView(IView* view) {
    if (LastView == view) LastView = nullptr;
    if (NavView == view) NavView = nullptr;
}

// --- commands' own events ------------------------------------------------------------------------------

void TPLListener::ResetEvent() {
    VisitBreak(&TPLEvents::OnReset, "ResetEvent");
    FHost.CommandManager().DrawAll();
}

void TPLListener::UndoEvent() {
    TDispatchScope scope(*this);
    // The commands get the first chance: a handler that sets its break flag has done its own undo,
    // and the file is left untouched.
    if (VisitBreak(&TPLEvents::OnUndo, "UndoEvent")) return;
    if (!FHost.HasActiveFile()) return;
    std::int32_t eid = 0;
    // A single selected element is remembered by id, not by pointer, so its handles can be dropped
    // before the undo and fetched again for the element as it is afterwards.
    const bool one = FHost.SingleSelectedElement(eid);
    if (one) FHost.ClearHandles();
    if (!FHost.UndoActiveFile()) return;
    if (one) FHost.FetchHandles(eid);
    FHost.CommandManager().DrawAll();
}

void TPLListener::RedoEvent() {
    TDispatchScope scope(*this);
    if (!FHost.HasActiveFile()) return;
    std::int32_t eid = 0;
    const bool one = FHost.SingleSelectedElement(eid);
    if (one) FHost.ClearHandles();
    if (!FHost.RedoActiveFile()) return;
    // Redo, unlike undo, is not offered to the commands first, and it reports the selection again:
    // a count of 1 if the element's handles could be fetched, 0 if not.
    if (one) ChangeSelection(FHost.FetchHandles(eid) ? 1 : 0);
    FHost.CommandManager().DrawAll();
}

void TPLListener::CommandChangeModeEvent() { VisitBreak(&TPLEvents::OnChangeMode, "ChangeMode"); }
void TPLListener::CommandChangePortEvent() { VisitBreak(&TPLEvents::OnChangePort, "ChangePort"); }
void TPLListener::CommandReverseElementEvent() { VisitBreak(&TPLEvents::OnReverseElement, "ReverseElement"); }
void TPLListener::ChangeCSEvent() { VisitAll(&TPLEvents::OnChangeCS, "ChangeCSEvent"); }

// --- documents ------------------------------------------------------------------------------------------

void TPLListener::BeforeChangeActiveFileEvent(std::int32_t FileId, bool& Accept) {
    // Any handler can stop the visit, and Accept then keeps the value it has at that point.
    VisitBreak(&TPLEvents::OnBeforeChangeActiveFile, "BeforeChangeActiveFileEvent", FileId, Accept);
}

void TPLListener::ChangeActiveFileEvent() { VisitBreak(&TPLEvents::OnChangeActiveFile, "ChangeActiveFileEvent"); }

void TPLListener::ActiveDrawingChanged() {
    TPLCommand* c = FActiveCommand;
    // A command with its own OnChangeActiveFile handler copes with the change itself. Of the
    // others, only one whose definition requires a file is ended.
    if (!c || c->Events().OnChangeActiveFile) return;
    const TCommandDef* def = FHost.CommandManager().GetCommandDefByName(c->Name());
    if (def && def->FileRequired) RemoveCommand(c->CommandId());
}
void TPLListener::ChangeFileList() { VisitAll(&TPLEvents::OnChangeFileList, "ChangeFileList"); }

void TPLListener::BeforeSaveFileEvent(std::int32_t FileId) {
    // The variables are set before the visit, so the handlers already see those of the file being
    // saved.
    FHost.SetFileTreeVariables(FileId);
    VisitAll(&TPLEvents::OnBeforeSaveFile, "BeforeSaveFileEvent", FileId);
}

void TPLListener::BeforeCloseFileEvent(std::int32_t FileId, bool& Accept) {
    // No handler can cut this visit short, so Accept passes along the whole chain and the last
    // command to write it decides.
    VisitAll(&TPLEvents::onBeforeCloseFile, "BeforeCloseFileEvent", FileId, Accept);
}

void TPLListener::OpenFileEvent(std::int32_t FileId) { VisitAll(&TPLEvents::OnOpenFile, "OpenFileEvent", FileId); }

void TPLListener::BeforeRegisterElement(std::int32_t FileId, TPLElement*& Elem) {
    VisitAll(&TPLEvents::OnBeforeRegisterElement, "BeforeRegisterElementEvent", FileId, Elem);
}

void TPLListener::RegisterElement(std::int32_t FileId, TPLElement*& Elem) {
    VisitAll(&TPLEvents::OnRegisterElement, "RegisterElementEvent", FileId, Elem);
    // Elem is tested and its id read only after the visit, because handlers receive the caller's
    // pointer and may have replaced or nulled it.
    if (Elem) FHost.QueueFilterElementTask(FileId, FHost.ElementId(*Elem));
}

void TPLListener::SaveElement(std::int32_t FileId, std::int32_t Eid) {
    VisitAll(&TPLEvents::OnSaveElement, "SaveElementEvent", FileId, Eid);
    FHost.QueueFilterElementTask(FileId, Eid);
}

void TPLListener::BeforeSaveElement(std::int32_t FileId, TPLElement*& Elem, bool& saveSubElements) {
    VisitAll(&TPLEvents::OnBeforeSaveElement, "BeforeSaveElementEvent", FileId, Elem, saveSubElements);
}

void TPLListener::BeforeDeleteElement(std::int32_t FileId, TPLElement*& Elem) {
    VisitAll(&TPLEvents::OnBeforeDeleteElement, "BeforeDeleteElementEvent", FileId, Elem);
}

void TPLListener::StartOperationEvent(std::int32_t opid) {
    VisitAll(&TPLEvents::OnStartOperation, "StartOperationEvent", opid);
}

void TPLListener::FinishOperationEvent(std::int32_t opid) {
    VisitAll(&TPLEvents::OnFinishOperation, "FinishOperationEvent", opid);
}

void TPLListener::UndoRedoData(const std::string& OpName, std::vector<std::uint8_t>& OpData) {
    VisitAll(&TPLEvents::OnUndoRedoData, "UndoRedoDataEvent", OpName, OpData);
}

void TPLListener::StartElementOperationEvent(TElementOperationType op_type, std::int32_t FileId, std::int32_t EId) {
    VisitAll(&TPLEvents::OnStartElementOperation, "StartElementOperationEvent", op_type, FileId, EId);
}

void TPLListener::FinishElementOperationEvent(TElementOperationType op_type, std::int32_t FileId, std::int32_t EId) {
    VisitAll(&TPLEvents::OnFinishElementOperation, "FinishElementOperationEvent", op_type, FileId, EId);
}

void TPLListener::StartElementRepeatOperationEvent(TElementOperationType op_type, std::int32_t FileId,
                                                   std::int32_t EId) {
    VisitAll(&TPLEvents::OnStartElementRepeatOperation, "StartElementRepeatOperationEvent", op_type, FileId, EId);
}

void TPLListener::FinishElementRepeatOperationEvent(TElementOperationType op_type, std::int32_t FileId,
                                                    std::int32_t EId) {
    VisitAll(&TPLEvents::OnFinishElementRepeatOperation, "FinishElementRepeatOperationEvent", op_type, FileId, EId);
}

// --- application -----------------------------------------------------------------------------------------

void TPLListener::ChangeGraphicAttributesEvent() {
    VisitAll(&TPLEvents::OnChangeGraphicAttributes, "ChangeGraphicsAttributes");
}

void TPLListener::ApplyGraphicsAttributesEvent(bool level, bool color, bool transparency, bool line_weight,
                                               bool line_style, bool aspect) {
    VisitAll(&TPLEvents::OnApplyGraphicAttributes, "ApplyGraphicsAttributes", level, color, transparency, line_weight,
             line_style, aspect);
}

void TPLListener::ChangeSnapModes() { VisitAll(&TPLEvents::OnChangeSnapModes, "ChangeSnapModes"); }
void TPLListener::ChangeLineStylesEvent() { VisitAll(&TPLEvents::OnChangeLineStylesList, "OnChangeLineStylesList"); }
void TPLListener::ChangeTxtStylesEvent() { VisitAll(&TPLEvents::OnChangeTextStylesList, "ChangeTextStylesList"); }
void TPLListener::ChangeValueFormatsEvent() {
    VisitAll(&TPLEvents::OnChangeValueFormatsList, "ChangeValueFormatsList");
}
void TPLListener::ChangeTableStylesEvent() { VisitAll(&TPLEvents::OnChangeTableStylesList, "ChangeTableStylesList"); }
void TPLListener::ChangeTableCellStylesEvent() {
    VisitAll(&TPLEvents::OnChangeTableCellStylesList, "ChangeTableCellStylesList");
}
void TPLListener::ChangeDimensionStylesEvent() {
    VisitAll(&TPLEvents::OnChangeDimensionStylesList, "ChangeDimensionStylesList");
}
void TPLListener::ChangeCalloutStylesEvent() {
    VisitAll(&TPLEvents::OnChangeCalloutStylesList, "ChangeCalloutStylesList");
}

// Joins the ranges reported by the commands. When none reports one, Exist is false and rng keeps
// the caller's value.
void TPLListener::GetContentRange(bool selected, TRange3D& rng, bool& Exist) {
    Exist = false;
    Visit(&TPLEvents::OnGetContentRange, "GetContentRangeEvent", [&](const TPContentRangeEvent& h) {
        TRange3D r;
        bool exists = false;
        h(selected, r, exists);
        if (exists) {
            // The first range is copied, not united, so whatever rng held on entry cannot widen
            // the result. On one axis, 0 to 10 followed by 5 to 20 gives 0 to 20.
            rng = Exist ? Range3DUnion(rng, r) : r;
            Exist = true;
        }
        return false;
    });
}

void TPLListener::ChangeSelection(std::int32_t SelCount) {
    TDispatchScope scope(*this);
    VisitAll(&TPLEvents::OnChangeSelection, "ChangeSelection", SelCount);
    TCommandManager& cm = FHost.CommandManager();
    if (FHost.CloudContentActive()) {
        std::string text;
        // Large counts are shortened to millions: 999999 is shown in full, 2500000 becomes 2.5 and
        // 12600000 becomes 13, both with the unit. Point clouds take this path and skip the
        // element details below.
        if (SelCount < 1000000)
            text = std::to_string(SelCount);
        else if (SelCount < 10000000)
            text = Format("%2.1f", SelCount / 1000000.0) + " " + LocStrings().L("млн.");
        else
            text = std::to_string(static_cast<std::int64_t>(std::nearbyint(SelCount / 1000000.0))) + " " +
                   LocStrings().L("млн.");
        cm.SelectionInfoMessage(text);
        return;
    }
    // From here the host's list, not SelCount, decides what is shown.
    const std::vector<TPLElement*> selected = FHost.SelectedElements();
    std::string info;
    if (selected.size() == 1 && selected[0]) {
        TPLElement* e = selected[0];
        const TElementType kind = FHost.ElementKind(*e);
        info = LocStrings().L("Выделен:") + " " + LocStrings().L(FHost.ElementTypeDisplayName(kind));
        if (kind == etPort || kind == etCell || kind == etKM3TCell || kind == etKR3TCell)
            info += " \"" + FHost.ElementName(*e) + "\"";
        // This may start a command, so the element is not used after it; info is already built and
        // selected is a local list.
        cm.LaunchOnSelectCommand(e);
    }
    // With no element or several, info is empty, which replaces the text of an earlier single
    // selection.
    if (cm.OnChangeInfoMessage) cm.OnChangeInfoMessage(info);
    cm.SelectionInfoMessage(selected.empty() ? std::string() : std::to_string(selected.size()));
}

void TPLListener::ChangeParameterEvent(const std::string& ParamName, const TVariant& Value) {
    VisitAll(&TPLEvents::OnChangeParameter, "ChangeParameterEvent", ParamName, Value);
}

void TPLListener::CatalogConnectionEvent() { VisitAll(&TPLEvents::OnCatalogConnection, "CatalogConnectionEvent"); }
void TPLListener::ModelConnectionEvent() { VisitAll(&TPLEvents::OnModelConnection, "ModelConnectionEvent"); }

// --- the command list --------------------------------------------------------------------------------------

void TPLListener::Insert(std::size_t index, std::unique_ptr<TPLCommand> c) {
    FCommands.insert(FCommands.begin() + static_cast<std::ptrdiff_t>(index), std::move(c));
    for (std::size_t* next : FVisits)
        if (index < *next) ++*next;
}

// Takes a command out of the list without running its deactivation handler. With next at 2,
// discarding index 1 makes it 1, so the command that slid into the gap is not skipped.
void TPLListener::Discard(std::size_t index) {
    std::unique_ptr<TPLCommand> c = std::move(FCommands[index]);
    FCommands.erase(FCommands.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t* next : FVisits)
        if (index < *next) --*next;
    if (FActiveCommand == c.get()) FActiveCommand = nullptr;
    // However it ends, the command takes its dynamic elements along (they may be its members).
    FHost.CommandManager().ForgetDynamicElementsOf(c.get());
    // Outside a dispatch the command is not parked and dies when c goes out of scope, so callers
    // must not use it afterwards.
    if (FDispatchDepth > 0) FRemoved.push_back(std::move(c));
}

std::size_t TPLListener::IndexOf(const TPLCommand* c) const {
    for (std::size_t i = 0; i < FCommands.size(); ++i)
        if (FCommands[i].get() == c) return i;
    return std::string::npos;
}

// Searches from the back, so the command nearest the end wins if an id occurs twice.
std::size_t TPLListener::IndexOfId(std::int32_t id) const {
    for (std::size_t i = FCommands.size(); i-- > 0;)
        if (FCommands[i]->CommandId() == id) return i;
    return std::string::npos;
}

void TPLListener::AddCommand(std::unique_ptr<TPLCommand> Command, const TCommandDef* CD) {
    if (!Command) return;
    TDispatchScope scope(*this);
    TCommandManager& cm = FHost.CommandManager();
    TPLCommand* c = Command.get();
    // The definition is applied before the priority is read, because the priority decides
    // everything that follows. A command that already has an id keeps its own data.
    if (c->CommandId() == 0 && CD) c->AssignFromDef(*CD);
    const TCommandPriority prio = c->Priority();
    if (prio == cpLow) {
        Insert(FCommands.size(), std::move(Command));
    } else {
        if (prio == cpNormal) {
            if (TPLCommand* old = FActiveCommand) {
                // The old command is deactivated while it is still in the list and still active;
                // only then is it discarded.
                Deactivate(*old);
                // A failing deactivation may have put the default command in its place: the new
                // command replaces whatever normal command is running now.
                for (std::size_t i = FCommands.size(); i-- > 0;)
                    if (FCommands[i]->Priority() == cpNormal) Discard(i);
            }
            // Set after the discards, since Discard clears FActiveCommand when it removes the
            // active command.
            FActiveCommand = c;
            cm.SetActiveCommand(c);
            if (IDrawAid* da = FHost.DrawAssistant()) {
                // The drawing aid is reset for any new normal command, so no state carries over,
                // and started only if the command asks for it.
                da->Reset();
                if (c->UseDrawAssistant()) da->Start();
            }
        }
        // Places the command before the first entry of equal or higher priority. If existing
        // priorities compare as 0, 1, 1, 2, a new 1 goes to index 1, ahead of its equals.
        std::size_t pos = 0;
        while (pos < FCommands.size() && FCommands[pos]->Priority() < prio) ++pos;
        Insert(pos, std::move(Command));
        if (prio == cpNormal && cm.AddUserPanelProcedure) {
            if (TUserForm* form = c->UserForm()) {
                // The callback holds this, so the form must not deliver keys after the listener is
                // gone.
                form->OnKeyDown = [this](std::uint16_t& Key, TShiftState Shift) { UserFormKeyDown(Key, Shift); };
                cm.AddUserPanelProcedure(UserPanelDock, form->Caption(), form, true, false);
            } else {
                cm.AddUserPanelProcedure(UserPanelDock, c->Description(), nullptr, true, false);
            }
        } else if (prio == cpNormal && c->UserForm()) {
            c->UserForm()->OnKeyDown = [this](std::uint16_t& Key, TShiftState Shift) { UserFormKeyDown(Key, Shift); };
        }
    }
    if (FOnChangeCommandsList) FOnChangeCommandsList(*this);
    // Stored before the activation handler runs, because ShowPrompt builds the prompt from it.
    if (prio == cpNormal) ACDescription = c->Description();
    if (c->Events().OnActivateCommand) {
        cm.InfoMessage("");
        try {
            const TRunningCommand running(cm, c);
            const TPSimpleCommandEvent h = c->Events().OnActivateCommand;
            h();
        } catch (const std::exception& e) {
            Log::CaughtException("ActivateCommandEvent", e);
            HandleCommandException(c, "ActivateCommandEvent", e.what());
        }
        // The handler may have ended or replaced its own command. The scope keeps c valid for this
        // comparison, and a command that is no longer active does not overwrite the prompt.
        if (prio == cpNormal && FActiveCommand == c) ShowPrompt();
    }
}

void TPLListener::Deactivate(TPLCommand& c) {
    TCommandManager& cm = FHost.CommandManager();
    // While the command is listed here, RemoveAt refuses to remove it, so a handler that asks for
    // its own end does not start a second deactivation.
    FDeactivating.push_back(&c);
    try {
        if (c.Events().OnDeactivateCommand) {
            const TRunningCommand running(cm, &c);
            const TPSimpleCommandEvent h = c.Events().OnDeactivateCommand;
            h();
        }
        cm.ClearDList();
    } catch (const std::exception& e) {
        Log::CaughtException("DeactivateCommandEvent", e);
        HandleCommandException(&c, "DeactivateCommandEvent", e.what());
    }
    std::erase(FDeactivating, &c);
}

void TPLListener::ClearActiveCommandUi() {
    TCommandManager& cm = FHost.CommandManager();
    ACDescription.clear();
    ACPromptMessage.clear();
    cm.ChangeActiveCommandInfo("");
    cm.CloseUserPanel(UserPanelDock);
}

// Ends the command at a valid index. Both paths report the changed list, though for a normal
// command replaced by the default line the report comes from AddCommand.
void TPLListener::RemoveAt(std::size_t index) {
    TDispatchScope scope(*this);
    TPLCommand* c = FCommands[index].get();
    if (c->Priority() == cpNormal) {
        // A command asked to end while it deactivates is ended by whoever deactivates it.
        if (std::find(FDeactivating.begin(), FDeactivating.end(), c) != FDeactivating.end()) return;
        TCommandManager& cm = FHost.CommandManager();
        const std::string line = FHost.DefaultCommand();
        // The default line may insert and remove commands, so index is not used after this call;
        // the command is looked up again by pointer.
        cm.Execute(line);
        // The default line replaced the command, or re-activated it when it is the default command
        // itself. When no default line could start, the command ends anyway.
        if (IndexOf(c) == std::string::npos) return;
        const TCommandDef* def = cm.FindCommand(line);
        if (def && def->CmdClass && def->CmdClass->IsInstance && def->CmdClass->IsInstance(*c)) return;
        // Nothing took its place: it ends as a replaced command does, and its prompt and panel
        // go with it (the panel before the form it shows).
        Deactivate(*c);
        // The deactivation handler may have changed the list, so the position is searched anew.
        const std::size_t at = IndexOf(c);
        if (at == std::string::npos) return;
        if (FActiveCommand == c) ClearActiveCommandUi();
        Discard(at);
        if (FOnChangeCommandsList) FOnChangeCommandsList(*this);
        return;
    }
    // Commands of other priorities leave directly, without a replacement and without their
    // OnDeactivateCommand handler being called.
    Discard(index);
    if (FOnChangeCommandsList) FOnChangeCommandsList(*this);
}

void TPLListener::RemoveCommand(std::int32_t Command_Id) {
    const std::size_t i = IndexOfId(Command_Id);
    if (i != std::string::npos) RemoveAt(i);
}

// Ignores case and removes one command only, the match nearest the end of the list.
void TPLListener::RemoveCommand(const std::string& cmd_name) {
    for (std::size_t i = FCommands.size(); i-- > 0;)
        if (utf8::Upper(FCommands[i]->Name()) == utf8::Upper(cmd_name)) {
            RemoveAt(i);
            return;
        }
}

void TPLListener::RemoveCommandsByCategory(const std::string& Category) {
    TDispatchScope scope(*this);
    for (std::size_t i = FCommands.size(); i-- > 0;) {
        // One removal may take several commands out. If the list shrinks from 5 to 2 while i is 4,
        // the indices 3 and 2 no longer exist and are skipped.
        if (i >= FCommands.size()) continue;
        if (FCommands[i]->Category() == Category) RemoveCommand(FCommands[i]->CommandId());
    }
}

// Works like the removal by category, but compares module codes with utf8::SameText.
void TPLListener::RemoveCommandsByModule(const std::string& code) {
    TDispatchScope scope(*this);
    for (std::size_t i = FCommands.size(); i-- > 0;) {
        if (i >= FCommands.size()) continue;
        if (utf8::SameText(FCommands[i]->ModuleCode(), code)) RemoveCommand(FCommands[i]->CommandId());
    }
}

// Returns the first match from the front, ignoring case, and sets Cmd to null when there is none.
// The listener keeps ownership of the command.
bool TPLListener::isCommandExist(const std::string& CommandName, TPLCommand*& Cmd) const {
    const std::string name = utf8::Upper(CommandName);
    for (const auto& c : FCommands)
        if (utf8::Upper(c->Name()) == name) {
            Cmd = c.get();
            return true;
        }
    Cmd = nullptr;
    return false;
}

void TPLListener::ClearCommandsList() {
    // Drops the commands without deactivating them, starting a default command or calling
    // FOnChangeCommandsList. During a dispatch they are only parked until it ends.
    FActiveCommand = nullptr;
    while (!FCommands.empty()) Discard(FCommands.size() - 1);
}

// Returns null for an index outside the list. The pointer is not owning and is good only until the
// command is destroyed.
TPLCommand* TPLListener::GetCommand(std::int32_t ind) const {
    if (ind < 0 || ind >= CommandsCount()) return nullptr;
    return FCommands[static_cast<std::size_t>(ind)].get();
}

}  // namespace cvp
