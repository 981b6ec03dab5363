/*
 * Builds the input controls of a table placing panel and ties them to the panel model in FModel.
 * User input goes to the model through Act or ActText, which receive the caption of the control as
 * the key and the new index, number or text as the value. Refresh carries state the other way,
 * from the model's fields into the controls. Its writes are kept from coming back as user input
 * either by blocking signals or by listening to signals that Qt sends for user actions alone.
 */
#include "engine/commands/annotate/FormPlaceTable.h"

#include "engine/commands/annotate/PanelWidgets.h"
#include "engine/commands/annotate/TableCommands.h"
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

// The list is created empty; Refresh fills it from the model's items, so entries are not to be
// added here.
QComboBox* RowKinds(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// Signals are blocked because valueChanged also fires for a programmatic setValue and would reach
// Act. The cast drops the fraction, so 3.9 shows as 3, and the spin box then clamps to its range.
void ShowSpin(QSpinBox& e, double v) {
    const QSignalBlocker b(&e);
    e.setValue(static_cast<int>(v));
}

// Equal text is left alone, since setText moves the caret to the end and would disturb a user who
// is typing in this very edit. The blocker keeps textChanged from reaching ActText.
void ShowEdit(QLineEdit& e, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (e.text() == t) return;
    const QSignalBlocker b(&e);
    e.setText(t);
}

}  // namespace

TPlaceTableForm::TPlaceTableForm(TPlaceTablePanel& panel, QWidget* parent)
    : TAnnotationPanelView(panel, parent), FModel(panel) {
    setObjectName("PlaceTableForm");
    QGridLayout* grid = PanelGrid(*this);

    auto* method = new QGroupBox(Tr(" Способ размещения "), this);
    auto* ml = new QVBoxLayout(method);
    rbOrigin = new QRadioButton(Tr("Точка вставки"), method);
    rbOrigin->setObjectName("rbOrigin");
    rbRegion = new QRadioButton(Tr("Занимаемая область"), method);
    rbRegion->setObjectName("rbRegion");
    ml->addWidget(rbOrigin);
    ml->addWidget(rbRegion);
    grid->addWidget(method, 0, 0, 1, 3);

    auto* sizes = new QGroupBox(Tr(" Столбцы и строки "), this);
    QGridLayout* sg = PanelGrid(*sizes);
    seColumnsNumber = new QSpinBox(sizes);
    seColumnsNumber->setObjectName("seColumnsNumber");
    // The lower bound also applies to what Refresh shows: a model value of 0 appears as 1.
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
    // Starts hidden and takes no room in the layout until Refresh finds the notice visible in the
    // model.
    lblNameNotice = new QLabel(this);
    lblNameNotice->setObjectName("lblNameNotice");
    lblNameNotice->setWordWrap(true);
    lblNameNotice->setStyleSheet("color: #b00000;");
    lblNameNotice->hide();
    grid->addWidget(lblNameNotice, 5, 0, 1, 3);
    // clicked is not emitted by setChecked. The numbers 0 and 1 are the values of Method.ItemIndex
    // that Refresh tests.
    connect(rbOrigin, &QRadioButton::clicked, this, [this] { Act("Способ размещения", 0); });
    connect(rbRegion, &QRadioButton::clicked, this, [this] { Act("Способ размещения", 1); });
    // The strings repeat the row captions above and must change together with them. The lambdas
    // copy the pointer to the literal, so they stay valid after this local array is gone.
    const std::pair<QSpinBox*, const char*> spins[] = {{seColumnsNumber, "Количество столбцов"},
                                                       {seRowsNumber, "Количество строк"}};
    for (const auto& [spin, label] : spins)
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, label](int n) { Act(label, n); });
    // textChanged fires on each keystroke, so the model follows the typing and does not wait for
    // Enter or loss of focus.
    const std::pair<QLineEdit*, const char*> edits[] = {{ceColumnsWidth->Edit(), "Ширина столбцов"},
                                                        {ceRowsHeight->Edit(), "Высота строк"},
                                                        {teTableName, "Название таблицы:"}};
    for (const auto& [edit, label] : edits)
        connect(edit, &QLineEdit::textChanged, this,
                [this, label](const QString& text) { ActText(label, text.toStdString()); });
    // activated comes from a user's choice and not from setCurrentIndex; it also fires when the
    // current entry is chosen again.
    const std::pair<QComboBox*, const char*> lists[] = {{cbTableStyle, "Стиль таблицы"},
                                                        {cbFirstRowStyle, "Первая строка"},
                                                        {cbSecondRowStyle, "Вторая строка"},
                                                        {cbOtherRowsStyle, "Остальные"}};
    for (const auto& [list, label] : lists)
        connect(list, QOverload<int>::of(&QComboBox::activated), this, [this, label](int i) { Act(label, i); });
    connect(btnTableStyles, &QPushButton::clicked, this, [this] { Act("...", 1); });
    // Comes last because the control pointers have no initial values: Refresh must not run before
    // each of them is set.
    Bind();
}

// Gone is asked before the first read of FModel. Each value is then written without raising an
// action, so a refresh can follow any change, including one that began in this form.
void TPlaceTableForm::Refresh() {
    if (Gone()) return;
    const TPlaceTablePanel& m = FModel;
    {
        // Both buttons are blocked because checking one unchecks the other. An ItemIndex other
        // than 1, such as -1, selects the insertion point.
        const QSignalBlocker a(rbOrigin), b(rbRegion);
        (m.Method.ItemIndex == 1 ? rbRegion : rbOrigin)->setChecked(true);
    }
    ShowSpin(*seColumnsNumber, m.Columns.Value);
    ShowSpin(*seRowsNumber, m.Rows.Value);
    ShowEdit(*ceColumnsWidth->Edit(), m.ColumnsWidth.Text);
    ShowEdit(*ceRowsHeight->Edit(), m.RowsHeight.Text);
    ceColumnsWidth->setEnabled(m.ColumnsWidth.Enabled);
    ceRowsHeight->setEnabled(m.RowsHeight.Enabled);
    ShowList(*cbTableStyle, m.TableStyle.Items, m.TableStyle.ItemIndex);
    ShowList(*cbFirstRowStyle, m.FirstRow.Items, m.FirstRow.ItemIndex);
    ShowList(*cbSecondRowStyle, m.SecondRow.Items, m.SecondRow.ItemIndex);
    ShowList(*cbOtherRowsStyle, m.OtherRows.Items, m.OtherRows.ItemIndex);
    ShowEdit(*teTableName, m.TableName.Text);
    const QString notice = QString::fromStdString(m.TableNameNotice.Text);
    // Compared before the label is written, otherwise no difference would be left to see.
    // isVisibleTo ignores whether the form itself is on screen; isVisible would be false in a
    // hidden form and report a change each time.
    const bool changed =
        lblNameNotice->text() != notice || lblNameNotice->isVisibleTo(this) != m.TableNameNotice.Visible;
    lblNameNotice->setText(notice);
    lblNameNotice->setVisible(m.TableNameNotice.Visible);
    // The notice wraps over several lines, so its text and visibility decide the height. Refitting
    // just on a change spares the panel a resize on each refresh.
    if (changed) RefitPanelHeight(*this);
}

}  // namespace cvp
