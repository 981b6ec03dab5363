/*
 * Mirrors the pick list and hover hint models in two frameless popups and sends the pointer's
 * moves and clicks back to the list model. InstallPickWindows hands the models two hooks; these
 * make a window when something is first to be shown and afterwards reuse it. From then on each
 * model change runs Refresh or Mirror, which copies the whole state over, so the windows decide
 * nothing themselves.
 */
#include "engine/commands/view/PickListWindow.h"

#include "engine/commands/common/FormPickList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace cvp {
namespace {
constexpr Qt::WindowFlags PopupFlags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
// The guarded pointer turns null if the window is destroyed, and the next list to be shown then
// makes a new one.
QPointer<TPickListWindow>& ListWindow() {
    static QPointer<TPickListWindow> w;
    return w;
}
QPointer<TPickHintWindow>& HintWindow() {
    static QPointer<TPickHintWindow> w;
    return w;
}
}  // namespace

TPickListWindow::TPickListWindow(QWidget* parent) : QListWidget(parent) {
    setWindowFlags(PopupFlags);
    // The popup must not take activation, or the window the user is working in would lose the
    // keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString::fromUtf8(TPickListForm::CaptionText));
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
}

// With null, Refresh finds no model and hides the window; the mouse handlers test for the same
// null.
void TPickListWindow::Attach(TPickListForm* form) {
    FForm = form;
    if (form)
        form->OnChanged = [w = QPointer<TPickListWindow>(this)] {
            if (w) w->Refresh();
        };
    Refresh();
}

void TPickListWindow::Refresh() {
    if (!FForm || !FForm->Visible()) {
        hide();
        return;
    }
    // The rows are made again only when they changed: pointing at a row changes the focus alone.
    const auto& rows = FForm->Rows();
    // The count is compared first, so the loop below never reads past the end of rows.
    bool same = count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < count(); ++i)
        same = item(i)->text().toStdString() == rows[static_cast<std::size_t>(i)].Text;
    if (!same) {
        clear();
        // The width starts again at its minimum for each new set of rows: a widest text of 150
        // pixels gives 166, one of 80 gives 96 and so stays at 120.
        FWidth = 120;
        for (const TPickListRow& r : rows) {
            auto* row = new QListWidgetItem(QString::fromStdString(r.Text), this);
            row->setSizeHint({0, TPickListForm::RowHeight});
            FWidth = std::max(FWidth, fontMetrics().horizontalAdvance(row->text()) + 16);
        }
    }
    // Without a focused row the list keeps its current row.
    if (FForm->FocusedRow() >= 0) setCurrentRow(FForm->FocusedRow());
    setGeometry(FForm->Left(), FForm->Top(), FWidth, FForm->Height() + 2 * frameWidth());
    show();
}

void TPickListWindow::mouseMoveEvent(QMouseEvent* event) {
    QListWidget::mouseMoveEvent(event);
    if (!FForm) return;
    // Dividing by the row height works because every item is given that same height and the list
    // shows no scroll bar.
    const int row = static_cast<int>(event->position().y()) / TPickListForm::RowHeight;
    // HotTrack is called only when the row differs, so moves within one row cause no refresh.
    if (row != FForm->FocusedRow()) FForm->HotTrack(row);
}

void TPickListWindow::mousePressEvent(QMouseEvent* event) {
    if (FForm) FForm->MouseDown(static_cast<std::int32_t>(event->position().y()));
}

void TPickListWindow::mouseReleaseEvent(QMouseEvent*) {
    // The pick may end the command, which frees the list and with it this window's model.
    if (FForm) FForm->MouseUp();
}

TPickHintWindow::TPickHintWindow(QWidget* parent) : QLabel(parent) {
    setWindowFlags(PopupFlags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMargin(3);
    setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid #767676; color: black; }"));
}

void TPickHintWindow::Mirror(const TPickHint& hint) {
    if (!hint.Visible || hint.Text.empty()) {
        hide();
        return;
    }
    setText(QString::fromStdString(hint.Text));
    // The label takes the size of its new text before it is moved and shown.
    adjustSize();
    move(hint.Left, hint.Top);
    show();
}

// The windows are made on first use, and only in a program with widgets.
void InstallPickWindows() {
    SetPickListHost([](TPickListForm* form) {
        if (!ListWindow() && form && qobject_cast<QApplication*>(QCoreApplication::instance()))
            ListWindow() = new TPickListWindow;
        // A null form reaches an existing window, which then hides; it never causes one to be
        // made.
        if (ListWindow()) ListWindow()->Attach(form);
    });
    SetPickHintHost([](TPickHint& hint) {
        // The callback refers to the hint that holds it, so it reads the hint's state at the time
        // of the change.
        hint.OnChanged = [&hint] {
            if (!HintWindow() && hint.Visible && qobject_cast<QApplication*>(QCoreApplication::instance()))
                HintWindow() = new TPickHintWindow;
            if (HintWindow()) HintWindow()->Mirror(hint);
        };
    });
}

TPickListWindow* PickListWindow() { return ListWindow(); }
TPickHintWindow* PickHintWindow() { return HintWindow(); }

}  // namespace cvp
