/*
 * Keeps the one pick list of the process and the hosts that display the list and the hover hint. A
 * change to the list's state ends in OnChanged, while the pick itself travels from HotTrack or
 * MouseDown, which hold a row, to the OnTrack and OnSelect handlers a picking command installs.
 */
#include "engine/commands/common/FormPickList.h"

#include <memory>

namespace cvp {

namespace {
std::unique_ptr<TPickListForm>& PickListSlot() {
    static std::unique_ptr<TPickListForm> form;
    return form;
}
TPickListHost& ListHost() {
    static TPickListHost host;
    return host;
}
TPickHintHost& HintHost() {
    static TPickHintHost host;
    return host;
}
}  // namespace

TPickListForm* PickListForm() { return PickListSlot().get(); }

TPickListForm& EnsurePickListForm() {
    auto& slot = PickListSlot();
    if (!slot) {
        slot = std::make_unique<TPickListForm>();
        if (ListHost()) ListHost()(slot.get());
    }
    return *slot;
}

void FreePickListForm() {
    auto& slot = PickListSlot();
    if (!slot) return;
    // Closed while the host still mirrors it; the host then lets go before the form is destroyed.
    slot->Close();
    if (ListHost()) ListHost()(nullptr);
    slot.reset();
}

void SetPickListHost(TPickListHost host) {
    ListHost() = std::move(host);
    // A host installed after the list was made receives it here.
    if (ListHost() && PickListSlot()) ListHost()(PickListSlot().get());
}

void SetPickHintHost(TPickHintHost host) { HintHost() = std::move(host); }

void AttachPickHint(TPickHint& hint) {
    if (HintHost()) HintHost()(hint);
}

void TPickListForm::ClearRows() {
    FRows.clear();
    FFocused = -1;
    SelectedElement = nullptr;
    SelectedGeometry = nullptr;
    Changed();
}

void TPickListForm::AddRow(TPickListRow row) {
    FRows.push_back(std::move(row));
    Changed();
}

void TPickListForm::Show() {
    FVisible = true;
    Changed();
}

void TPickListForm::Close() {
    if (!FVisible) return;
    FVisible = false;
    Changed();
}

void TPickListForm::MoveTo(std::int32_t left, std::int32_t top) {
    FLeft = left;
    FTop = top;
    Changed();
}

void TPickListForm::FocusRow(std::int32_t row) {
    FFocused = row >= 0 && row < static_cast<std::int32_t>(FRows.size()) ? row : -1;
    Changed();
}

// The row must be in range; both callers check it first.
void TPickListForm::Hold(std::int32_t row) {
    const TPickListRow& r = FRows[static_cast<std::size_t>(row)];
    SelectedElement = r.Element;
    SelectedGeometry = r.Geometry;
}

void TPickListForm::HotTrack(std::int32_t row) {
    if (row < 0 || row >= static_cast<std::int32_t>(FRows.size())) return;
    FocusRow(row);
    Hold(row);
    if (OnTrack) OnTrack();
    Show();
}

void TPickListForm::MouseDown(std::int32_t y) {
    // Division truncates toward zero, so -5 / 18 would give row 0.
    if (y < 0) return;
    // With two rows, heights 0 to 17 give row 0, 18 to 35 row 1, and 36 keeps the earlier
    // selection.
    const std::int32_t row = y / RowHeight;
    if (row >= static_cast<std::int32_t>(FRows.size())) return;
    Hold(row);
}

void TPickListForm::MouseUp() {
    if ((SelectedElement || SelectedGeometry) && OnSelect) OnSelect();
}

}  // namespace cvp
