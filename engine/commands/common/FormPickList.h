#pragma once
// `TPickListForm`, the small list that offers the candidates under a click when several elements or
// geometry pieces lie there, and the hover hint window of picking. Both are models that keep what
// the window shows (rows, position, height, visibility, the pointed row); a GUI host mirrors them
// through OnChanged. One pick list exists for the whole process.
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cvp {

class TPLElement;
class TP_Geometry;

struct TPickListRow {
    std::string Text;
    TPLElement* Element = nullptr;    // not owned
    TP_Geometry* Geometry = nullptr;  // not owned
};

class TPickListForm {
public:
    static constexpr std::int32_t RowHeight = 18;
    static constexpr const char* CaptionText = "Выбор элемента";

    const std::vector<TPickListRow>& Rows() const { return FRows; }
    void ClearRows();
    void AddRow(TPickListRow row);
    bool Visible() const { return FVisible; }
    void Show();
    void Close();
    // The window's top-left corner on the screen and its height (RowHeight a row).
    std::int32_t Left() const { return FLeft; }
    std::int32_t Top() const { return FTop; }
    std::int32_t Height() const { return static_cast<std::int32_t>(FRows.size()) * RowHeight; }
    void MoveTo(std::int32_t left, std::int32_t top);
    std::int32_t FocusedRow() const { return FFocused; }
    void FocusRow(std::int32_t row);

    // The pointer moves onto a row: it is focused, its element and geometry are held, OnTrack runs
    // and the window shows.
    void HotTrack(std::int32_t row);
    // A button goes down at a height within the list: the row there (top inclusive, bottom
    // exclusive) is held; outside every row nothing changes.
    void MouseDown(std::int32_t y);
    // The button comes up: OnSelect runs when an element or a geometry is held.
    void MouseUp();

    TPLElement* SelectedElement = nullptr;
    TP_Geometry* SelectedGeometry = nullptr;
    std::function<void()> OnTrack;
    std::function<void()> OnSelect;
    // Anything the window shows changed.
    std::function<void()> OnChanged;

private:
    void Hold(std::int32_t row);
    void Changed() {
        if (OnChanged) OnChanged();
    }
    std::vector<TPickListRow> FRows;
    bool FVisible = false;
    std::int32_t FLeft = 0, FTop = 0;
    std::int32_t FFocused = -1;
};

// The process-wide pick list: null until first needed. Freeing it closes it first.
TPickListForm* PickListForm();
TPickListForm& EnsurePickListForm();
void FreePickListForm();

// The window that shows the pick list, installed once by the program: it is handed each new list
// and null when the list goes. Without one the list is a model only.
using TPickListHost = std::function<void(TPickListForm* form)>;
void SetPickListHost(TPickListHost host);

// The hover hint of picking: a borderless window with one line of text. The program's host (see
// SetPickHintHost) is handed each hint as its picking command is made and mirrors it through
// OnChanged; the command hides its hint before it goes.
struct TPickHint {
    bool Visible = false;
    std::string Text;
    std::int32_t Left = 0, Top = 0;
    std::function<void()> OnChanged;
    void Show() {
        Visible = true;
        if (OnChanged) OnChanged();
    }
    void Hide() {
        if (!Visible) return;
        Visible = false;
        if (OnChanged) OnChanged();
    }
};
using TPickHintHost = std::function<void(TPickHint& hint)>;
void SetPickHintHost(TPickHintHost host);
// Hands the hint to the installed host; nothing without one.
void AttachPickHint(TPickHint& hint);

}  // namespace cvp
