/*
 * Edits a view's settings record through a form and offers the colour drop-down that the form
 * uses. Data makes one round trip: FormShow copies VS into the controls each time the dialog is
 * shown, and btnApplyClick copies the controls back and accepts. Until then the controls hold the
 * changes and VS stays as the caller filled it, so rejecting the dialog loses them. The background
 * mode is kept in FBGMode beside the radio buttons, because the first colour box serves both modes
 * and has to be reloaded when the mode changes.
 */
#include "engine/views/FormVPSettings.h"

#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace cvp {
namespace {

struct TNamedColor {
    const char* Name;
    TColor Value;  // red in the low byte
};
// The values have blue in the high byte and red in the low one, so 0x0000FF is red and 0xFF0000
// blue. TColorBox relies on there being 15 entries: its item 15 is the place of the extra colour.
constexpr TNamedColor StandardColors[15] = {
    {"Чёрный", 0x000000},      {"Бордовый", 0x000080},  {"Зелёный", 0x008000},      {"Оливковый", 0x008080},
    {"Тёмно-синий", 0x800000}, {"Пурпурный", 0x800080}, {"Сине-зелёный", 0x808000}, {"Серый", 0x808080},
    {"Серебристый", 0xC0C0C0}, {"Красный", 0x0000FF},   {"Салатовый", 0x00FF00},    {"Жёлтый", 0x00FFFF},
    {"Синий", 0xFF0000},       {"Фуксия", 0xFF00FF},    {"Белый", 0xFFFFFF},
};

// Takes the bytes apart from the low end, since QColor wants red, green and blue in that order.
QIcon Swatch(TColor c) {
    QPixmap p(16, 12);
    p.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    return QIcon(p);
}

}  // namespace

TColorBox::TColorBox(TColor initial, QWidget* parent) : QWidget(parent), FCombo(new QComboBox(this)) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(FCombo);
    FCombo->setMaxVisibleItems(15);
    // The colour number travels as the item's data; ColorValue and findData work on it, so the
    // names can be translated or changed freely.
    for (const TNamedColor& c : StandardColors) FCombo->addItem(Swatch(c.Value), c.Name, static_cast<int>(c.Value));
    SetColorValue(initial);
}

TColor TColorBox::ColorValue() const { return static_cast<TColor>(FCombo->currentData().toInt()); }

void TColorBox::SetColorValue(TColor c) {
    // Searching the data first also finds an extra colour added earlier, so setting the same one
    // twice adds no second item.
    int i = FCombo->findData(static_cast<int>(c));
    if (i < 0) {
        // A colour outside the list is kept as an item of its own at the end.
        if (FCombo->count() > 15) FCombo->removeItem(15);
        // The caption is the colour number itself in six hex digits, blue first: 0x0000FE, nearly
        // pure red, shows as "#0000fe".
        FCombo->addItem(Swatch(c), QString("#%1").arg(static_cast<uint>(c), 6, 16, QChar('0')), static_cast<int>(c));
        i = FCombo->count() - 1;
    }
    FCombo->setCurrentIndex(i);
}

TGLForm_sets::TGLForm_sets(QWidget* parent) : QDialog(parent) {
    setObjectName("TGLForm_sets");
    setModal(true);
    auto* root = new QVBoxLayout(this);

    auto* g1 = new QGroupBox(Tr(this, "Настройки"), this);
    auto* l1 = new QGridLayout(g1);
    auto box = [&](const char* text) { return new QCheckBox(Tr(this, text), g1); };
    ShowAxesCB = box("Отображать куб навигации");
    ShowAxesCB->setChecked(true);
    cbxNaviCubeLocation = new QComboBox(g1);
    for (const char* t : {"Слева внизу", "Справа внизу", "Справа вверху", "Слева вверху"})
        cbxNaviCubeLocation->addItem(Tr(this, t));
    ShowLineStylesCB = box("Отображать стили линий");
    ShowLineWeightsCB = box("Отображать толщины линий");
    ShowTextNodesCB = box("Отображать текстовые узлы");
    ShowGridCB = box("Отображать координатную сетку");
    CheckBoxFill = box("Заливка полигонов");
    CheckBoxMults = box("Cглаживание");
    CheckBoxTrans = box("Прозрачность");
    CheckBoxAnimateRot = box("Анимация поворота");
    CheckBoxUseClip = box("Применять отсечение графики объемом  ");
    int row = 0;
    l1->addWidget(ShowAxesCB, row, 0);
    l1->addWidget(cbxNaviCubeLocation, row++, 1);
    for (QCheckBox* c : {ShowLineStylesCB, ShowLineWeightsCB, ShowTextNodesCB, ShowGridCB, CheckBoxFill, CheckBoxMults,
                         CheckBoxTrans, CheckBoxAnimateRot, CheckBoxUseClip})
        l1->addWidget(c, row++, 0, 1, 2);
    root->addWidget(g1);
    // Without the navigation cube its corner means nothing, so the list follows the check box.
    connect(ShowAxesCB, &QCheckBox::toggled, cbxNaviCubeLocation, &QWidget::setEnabled);

    auto* g2 = new QGroupBox(Tr(this, " Перспективная проекция"), this);
    auto* l2 = new QGridLayout(g2);
    cxSpinEdit_Angle = new QSpinBox(g2);
    // The limits keep the half angle between 2.5 and 87.5 degrees, where the tangent taken in
    // btnApplyClick is positive and finite.
    cxSpinEdit_Angle->setRange(5, 175);
    cxSpinEdit_Near = new QDoubleSpinBox(g2);
    cxSpinEdit_Near->setRange(1.0, 1e9);
    cxSpinEdit_Near->setDecimals(3);
    l2->addWidget(new QLabel(Tr(this, "Угол зрения"), g2), 0, 0);
    l2->addWidget(cxSpinEdit_Angle, 0, 1);
    l2->addWidget(new QLabel(Tr(this, "Ближняя плоскость"), g2), 1, 0);
    l2->addWidget(cxSpinEdit_Near, 1, 1);
    root->addWidget(g2);

    auto* g3 = new QGroupBox(Tr(this, "Фон"), this);
    auto* l3 = new QGridLayout(g3);
    RadioNG = new QRadioButton(Tr(this, "Сплошной"), g3);
    RadioG = new QRadioButton(Tr(this, "Градиентный"), g3);
    RadioNG->setChecked(true);
    BGColorBox1 = new TColorBox(0x000000, g3);
    BGColorBox2 = new TColorBox(0xFFFFFF, g3);
    l3->addWidget(RadioNG, 0, 0);
    l3->addWidget(RadioG, 1, 0);
    l3->addWidget(BGColorBox1, 0, 1);
    l3->addWidget(BGColorBox2, 1, 1);
    root->addWidget(g3);
    // Reacts to clicked and not to toggled, so the setChecked calls in FormShow do not reload the
    // colours; FormShow calls SetBGMode itself.
    connect(RadioG, &QRadioButton::clicked, this, [this] { SetBGMode(bgmGradient); });
    connect(RadioNG, &QRadioButton::clicked, this, [this] { SetBGMode(bgmSolid); });

    cxGroupBox4 = new QGroupBox(Tr(this, "Сведения"), this);
    auto* l4 = new QGridLayout(cxGroupBox4);
    CheckBoxInfo = new QCheckBox(Tr(this, "Отображать сведения"), cxGroupBox4);
    TextColorBox = new TColorBox(0xFFFFFF, cxGroupBox4);
    l4->addWidget(CheckBoxInfo, 0, 0, 1, 2);
    l4->addWidget(new QLabel(Tr(this, "Цвет текста"), cxGroupBox4), 1, 0);
    l4->addWidget(TextColorBox, 1, 1);
    root->addWidget(cxGroupBox4);

    auto* buttons = new QHBoxLayout;
    btnApply = new QPushButton(Tr(this, "Применить"), this);
    btnCancel = new QPushButton(Tr(this, "Отмена"), this);
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LocStrings().LocalizeForm(this);
}

void TGLForm_sets::showEvent(QShowEvent* e) {
    // The controls are filled before the base class handles the event, so the dialog appears with
    // the values of VS.
    FormShow();
    QDialog::showEvent(e);
}

void TGLForm_sets::FormShow() {
    setWindowTitle(Tr(this, "Параметры вида") + " " + QString::number(VIndex));
    CheckBoxMults->setChecked(VS.MultiSampling);
    CheckBoxFill->setChecked(VS.Fill);
    ShowLineWeightsCB->setChecked(VS.ShowLW);
    ShowLineStylesCB->setChecked(VS.ShowLS);
    ShowAxesCB->setChecked(VS.ShowAxes);
    // setChecked emits toggled only on a change, so the list's state is set here as well for the
    // case that the box already had the right value.
    cbxNaviCubeLocation->setEnabled(VS.ShowAxes);
    ShowGridCB->setChecked(VS.ShowGrid);
    ShowTextNodesCB->setChecked(VS.ShowTextNodes);
    CheckBoxTrans->setChecked(VS.Transparency);
    CheckBoxAnimateRot->setChecked(VS.AnimateRotation);
    CheckBoxUseClip->setChecked(VS.UseClipVolume);
    // A stored corner outside 0..3 is pulled to the nearest entry; otherwise the list could end up
    // with no selection.
    cbxNaviCubeLocation->setCurrentIndex(std::clamp(VS.NaviCubeLocation, 0, 3));
    RadioG->setChecked(VS.gradient);
    RadioNG->setChecked(!VS.gradient);
    // PersAngle holds the tangent of half the viewing angle. A value of 1 gives atan = Pi/4, times
    // 360/Pi = 90 degrees; the result is rounded because the spin box takes whole degrees.
    cxSpinEdit_Angle->setValue(static_cast<int>(std::nearbyint(std::atan(VS.PersAngle) * 360 / Pi)));
    cxSpinEdit_Near->setValue(VS.Min_vNear);
    // In solid mode SetBGMode leaves the second box alone, so it gets white here and not the
    // colour of an earlier showing.
    BGColorBox2->SetColorValue(0xFFFFFF);
    SetBGMode(VS.gradient ? bgmGradient : bgmSolid);
    cxGroupBox4->hide();
}

// The first box shows FColor in solid mode and FColorT in gradient mode. Switching loads the
// colours from VS, so a colour picked in the box but not yet applied is replaced.
void TGLForm_sets::SetBGMode(TBGMode m) {
    FBGMode = m;
    if (m == bgmSolid) {
        BGColorBox1->SetColorValue(VS.FColor);
    } else {
        BGColorBox1->SetColorValue(VS.FColorT);
        BGColorBox2->SetColorValue(VS.FColorB);
    }
    BGColorBox2->setEnabled(m == bgmGradient);
}

void TGLForm_sets::btnApplyClick() {
    VS.ShowAxes = ShowAxesCB->isChecked();
    VS.ShowLS = ShowLineStylesCB->isChecked();
    VS.ShowLW = ShowLineWeightsCB->isChecked();
    VS.ShowTextNodes = ShowTextNodesCB->isChecked();
    VS.ShowGrid = ShowGridCB->isChecked();
    VS.Fill = CheckBoxFill->isChecked();
    VS.MultiSampling = CheckBoxMults->isChecked();
    VS.Transparency = CheckBoxTrans->isChecked();
    VS.AnimateRotation = CheckBoxAnimateRot->isChecked();
    VS.UseClipVolume = CheckBoxUseClip->isChecked();
    // The reverse of FormShow: 60 degrees gives tan(30°), about 0.577.
    VS.PersAngle = std::tan(Pi * cxSpinEdit_Angle->value() / 360);
    VS.Min_vNear = cxSpinEdit_Near->value();
    VS.NaviCubeLocation = cbxNaviCubeLocation->currentIndex();
    VS.gradient = FBGMode == bgmGradient;
    // Only the colours of the chosen mode are written; those of the other mode keep their values
    // in VS for the next switch.
    if (VS.gradient) {
        VS.FColorT = BGColorBox1->ColorValue();
        VS.FColorB = BGColorBox2->ColorValue();
    } else {
        VS.FColor = BGColorBox1->ColorValue();
    }
    VS.ShowInfo = CheckBoxInfo->isChecked();
    VS.TxtColor = TextColorBox->ColorValue();
    // Closes last, when VS is complete, because the caller reads VS as soon as exec returns.
    accept();
}

}  // namespace cvp
