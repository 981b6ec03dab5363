#include "engine/commands/annotate/FormPlaceTable.h"

#include "engine/commands/annotate/CommandSupport.h"
#include "engine/views/CalcEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace cvp {

namespace {

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w = 120) {
    auto* l = new QLabel(Tr(text), parent);
    l->setGeometry(x, y, w, 16);
    return l;
}

QComboBox* RowKinds(QWidget* parent, const char* name, int x, int y) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* e : {"Название", "Заголовок", "Данные", "Итоговый"}) c->addItem(Tr(e));
    c->setGeometry(x, y, 100, 21);
    return c;
}

}  // namespace

TPlaceTableForm::TPlaceTableForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("PlaceTableForm");
    setWindowTitle(Tr("Создание таблицы"));
    setMinimumSize(234, 369);
    resize(228, 365);

    auto* method = new QGroupBox(Tr(" Способ размещения "), this);
    method->setGeometry(4, 2, 220, 62);
    rbOrigin = new QRadioButton(Tr("Точка вставки"), method);
    rbOrigin->setObjectName("rbOrigin");
    rbOrigin->setGeometry(10, 18, 200, 18);
    rbOrigin->setChecked(true);
    rbRegion = new QRadioButton(Tr("Занимаемая область"), method);
    rbRegion->setObjectName("rbRegion");
    rbRegion->setGeometry(10, 38, 200, 18);

    auto* sizes = new QGroupBox(Tr(" Столбцы и строки "), this);
    sizes->setGeometry(4, 68, 220, 150);
    Label(sizes, "Количество столбцов", 8, 20);
    seColumnsNumber = new QSpinBox(sizes);
    seColumnsNumber->setObjectName("seColumnsNumber");
    seColumnsNumber->setRange(1, 10000);
    seColumnsNumber->setGeometry(130, 18, 80, 21);
    Label(sizes, "Количество строк", 8, 45);
    seRowsNumber = new QSpinBox(sizes);
    seRowsNumber->setObjectName("seRowsNumber");
    seRowsNumber->setRange(1, 10000);
    seRowsNumber->setGeometry(130, 43, 80, 21);
    Label(sizes, "Ширина столбцов", 8, 70, 90);
    ceColumnsWidth = new TCalcEdit(sizes);
    ceColumnsWidth->setObjectName("ceColumnsWidth");
    ceColumnsWidth->setGeometry(100, 68, 80, 21);
    Label(sizes, "мм", 184, 70, 30);
    Label(sizes, "Высота строк", 8, 95, 90);
    ceRowsHeight = new TCalcEdit(sizes);
    ceRowsHeight->setObjectName("ceRowsHeight");
    ceRowsHeight->setGeometry(100, 93, 80, 21);
    Label(sizes, "строк текста", 184, 95, 36);
    Label(sizes, "Стиль таблицы", 8, 122, 90);
    cbTableStyle = new QComboBox(sizes);
    cbTableStyle->setObjectName("cbTableStyle");
    cbTableStyle->setGeometry(100, 120, 88, 21);
    btnTableStyles = new QPushButton("...", sizes);
    btnTableStyles->setObjectName("btnTableStyles");
    btnTableStyles->setGeometry(190, 120, 21, 21);

    auto* kinds = new QGroupBox(Tr(" Тип строк "), this);
    kinds->setGeometry(4, 222, 220, 95);
    Label(kinds, "Первая строка", 8, 20, 100);
    cbFirstRowStyle = RowKinds(kinds, "cbFirstRowStyle", 110, 18);
    Label(kinds, "Вторая строка", 8, 45, 100);
    cbSecondRowStyle = RowKinds(kinds, "cbSecondRowStyle", 110, 43);
    Label(kinds, "Остальные", 8, 70, 100);
    cbOtherRowsStyle = RowKinds(kinds, "cbOtherRowsStyle", 110, 68);

    Label(this, "Название таблицы:", 8, 322);
    teTableName = new QLineEdit(this);
    teTableName->setObjectName("teTableName");
    teTableName->setGeometry(8, 340, 212, 21);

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

double TPlaceTableForm::Value(const TCalcEdit& e) {
    bool ok = false;
    const double v = e.Edit()->text().replace(',', '.').toDouble(&ok);
    return ok ? v : 0;
}

void TPlaceTableForm::SetValue(TCalcEdit& e, double v) { e.Edit()->setText(QString::number(v, 'g', 6)); }

}  // namespace cvp
