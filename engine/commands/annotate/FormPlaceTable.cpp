#include "engine/commands/annotate/FormPlaceTable.h"

#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/PanelWidgets.h"
#include "engine/views/CalcEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cvp {

namespace {

QComboBox* RowKinds(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* e : {"Название", "Заголовок", "Данные", "Итоговый"}) c->addItem(Tr(e));
    return c;
}

}  // namespace

TPlaceTableForm::TPlaceTableForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("PlaceTableForm");
    setWindowTitle(Tr("Создание таблицы"));
    QGridLayout* grid = PanelGrid(*this);

    auto* method = new QGroupBox(Tr(" Способ размещения "), this);
    auto* ml = new QVBoxLayout(method);
    rbOrigin = new QRadioButton(Tr("Точка вставки"), method);
    rbOrigin->setObjectName("rbOrigin");
    rbOrigin->setChecked(true);
    rbRegion = new QRadioButton(Tr("Занимаемая область"), method);
    rbRegion->setObjectName("rbRegion");
    ml->addWidget(rbOrigin);
    ml->addWidget(rbRegion);
    grid->addWidget(method, 0, 0, 1, 3);

    auto* sizes = new QGroupBox(Tr(" Столбцы и строки "), this);
    QGridLayout* sg = PanelGrid(*sizes);
    seColumnsNumber = new QSpinBox(sizes);
    seColumnsNumber->setObjectName("seColumnsNumber");
    seColumnsNumber->setRange(1, 10000);
    seRowsNumber = new QSpinBox(sizes);
    seRowsNumber->setObjectName("seRowsNumber");
    seRowsNumber->setRange(1, 10000);
    ceColumnsWidth = new TCalcEdit(sizes);
    ceColumnsWidth->setObjectName("ceColumnsWidth");
    ceRowsHeight = new TCalcEdit(sizes);
    ceRowsHeight->setObjectName("ceRowsHeight");
    cbTableStyle = new QComboBox(sizes);
    cbTableStyle->setObjectName("cbTableStyle");
    btnTableStyles = new QPushButton("...", sizes);
    btnTableStyles->setObjectName("btnTableStyles");
    btnTableStyles->setFixedWidth(26);
    AddPanelRow(*sg, "Количество столбцов", seColumnsNumber);
    AddPanelRow(*sg, "Количество строк", seRowsNumber);
    AddPanelRow(*sg, "Ширина столбцов", ceColumnsWidth, new QLabel(Tr("мм"), sizes));
    AddPanelRow(*sg, "Высота строк", ceRowsHeight, new QLabel(Tr("строк текста"), sizes));
    AddPanelRow(*sg, "Стиль таблицы", cbTableStyle, btnTableStyles);
    grid->addWidget(sizes, 1, 0, 1, 3);

    auto* kinds = new QGroupBox(Tr(" Тип строк "), this);
    QGridLayout* kg = PanelGrid(*kinds);
    cbFirstRowStyle = RowKinds(kinds, "cbFirstRowStyle");
    cbSecondRowStyle = RowKinds(kinds, "cbSecondRowStyle");
    cbOtherRowsStyle = RowKinds(kinds, "cbOtherRowsStyle");
    AddPanelRow(*kg, "Первая строка", cbFirstRowStyle);
    AddPanelRow(*kg, "Вторая строка", cbSecondRowStyle);
    AddPanelRow(*kg, "Остальные", cbOtherRowsStyle);
    grid->addWidget(kinds, 2, 0, 1, 3);

    grid->addWidget(new QLabel(Tr("Название таблицы:"), this), 3, 0, 1, 3);
    teTableName = new QLineEdit(this);
    teTableName->setObjectName("teTableName");
    grid->addWidget(teTableName, 4, 0, 1, 3);
    FitPanel(*this);

    connect(rbOrigin, &QRadioButton::clicked, this, [this] { Changed(0); });
    connect(rbRegion, &QRadioButton::clicked, this, [this] { Changed(1); });
    connect(seColumnsNumber, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int) { Changed(2); });
    connect(seRowsNumber, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int) { Changed(3); });
    connect(ceColumnsWidth->Edit(), &QLineEdit::textChanged, this, [this] { Changed(4); });
    connect(ceRowsHeight->Edit(), &QLineEdit::textChanged, this, [this] { Changed(5); });
    connect(cbTableStyle, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Changed(6); });
    connect(cbFirstRowStyle, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Changed(7); });
    connect(cbSecondRowStyle, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Changed(8); });
    connect(cbOtherRowsStyle, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Changed(9); });
    connect(teTableName, &QLineEdit::textChanged, this, [this] { Changed(10); });
    connect(btnTableStyles, &QPushButton::clicked, this, [this] {
        if (OnShowTableStyles) OnShowTableStyles();
    });
}

void TPlaceTableForm::Changed(int tag) {
    if (OnChangeSettings) OnChangeSettings(tag);
}

}  // namespace cvp
