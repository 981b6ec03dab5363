/*
 * Runs the small tool window in which a user reads, types and locks the values of the drawing aid
 * FC. Indices 1 to 3 stand for X, Y and Z, 4 to 6 for angle, distance and slope; one of these two
 * groups shows at a time. The aid reports changes through callbacks that rewrite edits, buttons
 * and focus. Keys go the other way: an edit's event filter hands them to the panel, which locks
 * the value and sends the typed number to the aid. The callbacks capture the panel, so the
 * destructor clears them.
 */
#include "engine/views/FormDA.h"

#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace cvp {

namespace {

// Serves as the zero threshold for lengths and also for angles, both in radians (parameter 4) and
// in degrees (the angle step).
constexpr double Eps = LengthTolerance;

// The value of an edit's text; 0 for a text that is no number.
double TextValue(const QLineEdit* e) {
    bool ok = false;
    const double v = e->text().trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Such a text is a number just begun. It is neither overwritten by live coordinates (SetCEText)
// nor sent to the aid as 0 (CalcCloseUp).
bool IsSignOnly(const QString& t) { return t == "+" || t == "-"; }

}  // namespace

// --- the value edit ---------------------------------------------------------------------------------

TDAValueEdit::TDAValueEdit(TFormDA& form, int param, QWidget* parent) : TCalcEdit(parent), FForm(&form), FParam(param) {
    Edit()->setText("0.0000");
    // The closing of the calculator takes the same path as a released digit key, so both send the
    // value through CalcCloseUp.
    OnCloseUp = [this] { FForm->CalcCloseUp(FParam); };
}

// Cuts the edit off from a panel under destruction: without FForm the event filter falls back to
// plain TCalcEdit behaviour, and the closing calculator has nothing to call.
void TDAValueEdit::Detach() {
    FForm = nullptr;
    OnCloseUp = nullptr;
}

bool TDAValueEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit() || !FForm) return TCalcEdit::eventFilter(watched, event);
    // The calculator edit has the first say; a key it consumes never reaches the panel.
    if (TCalcEdit::eventFilter(watched, event)) return true;
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            const bool keypad = k->modifiers().testFlag(Qt::KeypadModifier);
            TShiftState shift;
            if (k->modifiers() & Qt::ShiftModifier) shift.Include(ssShift);
            if (k->modifiers() & Qt::ControlModifier) shift.Include(ssCtrl);
            if (k->modifiers() & Qt::AltModifier) shift.Include(ssAlt);
            if (FForm->CalcKeyDown(FParam, k->key(), keypad, shift)) return true;
            // Runs before the line edit inserts the digit, because the filter sees the event
            // first. CalcKeyPress can therefore still select the old text for the digit to
            // replace.
            if (!k->text().isEmpty() && k->text()[0].isDigit()) FForm->CalcKeyPress(FParam, k->text()[0]);
            return false;
        }
        // By the time of the release the line edit has already changed its text, so the panel can
        // read the new value; on the press it would still be the old one.
        case QEvent::KeyRelease: FForm->CalcKeyUp(FParam, static_cast<QKeyEvent*>(event)->key()); return false;
        case QEvent::FocusOut: FForm->CalcExit(FParam); return false;
        default: return false;
    }
}

// --- the panel --------------------------------------------------------------------------------------

QWidget* TFormDA::MakeValuePanel(int first, const char* const captions[3], const char* const hints[3]) {
    auto* panel = new QWidget(this);
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    for (int k = 0; k < 3; ++k) {
        // The index ties everything together: it is the slot in Checks and CEdits, the number the
        // edit reports to the panel and the parameter number of the aid. With first = 4 the rows
        // become 4, 5 and 6.
        const int i = first + k;
        auto* b = new QToolButton(panel);
        b->setCheckable(true);
        b->setText(captions[k]);
        if (hints[k]) b->setToolTip(Tr(hints[k]));
        b->setProperty("tag", i);
        connect(b, &QToolButton::clicked, this, [this, i] { LockButtonClick(i); });
        auto* e = new TDAValueEdit(*this, i, panel);
        g->addWidget(b, k, 0);
        g->addWidget(e, k, 1);
        Checks[static_cast<std::size_t>(i)] = b;
        CEdits[static_cast<std::size_t>(i)] = e;
    }
    return panel;
}

TFormDA::TFormDA(TDrawAssistant& da, QWidget* parent) : QWidget(parent, Qt::Tool), FC(da) {
    setObjectName("FormDA");
    setWindowTitle(Tr("Компас"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(2);
    auto* row = new QHBoxLayout;
    static const char* const coordCaptions[3] = {"X", "Y", "Z"};
    static const char* const coordHints[3] = {nullptr, nullptr, nullptr};
    static const char* const angleCaptions[3] = {"∠", "↔", "⊿"};
    static const char* const angleHints[3] = {"Угол", "Расстояние", "Уклон"};
    CoordModePanel = MakeValuePanel(1, coordCaptions, coordHints);
    AngleModePanel = MakeValuePanel(4, angleCaptions, angleHints);
    CoordModePanel->setObjectName("CoordModePanel");
    AngleModePanel->setObjectName("AngleModePanel");
    auto* values = new QVBoxLayout;
    values->setContentsMargins(0, 0, 0, 0);
    values->addWidget(CoordModePanel);
    values->addWidget(AngleModePanel);
    // Only a starting state; UpdateModes at the end of the constructor picks the panel that fits
    // the aid's mode.
    AngleModePanel->hide();
    row->addLayout(values, 1);
    auto* buttons = new QVBoxLayout;
    auto makeButton = [this, buttons](const char* text, const char* hint) {
        auto* b = new QToolButton(this);
        b->setCheckable(true);
        b->setText(text);
        b->setToolTip(Tr(hint));
        buttons->addWidget(b);
        return b;
    };
    btnOrtho = makeButton("⊥", "Ортогональный режим");
    btnOrient = makeButton("СК", "Задать СК");
    btnSettings = makeButton("…", "Настройки");
    buttons->addStretch();
    row->addLayout(buttons);
    top->addLayout(row);
    connect(btnOrtho, &QToolButton::clicked, this, [this] { FC.ToggleOrtho(); });
    connect(btnOrient, &QToolButton::clicked, this, [this] { FC.ToggleDefineOrientation(); });
    connect(btnSettings, &QToolButton::clicked, this, [this] { SettingsButtonClick(); });

    pnlSettings = new QWidget(this);
    pnlSettings->setObjectName("pnlSettings");
    auto* sg = new QGridLayout(pnlSettings);
    sg->setContentsMargins(0, 0, 0, 0);
    chbxAnimateRotation = new QCheckBox(Tr("Анимация поворота"), pnlSettings);
    chbxAnimateRotation->setChecked(true);
    chbxDistanceStep = new QCheckBox(Tr("Шаг дистанции"), pnlSettings);
    auto calcEdit = [this](const char* text) {
        auto* e = new TCalcEdit(pnlSettings);
        e->Edit()->setText(text);
        return e;
    };
    ceDistanceStep = calcEdit("0.00");
    chbxAngleStep = new QCheckBox(Tr("Шаг угла"), pnlSettings);
    ceAngleStep = calcEdit("45");
    chbxRepeatDistance = new QCheckBox(Tr("Повторять дистанцию"), pnlSettings);
    chbxStickToAxes = new QCheckBox(Tr("Прилипать к осям"), pnlSettings);
    ceStickTolerance = calcEdit("8");
    sg->addWidget(chbxAnimateRotation, 0, 0, 1, 2);
    sg->addWidget(chbxDistanceStep, 1, 0);
    sg->addWidget(ceDistanceStep, 1, 1);
    sg->addWidget(chbxAngleStep, 2, 0);
    sg->addWidget(ceAngleStep, 2, 1);
    sg->addWidget(chbxRepeatDistance, 3, 0, 1, 2);
    sg->addWidget(chbxStickToAxes, 4, 0, 1, 2);
    sg->addWidget(new QLabel(Tr("Предел прилипания"), pnlSettings), 5, 0);
    sg->addWidget(ceStickTolerance, 5, 1);
    top->addWidget(pnlSettings);
    pnlSettings->hide();
    // The check boxes use clicked, not toggled: clicked comes from the user alone, so setChecked
    // in LoadSettings does not write back into the aid.
    connect(chbxAnimateRotation, &QCheckBox::clicked, this, [this](bool v) { FC.AnimateRotation = v; });
    connect(chbxDistanceStep, &QCheckBox::clicked, this, [this](bool v) { FC.UseDistanceStep = v; });
    connect(chbxAngleStep, &QCheckBox::clicked, this, [this](bool v) { FC.UseAngleStep = v; });
    connect(chbxRepeatDistance, &QCheckBox::clicked, this, [this](bool v) { FC.RepeatValues = v; });
    connect(chbxStickToAxes, &QCheckBox::clicked, this, [this](bool v) { FC.StickToAxes = v; });
    // Leaving a settings edit or closing its calculator writes the corrected value.
    connect(ceDistanceStep->Edit(), &QLineEdit::editingFinished, this, [this] { DistanceStepExit(); });
    connect(ceAngleStep->Edit(), &QLineEdit::editingFinished, this, [this] { AngleStepExit(); });
    connect(ceStickTolerance->Edit(), &QLineEdit::editingFinished, this, [this] { StickToleranceExit(); });
    ceDistanceStep->OnCloseUp = [this] { DistanceStepExit(); };
    ceAngleStep->OnCloseUp = [this] { AngleStepExit(); };
    ceStickTolerance->OnCloseUp = [this] { StickToleranceExit(); };
    LocStrings().LocalizeForm(this);

    // Hooked up after all widgets exist, since the handlers reach into the edits, the lock buttons
    // and the settings without null checks.
    FC.OnActivate = [this] { show(); };
    FC.OnDestroy = [this] { FC.OnActivate = nullptr; };
    FC.OnChangeModes = [this] { UpdateModes(); };
    FC.OnChangeLocks = [this] { UpdateLockButtons(); };
    FC.OnChangeParams = [this] { UpdateParamEdits(); };
    FC.OnChangeCoordinates = [this] { UpdateCoordinates(); };
    FC.OnSetFocus = [this] { FocusFirstEdit(); };
    // Brings the panel in line with the aid's present state, as changes made before the callbacks
    // were set have not been reported to it.
    UpdateModes();
}

TFormDA::~TFormDA() {
    // QWidget's destructor closes the panel, which moves the focus out of its edits: what that
    // sends (focus, finished editing, a calculator's closing) must not reach the panel half gone.
    for (TDAValueEdit* e : CEdits)
        if (e) e->Detach();
    for (TCalcEdit* e : {ceDistanceStep, ceAngleStep, ceStickTolerance})
        if (e) e->OnCloseUp = nullptr;
    // Drops the connections from all children, nested ones included, whose receiver is this panel:
    // the button clicks, the check boxes and the editingFinished handlers.
    for (QObject* c : findChildren<QObject*>()) c->disconnect(this);
    // Each callback captures this; one left in place would call into a destroyed panel at the
    // aid's next change.
    FC.OnActivate = nullptr;
    FC.OnDestroy = nullptr;
    FC.OnChangeModes = nullptr;
    FC.OnChangeLocks = nullptr;
    FC.OnChangeParams = nullptr;
    FC.OnChangeCoordinates = nullptr;
    FC.OnSetFocus = nullptr;
}

void TFormDA::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed once only, so that a panel the user has moved comes back where it was left.
    if (!FPlaced) {
        FPlaced = true;
        PlaceFirstTime();
    }
    // Read afresh at each show, so the settings fields follow values changed in the aid while the
    // panel was hidden.
    LoadSettings();
    FocusFirstEdit();
}

// At the lower right of the program's main window, above its status bar, and owned by it: a window
// without a place shows at the screen's corner, over the main window's menu.
void TFormDA::PlaceFirstTime() {
    // The first visible main window found is taken; without one the panel is not moved.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (!main || !main->isVisible()) continue;
        QRect area = main->geometry();
        if (QStatusBar* bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
            bar && bar->isVisible())
            area.setBottom(area.bottom() - bar->height());
        // The owner window: the window manager keeps the panel above the main window.
        if (QWindow* own = windowHandle()) own->setTransientParent(main->windowHandle());
        // Example: an area with right edge 1919 and bottom 1057 and a panel of 300 by 70 give the
        // place 1611, 979, which leaves a margin of 8. The max keeps a panel larger than the area
        // at its left and top edge, so its title stays reachable.
        const QSize size = frameGeometry().size();
        move(std::max(area.left(), area.right() - 8 - size.width()),
             std::max(area.top(), area.bottom() - 8 - size.height()));
        return;
    }
}

void TFormDA::closeEvent(QCloseEvent* event) {
    // Hidden, not freed: the aid stops until it is activated again.
    event->ignore();
    hide();
    FC.Deactivate();
}

void TFormDA::LoadSettings() {
    chbxAnimateRotation->setChecked(FC.AnimateRotation);
    chbxDistanceStep->setChecked(FC.UseDistanceStep);
    ceDistanceStep->Edit()->setText(QString::number(FC.DistanceStep, 'f', 2));
    chbxAngleStep->setChecked(FC.UseAngleStep);
    // The aid keeps the step in radians and the field shows whole degrees: Pi / 4 appears as 45.
    ceAngleStep->Edit()->setText(QString::number(RoundHalfEven(FC.AngleStep * 180 / Pi), 'f', 0));
    chbxRepeatDistance->setChecked(FC.RepeatValues);
    chbxStickToAxes->setChecked(FC.StickToAxes);
    ceStickTolerance->Edit()->setText(QString::number(FC.StickTolerance));
}

// --- the aid's events -------------------------------------------------------------------------------

void TFormDA::UpdateModes() {
    // In 2D the Z and slope rows and the orientation button disappear. Hiding them explicitly
    // matters elsewhere: the arrow keys and FocusFirstEdit test isHidden to pass over them.
    const bool d2 = FC.Mode2D();
    for (QWidget* w :
         {static_cast<QWidget*>(CEdits[3]), static_cast<QWidget*>(Checks[3]), static_cast<QWidget*>(CEdits[6]),
          static_cast<QWidget*>(Checks[6]), static_cast<QWidget*>(btnOrient)})
        w->setVisible(!d2);
    // Both heights are kept in members because SettingsButtonClick switches between them later
    // without asking the aid for its mode again.
    dheight = d2 ? 57 : 70;
    sheight = d2 ? 185 : 208;
    const int h = btnSettings->isChecked() ? sheight : dheight;
    setMinimumHeight(h);
    setFixedHeight(h);
    AngleModePanel->setVisible(FC.AngleMode());
    CoordModePanel->setVisible(!FC.AngleMode());
    UpdateLockButtons();
    UpdateParamEdits();
    const bool dirLock = FC.DirectionLock();
    // A locked direction fixes the angle, so its edit and button are disabled; rotating an element
    // leaves the angle to be typed and moves the focus there. The slope is disabled in both cases.
    if (dirLock || FC.RotateElementMode()) {
        if (dirLock) {
            CEdits[4]->setEnabled(false);
            Checks[4]->setEnabled(false);
        } else {
            FocusFirstEdit();
        }
        CEdits[6]->setEnabled(false);
        Checks[6]->setEnabled(false);
        // Making a button not checkable also clears its checked state in Qt, so neither mode looks
        // switched on meanwhile. The state is read back from the aid below once the buttons are
        // checkable again.
        btnOrtho->setCheckable(false);
        btnOrient->setCheckable(false);
    } else {
        for (int i = 4; i <= 6; ++i) {
            CEdits[static_cast<std::size_t>(i)]->setEnabled(true);
            Checks[static_cast<std::size_t>(i)]->setEnabled(true);
        }
        btnOrtho->setCheckable(true);
        btnOrient->setCheckable(true);
    }
    if (btnOrtho->isCheckable()) btnOrtho->setChecked(FC.OrthoMode());
    if (btnOrient->isCheckable()) btnOrient->setChecked(FC.OrientMode());
}

void TFormDA::UpdateLockButtons() {
    for (int i = 1; i <= 6; ++i) Checks[static_cast<std::size_t>(i)]->setChecked(FC.GetLock(i));
}

void TFormDA::UpdateParamEdits() {
    // Rewrites all six edits, hidden and locked ones too, and unlike SetCEText replaces even a
    // lone sign. The aid holds parameter 4 in radians: Pi / 2 is shown as 90.0000.
    for (int i = 1; i <= 6; ++i) {
        double v = FC.GetParam(i);
        if (i == 4) v = v * 180 / Pi;
        CEdits[static_cast<std::size_t>(i)]->Edit()->setText(QString::number(RoundHalfEvenTo(v, 4), 'f', 4));
    }
}

void TFormDA::SetCEText(TDAValueEdit* ce, double value) {
    // Live updates arrive while the user types; without this check a "-" just entered would be
    // replaced by the current coordinate before its first digit came.
    if (IsSignOnly(ce->Edit()->text())) return;
    ce->Edit()->setText(QString::number(RoundHalfEvenTo(value, 4), 'f', 4));
}

TDAValueEdit* TFormDA::FocusedEdit() const {
    for (int i = 1; i <= 6; ++i)
        if (CEdits[static_cast<std::size_t>(i)]->Edit()->hasFocus()) return CEdits[static_cast<std::size_t>(i)];
    return nullptr;
}

bool TFormDA::ShownCalcOpen() const {
    // Looks at the three edits of the shown panel only: 4 to 6 in angle mode, else 1 to 3.
    const int first = FC.AngleMode() ? 4 : 1;
    for (int i = first; i < first + 3; ++i)
        if (CEdits[static_cast<std::size_t>(i)]->CalcOpen()) return true;
    return false;
}

// focusWidget also names the child that last had the focus while the window is inactive, so a
// settings field keeps counting as in use when the user points in a drawing.
bool TFormDA::SettingsFocused() const {
    if (!pnlSettings->isVisible()) return false;
    const QWidget* f = focusWidget();
    return f && pnlSettings->isAncestorOf(f);
}

void TFormDA::FocusEdit(int i, bool caretAfterFirst) {
    QLineEdit* e = CEdits[static_cast<std::size_t>(i)]->Edit();
    e->setFocus();
    if (caretAfterFirst) e->setCursorPosition(1);
}

void TFormDA::UpdateCoordinates() {
    // Works in two parts: first the unlocked values are written, then the focus is moved to the
    // edit the user is most likely to type in next.
    if (!FC.Active()) return;
    if (!FC.AngleMode()) {
        for (int i = 1; i <= 3; ++i)
            if (!FC.GetLock(i)) SetCEText(CEdits[static_cast<std::size_t>(i)], FC.GetParam(i));
    } else if (FC.Started()) {
        // The angle is held back while it is being edited, not by its lock: a locked angle is
        // still written as long as its edit is without focus or no editing is going on.
        if (!CEdits[4]->Edit()->hasFocus() || !FC.Editing) SetCEText(CEdits[4], FC.GetParam(4) * 180 / Pi);
        if (!FC.GetLock(5)) SetCEText(CEdits[5], FC.GetParam(5));
        if (!FC.GetLock(6)) SetCEText(CEdits[6], FC.GetParam(6));
    }
    // From here on the focus moves by itself, which must not happen to a user who is typing, has a
    // calculator open or is in the settings.
    if (!FC.Started() || SettingsFocused() || FC.Editing || ShownCalcOpen()) return;
    if (!FC.AngleMode()) {
        // With one coordinate locked the focus goes to the other, unless that one is near zero.
        // With none locked the larger offset wins, X on a tie: x = -3, y = 2 focuses X and puts
        // the caret behind the minus sign. With both locked the focus stays.
        const bool lx = FC.GetLock(1), ly = FC.GetLock(2);
        if (lx && ly) return;
        const double x = FC.GetParam(1), y = FC.GetParam(2);
        if (lx)
            FocusEdit(std::abs(y) < Eps ? 1 : 2, false);
        else if (ly)
            FocusEdit(std::abs(x) < Eps ? 2 : 1, false);
        else if (std::abs(x) >= std::abs(y))
            FocusEdit(1, x < 0);
        else
            FocusEdit(2, y < 0);
    } else {
        const bool la = FC.GetLock(4), ld = FC.GetLock(5);
        if (la && ld) return;
        if (la) {
            // A locked angle sends the focus to the distance; a distance near zero sends it back
            // to the angle, except under a direction lock, where the angle edit is disabled and
            // could not take it.
            FocusEdit(!FC.DirectionLock() && std::abs(FC.GetParam(5)) < Eps ? 4 : 5, false);
        } else if (ld) {
            if (std::abs(FC.GetParam(4)) < Eps)
                FocusEdit(5, false);
            else if (!FC.DirectionLock())
                FocusEdit(4, false);
        } else {
            const TDAValueEdit* f = FocusedEdit();
            // With nothing locked, a focus already on angle, distance or slope is the user's
            // choice and is kept; otherwise the distance gets it.
            if (!f || f->Param() < 4) FocusEdit(5, false);
        }
    }
}

void TFormDA::FocusFirstEdit() {
    if (!isVisible()) return;
    if (!FC.AngleMode()) {
        FocusEdit(1, false);
        return;
    }
    // The first edit able to take the focus wins: under a direction lock the disabled angle is
    // passed over and the distance gets it.
    for (int i : {4, 5, 6}) {
        TDAValueEdit* e = CEdits[static_cast<std::size_t>(i)];
        if (e->isEnabled() && (i != 6 || !e->isHidden())) {
            FocusEdit(i, false);
            return;
        }
    }
}

// --- keys of the value edits ------------------------------------------------------------------------

bool TFormDA::CalcKeyDown(int i, int key, bool keypad, TShiftState shift) {
    // Returns true when the key is used up and must not reach the line edit. On false the edit
    // handles it as usual, after whatever was done here.
    QLineEdit* e = CEdits[static_cast<std::size_t>(i)]->Edit();
    auto lockHere = [&] {
        if (!FC.GetLock(i)) {
            FC.LockParam(i);
            Checks[static_cast<std::size_t>(i)]->setChecked(true);
        }
    };
    switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete: FC.SaveCoords(); return false;
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        // Moving the caret means the user wants to change the shown number. The lock stops live
        // coordinates from replacing it, and as CalcKeyPress selects the text only in an unlocked
        // edit, the next digit goes in at the caret.
        case Qt::Key_Right: lockHere(); return false;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The edits of the shown panel in a cycle; hidden ones (Z and slope in 2D) are passed over.
            const int first = FC.AngleMode() ? 4 : 1;
            int j = i;
            for (int n = 0; n < 3; ++n) {
                // Up adds 2 modulo 3, which is one step back. In 2D, Up from X (1) gives 3, which
                // is hidden, then 2, so Y gets the focus. Three steps at most lead back to the
                // start.
                j = first + ((j - first + (key == Qt::Key_Up ? 2 : 1)) % 3);
                if (!CEdits[static_cast<std::size_t>(j)]->isHidden()) break;
            }
            FocusEdit(j, false);
            return true;
        }
        default: break;
    }
    if (keypad && (key == Qt::Key_Asterisk || key == Qt::Key_Slash)) {
        // An unlocked edit may hold a half typed text; the aid's current value replaces it, in
        // degrees for the angle, before the calculator opens on it.
        if (!FC.GetLock(i)) {
            double v = FC.GetParam(i);
            if (i == 4) v = v * 180 / Pi;
            e->setText(QString::number(RoundHalfEvenTo(v, 4), 'f', 4));
            lockHere();
        }
        OpenCalculator(i, key == Qt::Key_Asterisk ? '*' : '/');
        FC.SaveCoords();
        return true;
    }
    if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        const QString sign = key == Qt::Key_Plus ? "+" : "-";
        // The first sign on an unlocked edit starts a signed number: "12.5000" becomes "-". The
        // same sign again, or a sign on a locked value, is meant as arithmetic and opens the
        // calculator. A different sign just replaces the first.
        if (e->text() == sign || FC.GetLock(i)) {
            lockHere();
            OpenCalculator(i, key == Qt::Key_Plus ? '+' : '-');
        } else {
            e->setText(sign);
            e->setCursorPosition(1);
        }
        FC.SaveCoords();
        return true;
    }
    // Both keys write a period, the only decimal sign TextValue understands. In an unlocked edit
    // "-" becomes "-." and any other text gives way to ".".
    if (key == Qt::Key_Period || key == Qt::Key_Comma) {
        if (!FC.GetLock(i)) {
            if (IsSignOnly(e->text())) {
                e->setText(e->text() + ".");
                e->setCursorPosition(2);
            } else {
                e->setText(".");
                e->setCursorPosition(1);
            }
        }
        FC.SaveCoords();
        return true;
    }
    // Left to the line edit; the event filter then calls CalcKeyPress for the digit before it is
    // inserted.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Space ||
        (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        // Enter and Escape have large Qt codes and are mapped to 13 and 27. Space and the letters
        // already match their character codes, so the low byte is enough: A is passed as 65
        // whatever the shift state, which travels separately.
        std::uint16_t k = key == Qt::Key_Return || key == Qt::Key_Enter ? 13
                          : key == Qt::Key_Escape                       ? 27
                                                                        : static_cast<std::uint16_t>(key & 0xFF);
        FC.KeyDown(k, shift);
        return true;
    }
    return false;
}

void TFormDA::CalcKeyPress(int i, QChar ch) {
    if (!ch.isDigit()) return;
    QLineEdit* e = CEdits[static_cast<std::size_t>(i)]->Edit();
    if (!FC.GetLock(i)) {
        FC.LockParam(i);
        Checks[static_cast<std::size_t>(i)]->setChecked(true);
        // Texts that begin a number and must survive the first digit: "-." followed by 5 becomes
        // "-.5". Anything else is selected, so that 5 typed over "12.5000" leaves "5".
        static const char* const keep[] = {".", "+", "-", "+.", "-.", "+0.", "-0."};
        bool kept = false;
        for (const char* k : keep) kept = kept || e->text() == k;
        if (!kept) e->selectAll();
    }
    FC.SaveCoords();
}

void TFormDA::CalcKeyUp(int i, int key) {
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    // Only keys that change the number send it on. Deleting the last character leaves an empty
    // text, which goes to the aid as 0.
    if (!digit && key != Qt::Key_Backspace && key != Qt::Key_Delete) return;
    // The value goes to the aid as when the calculator closes.
    CalcCloseUp(i);
}

void TFormDA::OpenCalculator(int i, char op) {
    TDAValueEdit* ce = CEdits[static_cast<std::size_t>(i)];
    // The calculator has to be open before it gets the operator, and the popup is refreshed last
    // to show the result of both.
    ce->DropDown();
    ce->Popup()->Calculator().Operator(op);
    ce->Popup()->Refresh();
}

void TFormDA::CalcCloseUp(int i) {
    QLineEdit* e = CEdits[static_cast<std::size_t>(i)]->Edit();
    if (IsSignOnly(e->text())) return;
    FC.SetParam(i, TextValue(e));
}

void TFormDA::CalcExit(int i) {
    QLineEdit* e = CEdits[static_cast<std::size_t>(i)]->Edit();
    // Spares the user a blank field after everything was deleted.
    if (e->text().trimmed().isEmpty()) e->setText("0");
    // Ends the hold on live updates: UpdateCoordinates may again write the angle and move the
    // focus.
    FC.Editing = false;
}

// --- buttons and settings -----------------------------------------------------------------------------

void TFormDA::LockButtonClick(int i) {
    FocusEdit(i, false);
    FC.LockParam(i);
    // The click has already flipped the checkable button by itself, so its state is set again from
    // the aid, which decides whether the value is locked.
    Checks[static_cast<std::size_t>(i)]->setChecked(FC.GetLock(i));
}

void TFormDA::SettingsButtonClick() {
    // The button is checkable and has changed state before this runs, so isChecked tells the new
    // state. The height is fixed, hence it must change together with the visibility of the
    // settings.
    const bool open = btnSettings->isChecked();
    const int h = open ? sheight : dheight;
    setMinimumHeight(h);
    setFixedHeight(h);
    pnlSettings->setVisible(open);
}

// Negative and near-zero steps become 0.
double TFormDA::ValidDistanceStep(double v) { return v < Eps ? 0 : v; }

// Accepts steps up to and including 360 degrees; anything outside turns into 0 and is not clamped:
// 400 gives 0, 360 stays.
double TFormDA::ValidAngleStep(double degrees) { return degrees < Eps || degrees - 360 > Eps ? 0 : degrees; }

// Clamps to 1 through 100, so that a blank or unreadable field, read as 0, ends up as 1, and 250
// as 100.
double TFormDA::ValidStickTolerance(double v) {
    if (v < 1) return 1;
    if (v - 100 > Eps) return 100;
    return v;
}

void TFormDA::DistanceStepExit() {
    const double v = ValidDistanceStep(TextValue(ceDistanceStep->Edit()));
    ceDistanceStep->Edit()->setText(QString::number(v, 'f', 2));
    FC.DistanceStep = v;
}

void TFormDA::AngleStepExit() {
    const double v = ValidAngleStep(TextValue(ceAngleStep->Edit()));
    ceAngleStep->Edit()->setText(QString::number(v, 'f', 0));
    // The field is in degrees, the aid in radians: 45 is stored as Pi / 4.
    FC.AngleStep = v * Pi / 180;
}

void TFormDA::StickToleranceExit() {
    const double v = ValidStickTolerance(TextValue(ceStickTolerance->Edit()));
    // The aid takes a whole number. The field is written from the stored value, so 8.4 turns into
    // 8 in both places.
    FC.StickTolerance = static_cast<std::int32_t>(RoundHalfEven(v));
    ceStickTolerance->Edit()->setText(QString::number(FC.StickTolerance));
}

void InstallDrawAssistantPanel() {
    // Nothing is built here; each call of the factory makes a panel bound to the given aid. It is
    // made without a parent widget, because the returned unique_ptr owns it.
    SetDrawAssistantPanelFactory(
        [](TDrawAssistant& da) -> std::unique_ptr<TDrawAssistantPanel> { return std::make_unique<TFormDA>(da); });
}

}  // namespace cvp
