/*
 * Edits mouse settings on a working copy kept in the form's own fields, so nothing reaches the
 * shortcut manager until the copy is assigned back. Showing the window loads the copy, the control
 * handlers change it, and applying it, or answering Yes on close, stores it. The enabled state of
 * btnApply doubles as the record of unapplied changes. FUpdating mutes handlers while code fills
 * the controls. Row i of the tree stands for MouseShortCuts[i], so both must keep the same order
 * and length while the window is in use.
 */
#include "engine/forms/main/FormMButtons.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/seams/AppUi.h"
#include "engine/views/ListColumns.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cvp {

namespace {
constexpr std::uint8_t ModifierBits = 1 | 2 | 4;
}  // namespace

// The three results are distinct single bits above the modifier bits 1, 2 and 4, so a button and
// its modifiers fit in one byte. A value outside the three cases gives 0, which matches no
// shortcut bit.
std::uint8_t MouseButtonBit(TMouseButton b) {
    switch (b) {
        case mbLeft: return 8;
        case mbRight: return 16;
        case mbMiddle: return 32;
    }
    return 0;
}

// With left as the data button, 12 = 8 + 4 gives "Ctrl+Указание". ShowRow searches this text for
// the same words, so a changed word here must be changed there too.
std::string GetMShortCutName(std::uint8_t value, TMouseButton data, TMouseButton tentative, TMouseButton reset) {
    std::string s;
    auto add = [&s](const char* part) {
        if (!s.empty()) s += "+";
        s += part;
    };
    if (value & 1) add("Shift");
    if (value & 2) add("Alt");
    if (value & 4) add("Ctrl");
    for (TMouseButton b : {mbLeft, mbMiddle, mbRight}) {
        if (!(value & MouseButtonBit(b))) continue;
        if (b == data)
            add("Указание");
        else if (b == tentative)
            add("Проба");
        else if (b == reset)
            add("Сброс");
        // One role word at most: lower-priority button bits are ignored once a set bit is found.
        break;
    }
    return s;
}

std::string MouseButtonCaption(TMouseButton b) {
    switch (b) {
        case mbLeft: return "Левая кнопка";
        case mbMiddle: return "Средняя кнопка";
        case mbRight: return "Правая кнопка";
    }
    return "";
}

TMButtonsForm::TMButtonsForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("MButtonsForm");
    setWindowTitle(Q("Определение кнопок мышки"));
    setMinimumSize(350, 480);
    resize(342, 453);
    Events.NeedFile = false;
    auto* lay = new QVBoxLayout(this);
    // Never narrower than its controls need: their texts are not cut off.
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    auto* roles = new QGroupBox(Q(" Действие кнопок "), this);
    auto* rg = new QGridLayout(roles);
    int col = 0;
    // The tags 1, 2 and 3 are the role numbers btnsMouseDown expects. They travel as a property on
    // the button, and the event filter reads them back to tell which role was pressed.
    for (auto [label, button, tag] : {std::tuple{"УКАЗАНИЕ", &btnData, 1}, std::tuple{"ПРОБА", &btnTentative, 2},
                                      std::tuple{"СБРОС", &btnReset, 3}}) {
        rg->addWidget(new QLabel(Q(label), roles), 0, col, Qt::AlignCenter);
        *button = new QPushButton(roles);
        (*button)->setProperty("roleTag", tag);
        (*button)->installEventFilter(this);
        rg->addWidget(*button, 1, col++);
    }
    auto* hint = new QLabel(Q("Нажмите соответствующей кнопкой для переопределения"), roles);
    hint->setWordWrap(true);
    rg->addWidget(hint, 2, 0, 1, 3);
    lay->addWidget(roles);

    auto* combos = new QGroupBox(Q(" Сочетания кнопок "), this);
    auto* cl = new QGridLayout(combos);
    tlMShortCuts = new QTreeWidget(combos);
    tlMShortCuts->setColumnCount(3);
    tlMShortCuts->setHeaderLabels({Q("Сочетание"), Q("Операция"), Q("Описание")});
    tlMShortCuts->setRootIsDecorated(false);
    tlMShortCuts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cl->addWidget(tlMShortCuts, 0, 0, 1, 3);
    chbxCtrl = new QCheckBox("Ctrl", combos);
    chbxShift = new QCheckBox("Shift", combos);
    chbxAlt = new QCheckBox("Alt", combos);
    rbDataMB = new QRadioButton(Q("Указание"), combos);
    rbTentative = new QRadioButton(Q("Проба"), combos);
    rbReset = new QRadioButton(Q("Сброс"), combos);
    cl->addWidget(chbxCtrl, 1, 0);
    cl->addWidget(chbxShift, 1, 1);
    cl->addWidget(chbxAlt, 1, 2);
    cl->addWidget(rbDataMB, 2, 0);
    cl->addWidget(rbTentative, 2, 1);
    cl->addWidget(rbReset, 2, 2);
    lay->addWidget(combos, 1);

    chbxEscapeAsReset = new QCheckBox(Q("Также использовать клавишу ESCAPE как \"СБРОС\""), this);
    lay->addWidget(chbxEscapeAsReset);
    auto* wheel = new QHBoxLayout;
    auto* wheelLabel = new QLabel(Q("Коэффициент масштабирования вида при прокрутке"), this);
    wheelLabel->setWordWrap(true);
    wheel->addWidget(wheelLabel, 1);
    ceWheelZoomKoeff = new QDoubleSpinBox(this);
    ceWheelZoomKoeff->setDecimals(2);
    // The range starts above 1 because a factor of exactly 1 would leave the scale unchanged.
    ceWheelZoomKoeff->setRange(1.01, 10);
    ceWheelZoomKoeff->setSingleStep(0.1);
    wheel->addWidget(ceWheelZoomKoeff);
    lay->addLayout(wheel);
    auto* buttons = new QHBoxLayout;
    btnDefault = new QPushButton(Q("По умолчанию"), this);
    btnApply = new QPushButton(Q("Применить"), this);
    // Disabled means nothing to apply; Pending reads this state, so each handler that changes the
    // copy must enable the button.
    btnApply->setEnabled(false);
    buttons->addWidget(btnDefault);
    buttons->addStretch();
    buttons->addWidget(btnApply);
    lay->addLayout(buttons);

    // Also fires when the tree is cleared or refilled, hence the guard. A null current item gives
    // index -1, for which ShowRow does nothing.
    connect(tlMShortCuts, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FUpdating) ShowRow(tlMShortCuts->indexOfTopLevelItem(tlMShortCuts->currentItem()));
    });
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{chbxCtrl, chbxShift, chbxAlt, rbDataMB, rbTentative, rbReset})
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (!FUpdating) OnShortCutChange();
        });
    // The clicked signal comes from user action and not from setChecked, so loading the form does
    // not reach this handler and it needs no FUpdating test.
    connect(chbxEscapeAsReset, &QCheckBox::clicked, this, [this](bool on) {
        UseEscapeAsReset = on;
        btnApply->setEnabled(true);
    });
    // Unlike clicked, valueChanged also fires on setValue. Without the guard, loading would mark
    // the form as changed and replace Wheel_k by the value the box rounded to two decimals.
    connect(ceWheelZoomKoeff, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (FUpdating) return;
        Wheel_k = v;
        btnApply->setEnabled(true);
    });
    connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    LocStrings().LocalizeForm(this);
}

// Looked up on each call and null when there is no application; callers must test the result.
TShortCutsManager* TMButtonsForm::Manager() const {
    TCADApplication* app = CADApplication();
    return app ? &app->ShortCutsManager() : nullptr;
}

bool TMButtonsForm::Pending() const { return btnApply->isEnabled(); }

// Uses the roles of the working copy, not those of the manager, so names follow role changes that
// are not applied yet.
std::string TMButtonsForm::Name(std::uint8_t value) const {
    return GetMShortCutName(value, DataMB, TentativeMB, ResetMB);
}

void TMButtonsForm::ShowRoleCaptions() {
    btnData->setText(Q(LocStrings().L(MouseButtonCaption(DataMB))));
    btnTentative->setText(Q(LocStrings().L(MouseButtonCaption(TentativeMB))));
    btnReset->setText(Q(LocStrings().L(MouseButtonCaption(ResetMB))));
}

// Drops any unapplied edits, since every field of the copy is overwritten. Without a manager the
// form stays as it was.
void TMButtonsForm::UpdateForm() {
    TShortCutsManager* m = Manager();
    if (!m) return;
    FUpdating = true;
    DataMB = m->DataMB;
    TentativeMB = m->TentativeMB;
    ResetMB = m->ResetMB;
    Wheel_k = m->Wheel_k;
    UseEscapeAsReset = m->UseEscapeAsReset;
    ShowRoleCaptions();
    chbxEscapeAsReset->setChecked(UseEscapeAsReset);
    ceWheelZoomKoeff->setValue(Wheel_k);
    MouseShortCuts = m->MouseShortCuts;
    tlMShortCuts->clear();
    // Rows are added in list order, which is what lets a row index be used directly as an index
    // into MouseShortCuts.
    for (const TAppShortCut& sc : MouseShortCuts) {
        auto* row = new QTreeWidgetItem(tlMShortCuts);
        row->setText(0, Q(Name(static_cast<std::uint8_t>(sc.SCData))));
        row->setText(1, Q(sc.Command));
        row->setText(2, Q(sc.Description));
    }
    FitColumnsToTexts(*tlMShortCuts);
    FUpdating = false;
    // Selecting the first row must wait until FUpdating is false, or the selection handler would
    // skip ShowRow and leave the check boxes stale.
    if (tlMShortCuts->topLevelItemCount() > 0) FocusRow(0);
    btnApply->setEnabled(false);
}

// Selecting the row that is already current emits no signal, so that case refreshes the controls
// directly. OnShortCutChange depends on it to restore them.
void TMButtonsForm::FocusRow(int row) {
    QTreeWidgetItem* it = tlMShortCuts->topLevelItem(row);
    if (!it) return;
    if (tlMShortCuts->currentItem() == it)
        ShowRow(row);
    else
        tlMShortCuts->setCurrentItem(it);  // shows it
}

// Derives the controls from the row's text rather than from SCData. Raises FUpdating itself and
// lowers it at the end, so it must not be called from code that still needs the guard afterwards.
void TMButtonsForm::ShowRow(int row) {
    const QTreeWidgetItem* it = tlMShortCuts->topLevelItem(row);
    if (!it) return;
    FUpdating = true;
    const QString text = it->text(0);
    chbxShift->setChecked(text.contains("Shift"));
    chbxAlt->setChecked(text.contains("Alt"));
    chbxCtrl->setChecked(text.contains("Ctrl"));
    for (QRadioButton* r : {rbDataMB, rbTentative, rbReset}) r->setEnabled(true);
    // A data-role combination stays one; the others move between tentative and reset only.
    const bool data = text.contains(Q("Указание")), tentative = text.contains(Q("Проба")),
               reset = text.contains(Q("Сброс"));
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
    // while the three states are set. This also allows a row without a role to show none checked.
    for (QRadioButton* r : {rbDataMB, rbTentative, rbReset}) r->setAutoExclusive(false);
    rbDataMB->setChecked(data);
    rbTentative->setChecked(tentative);
    rbReset->setChecked(reset);
    for (QRadioButton* r : {rbDataMB, rbTentative, rbReset}) r->setAutoExclusive(true);
    if (data) {
        rbTentative->setEnabled(false);
        rbReset->setEnabled(false);
    } else if (tentative || reset) {
        rbDataMB->setEnabled(false);
    }
    tlMShortCuts->setFocus();
    FUpdating = false;
}

// Rebuilds the value from the controls: Ctrl, Shift and the tentative role on the middle button
// give 4 + 1 + 32 = 37.
void TMButtonsForm::OnShortCutChange() {
    std::uint8_t value = 0;
    if (chbxCtrl->isChecked()) value |= 4;
    if (chbxShift->isChecked()) value |= 1;
    if (chbxAlt->isChecked()) value |= 2;
    // With neither of the first two roles checked, the reset button is taken.
    const TMouseButton b = rbDataMB->isChecked() ? DataMB : rbTentative->isChecked() ? TentativeMB : ResetMB;
    value |= MouseButtonBit(b);
    // Values stay unique through this handler. If another row already has the combination, that
    // row is selected and the edited one keeps its old value; the controls then show the row
    // found.
    for (std::size_t i = 0; i < MouseShortCuts.size(); ++i)
        if (MouseShortCuts[i].SCData == value) {
            FocusRow(static_cast<int>(i));
            return;
        }
    // Without a focused row there is no shortcut to change.
    const int row = tlMShortCuts->indexOfTopLevelItem(tlMShortCuts->currentItem());
    if (row < 0 || static_cast<std::size_t>(row) >= MouseShortCuts.size()) return;
    MouseShortCuts[static_cast<std::size_t>(row)].SCData = value;
    tlMShortCuts->currentItem()->setText(0, Q(Name(value)));
    FitColumnsToTexts(*tlMShortCuts);
    btnApply->setEnabled(true);
}

// Reassigns a role by swapping: the role that held the pressed button takes over the old one.
// Starting from three different buttons, the roles therefore stay different.
void TMButtonsForm::btnsMouseDown(int role, TMouseButton button) {
    TMouseButton* r = role == 1 ? &DataMB : role == 2 ? &TentativeMB : &ResetMB;
    if (*r == button) return;
    const TMouseButton old = *r;
    for (TMouseButton* other : {&DataMB, &TentativeMB, &ResetMB})
        if (other != r && *other == button) *other = old;
    *r = button;
    ShowRoleCaptions();
    const std::uint8_t o = MouseButtonBit(old), n = MouseButtonBit(button);
    // Shortcuts follow their role, not the physical button. If data moves from left to right, 12
    // (Ctrl and left) becomes 12 - 8 + 16 = 20, and a plain 16 becomes 8. Roles and bits swap
    // together, so these rows keep their text and the tree needs no refill.
    for (TAppShortCut& sc : MouseShortCuts) {
        const auto v = static_cast<std::uint8_t>(sc.SCData);
        if (v & o)
            sc.SCData = static_cast<std::uint8_t>((v & ~o) | n);
        else if (v & n)
            sc.SCData = static_cast<std::uint8_t>((v & ~n) | o);
    }
    btnApply->setEnabled(true);
}

// The manager must hold all the values before SaveToRegistry is called, as that call takes no
// arguments from the form.
void TMButtonsForm::AssignData() {
    TShortCutsManager* m = Manager();
    if (!m) return;
    m->DataMB = DataMB;
    m->TentativeMB = TentativeMB;
    m->ResetMB = ResetMB;
    m->Wheel_k = Wheel_k;
    m->UseEscapeAsReset = UseEscapeAsReset;
    m->MouseShortCuts = MouseShortCuts;
    m->SaveToRegistry();
}

void TMButtonsForm::btnApplyClick() {
    AssignData();
    btnApply->setEnabled(false);
}

// Bypasses the working copy: the manager is reset and saved first, then UpdateForm reads the
// result back, so pending edits are lost and Apply ends up disabled.
void TMButtonsForm::btnDefaultClick() {
    TCADApplication* app = CADApplication();
    TShortCutsManager* m = Manager();
    if (!app || !m) return;
    if (app->Ui().Ask("", LocStrings().L("Установить значения по умолчанию?"), false) != TMessageAnswer::Yes) return;
    m->SetDefaultMouseShortCuts();
    m->SaveToRegistry();
    UpdateForm();
}

// Loads before the base class handles the event, so settings changed elsewhere since the last
// showing are picked up.
void TMButtonsForm::showEvent(QShowEvent* event) {
    UpdateForm();
    TAppChildForm::showEvent(event);
}

void TMButtonsForm::closeEvent(QCloseEvent* event) {
    if (Pending())
        if (TCADApplication* app = CADApplication()) {
            const TMessageAnswer a = app->Ui().Ask("", LocStrings().L("Сохранить изменения?"), true);
            // Cancel keeps the window open with its edits intact, so it must return before the
            // list is cleared and the base class is called.
            if (a == TMessageAnswer::Cancel) {
                event->ignore();
                return;
            }
            if (a == TMessageAnswer::Yes) AssignData();
            // Yes and No both end here with nothing pending, so a later close does not ask again.
            btnApply->setEnabled(false);
        }
    MouseShortCuts.clear();
    TAppChildForm::closeEvent(event);
}

// A push button's own click reports only the left button, so presses are caught here to let the
// middle and right ones choose a role too.
bool TMButtonsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* b = qobject_cast<QPushButton*>(watched); b && b->property("roleTag").isValid()) {
            const auto* e = static_cast<QMouseEvent*>(event);
            const TMouseButton button = e->button() == Qt::RightButton    ? mbRight
                                        : e->button() == Qt::MiddleButton ? mbMiddle
                                                                          : mbLeft;
            btnsMouseDown(b->property("roleTag").toInt(), button);
            // Consuming the press keeps the push button from handling it as an ordinary click.
            return true;
        }
    return TAppChildForm::eventFilter(watched, event);
}

}  // namespace cvp
