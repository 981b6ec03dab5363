#include "engine/forms/styles/FormDesignUnits.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"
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
    // The unit buttons keep the size of their glyphs.
    ug->addLayout(NewDeleteSaveStrip(userBox, 0, NewUnitBtn, DeleteUnitBtn, ApplyUnitBtn), 3, 1, 1, 3);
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

void TDesignUnitsForm::EnableUnitEditors(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(CU_NameTE), static_cast<QWidget*>(CU_SNameTE),
                       static_cast<QWidget*>(CU_ValueCE), static_cast<QWidget*>(DeleteUnitBtn)})
        w->setEnabled(on);
    ApplyUnitBtn->setEnabled(false);
}

void TDesignUnitsForm::ShowLists() {
    const QSignalBlocker b1(ComboMU), b2(ComboSU);
    ComboMU->clear();
    for (const std::string& n : FRows.MasterNames()) ComboMU->addItem(QString::fromStdString(n));
    ComboSU->clear();
    for (const std::string& n : FRows.SubNames()) ComboSU->addItem(QString::fromStdString(n));
}

void TDesignUnitsForm::ShowUnits() {
    const QSignalBlocker b1(ComboMU), b2(ComboSU);
    ComboMU->setCurrentIndex(ComboMU->findText(QString::fromStdString(FRows.Master().Name)));
    ComboSU->setCurrentIndex(ComboSU->findText(QString::fromStdString(FRows.Sub().Name)));
    MU_SNameLbl->setText(QString::fromStdString(FRows.Master().ShortName));
    SU_SNameLbl->setText(QString::fromStdString(FRows.Sub().ShortName));
    RatioLbl->setText(QString::fromStdString(DesignUnitsRatioText(FRows.Master().KWU, FRows.Sub().KWU)));
}

void TDesignUnitsForm::ShowRow(int row) {
    QTreeWidgetItem* it = CustomUnitsTL->topLevelItem(row);
    if (!it) return;
    const TDesignUnit& u = FRows.Row(row);
    it->setText(0, QString::fromStdString(u.Name));
    it->setText(1, QString::fromStdString(u.ShortName));
    it->setText(2, QString::fromStdString(FloatToGeneral(u.KWU)));
}

void TDesignUnitsForm::ShowRows() {
    FFilling = true;
    CustomUnitsTL->clear();
    for (int r = 0; r < FRows.Count(); ++r) {
        new QTreeWidgetItem(CustomUnitsTL);
        ShowRow(r);
    }
    CustomUnitsTL->setCurrentItem(FRows.Focused() >= 0 ? CustomUnitsTL->topLevelItem(FRows.Focused()) : nullptr);
    FFilling = false;
}

void TDesignUnitsForm::ShowFocused() {
    const int row = FRows.Focused();
    if (row < 0) {
        EnableUnitEditors(false);
        return;
    }
    const TDesignUnit& u = FRows.Row(row);
    FFilling = true;
    CustomUnitsTL->setCurrentItem(CustomUnitsTL->topLevelItem(row));
    CU_NameTE->setText(QString::fromStdString(u.Name));
    CU_SNameTE->setText(QString::fromStdString(u.ShortName));
    CU_ValueCE->setValue(u.KWU);
    FFilling = false;
    existLbl->hide();
    EnableUnitEditors(true);
}

void TDesignUnitsForm::UpdateForm() {
    TStylesManager* sm = StylesManager();
    if (!sm) return;
    FRows.Build(Styles->DesignUnits, sm->Units);
    ShowLists();
    ShowRows();
    ShowUnits();
    EnableUnitEditors(false);
}

void TDesignUnitsForm::ComboMUCloseUp(int index) {
    if (index < 0) return;
    FRows.ChooseMaster(index, Styles->DesignUnits);
    ShowLists();
    ShowUnits();
}

void TDesignUnitsForm::ComboSUCloseUp(const std::string& name) {
    FRows.ChooseSub(name, Styles->DesignUnits);
    ShowUnits();
}

void TDesignUnitsForm::CustomUnitsTLFocusedNodeChanged(int row) {
    FRows.Focus(row);
    ShowFocused();
}

void TDesignUnitsForm::NewUnitBtnClick() {
    FRows.Add(LocStrings().L("ЕдиницаИзмерения"), LocStrings().L("еи"));
    ShowLists();
    ShowUnits();
    ShowRows();
    ShowFocused();
}

void TDesignUnitsForm::DeleteUnitBtnClick() {
    if (FRows.Focused() < 0) return;
    FRows.Delete();
    ShowLists();
    ShowUnits();
    ShowRows();
    ShowFocused();
}

void TDesignUnitsForm::CU_NameTEChanged(const std::string& text) {
    if (FRows.Focused() < 0) return;
    FRows.EditName(text, CU_ValueCE->value());
    existLbl->setVisible(FRows.NameTaken());
    ApplyUnitBtn->setEnabled(FRows.CanApply());
}

void TDesignUnitsForm::CU_SNameTEChanged() {
    FRows.EditSize(CU_ValueCE->value());
    ApplyUnitBtn->setEnabled(FRows.CanApply());
}

void TDesignUnitsForm::CU_ValueChanged(double v) {
    FRows.EditSize(v);
    ApplyUnitBtn->setEnabled(FRows.CanApply());
}

void TDesignUnitsForm::ApplyUnitBtnClick() {
    if (FRows.Apply(CU_NameTE->text().toStdString(), CU_SNameTE->text().toStdString(), CU_ValueCE->value()))
        ShowRow(FRows.Focused());
    ApplyUnitBtn->setEnabled(false);
}

void TDesignUnitsForm::ApplySettingsBtnClick() {
    TStylesManager* sm = StylesManager();
    if (!sm) return;
    sm->Units.Master = FRows.Master();
    sm->Units.Sub = FRows.Sub();
    Styles->DesignUnits = FRows.Units(Styles->DesignUnits);
}

}  // namespace cvp
