/*
 * Builds one Qt widget per control of a panel, lays them out in a grid and keeps them in step with
 * the model. The widget at an index of FWidgets belongs to the control at the same index of the
 * panel, and the signal handlers capture that index rather than a pointer. A user's action runs
 * through Act or ActText into the control's handler, and Refresh then writes the model's values
 * back into the widgets. Model access after construction goes through Panel(), which gives null
 * once the panel has gone, so late signals end there.
 */
#include "engine/commands/panel/CommandPanelView.h"

#include "engine/commands/panel/CommandPanel.h"
#include "engine/forms/ColorField.h"
#include "engine/forms/GridRows.h"
#include "infrastructure/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace cvp {

namespace {

// Clamps before the cast, because converting a double outside the range of int is undefined: 3e9
// gives 2147483647.
int ToInt(double v) { return static_cast<int>(std::clamp(std::round(v), double(INT_MIN), double(INT_MAX))); }

std::vector<std::string> ItemsOf(const QComboBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.count(); ++i) items.push_back(list.itemText(i).toStdString());
    return items;
}

// The children come in the order they were created, which is the order of the items, so a position
// in this list is an item index.
QList<QRadioButton*> RadiosOf(QWidget* group) { return group->findChildren<QRadioButton*>(); }
}  // namespace

TCommandPanelView::TCommandPanelView(TCommandPanel& panel, QWidget* parent)
    : QWidget(parent), FPanel(panel), FLifetime(panel.Lifetime()) {
    setObjectName("CommandPanel");
    setWindowTitle(Q(panel.Caption()));
    setMinimumSize(panel.MinWidth, panel.MinHeight);
    FOuter = new QVBoxLayout(this);
    FOuter->setContentsMargins(4, 4, 4, 4);
    auto* grid = new QGridLayout;
    FOuter->addLayout(grid);
    // The cells of the row being filled, left to right; the row is placed when the next one starts.
    std::vector<TGridCell> cells;
    // No row exists yet. The first startRow finds no cells, places nothing and moves to row 0;
    // each later call places the finished row before it moves on.
    int row = -1;
    const auto startRow = [&] {
        if (!cells.empty()) AddGridRow(*grid, row, cells);
        cells.clear();
        ++row;
    };
    // The cell at that column of the row, the columns before it left empty.
    const auto putAt = [&cells](int column, TGridCell cell) {
        // Counts the columns already taken and pads up to the wanted one. With a label and a field
        // in the row, two columns are taken, so a button for column 3 gets one empty cell before
        // it. A span of -1 counts as one column.
        int next = 0;
        for (const TGridCell& c : cells) next += std::max(c.Span, 1);
        for (; next < column; ++next) cells.emplace_back("");
        cells.push_back(cell);
    };
    int lastColumn = 0;
    for (std::size_t i = 0; i < panel.Controls.size(); ++i) {
        const TPanelControl& c = panel.Controls[i];
        QWidget* w = nullptr;
        int column = 1;
        // The first control has no row to join, so its mark is ignored.
        const bool beside = c.Beside && row >= 0;
        switch (c.Kind) {
            case TPanelControl::pcCheck: {
                auto* box = new QCheckBox(Q(c.Check->Caption), this);
                // A box without text (a lock) sits beside the field before it.
                if (c.Label.empty() && c.Check->Caption.empty() && row >= 0) column = 2;
                // clicked comes from the user and not from setChecked, so Refresh can set the box
                // without calling the handler again. The same holds for the button below, and for
                // activated on the drop-down list.
                connect(box, &QCheckBox::clicked, this, [this, i](bool on) { Act(i, on ? 1 : 0); });
                w = box;
                break;
            }
            case TPanelControl::pcList: {
                auto* list = new QComboBox(this);
                for (const auto& item : c.List->Items) list->addItem(Q(item));
                connect(list, &QComboBox::activated, this, [this, i](int index) { Act(i, index); });
                w = list;
                break;
            }
            case TPanelControl::pcRadio: {
                // A labelled group is a group box with that caption, across the label column.
                QWidget* group = c.Label.empty() ? new QWidget(this) : new QGroupBox(Q(c.Label), this);
                QBoxLayout* lay = c.RadiosInRow ? static_cast<QBoxLayout*>(new QHBoxLayout(group))
                                                : static_cast<QBoxLayout*>(new QVBoxLayout(group));
                if (c.Label.empty()) lay->setContentsMargins(0, 0, 0, 0);
                lay->setSpacing(2);
                // Owned by the group widget, where FillRadios finds it again; the radio buttons
                // themselves are made there, not here.
                new QButtonGroup(group);
                w = group;
                break;
            }
            case TPanelControl::pcInteger: {
                auto* spin = new QSpinBox(this);
                spin->setRange(ToInt(c.Number->Min), ToInt(c.Number->Max));
                // Without keyboard tracking a typed number is reported when the entry is complete,
                // not at each digit.
                spin->setKeyboardTracking(false);
                // valueChanged also fires when Refresh calls setValue, so FRefreshing keeps the
                // model's own value from coming back as a user's action.
                connect(spin, &QSpinBox::valueChanged, this, [this, i](int v) {
                    if (!FRefreshing) Act(i, v);
                });
                w = spin;
                break;
            }
            case TPanelControl::pcNumber: {
                auto* edit = new QDoubleSpinBox(this);
                edit->setDecimals(c.Number->Decimals);
                edit->setRange(c.Number->Min, c.Number->Max);
                edit->setKeyboardTracking(false);
                // editingFinished comes on Enter and on loss of focus, even with the value
                // unchanged, so a handler may get the same number more than once.
                connect(edit, &QDoubleSpinBox::editingFinished, this, [this, i, edit] { Act(i, edit->value()); });
                w = edit;
                break;
            }
            case TPanelControl::pcButton: {
                auto* button = new QToolButton(this);
                button->setText(Q(c.Label));
                button->setCheckable(true);
                connect(button, &QToolButton::clicked, this, [this, i](bool down) { Act(i, down ? 1 : 0); });
                w = button;
                column = row < 0 ? 1 : 3;  // beside the last field and its lock
                break;
            }
            case TPanelControl::pcText: {
                auto* edit = new QLineEdit(this);
                connect(edit, &QLineEdit::editingFinished, this,
                        [this, i, edit] { ActText(i, edit->text().toStdString()); });
                w = edit;
                break;
            }
            case TPanelControl::pcLabel: {
                auto* text = new QLabel(this);
                text->setWordWrap(true);
                w = text;
                break;
            }
            case TPanelControl::pcColor: {
                auto* field = new TColorField(this);
                field->SetPopupRightAligned(true);
                // The colour is looked up at each event, as the field can outlive the panel; with
                // the panel gone a press opens nothing.
                field->BoxPressed = [this, i] {
                    TPanelColor* color = ColorOf(i);
                    return color && color->MouseDown();
                };
                field->BoxHovered = [this, i](bool inside) {
                    if (TPanelColor* color = ColorOf(i)) inside ? color->MouseEnter() : color->MouseLeave();
                };
                field->PopupShown = [this, i](bool open) {
                    if (TPanelColor* color = ColorOf(i)) open ? color->PopupOpened() : color->PopupClosed();
                };
                field->Picked = [this, i](int index) { Act(i, index); };
                w = field;
                break;
            }
        }
        w->setObjectName(Q(c.Label.empty() ? (c.Check ? c.Check->Caption : "") : c.Label));
        QLabel* label = nullptr;
        if (beside) {
            // In the row of the control before, right of it, both at the row's top.
            column = lastColumn + 1;
            for (TGridCell& before : cells)
                if (before.Widget == FWidgets.back()) before.Align = Qt::AlignTop;
            putAt(column, TGridCell(w, 1, Qt::AlignTop));
        } else if (c.Kind == TPanelControl::pcRadio && !c.Label.empty()) {
            startRow();
            putAt(0, Span(w, 2));
            // The group covers columns 0 and 1, so a control marked beside it goes to column 2.
            column = 1;
        } else {
            // Column 1 means a row of its own. A lock in column 2 or a button in column 3 joins
            // the row being filled.
            if (column == 1) {
                startRow();
                if (!c.Label.empty() && c.Kind != TPanelControl::pcButton) {
                    label = new QLabel(Q(c.Label), this);
                    label->setAlignment(Qt::AlignRight |
                                        (c.Kind == TPanelControl::pcRadio ? Qt::AlignTop : Qt::AlignVCenter));
                    putAt(0, label);
                }
            }
            // Buttons side by side take the whole row.
            putAt(column, Span(w, c.Kind == TPanelControl::pcRadio && c.RadiosInRow ? -1 : 1));
        }
        lastColumn = column;
        // Both lists grow for every control, with a null label where there is none, to keep the
        // indexes equal. FillRadios reads FWidgets, so it has to come after this.
        FWidgets.push_back(w);
        FLabels.push_back(label);
        if (c.Kind == TPanelControl::pcRadio) FillRadios(i);
    }
    // Places the last row, which no further control would push out.
    startRow();
    FOuter->addStretch();
    FitMinimumSize();
    // The main window frees the view after its model may have gone: the callback checks that the
    // view is alive, and the destructor leaves the model alone.
    FPanel.OnChanged = [view = QPointer<TCommandPanelView>(this)] {
        if (view) view->Refresh();
    };
    FPanel.OnGone = [view = QPointer<TCommandPanelView>(this)] {
        if (view) view->PanelGone();
    };
    Refresh();
}

// Runs in the panel's destructor: nothing of the panel is touched. A view that its holder marked
// (a docked one) is the holder's no more and frees itself; a view inside another view stays with it.
void TCommandPanelView::PanelGone() {
    // The panel's lifetime token is a member and still exists while the destructor's body runs, so
    // it would not count as expired yet. Dropping the reference makes Panel() give null from here
    // on.
    FLifetime.reset();
    DropHolderMarks(*this);
}

// Setting an invalid QVariant removes a dynamic property. The names are taken first because the
// loop changes the set they come from. Deletion is deferred, since this can run while an event of
// the view is still being handled.
void DropHolderMarks(QWidget& view) {
    const QList<QByteArray> marks = view.dynamicPropertyNames();
    for (const QByteArray& name : marks) view.setProperty(name.constData(), QVariant());
    if (!marks.isEmpty() && view.parentWidget()) view.deleteLater();
}

// The connections were made with this view as their context object, so disconnecting a child from
// it drops the lambda handlers too. The children themselves are deleted later, in the QWidget
// destructor.
TCommandPanelView::~TCommandPanelView() {
    // Hiding the controls as they go makes a focused field report its editing as finished; by then
    // this view is gone, so the controls report to it no more.
    for (QObject* o : findChildren<QObject*>()) o->disconnect(this);
}

// Relies on the control list keeping its order and length after the view was built; Refresh and
// Act index it in the same way.
QWidget* TCommandPanelView::ControlWidget(const char* label, int nth) const {
    const TCommandPanel* panel = Panel();
    for (std::size_t i = 0; panel && i < panel->Controls.size(); ++i)
        if (panel->Controls[i].Label == label && nth-- == 0) return FWidgets[i];
    return nullptr;
}

// Null as well for a control that is not a colour.
TPanelColor* TCommandPanelView::ColorOf(std::size_t index) const {
    TCommandPanel* panel = Panel();
    return panel ? panel->Controls[index].Color : nullptr;
}

void TCommandPanelView::AddBelow(QWidget* w) {
    // The stretch is the last item of the layout; inserting before it keeps added widgets directly
    // under the controls and the spare room at the bottom.
    FOuter->insertWidget(FOuter->count() - 1, w);
    FitMinimumSize();
}

// The panel's least size, or more where the controls need it.
void TCommandPanelView::FitMinimumSize() {
    if (!Panel()) return;
    setMinimumSize(QSize(FPanel.MinWidth, FPanel.MinHeight).expandedTo(FOuter->minimumSize()));
}

// Makes a radio group's buttons again when its items changed.
void TCommandPanelView::FillRadios(std::size_t index) {
    const TCommandPanel* panel = Panel();
    if (!panel) return;
    QWidget* group = FWidgets[index];
    const auto& items = panel->Controls[index].List->Items;
    const QList<QRadioButton*> old = RadiosOf(group);
    bool same = old.size() == static_cast<qsizetype>(items.size());
    // Compares texts in order, so renamed or reordered items also rebuild the group, while an
    // unchanged list keeps its buttons and their state.
    for (qsizetype k = 0; same && k < old.size(); ++k) same = old[k]->text().toStdString() == items[k];
    if (same) return;
    qDeleteAll(old);
    auto* buttons = group->findChild<QButtonGroup*>();
    for (std::size_t k = 0; k < items.size(); ++k) {
        auto* radio = new QRadioButton(Q(items[k]), group);
        radio->setObjectName(Q(items[k]));
        buttons->addButton(radio, static_cast<int>(k));
        group->layout()->addWidget(radio);
        // The button's position is its item index, which is the value Apply receives.
        connect(radio, &QRadioButton::clicked, this, [this, index, k] { Act(index, static_cast<double>(k)); });
    }
}

void TCommandPanelView::Refresh() {
    const TCommandPanel* panel = Panel();
    if (!panel) return;
    FRefreshing = true;
    setWindowTitle(Q(panel->Caption()));
    for (std::size_t i = 0; i < FWidgets.size(); ++i) {
        const TPanelControl& c = panel->Controls[i];
        QWidget* w = FWidgets[i];
        const double v = c.Value();
        switch (c.Kind) {
            case TPanelControl::pcCheck: static_cast<QCheckBox*>(w)->setChecked(v != 0); break;
            case TPanelControl::pcList: {
                auto* list = static_cast<QComboBox*>(w);
                // The list is refilled just when its items differ. Clearing it loses the
                // selection, so the index is set after this step.
                if (ItemsOf(*list) != c.List->Items) {
                    list->clear();
                    for (const auto& item : c.List->Items) list->addItem(Q(item));
                }
                list->setCurrentIndex(static_cast<int>(v));
                break;
            }
            case TPanelControl::pcRadio: {
                // Must come before the buttons are collected, as it may delete the old ones.
                FillRadios(i);
                const QList<QRadioButton*> radios = RadiosOf(w);
                for (qsizetype k = 0; k < radios.size(); ++k) radios[k]->setChecked(k == static_cast<int>(v));
                break;
            }
            case TPanelControl::pcInteger: static_cast<QSpinBox*>(w)->setValue(ToInt(v)); break;
            case TPanelControl::pcNumber:
                // A field with the focus keeps what the user is typing; the model's value is shown
                // at a later refresh without focus. Text fields follow the same rule.
                if (auto* edit = static_cast<QDoubleSpinBox*>(w); !edit->hasFocus()) edit->setValue(v);
                break;
            case TPanelControl::pcButton: static_cast<QToolButton*>(w)->setChecked(v != 0); break;
            case TPanelControl::pcText:
                if (auto* edit = static_cast<QLineEdit*>(w); !edit->hasFocus()) edit->setText(Q(c.Text->Text));
                break;
            case TPanelControl::pcLabel: static_cast<QLabel*>(w)->setText(Q(c.Text->Text)); break;
            case TPanelControl::pcColor: {
                auto* field = static_cast<TColorField*>(w);
                field->SetTable(c.Color->Table);
                field->SetIndex(ToInt(v));
                break;
            }
        }
        w->setEnabled(c.Enabled());
        w->setVisible(c.Visible());
        if (FLabels[i]) FLabels[i]->setVisible(c.Visible());
    }
    // Comes after the visibility changes, because hidden widgets take no room in the layout's
    // minimum size.
    FitMinimumSize();
    FRefreshing = false;
}

// A field left after its panel went (the command ended with the focus in it) reaches nothing.
void TCommandPanelView::Act(std::size_t index, double value) {
    TCommandPanel* panel = Panel();
    if (!panel) return;
    // The handler may end the command and its panel; Refresh asks Panel() again and then does
    // nothing.
    panel->Controls[index].Apply(value);
    Refresh();
}

void TCommandPanelView::ActText(std::size_t index, const std::string& text) {
    TCommandPanel* panel = Panel();
    if (!panel) return;
    panel->Controls[index].ApplyText(text);
    Refresh();
}

}  // namespace cvp
