#pragma once
// `TCvSelectionCommand` ("Selection Elements"): the selection tool of the room's 3D model. A click
// selects what lies under the cursor, a drag draws a selection fence (solid from left to right:
// what lies wholly inside; dashed from right to left: what it touches), and when the pointer rests
// over the model for 500 ms a hint window lists the objects under it (facility elements with their
// fragments), highlights the entry under the pointer and selects the objects clicked in the list.
// UI thread only.
#include "engine/app/commands/PCommand.h"

#include <cstdint>
#include <vector>

class QObject;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace cvp {

class IView;
class TQsObject;

inline constexpr const char* SelectionCommandName = "Selection Elements";

// Dismiss of the running selection command, if any.
void DismissSelectionHint();

class TCvSelectionCommand : public TPLCommand {
public:
    TCvSelectionCommand();
    ~TCvSelectionCommand() override;

    // The pointer bookkeeping bits of `EntStatus`.
    enum : std::uint32_t { esViewBefore = 1, esViewNow = 2, esHintBefore = 4, esHintNow = 8 };
    // A press moved further than this (in x or y) draws a fence while the button is held.
    static constexpr int DragDistance = 32;
    // A release further than this from the press leaves the fence open until the next release.
    static constexpr int OpenFenceDistance = 16;
    // Solid from left to right, dashed otherwise.
    static std::uint16_t FencePattern(std::int32_t xBegin, std::int32_t xEnd) {
        return xEnd > xBegin ? 0xFFFF : 0xEEEE;
    }

    // The handlers of the event table, callable as the listener calls them.
    void Activate();
    void DataMBDown(IView* view, TShiftState shift, std::int32_t x, std::int32_t y);
    void DataMBUp(IView* view, TShiftState shift, std::int32_t x, std::int32_t y);
    void MouseMove(IView* view, std::int32_t x, std::int32_t y);
    void DrawDynamics(IView* view);
    void AfterPaint(IView* view);
    void ViewMouseEnter();
    void ViewMouseLeave();
    void Reset();
    void StartElementOperation(TElementOperationType op, TPLElement* element);
    void CorrectMBDown() { FDmbDown = false; }
    // Hides the hint list and the highlight of what lay under the pointer, and forgets what was
    // located: what they point at may be about to change (another window, another variant, an update).
    void Dismiss();
    // Fills and shows the hint list (the locate timer's work).
    void LocateTimer();
    // A mouse-up in the hint list: its rows' selection goes to their objects.
    void ListMouseUp(TShiftState shift);
    void HotTrack(QTreeWidgetItem* row);

    // The selection mode of a click or fence: the application's, or the mouse shortcut's for
    // the state of the keys and the data button.
    TSelectionMode SelectionMode(TShiftState shift) const;

    QWidget* HintForm() const { return FHintForm; }
    QTreeWidget* List() const { return FList; }
    QTimer* Timer() const { return FLocateTimer; }
    const std::vector<TQsObject*>& Highlighted() const { return FHighlighted; }
    bool Dragging() const { return FDragMode; }
    bool Holding() const { return FDmbHolding; }
    std::uint32_t EntStatus() const { return FEntStatus; }

private:
    void EndDrag();
    void HideHint();
    void UpdateEntStatus(std::uint32_t nowBits);
    void CloseCheck();

    bool FFillList = false;
    std::vector<TQsObject*> FHighlighted;  // objects not owned
    QWidget* FHintForm = nullptr;
    QTreeWidget* FList = nullptr;
    std::int32_t FXBegin = 0, FYBegin = 0, FXEnd = 0, FYEnd = 0, FXHint = 0, FYHint = 0;
    bool FDmbHolding = false;
    bool FDragMode = false;
    bool FDmbDown = false;
    IView* FDmbView = nullptr;
    IView* FMoveView = nullptr;
    std::uint32_t FEntStatus = 0;
    QTimer* FLocateTimer = nullptr;
    QObject* FWatch = nullptr;  // its connections to the application end with the command
};

// Registers "Selection Elements" (a command of its own class, started at every execution).
void RegisterSelectionCmd();

}  // namespace cvp
