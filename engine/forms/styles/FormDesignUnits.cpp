#include "engine/forms/styles/FormDesignUnits.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "infrastructure/uloc.h"
#include "platform/Format.h"
#include "platform/FormatFloat.h"
#include "infrastructure/QtText.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace cvp {

namespace {

constexpr int kBuiltIn = 4;
// Two unit sizes this close are one.
constexpr double kSizeSlack = 1e-4;

// A unit may be the sub unit of master when it is not larger.
bool SubUnitOf(const TDesignUnit& u, const TDesignUnit& master) { return u.KWU - master.KWU < kSizeSlack; }

}  // namespace

std::string DesignUnitsRatioText(double master, double sub) {
    const double r = sub != 0 ? master / sub : 0;
    if (r < 0.001) return Format("%.7f", r);
    return FloatToGeneral(r);
}

TDesignUnitsForm::TDesignUnitsForm(QWidget* parentForm) : TStyleToolWindow(parentForm) {
    setObjectName("DesignUnitsForm");
    setWindowTitle(Tr("Единицы измерения"));
    auto* lay = new QVBoxLayout(this);
    auto* fileBox = new QGroupBox(Tr(" Рабочие единицы файла "), this);
    auto* fg = new QGridLayout(fileBox);
    ComboMU = new QComboBox(fileBox);
    ComboSU = new QComboBox(fileBox);
    MU_SNameLbl = new QLabel(fileBox);
    SU_SNameLbl = new QLabel(fileBox);
    RatioLbl = new QLabel(fileBox);
    fg->addWidget(new QLabel(Tr("Основные:"), fileBox), 0, 0);
    fg->addWidget(ComboMU, 0, 1);
    fg->addWidget(new QLabel(Tr("Обозначение:"), fileBox), 0, 2);
    fg->addWidget(MU_SNameLbl, 0, 3);
    fg->addWidget(new QLabel(Tr("Дополнительные:"), fileBox), 1, 0);
    fg->addWidget(ComboSU, 1, 1);
    fg->addWidget(new QLabel(Tr("Обозначение:"), fileBox), 1, 2);
    fg->addWidget(SU_SNameLbl, 1, 3);
    fg->addWidget(new QLabel(Tr("Основные / Доп-ные"), fileBox), 2, 0);
    fg->addWidget(RatioLbl, 2, 1);
    lay->addWidget(fileBox);

    auto* userBox = new QGroupBox(Tr(" Пользовательские единицы измерения "), this);
    auto* ug = new QGridLayout(userBox);
    CustomUnitsTL = new QTreeWidget(userBox);
    CustomUnitsTL->setHeaderHidden(true);
    CustomUnitsTL->setRootIsDecorated(false);
    CustomUnitsTL->setColumnCount(3);
    CustomUnitsTL->setColumnHidden(1, true);
    CustomUnitsTL->setColumnHidden(2, true);
    ug->addWidget(CustomUnitsTL, 0, 0, 5, 1);
    CU_NameTE = new QLineEdit(userBox);
    CU_SNameTE = new QLineEdit(userBox);
    CU_ValueCE = new QDoubleSpinBox(userBox);
    CU_ValueCE->setDecimals(6);
    CU_ValueCE->setRange(-1e12, 1e12);
    CU_ValueCE->setValue(1);
    existLbl = new QLabel(Tr("уже существует!"), userBox);
    existLbl->setStyleSheet("QLabel { color: red; }");
    existLbl->hide();
    ug->addWidget(new QLabel(Tr("Название:"), userBox), 0, 1);
    ug->addWidget(CU_NameTE, 0, 2);
    ug->addWidget(existLbl, 0, 3);
    ug->addWidget(new QLabel(Tr("Обозначение:"), userBox), 1, 1);
    ug->addWidget(CU_SNameTE, 1, 2);
    ug->addWidget(new QLabel(Tr("Величина в мм"), userBox), 2, 1);
    ug->addWidget(CU_ValueCE, 2, 2);
    auto* strip = new QHBoxLayout;
    NewUnitBtn = new QToolButton(userBox);
    NewUnitBtn->setText("+");
    NewUnitBtn->setToolTip(Tr("Добавить стиль"));
    DeleteUnitBtn = new QToolButton(userBox);
    DeleteUnitBtn->setText("×");
    ApplyUnitBtn = new QToolButton(userBox);
    ApplyUnitBtn->setText("✓");
    ApplyUnitBtn->setToolTip(Tr("Сохранить"));
    for (QToolButton* b : {NewUnitBtn, DeleteUnitBtn, ApplyUnitBtn}) strip->addWidget(b);
    strip->addStretch();
    ug->addLayout(strip, 3, 1, 1, 3);
    lay->addWidget(userBox);
    ApplySettingsBtn = new QPushButton(Tr("Применить"), this);
    lay->addWidget(ApplySettingsBtn, 0, Qt::AlignRight);

    connect(ComboMU, &QComboBox::activated, this, [this](int i) { ComboMUCloseUp(i); });
    connect(ComboSU, &QComboBox::activated, this,
            [this](int i) { ComboSUCloseUp(ComboSU->itemText(i).toStdString()); });
    connect(CustomUnitsTL, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        if (!FFilling) CustomUnitsTLFocusedNodeChanged(cur ? CustomUnitsTL->indexOfTopLevelItem(cur) : -1);
    });
    connect(NewUnitBtn, &QToolButton::clicked, this, [this] { NewUnitBtnClick(); });
    connect(DeleteUnitBtn, &QToolButton::clicked, this, [this] { DeleteUnitBtnClick(); });
    connect(ApplyUnitBtn, &QToolButton::clicked, this, [this] { ApplyUnitBtnClick(); });
    connect(CU_NameTE, &QLineEdit::textEdited, this, [this](const QString& t) { CU_NameTEChanged(t.toStdString()); });
    connect(CU_SNameTE, &QLineEdit::textEdited, this, [this] { CU_SNameTEChanged(); });
    connect(CU_ValueCE, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!FFilling) CU_ValueChanged(v);
    });
    connect(ApplySettingsBtn, &QPushButton::clicked, this, [this] { ApplySettingsBtnClick(); });
    EnableUnitEditors(false);
    LocStrings().LocalizeForm(this);
    resize(520, 360);
}

int TDesignUnitsForm::RowCount() const { return CustomUnitsTL->topLevelItemCount(); }

std::string TDesignUnitsForm::RowName(int row) const {
    auto* it = CustomUnitsTL->topLevelItem(row);
    return it ? it->text(0).toStdString() : std::string();
}

TDesignUnit TDesignUnitsForm::RowUnit(int row) const {
    auto* it = CustomUnitsTL->topLevelItem(row);
    if (!it) return {};
    return {it->text(0).toStdString(), it->text(1).toStdString(), it->data(2, Qt::UserRole).toDouble()};
}

void TDesignUnitsForm::EnableUnitEditors(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(CU_NameTE), static_cast<QWidget*>(CU_SNameTE),
                       static_cast<QWidget*>(CU_ValueCE), static_cast<QWidget*>(DeleteUnitBtn)})
        w->setEnabled(on);
    ApplyUnitBtn->setEnabled(false);
}

void TDesignUnitsForm::FillSubUnits() {
    const QSignalBlocker b(ComboSU);
    ComboSU->clear();
    for (const TDesignUnit& u : Styles->DesignUnits)
        if (SubUnitOf(u, file_MU)) ComboSU->addItem(QString::fromStdString(u.Name));
}

void TDesignUnitsForm::ShowUnits() {
    const QSignalBlocker b1(ComboMU), b2(ComboSU);
    ComboMU->setCurrentIndex(ComboMU->findText(QString::fromStdString(file_MU.Name)));
    ComboSU->setCurrentIndex(ComboSU->findText(QString::fromStdString(file_SU.Name)));
    MU_SNameLbl->setText(QString::fromStdString(file_MU.ShortName));
    SU_SNameLbl->setText(QString::fromStdString(file_SU.ShortName));
    RatioLbl->setText(QString::fromStdString(DesignUnitsRatioText(file_MU.KWU, file_SU.KWU)));
}

void TDesignUnitsForm::UpdateForm() {
    TStylesManager* sm = StylesManager();
    if (!sm) return;
    file_MU = sm->Units.Master;
    file_SU = sm->Units.Sub;
    FFilling = true;
    {
        const QSignalBlocker b(ComboMU);
        ComboMU->clear();
        CustomUnitsTL->clear();
        for (std::size_t i = 0; i < Styles->DesignUnits.size(); ++i) {
            const TDesignUnit& u = Styles->DesignUnits[i];
            ComboMU->addItem(QString::fromStdString(u.Name));
            if (i < kBuiltIn) continue;
            auto* it = new QTreeWidgetItem(CustomUnitsTL);
            it->setText(0, QString::fromStdString(u.Name));
            it->setText(1, QString::fromStdString(u.ShortName));
            it->setText(2, QString::fromStdString(FloatToGeneral(u.KWU)));
            it->setData(2, Qt::UserRole, u.KWU);
        }
    }
    FFilling = false;
    FillSubUnits();
    ShowUnits();
    EnableUnitEditors(false);
}

void TDesignUnitsForm::ComboMUCloseUp(int index) {
    if (index < 0) return;
    if (index >= kBuiltIn)
        file_MU = RowUnit(index - kBuiltIn);
    else if (index < static_cast<int>(Styles->DesignUnits.size()))
        file_MU = Styles->DesignUnits[static_cast<std::size_t>(index)];
    FillSubUnits();
    // A sub unit larger than the new master becomes the master.
    if (ComboSU->findText(QString::fromStdString(file_SU.Name)) < 0) file_SU = file_MU;
    ShowUnits();
}

void TDesignUnitsForm::ComboSUCloseUp(const std::string& name) {
    bool found = false;
    for (const TDesignUnit& u : Styles->DesignUnits)
        if (u.Name == name) {
            file_SU = u;
            found = true;
            break;
        }
    for (int r = 0; !found && r < RowCount(); ++r)
        if (RowName(r) == name) {
            file_SU = RowUnit(r);
            found = true;
        }
    ShowUnits();
}

void TDesignUnitsForm::CustomUnitsTLFocusedNodeChanged(int row) {
    if (row < 0) {
        EnableUnitEditors(false);
        return;
    }
    const TDesignUnit u = RowUnit(row);
    FFilling = true;
    CustomUnitsTL->setCurrentItem(CustomUnitsTL->topLevelItem(row));
    CU_NameTE->setText(QString::fromStdString(u.Name));
    CU_SNameTE->setText(QString::fromStdString(u.ShortName));
    CU_ValueCE->setValue(u.KWU);
    FFilling = false;
    existLbl->hide();
    EnableUnitEditors(true);
}

void TDesignUnitsForm::NewUnitBtnClick() {
    const std::string base = LocStrings().L("ЕдиницаИзмерения");
    int n = 1;
    for (;; ++n) {
        bool used = false;
        for (int r = 0; r < RowCount() && !used; ++r) used = RowName(r) == base + std::to_string(n);
        if (!used) break;
    }
    const std::string name = base + std::to_string(n);
    auto* it = new QTreeWidgetItem(CustomUnitsTL);
    it->setText(0, QString::fromStdString(name));
    it->setText(1, QString::fromStdString(LocStrings().L("еи") + std::to_string(n)));
    it->setText(2, "1");
    it->setData(2, Qt::UserRole, 1.0);
    ComboMU->addItem(QString::fromStdString(name));
    ComboSU->addItem(QString::fromStdString(name));
    CustomUnitsTL->setCurrentItem(it);
    CustomUnitsTLFocusedNodeChanged(RowCount() - 1);
}

void TDesignUnitsForm::DeleteUnitBtnClick() {
    QTreeWidgetItem* it = CustomUnitsTL->currentItem();
    if (!it) return;
    const int row = CustomUnitsTL->indexOfTopLevelItem(it);
    const QString name = it->text(0);
    ComboMU->removeItem(row + kBuiltIn);
    const int s = ComboSU->findText(name);
    if (s >= 0) ComboSU->removeItem(s);
    delete it;
    CustomUnitsTLFocusedNodeChanged(
        CustomUnitsTL->currentItem() ? CustomUnitsTL->indexOfTopLevelItem(CustomUnitsTL->currentItem()) : -1);
}

void TDesignUnitsForm::CU_NameTEChanged(const std::string& text) {
    QTreeWidgetItem* cur = CustomUnitsTL->currentItem();
    if (!cur) return;
    bool taken = false;
    if (text != cur->text(0).toStdString())
        for (int r = 0; r < RowCount() && !taken; ++r)
            taken = CustomUnitsTL->topLevelItem(r) != cur && RowName(r) == text;
    existLbl->setVisible(taken);
    ApplyUnitBtn->setEnabled(!taken && !text.empty() && CU_ValueCE->value() > 0);
}

void TDesignUnitsForm::CU_SNameTEChanged() {
    ApplyUnitBtn->setEnabled(CustomUnitsTL->currentItem() && !existLbl->isVisible() && CU_ValueCE->value() > 0);
}

void TDesignUnitsForm::CU_ValueChanged(double v) {
    ApplyUnitBtn->setEnabled(CustomUnitsTL->currentItem() && !existLbl->isVisible() && v > 0);
}

void TDesignUnitsForm::ApplyUnitBtnClick() {
    QTreeWidgetItem* it = CustomUnitsTL->currentItem();
    const double size = CU_ValueCE->value();
    // A unit without a positive size would make every ratio with it meaningless.
    if (!it || size <= 0 || CU_NameTE->text().isEmpty() || existLbl->isVisible()) {
        ApplyUnitBtn->setEnabled(false);
        return;
    }
    it->setText(0, CU_NameTE->text());
    it->setText(1, CU_SNameTE->text());
    it->setText(2, QString::fromStdString(FloatToGeneral(size)));
    it->setData(2, Qt::UserRole, size);
    ApplyUnitBtn->setEnabled(false);
}

void TDesignUnitsForm::ApplySettingsBtnClick() {
    TStylesManager* sm = StylesManager();
    if (!sm) return;
    sm->Units.Master = file_MU;
    sm->Units.Sub = file_SU;
    TDesignUnitsCollection units(
        Styles->DesignUnits.begin(),
        Styles->DesignUnits.begin() + std::min<std::size_t>(kBuiltIn, Styles->DesignUnits.size()));
    for (int r = 0; r < RowCount(); ++r) units.push_back(RowUnit(r));
    Styles->DesignUnits = std::move(units);
}

}  // namespace cvp
