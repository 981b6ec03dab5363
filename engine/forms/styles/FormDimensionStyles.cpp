/*
 * Builds the dimension style editor on three tab pages and ties each control to one field of the
 * selected style. A change made by the user goes straight into the style through its setter, then
 * Edited or ApplyAttribute refreshes the buttons and marks and raises the matching event. In the
 * other direction ShowStyle copies the style's settings into the controls, with signals blocked or
 * Updating set so that showing a style does not count as editing it. The four attribute sets share
 * one group of colour, width and line style controls, and FAttribute is the working copy of the
 * set chosen by the radio buttons.
 */
#include "engine/forms/styles/FormDimensionStyles.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/forms/GridRows.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"
#include "platform/Format.h"
#include "platform/FormatFloat.h"
#include "infrastructure/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cvp {

namespace {

// The position in this list is the stored precision, that is the number of decimals: entry 0 is
// "0" and entry 3 is "0.001". ShowStyle clamps to 0..8 to match these nine entries, so a change in
// length must be made there too.
const std::initializer_list<const char*> kPrecisions = {"0",       "0.1",      "0.01",      "0.001",     "0.0001",
                                                        "0.00001", "0.000001", "0.0000001", "0.00000001"};

}  // namespace

TDimensionStylesForm::TDimensionStylesForm(QWidget* parentForm)
    : TLabelStylesFormOf(parentForm,
                         {"TDimensionStylesForm", "Стили размеров", &TAppFormEvents::OnChangeDimensionStylesList}) {
    auto* lay = new QVBoxLayout(Editors());
    lay->setContentsMargins(0, 0, 0, 0);
    Pages = new QTabWidget(Editors());
    lay->addWidget(Pages);

    // "Элементы"
    auto* elements = new QWidget;
    auto* eg = new QVBoxLayout(elements);
    auto* term = new QGroupBox(Tr(" Терминаторы "), elements);
    auto* tg = new QGridLayout(term);
    // The entry order is part of the data. The handler casts the index straight to TTerminatorType
    // and ShowStyle sets the index from the stored value, so "Стрелки" stands for 2. Inserting an
    // entry in the middle would change what existing styles show; the same holds for the other
    // enum lists below.
    TerminatorTypeCB = FixedList(term, {"Нет", "Засечки", "Стрелки", "Треугольники"});
    TerminatorHeightSE = RealSpin(term, 0.01);
    TerminatorWidthSE = RealSpin(term, 0.01);
    AddGridRows(*tg, 0, {{"Тип", TerminatorTypeCB}, {"Высота", TerminatorHeightSE}, {"Ширина", TerminatorWidthSE}});
    auto* ext = new QGroupBox(Tr(" Выносные линии "), elements);
    auto* xg = new QGridLayout(ext);
    ExtLinesOffsetSE = RealSpin(ext, 0.01);
    ExtLinesExtensionSE = RealSpin(ext, 0.01);
    AddGridRows(*xg, 0, {{"Отступ от элемента", ExtLinesOffsetSE}, {"Выступ над размером", ExtLinesExtensionSE}});
    auto* label = new QGroupBox(Tr(" Надпись "), elements);
    auto* lg = new QGridLayout(label);
    chbxCalloutAsLabel = new QCheckBox(Tr("Использовать выноску"), label);
    MakeTextStylesList(label);
    TxtStylesManagerBtn = new QPushButton("...", label);
    TxtStylesManagerBtn->setFixedWidth(24);
    TxtAlignmentCB = FixedList(label, {"Выравненный", "Горизонтально"});
    TxtLocationCB = FixedList(label, {"Над линией", "По линии", "Снаружи"});
    TxtVertOffsetSE = RealSpin(label, 0.01);
    TxtHorOffsetSE = RealSpin(label, 0.01);
    ShowLabelChB = new QCheckBox(Tr("Отображать единицы измерений"), label);
    AddGridRows(*lg, 0,
                {{Span(chbxCalloutAsLabel, 3)},
                 {"Стиль", TxtStylesCB, TxtStylesManagerBtn},
                 {"Ориентация", TxtAlignmentCB},
                 {"Положение", TxtLocationCB},
                 {"Отступ по вертикали", TxtVertOffsetSE},
                 {"Отступ по горизонтали", TxtHorOffsetSE},
                 {Span(ShowLabelChB, 3)}});
    // The unit labels beside the six sizes.
    const std::pair<QGridLayout*, int> unitRows[] = {{tg, 1}, {tg, 2}, {xg, 0}, {xg, 1}, {lg, 4}, {lg, 5}};
    // Each pair is a grid and a row in it, counted as AddGridRows laid them out above: row 0 of
    // the terminator grid is the type, so its sizes are rows 1 and 2, and the two label offsets
    // are rows 4 and 5. Adding or moving a row in those grids means changing the numbers here.
    for (auto [g, r] : unitRows) AddUnitLabel(*g, r);
    MakeUseTxtSizeBox(elements);
    eg->addWidget(term);
    eg->addWidget(ext);
    eg->addWidget(label);
    eg->addWidget(chbxUseTxtSize);
    eg->addStretch();
    Pages->addTab(elements, Tr("Элементы"));

    // "Единицы"
    auto* units = new QWidget;
    auto* ug = new QGridLayout(units);
    UnitsCB = FixedList(units, {"Основные", "Дополнительные"});
    UnitsPrecisionCB = FixedList(units, kPrecisions);
    AnglesFormatCB = FixedList(units, {"Десятичные", "Градусы", "Радианы"});
    AnglesPrecisionCB = FixedList(units, kPrecisions);
    ScaleEdit = new QLineEdit(units);
    const int unitsEnd = AddGridRows(*ug, 0,
                                     {{"Линейные", UnitsCB},
                                      {"Точность", UnitsPrecisionCB},
                                      {"Угловые", AnglesFormatCB},
                                      {"Точность", AnglesPrecisionCB},
                                      {"Масштаб", ScaleEdit}});
    ug->setRowStretch(unitsEnd, 1);
    Pages->addTab(units, Tr("Единицы"));

    // "Аттрибуты"
    auto* attrs = new QWidget;
    auto* ag = new QGridLayout(attrs);
    DimLinesRB = new QRadioButton(Tr("Размерные линии"), attrs);
    ExtLinesRB = new QRadioButton(Tr("Выносные линии"), attrs);
    TerminatorsRB = new QRadioButton(Tr("Терминаторы"), attrs);
    TextRB = new QRadioButton(Tr("Текст"), attrs);
    // Checked before the toggled handlers are connected, so no attribute set is loaded while the
    // window is still being built.
    DimLinesRB->setChecked(true);
    ElementColorCB = new TColorField(attrs);
    ElementLineWidthICB = new QComboBox(attrs);
    FillLineWidthList(*ElementLineWidthICB);
    ElementLineStyleICB = new QComboBox(attrs);
    const int attrsEnd = AddGridRows(*ag, 0,
                                     {{Span(DimLinesRB, 2)},
                                      {Span(ExtLinesRB, 2)},
                                      {Span(TerminatorsRB, 2)},
                                      {Span(TextRB, 2)},
                                      {"Цвет", ElementColorCB},
                                      {"Толщина линий", ElementLineWidthICB},
                                      {"Стиль линий", ElementLineStyleICB}});
    ag->setRowStretch(attrsEnd, 1);
    Pages->addTab(attrs, Tr("Аттрибуты"));

    // The handlers: each stores its field through the style's setter.
    const auto onList = [this](QComboBox* cb, std::function<void(int)> store) {
        // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
        // ShowStyle can set these lists without blocking them. The style is tested first because
        // the store functions use Style() unchecked.
        connect(cb, &QComboBox::activated, this, [this, cb, store](int i) {
            if (!Style()) return;
            store(i);
            Edited(cb);
        });
    };
    onList(TerminatorTypeCB, [this](int i) { Style()->SetTerminatorType(static_cast<TTerminatorType>(i)); });
    onList(TxtAlignmentCB, [this](int i) { Style()->SetTextOrientation(static_cast<TTextOrientation>(i)); });
    onList(TxtLocationCB, [this](int i) { Style()->SetTextLocation(static_cast<TTextLocation>(i)); });
    onList(UnitsCB, [this](int i) { Style()->SetUnits(static_cast<TDimensionUnits>(i)); });
    onList(UnitsPrecisionCB, [this](int i) { Style()->SetUnitsPrecision(i); });
    onList(AnglesFormatCB, [this](int i) { Style()->SetAnglesFormat(static_cast<TAnglesFormat>(i)); });
    onList(AnglesPrecisionCB, [this](int i) { Style()->SetAnglePrecision(i); });
    const auto onSpin = [this](QDoubleSpinBox* e, void (TDimensionStyle::*set)(float)) {
        // Here valueChanged also fires on setValue, which is why ShowStyle blocks the spin boxes.
        // Otherwise a value rounded to the box's decimals would be written back into the style
        // just by showing it.
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, e, set](double v) {
            if (!Style()) return;
            (Style()->*set)(float(v));
            Edited(e);
        });
    };
    onSpin(TerminatorHeightSE, &TDimensionStyle::SetTerminatorHeight);
    onSpin(TerminatorWidthSE, &TDimensionStyle::SetTerminatorWidth);
    onSpin(ExtLinesOffsetSE, &TDimensionStyle::SetExtLineOffset);
    onSpin(ExtLinesExtensionSE, &TDimensionStyle::SetExtLineExtension);
    onSpin(TxtVertOffsetSE, &TDimensionStyle::SetLabelVertOffset);
    onSpin(TxtHorOffsetSE, &TDimensionStyle::SetLabelHorizOffset);
    const auto onCheck = [this](QCheckBox* b, void (TDimensionStyle::*set)(bool)) {
        // Also fires when ShowStyle calls setChecked. The setter then receives the value the style
        // already has, and Edited returns at once because Updating is set.
        connect(b, &QCheckBox::toggled, this, [this, b, set](bool on) {
            if (!Style()) return;
            (Style()->*set)(on);
            Edited(b);
        });
    };
    onCheck(chbxCalloutAsLabel, &TDimensionStyle::SetCalloutAsLabel);
    onCheck(ShowLabelChB, &TDimensionStyle::SetShowLabel);
    connect(ScaleEdit, &QLineEdit::editingFinished, this, [this] { ScaleEntered(ScaleEdit->text().toStdString()); });
    connect(TxtStylesManagerBtn, &QPushButton::clicked, this, [this] { TxtStylesManagerBtnClick(); });
    int which = 0;
    for (QRadioButton* b : {DimLinesRB, ExtLinesRB, TerminatorsRB, TextRB}) {
        // Moving the choice toggles two buttons, the old one off and the new one on, and only the
        // latter loads a set. The number is captured by value, so each button keeps its own from 0
        // to 3, in the order ChooseAttribute and AttributeChoice use.
        connect(b, &QRadioButton::toggled, this, [this, which](bool on) {
            if (on) ChooseAttribute(which);
        });
        ++which;
    }
    ElementColorCB->Picked = [this](int i) {
        // Only the picked field of FAttribute changes. The other two keep what ChooseAttribute
        // loaded, so the set written back is complete.
        FAttribute.Color = static_cast<std::uint8_t>(i);
        ApplyAttribute(ElementColorCB->Button());
    };
    connect(ElementLineWidthICB, &QComboBox::activated, this, [this](int i) {
        FAttribute.LineWidth = LineWidthOfEntry(i);
        ApplyAttribute(ElementLineWidthICB);
    });
    connect(ElementLineStyleICB, &QComboBox::activated, this, [this](int i) {
        // The stored line style is the entry's item data, not its position in the list.
        FAttribute.LineStyle = static_cast<std::uint16_t>(ElementLineStyleICB->itemData(i).toInt());
        ApplyAttribute(ElementLineStyleICB);
    });
    // Gives the unit labels their first text before any style is shown, so it has to come after
    // the labels and the check box are made.
    ShowFractions(true);
    resize(560, 440);
}

// Null when there is no styles manager; the base window then empties its selection and its buttons
// do nothing.
TNamedObjectsCollection* TDimensionStylesForm::Collection() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->DimensionStyles : nullptr;
}

// Reads the choice back from the buttons, so no separate copy of it has to be kept in step.
// Dimension lines are the answer when none of the other three is checked.
int TDimensionStylesForm::AttributeChoice() const {
    if (ExtLinesRB->isChecked()) return 1;
    if (TerminatorsRB->isChecked()) return 2;
    if (TextRB->isChecked()) return 3;
    return 0;
}

void TDimensionStylesForm::ChooseAttribute(int which) {
    if (!Style()) return;
    const TDimensionSettings& s = Style()->Settings();
    const TPLDisplayHeader* sets[] = {&s.DimLinesAttr, &s.ExtLinesAttr, &s.TerminatorAttr, &s.TextAttr};
    // A copy, not a reference: edits to FAttribute reach the style only through ApplyAttribute.
    // The array order must match the radio button numbers, and a number outside 0..3 is clamped,
    // so 5 would load the text set.
    FAttribute = *sets[std::clamp(which, 0, 3)];
    ShowAttribute();
}

void TDimensionStylesForm::ShowAttribute() {
    // The table is handed over at each showing, before the index, so the colour is looked up in
    // the manager's present table.
    ElementColorCB->SetTable(ColorTable());
    ElementColorCB->SetIndex(FAttribute.Color);
    const QSignalBlocker b(ElementLineWidthICB);
    ElementLineWidthICB->setCurrentIndex(EntryOfLineWidth(FAttribute.LineWidth));
    SelectLineStyle(*ElementLineStyleICB, FAttribute.LineStyle);
}

// Writes the whole of FAttribute into the set that the checked radio button names, so FAttribute
// must have been loaded for that same button. ChooseAttribute sees to this on each toggle and
// ShowStyle on each change of style.
void TDimensionStylesForm::ApplyAttribute(QObject* sender) {
    if (!Style()) return;
    switch (AttributeChoice()) {
        case 1: Style()->SetExtLinesAttr(FAttribute); break;
        case 2: Style()->SetTerminatorAttr(FAttribute); break;
        case 3: Style()->SetTextAttr(FAttribute); break;
        default: Style()->SetDimLinesAttr(FAttribute); break;
    }
    ShowAttribute();
    CheckStyle();
    // Raised in place of OnEdit, so a listener can tell a change of attributes from a change of
    // the other settings.
    if (OnAttrChange) OnAttrChange(sender);
}

void TDimensionStylesForm::ScaleEntered(const std::string& text) {
    if (!Style() || Updating) return;
    double v = 0;
    // A text that is no number leaves the scale as it is; the setter ignores 0 and less.
    if (!TryStrToFloat(text, v)) {
        ScaleEdit->setText(QString::fromStdString(FloatToGeneral(Style()->Settings().Scale)));
        return;
    }
    // The field is filled again from the style rather than from the typed text, so it shows what
    // the setter kept. With a scale of 2, typing -5 leaves 2 in the style and puts 2 back in the
    // field.
    Style()->SetScale(float(v));
    ScaleEdit->setText(QString::fromStdString(FloatToGeneral(Style()->Settings().Scale)));
    Edited(ScaleEdit);
}

void TDimensionStylesForm::TxtStylesManagerBtnClick() {
    TStylesManager* sm = StylesManager();
    if (!sm || !Style()) return;
    // The first entry, or no entry, gives an empty name, which stands for the default style.
    const std::string name = ChosenStyleName(*TxtStylesCB);
    if (Style()->Settings().CalloutAsLabel) {
        // Made active before the window is asked for, because a style window that has no selection
        // yet starts on the active style of its collection. CalloutAsLabel decides which of the
        // two collections the name is used with.
        sm->CalloutStyles.SetActive(name, false);
        ExecuteKeyIn("Dialog CalloutStyles");
    } else {
        sm->TextStyles.SetActive(name, false);
        ExecuteKeyIn("Dialog TextStyles");
    }
}

// Needs a selected style, since Style() is used unchecked; UpdateForm calls it only when there is
// one and holds Updating set meanwhile.
void TDimensionStylesForm::ShowStyle() {
    const TDimensionSettings& s = Style()->Settings();
    // These six would otherwise send valueChanged for each value set below and store it again.
    const QSignalBlocker b1(TerminatorHeightSE), b2(TerminatorWidthSE), b3(ExtLinesOffsetSE), b4(ExtLinesExtensionSE),
        b5(TxtVertOffsetSE), b6(TxtHorOffsetSE);
    TerminatorTypeCB->setCurrentIndex(s.TerminatorType);
    TerminatorHeightSE->setValue(s.TerminatorHeight);
    TerminatorWidthSE->setValue(s.TerminatorWidth);
    ExtLinesOffsetSE->setValue(s.ExtLineOffset);
    ExtLinesExtensionSE->setValue(s.ExtLineExtension);
    FillTextStylesList();
    TxtAlignmentCB->setCurrentIndex(s.TextOrientation);
    TxtLocationCB->setCurrentIndex(s.TextLocation);
    TxtVertOffsetSE->setValue(s.LabelVertOffset);
    TxtHorOffsetSE->setValue(s.LabelHorizOffset);
    chbxCalloutAsLabel->setChecked(s.CalloutAsLabel);
    ShowLabelChB->setChecked(s.ShowLabel);
    // Sets the check box without its signal and switches the six unit labels between millimetres
    // and fractions of the text height.
    ShowFractions(s.UseTxtSize);
    UnitsCB->setCurrentIndex(s.Units);
    // A precision outside the list would leave no entry selected or be refused, so 12 is shown as
    // the last entry, 8. The style itself keeps its value.
    UnitsPrecisionCB->setCurrentIndex(std::clamp(s.UnitsPrecision, 0, 8));
    AnglesFormatCB->setCurrentIndex(s.AnglesFormat);
    AnglesPrecisionCB->setCurrentIndex(std::clamp(s.AnglePrecision, 0, 8));
    // Filled anew for each style shown, since the user's line styles can change in their own
    // window. It must come before ChooseAttribute, which selects an entry in this list.
    FillLineStyleList(*ElementLineStyleICB, Styles->LineStyles);
    ScaleEdit->setText(QString::fromStdString(FloatToGeneral(s.Scale)));
    // Keeps the radio choice while moving from style to style, but reloads FAttribute from the new
    // one. Without this the next pick would write the previous style's attributes into it.
    ChooseAttribute(AttributeChoice());
}

}  // namespace cvp
