/*
 * Builds the settings window and moves values between its controls and the application's settings,
 * render settings and variables. Showing the form fills the controls afresh from the application;
 * only ApplySettingsBtnClick writes back, saves and closes, so closing in another way drops the
 * edits. Variables pass through two stages: the fields below the list change a row, and the rows
 * replace the application's variables when the whole form is applied. FFilling silences the
 * variable handlers while code, not the user, changes the list or the fields.
 */
#include "engine/forms/managers/FormAppSettings.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/Clock.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace cvp {

namespace {

// A level of detail or geometry tolerance that moves by less is unchanged (no redraw).
constexpr double SettingChange = 1e-7;

// The hidden values of a variable row.
constexpr int RoleReadOnly = Qt::UserRole;
constexpr int RoleNotDeletable = Qt::UserRole + 1;
// These values are stored on column 0 of the row; AddVarRow writes them and VarRow reads them
// back.
constexpr int RoleOwner = Qt::UserRole + 2;

// The packed colour holds red in its lowest byte, then green, then blue: 0xFF8040 gives red 64,
// green 128 and blue 255. FromQColor packs in the same order, and the two must stay in step.
QColor ToQColor(const TVector4F& v) {
    const TColor c = Vector4FToColor(v, false);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TVector4F FromQColor(const QColor& c) {
    return ColorToVector4F(static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16)));
}

}  // namespace

TColorButton::TColorButton(const QString& caption, QWidget* parent) : QPushButton(parent) {
    setToolTip(caption);
    setMinimumWidth(80);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(FColor, this, toolTip());
        // A cancelled colour dialog returns an invalid colour, and the present one is then kept.
        if (c.isValid()) SetColor(c);
    });
}

void TColorButton::SetColor(const QColor& c) {
    // FColor is what the dialog starts from next time and what applying the settings reads; the
    // style sheet only displays it.
    FColor = c;
    setStyleSheet(QString("QPushButton { background-color: %1; }").arg(c.name()));
}

TForm_settings::TForm_settings(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("Form_settings");
    setWindowTitle(Tr("Установки"));
    setWindowModality(Qt::ApplicationModal);
    Events.NeedFile = false;

    auto* lay = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    CategoriesTL = new QListWidget(this);
    CategoriesTL->setObjectName("CategoriesTL");
    // The row number is used directly as the page index, so these captions must keep the order in
    // which the pages are added to Pages below.
    CategoriesTL->addItems({Tr("Общие"), Tr("Графика"), Tr("Переменные")});
    CategoriesTL->setFixedWidth(130);
    body->addWidget(CategoriesTL);
    Pages = new QStackedWidget(this);
    body->addWidget(Pages, 1);
    lay->addLayout(body, 1);

    General = new QWidget(Pages);
    General->setObjectName("General");
    auto* gl = new QVBoxLayout(General);
    AutoSaveChB = new QCheckBox(Tr("Автосохранение"), General);
    gl->addWidget(AutoSaveChB);
    AutoSaveGroup = new QGroupBox(General);
    auto* ag = new QGridLayout(AutoSaveGroup);
    IntervalLbl = new QLabel(Tr("Интервал"), AutoSaveGroup);
    AS_IntervalSE = new QSpinBox(AutoSaveGroup);
    // Applying multiplies the minutes by 60000 in 32-bit unsigned arithmetic. 71582 gives
    // 4,294,920,000, which still fits below 4,294,967,296, while 71583 would wrap round.
    AS_IntervalSE->setRange(1, 71582);
    MinLbl = new QLabel(Tr("мин."), AutoSaveGroup);
    BackupChB = new QCheckBox(Tr("Создавать резервную копию файла"), AutoSaveGroup);
    ag->addWidget(IntervalLbl, 0, 0);
    ag->addWidget(AS_IntervalSE, 0, 1);
    ag->addWidget(MinLbl, 0, 2);
    ag->addWidget(BackupChB, 1, 0, 1, 3);
    gl->addWidget(AutoSaveGroup);
    CheckBox11 = new QCheckBox(Tr("Совместимость с OpenGL 1.1"), General);
    gl->addWidget(CheckBox11);
    gl->addStretch();
    Pages->addWidget(General);

    Graphics = new QWidget(Pages);
    Graphics->setObjectName("Graphics");
    auto* grl = new QGridLayout(Graphics);
    auto* lodBox = new QGroupBox(Tr("Детализация криволинейных элементов"), Graphics);
    auto* lg = new QHBoxLayout(lodBox);
    DynamicLODChB = new QCheckBox(Tr("Динамический уровень детализации "), lodBox);
    ceTolerance = new QDoubleSpinBox(lodBox);
    ceTolerance->setDecimals(3);
    ceTolerance->setRange(0, 1e6);
    lblUnits = new QLabel(lodBox);
    lg->addWidget(DynamicLODChB);
    lg->addWidget(ceTolerance);
    lg->addWidget(lblUnits);
    grl->addWidget(lodBox, 0, 0, 1, 3);
    SelColor = new TColorButton(Tr("Цвет выбранных элементов"), Graphics);
    HilColor = new TColorButton(Tr("Цвет подсветки элементов"), Graphics);
    ccbGridColor = new TColorButton(Tr("Цвет сетки"), Graphics);
    grl->addWidget(new QLabel(Tr("Цвет выбранных элементов"), Graphics), 1, 0);
    grl->addWidget(SelColor, 1, 1);
    grl->addWidget(new QLabel(Tr("Цвет подсветки элементов"), Graphics), 2, 0);
    grl->addWidget(HilColor, 2, 1);
    auto* gridBox = new QGroupBox(Tr("Координатная сетка"), Graphics);
    auto* gg = new QGridLayout(gridBox);
    ceGridSize = new QDoubleSpinBox(gridBox);
    ceGridSize->setDecimals(4);
    ceGridSize->setRange(0, 1e9);
    chbxDynamicGrid = new QCheckBox(Tr("Динамический размер сетки"), gridBox);
    cbxGridOrientation = new QComboBox(gridBox);
    // The index is cast to and from TGridOrientation, so the order of these entries must follow
    // the values of that enumeration.
    cbxGridOrientation->addItems({"OXY", "OXZ", "OYZ", Tr("по виду")});
    gg->addWidget(new QLabel(Tr("Базовый размер координатной сетки"), gridBox), 0, 0);
    gg->addWidget(ceGridSize, 0, 1);
    gg->addWidget(new QLabel(Tr("мм"), gridBox), 0, 2);
    gg->addWidget(chbxDynamicGrid, 1, 0, 1, 3);
    gg->addWidget(new QLabel(Tr("Плоскость координатной сетки"), gridBox), 2, 0);
    gg->addWidget(cbxGridOrientation, 2, 1);
    gg->addWidget(new QLabel(Tr("Цвет сетки"), gridBox), 3, 0);
    gg->addWidget(ccbGridColor, 3, 1);
    grl->addWidget(gridBox, 3, 0, 1, 3);
    grl->setRowStretch(4, 1);
    Pages->addWidget(Graphics);

    Vars = new QWidget(Pages);
    Vars->setObjectName("Vars");
    auto* vl = new QGridLayout(Vars);
    cxListVars = new QTreeWidget(Vars);
    cxListVars->setObjectName("cxListVars");
    cxListVars->setRootIsDecorated(false);
    cxListVars->setColumnCount(2);
    cxListVars->setHeaderLabels({Tr("Переменная"), Tr("Значение")});
    // Rows are not edited in place; changes go through the name and value fields and the "✓"
    // button, where read-only rows can be locked.
    cxListVars->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vl->addWidget(cxListVars, 0, 0, 1, 3);
    VarNameTE = new QLineEdit(Vars);
    VarValueMemo = new QPlainTextEdit(Vars);
    VarValueMemo->setFixedHeight(60);
    vl->addWidget(new QLabel(Tr("Имя:"), Vars), 1, 0);
    vl->addWidget(VarNameTE, 1, 1, 1, 2);
    vl->addWidget(new QLabel(Tr("Значение:"), Vars), 2, 0);
    vl->addWidget(VarValueMemo, 2, 1, 1, 2);
    auto* strip = new QHBoxLayout;
    NewVarBtn = new QToolButton(Vars);
    NewVarBtn->setText("+");
    NewVarBtn->setToolTip(Tr("Добавить стиль"));
    DeleteVarBtn = new QToolButton(Vars);
    DeleteVarBtn->setText("×");
    DeleteVarBtn->setToolTip(Tr("Удалить"));
    ApplyVarBtn = new QToolButton(Vars);
    ApplyVarBtn->setText("✓");
    ApplyVarBtn->setToolTip(Tr("Сохранить"));
    for (QToolButton* b : {NewVarBtn, DeleteVarBtn, ApplyVarBtn}) strip->addWidget(b);
    strip->addStretch();
    vl->addLayout(strip, 3, 0, 1, 3);
    Pages->addWidget(Vars);

    // "Применить" keeps the edits and closes; "Отмена" (or Escape) closes without them.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ApplySettingsBtn = new QPushButton(Tr("Применить"), this);
    CancelBtn = new QPushButton(Tr("Отмена"), this);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addWidget(ApplySettingsBtn);
    buttons->addWidget(CancelBtn);
    lay->addLayout(buttons);

    connect(CategoriesTL, &QListWidget::currentRowChanged, this, [this](int r) { CategoriesTLFocusedNodeChanged(r); });
    // toggled also fires when FormShow sets the box, whereas the clicked signals used for the next
    // two boxes answer only to the user.
    connect(AutoSaveChB, &QCheckBox::toggled, this, [this] { AutoSaveChBClick(); });
    connect(DynamicLODChB, &QCheckBox::clicked, this, [this] { DynamicLODChBClick(); });
    connect(chbxDynamicGrid, &QCheckBox::clicked, this, [this] { DynamicLODChBClick(); });
    connect(cxListVars, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling) cxListVarsFocusedNodeChanged();
    });
    connect(VarNameTE, &QLineEdit::textChanged, this, [this] {
        if (!FFilling) VarNameTEPropertiesEditValueChanged();
    });
    connect(VarValueMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFilling) VarValueMemoPropertiesEditValueChanged();
    });
    connect(ApplyVarBtn, &QToolButton::clicked, this, [this] { ApplyVarBtnClick(); });
    connect(NewVarBtn, &QToolButton::clicked, this, [this] { NewVarBtnClick(); });
    connect(DeleteVarBtn, &QToolButton::clicked, this, [this] { DeleteVarBtnClick(); });
    connect(ApplySettingsBtn, &QPushButton::clicked, this, [this] { ApplySettingsBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { close(); });
    LocStrings().LocalizeForm(this);
    resize(560, 400);
}

TCADApplication* TForm_settings::App() const { return CADApplication(); }

void TForm_settings::showEvent(QShowEvent* event) {
    TAppChildForm::showEvent(event);
    // Filling on every show, not once in the constructor, brings back the stored values after a
    // cancelled edit.
    FormShow();
}

void TForm_settings::FormShow() {
    TCADApplication* app = App();
    if (!app) return;
    const TAppSettings& as = app->AppSettings;
    const TRenderSettings& rs = app->RenderSettings;
    FFilling = true;
    AutoSaveChB->setChecked(as.AutoSave);
    // The period is raised to at least 1 and rounded to whole minutes: 0 becomes 1 and 2.5 becomes
    // 3. The spin box also limits it to its own maximum.
    AS_IntervalSE->setValue(static_cast<int>(std::lround(std::max(1.0, as.BackupPeriod))));
    BackupChB->setChecked(as.BackupFiles);
    CheckBox11->setChecked(as.Opengl11);
    ceGridSize->setValue(as.GridSize);
    chbxDynamicGrid->setChecked(as.DynamicGridSize);
    cbxGridOrientation->setCurrentIndex(static_cast<int>(as.GridOrientation));
    SelColor->SetColor(ToQColor(rs.SelectionColor));
    HilColor->SetColor(ToQColor(rs.HiliteColor));
    ccbGridColor->SetColor(ToQColor(rs.GridColor));
    // The box stands for the draw type: dtModeling is shown as dynamic detail, and applying maps
    // it back to dtModeling or dtViewing.
    DynamicLODChB->setChecked(rs.DrawType == dtModeling);
    FFilling = false;
    // Both are called directly because setChecked emits toggled only on a change and never emits
    // clicked; otherwise the enabled state, the unit and the tolerance could stay stale.
    AutoSaveChBClick();
    DynamicLODChBClick();

    FFilling = true;
    // Clearing and refilling the list can move the current item; the flag keeps the fields from
    // following each step.
    cxListVars->clear();
    for (const TCFGVar& v : app->Variables) AddVarRow(v);
    FFilling = false;
    if (cxListVars->topLevelItemCount() > 0) cxListVars->setCurrentItem(cxListVars->topLevelItem(0));
    // Also needed when there are no variables: no item becomes current then, and this call empties
    // the fields.
    cxListVarsFocusedNodeChanged();
    CategoriesTL->setCurrentRow(0);
    CategoriesTLFocusedNodeChanged(0);
}

void TForm_settings::CategoriesTLFocusedNodeChanged(int row) {
    // The row is -1 when nothing is selected, in which case the present page stays.
    if (row >= 0 && row < Pages->count()) Pages->setCurrentIndex(row);
}

void TForm_settings::AutoSaveChBClick() {
    // Switching autosave off only greys these controls; their values stay and are still stored on
    // applying.
    const bool on = AutoSaveChB->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{AutoSaveGroup, IntervalLbl, MinLbl, AS_IntervalSE, BackupChB})
        w->setEnabled(on);
}

// One field serves two settings: the level of detail in pixels when the box is checked, the
// geometry tolerance in millimetres when it is not. The number is taken from the application, so
// one typed but not applied is replaced by the stored value.
void TForm_settings::DynamicLODChBClick() {
    TCADApplication* app = App();
    if (!app) return;
    if (DynamicLODChB->isChecked()) {
        lblUnits->setText(Tr("пикс"));
        ceTolerance->setValue(app->RenderSettings.Lod);
    } else {
        lblUnits->setText(Tr("мм"));
        ceTolerance->setValue(app->RenderSettings.GeometryTolerance);
    }
}

QTreeWidgetItem* TForm_settings::AddVarRow(const TCFGVar& v) {
    // Passing the tree as parent appends the row to it and gives the tree its ownership.
    auto* it = new QTreeWidgetItem(cxListVars, {Q(v.Name), Q(v.Def)});
    it->setData(0, RoleReadOnly, v.ReadOnly);
    it->setData(0, RoleNotDeletable, v.notDeletable);
    it->setData(0, RoleOwner, Q(v.AppName));
    PaintVarRow(*it);
    return it;
}

// Tells three cases apart: a row that can be edited and deleted is bold black, one that can only
// be edited is bold in the link colour, and a read-only one is plain in the highlight colour
// whether or not it can be deleted.
void TForm_settings::PaintVarRow(QTreeWidgetItem& it) {
    const bool ro = it.data(0, RoleReadOnly).toBool();
    const bool nd = it.data(0, RoleNotDeletable).toBool();
    QFont f = it.font(0);
    QColor c;
    if (!ro && !nd) {
        f.setBold(true);
        c = Qt::black;
    } else if (!ro) {
        f.setBold(true);
        c = QApplication::palette().color(QPalette::Link);
    } else {
        f.setBold(false);
        c = QApplication::palette().color(QPalette::Highlight);
    }
    for (int col = 0; col < 2; ++col) {
        it.setFont(col, f);
        it.setForeground(col, c);
    }
}

int TForm_settings::VarCount() const { return cxListVars->topLevelItemCount(); }

// Turns a row back into a variable, the reverse of AddVarRow. A row number outside the list gives
// a default-constructed variable.
TCFGVar TForm_settings::VarRow(int row) const {
    TCFGVar v;
    if (QTreeWidgetItem* it = cxListVars->topLevelItem(row)) {
        v.Name = it->text(0).toStdString();
        v.Def = it->text(1).toStdString();
        v.ReadOnly = it->data(0, RoleReadOnly).toBool();
        v.notDeletable = it->data(0, RoleNotDeletable).toBool();
        v.AppName = it->data(0, RoleOwner).toString().toStdString();
    }
    return v;
}

void TForm_settings::cxListVarsFocusedNodeChanged() {
    // The flag keeps the fields' change handlers from taking this fill for typing. It is set to
    // false at the end, not restored, so this method must not be called in the middle of another
    // guarded fill.
    FFilling = true;
    VarNameTE->clear();
    VarValueMemo->clear();
    QTreeWidgetItem* it = cxListVars->currentItem();
    if (it) {
        VarNameTE->setText(it->text(0));
        VarValueMemo->setPlainText(it->text(1));
        const bool ro = it->data(0, RoleReadOnly).toBool();
        VarNameTE->setEnabled(!ro);
        VarValueMemo->setEnabled(!ro);
        // Deletion is governed by its own flag, so a read-only variable may still be deletable.
        DeleteVarBtn->setEnabled(!it->data(0, RoleNotDeletable).toBool());
    }
    FFilling = false;
    // The fields now equal the row, so there is nothing to apply. Text typed for the previous row
    // without pressing "✓" is gone.
    ApplyVarBtn->setEnabled(false);
}

// Only ever switches the button on. Typing the old name back leaves it on until the edit is
// applied or a row is loaded into the fields.
void TForm_settings::VarNameTEPropertiesEditValueChanged() {
    QTreeWidgetItem* it = cxListVars->currentItem();
    if (it && utf8::Upper(VarNameTE->text().toStdString()) != utf8::Upper(it->text(0).toStdString()))
        ApplyVarBtn->setEnabled(true);
}

void TForm_settings::VarValueMemoPropertiesEditValueChanged() {
    QTreeWidgetItem* it = cxListVars->currentItem();
    if (it && utf8::Upper(VarValueMemo->toPlainText().toStdString()) != utf8::Upper(it->text(1).toStdString()))
        ApplyVarBtn->setEnabled(true);
}

// Changes the row alone; the application's variables stay as they are until the whole form is
// applied.
void TForm_settings::ApplyVarBtnClick() {
    if (QTreeWidgetItem* it = cxListVars->currentItem()) {
        it->setText(0, VarNameTE->text());
        it->setText(1, VarValueMemo->toPlainText());
    }
    ApplyVarBtn->setEnabled(false);
}

void TForm_settings::NewVarBtnClick() {
    std::string name;
    // Takes the lowest free number, ignoring case: with New_Var1 and new_var2 in the list the new
    // row is New_Var3. The loop ends because a finite list can't hold every number.
    for (int n = 1;; ++n) {
        name = "New_Var" + std::to_string(n);
        bool taken = false;
        for (int r = 0; r < VarCount() && !taken; ++r)
            taken = utf8::Upper(cxListVars->topLevelItem(r)->text(0).toStdString()) == utf8::Upper(name);
        if (!taken) break;
    }
    QTreeWidgetItem* it = AddVarRow(TCFGVar{name, "", "", false, false});
    cxListVars->setCurrentItem(it);
    cxListVarsFocusedNodeChanged();
}

void TForm_settings::DeleteVarBtnClick() {
    QTreeWidgetItem* it = cxListVars->currentItem();
    if (!it) return;
    // Deleting the item also takes it out of the tree, which may make another row current; the
    // call below then loads that row, or empties the fields if none is left.
    delete it;
    cxListVarsFocusedNodeChanged();
}

void TForm_settings::ApplySettingsBtnClick() {
    TCADApplication* app = App();
    // Without an application nothing is stored and the form stays open.
    if (!app) return;
    TAppSettings& as = app->AppSettings;
    TRenderSettings& rs = app->RenderSettings;
    as.Opengl11 = CheckBox11->isChecked();
    as.AutoSave = AutoSaveChB->isChecked();
    as.BackupFiles = BackupChB->isChecked();
    as.BackupPeriod = AS_IntervalSE->value();
    if (ITimer* t = app->AutoSaveTimer()) {
        if (as.AutoSave) {
            // The interval is given as minutes times 60000, so 5 minutes become 300000. The
            // running timer is adjusted at once, without a restart of the program.
            t->SetInterval(static_cast<std::uint32_t>(std::lround(as.BackupPeriod)) * 60000u);
            t->SetEnabled(true);
        } else {
            t->SetEnabled(false);
        }
    }
    as.GridSize = ceGridSize->value();
    as.DynamicGridSize = chbxDynamicGrid->isChecked();
    // A combo box without a selection has index -1, which is taken as the first orientation.
    as.GridOrientation = static_cast<TGridOrientation>(std::max(0, cbxGridOrientation->currentIndex()));
    rs.SelectionColor = FromQColor(SelColor->Color());
    rs.HiliteColor = FromQColor(HilColor->Color());
    rs.GridColor = FromQColor(ccbGridColor->Color());

    const double v = ceTolerance->value();
    if (DynamicLODChB->isChecked()) {
        // The level of detail is a whole number, so the fraction is cut off: 3.7 becomes 3.
        const auto lod = static_cast<std::int32_t>(std::trunc(v));
        // Redraws only when the mode or the level really changes, so applying other settings costs
        // no redraw.
        if (rs.DrawType != dtModeling || std::fabs(rs.Lod - lod) > SettingChange) {
            rs.DrawType = dtModeling;
            rs.Lod = lod;
            app->CommandManager().DrawAll();
        }
    } else if (rs.DrawType != dtViewing || std::fabs(rs.GeometryTolerance - v) > SettingChange) {
        rs.DrawType = dtViewing;
        rs.GeometryTolerance = static_cast<float>(v);
        for (TPLFile* f : app->Files.GetAllFiles())
            if (f && f->GraphicList()) {
                f->GraphicList()->Clear();
                f->GraphicList()->GenerateList(*f);
            }
    }

    // The list is rebuilt from the rows, not updated, so that deleted and renamed variables don't
    // survive. Text still in the fields and not taken over with "✓" isn't part of a row and is
    // left out.
    app->Variables.clear();
    for (int r = 0; r < VarCount(); ++r) {
        const TCFGVar var = VarRow(r);
        app->AddVar(var.Name, "", var.Def, var.ReadOnly, var.notDeletable);
    }
    // Comes after all the assignments above, so that what is written includes the new settings and
    // variables.
    app->WriteAppSettings();
    close();
}

}  // namespace cvp
