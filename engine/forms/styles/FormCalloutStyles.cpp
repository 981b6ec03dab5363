/*
 * Edits callout styles: text, frame, leader line and terminator, each with its own colour, line
 * width and line style. ShowStyle copies the current style into the controls, and the handlers
 * write each change straight to that style through its setters. Changes of settings are then
 * reported through Edited or OnEdit, changes of line attributes through OnAttrChange. Attribute
 * groups are numbered 1 leader line, 2 terminator, 3 frame and 4 text, and this number indexes the
 * control arrays. Signal blockers and Updating keep a value that is being shown from being stored
 * as an edit.
 */
#include "engine/forms/styles/FormCalloutStyles.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/forms/GridRows.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"
#include "infrastructure/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace cvp {

namespace {

// The position in this table is the attachment point's value, since list indexes are cast to
// TAttachmentPoint. A frame type offers the first entries up to some count, so the order matters
// twice.
const char* const kAttachmentPoints[] = {
    "Центр текста",       "Ближайшая сторона", "Ближайшая точка",   "Слева или справа", "Сверху или снизу",
    "Верх первой строки", "Первая строка",     "Низ первой строки", "Последняя строка", "Низ последней строки"};

// A terminator's picture: its shape drawn on 64 x 16.
QIcon TerminatorPicture(int type) {
    // The callout's line starts at x 8, and each shape is built around the point (8, 8); the mark
    // runs from (4, 13) to (12, 3) with its middle there. A type without a case shows the bare
    // line.
    QPixmap pm(64, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawLine(8, 8, 60, 8);
    switch (type) {
        case ttMark: p.drawLine(4, 13, 12, 3); break;
        case ttArrow:
            p.drawLine(8, 8, 18, 4);
            p.drawLine(8, 8, 18, 12);
            break;
        case ttTriangle:
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygon({QPoint(8, 8), QPoint(18, 4), QPoint(18, 12)}));
            break;
        case ttCircle: p.drawEllipse(QPoint(8, 8), 4, 4); break;
        case ttPoint:
            p.setBrush(Qt::black);
            p.drawEllipse(QPoint(8, 8), 3, 3);
            break;
        default: break;
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pm);
}

}  // namespace

// Builds the four groups from top to bottom and connects their handlers. The lists whose index is
// cast to an enumeration must keep the order of its values.
TCalloutStylesForm::TCalloutStylesForm(QWidget* parentForm)
    : TLabelStylesFormOf(parentForm,
                         {"TCalloutStylesForm", "Стили выносок", &TAppFormEvents::OnChangeCalloutStylesList}) {
    auto* lay = new QVBoxLayout(Editors());
    lay->setContentsMargins(0, 0, 0, 0);
    // The attribute rows of a group (colour, line width, line style) below its own rows.
    const auto addAttrs = [this](QGroupBox* box, QGridLayout* g, int group, int row) {
        ColorBoxes[group] = new TColorField(box);
        WidthLists[group] = new QComboBox(box);
        FillLineWidthList(*WidthLists[group]);
        StyleLists[group] = new QComboBox(box);
        AddGridRows(
            *g, row,
            {{"Цвет", ColorBoxes[group]}, {"Толщина линий", WidthLists[group]}, {"Стиль линий", StyleLists[group]}});
        // The group number is captured by value, so one set of handlers serves all four groups.
        // The combo boxes use activated, which fires on the user's choice and not when ShowStyle
        // sets the index.
        ColorBoxes[group]->Picked = [this, group](int i) { GroupColorPicked(group, i); };
        connect(WidthLists[group], &QComboBox::activated, this, [this, group](int i) { GroupWidthChosen(group, i); });
        connect(StyleLists[group], &QComboBox::activated, this, [this, group](int i) { GroupStyleChosen(group, i); });
    };

    auto* text = new QGroupBox(Tr("Текст"), Editors());
    auto* tg = new QGridLayout(text);
    MakeTextStylesList(text);
    auto* txtBtn = new QPushButton("...", text);
    txtBtn->setFixedWidth(24);
    TxtAlignmentCB = FixedList(text, {"По линии", "Горизонтально", "Вертикально"});
    TxtVertOffsetSE = RealSpin(text, 0.01);
    TxtHorOffsetSE = RealSpin(text, 0.01);
    AddGridRows(*tg, 0,
                {{"Стиль текста", TxtStylesCB, txtBtn},
                 {"Ориентация", TxtAlignmentCB},
                 {"Отступы по вертикали", TxtVertOffsetSE},
                 {"Отступы по горизонтали", TxtHorOffsetSE}});
    // Rows count from 0, so 2 and 3 are the two offsets, and the attributes of group 4 begin at
    // row 4.
    AddUnitLabel(*tg, 2);
    AddUnitLabel(*tg, 3);
    addAttrs(text, tg, 4, 4);

    auto* frame = new QGroupBox(Tr("Рамка"), Editors());
    auto* fg = new QGridLayout(frame);
    // Entry 0 means no frame, and UpdateFrameControls relies on that.
    FrameTypeCB = FixedList(frame, {"Нет", "Окружность", "Прямоугольник", "Треугольник", "Ромб", "Шестиугольник",
                                    "Восмиугольник", "Капсула"});
    FrameAutoSizeChB = new QCheckBox(Tr("Размер по тексту"), frame);
    FrameHeightCE = RealSpin(frame, 0);
    FrameWidthCE = RealSpin(frame, 0);
    AddGridRows(*fg, 0,
                {{"Тип", FrameTypeCB},
                 {Span(FrameAutoSizeChB, 2)},
                 {"Высота", FrameHeightCE, "мм"},
                 {"Ширина", FrameWidthCE, "мм"}});
    addAttrs(frame, fg, 3, 4);
    // The height and width edits are left out because they depend on the automatic size too, not
    // on the frame alone.
    FFrameAttrControls = {ColorBoxes[3], WidthLists[3], StyleLists[3]};

    auto* leader = new QGroupBox(Tr("Выносная линия"), Editors());
    auto* lg = new QGridLayout(leader);
    LeaderTypeCB = FixedList(leader, {"Ломаная", "Кривая"});
    // Left empty here: its entries depend on the frame type and are filled by
    // FillAttachmentPoints.
    cbxAttachmentPoint = new QComboBox(leader);
    chbxInlineLeader = new QCheckBox(Tr("Полка"), leader);
    // Negative numbers are let in on purpose, and the handler below turns them into positive ones.
    IL_LengthCE = RealSpin(leader, -1e6);
    IL_LengthCE->setDecimals(4);
    chbxUnderline = new QCheckBox(Tr("Подчеркивание строки"), leader);
    AddGridRows(*lg, 0,
                {{"Тип линии", LeaderTypeCB},
                 {"Присоединение", cbxAttachmentPoint},
                 {chbxInlineLeader, IL_LengthCE, "мм"},
                 {Span(chbxUnderline, 2)}});
    addAttrs(leader, lg, 1, 4);

    auto* term = new QGroupBox(Tr("Терминатор"), Editors());
    auto* mg = new QGridLayout(term);
    TerminatorTypeICB = new QComboBox(term);
    TerminatorTypeICB->setIconSize(QSize(64, 16));
    // The six types 0 to 5 are added in order, so the index of an entry is the type itself; 0
    // stands for no terminator.
    for (int t = 0; t < 6; ++t) TerminatorTypeICB->addItem(TerminatorPicture(t), QString(), t);
    TerminatorHeightSE = RealSpin(term, 0.01);
    TerminatorWidthSE = RealSpin(term, 0.01);
    AddGridRows(*mg, 0, {{"Тип", TerminatorTypeICB}, {"Высота", TerminatorHeightSE}, {"Ширина", TerminatorWidthSE}});
    AddUnitLabel(*mg, 1);
    AddUnitLabel(*mg, 2);
    addAttrs(term, mg, 2, 3);
    // Sizes and attributes are all switched together, as they mean nothing without a terminator.
    FTerminatorControls = {TerminatorHeightSE, TerminatorWidthSE, ColorBoxes[2], WidthLists[2], StyleLists[2]};

    // Makes chbxUseTxtSize, which the loop below adds to the layout, so it must run first.
    MakeUseTxtSizeBox(Editors());
    for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(frame), static_cast<QWidget*>(leader),
                       static_cast<QWidget*>(term), static_cast<QWidget*>(chbxUseTxtSize)})
        lay->addWidget(w);
    lay->addStretch();

    // Settings handlers.
    connect(txtBtn, &QPushButton::clicked, this, [this] {
        if (TStylesManager* sm = StylesManager()) {
            // The style chosen in the list is made active before the text styles dialog is called.
            sm->TextStyles.SetActive(ChosenStyleName(*TxtStylesCB), false);
            ExecuteKeyIn("Dialog TextStyles");
        }
    });
    connect(TxtAlignmentCB, &QComboBox::activated, this, [this](int i) {
        if (!Style()) return;
        Style()->SetTextOrientation(static_cast<TTextOrientation>(i));
        Edited(TxtAlignmentCB);
    });
    connect(LeaderTypeCB, &QComboBox::activated, this, [this](int i) {
        if (!Style()) return;
        Style()->SetLeaderType(static_cast<TLeaderType>(i));
        Edited(LeaderTypeCB);
    });
    // Shared wiring of the number edits. valueChanged also fires when code sets a value, hence the
    // test of Updating. The store functions use Style() without a check because it is tested here
    // first.
    const auto onSpin = [this](QDoubleSpinBox* e, std::function<void(float)> store) {
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, e, store](double v) {
            if (!Style() || Updating) return;
            store(float(v));
            Edited(e);
        });
    };
    onSpin(TxtVertOffsetSE, [this](float v) { Style()->SetLabelVertOffset(v); });
    onSpin(TxtHorOffsetSE, [this](float v) { Style()->SetLabelHorizOffset(v); });
    onSpin(FrameHeightCE, [this](float v) { Style()->SetFrameHeight(v); });
    onSpin(FrameWidthCE, [this](float v) { Style()->SetFrameWidth(v); });
    onSpin(TerminatorHeightSE, [this](float v) { Style()->SetTerminatorHeight(v); });
    onSpin(TerminatorWidthSE, [this](float v) { Style()->SetTerminatorWidth(v); });
    onSpin(IL_LengthCE, [this](float v) {
        // A negative shelf length is taken as its size.
        Style()->SetInlineLeaderLength(std::abs(v));
        // Typing -5 stores 5 and shows 5. The blocker stops the corrected number from coming back
        // as a second change, so the edit is reported once.
        if (v < 0) {
            const QSignalBlocker b(IL_LengthCE);
            IL_LengthCE->setValue(std::abs(v));
        }
    });
    connect(FrameTypeCB, &QComboBox::activated, this, [this](int i) { FrameTypeChosen(i); });
    connect(cbxAttachmentPoint, &QComboBox::activated, this, [this](int i) { AttachmentPointChosen(i); });
    connect(TerminatorTypeICB, &QComboBox::activated, this, [this](int i) { TerminatorTypeChosen(i); });
    // clicked is not sent by setChecked, so UpdateInlineLeader can set the box without storing
    // anything.
    connect(chbxInlineLeader, &QCheckBox::clicked, this, [this](bool on) { InlineLeaderChecked(on); });
    connect(chbxUnderline, &QCheckBox::clicked, this, [this](bool on) {
        if (!Style() || Updating) return;
        Style()->SetUnderlineText(on);
        Edited(chbxUnderline);
    });
    // toggled is used because the size edits must follow the box when code sets it as well. That
    // is why the controls are updated before the test that ends the handler during a load.
    connect(FrameAutoSizeChB, &QCheckBox::toggled, this, [this](bool on) {
        UpdateFrameControls();
        if (!Style() || Updating) return;
        Style()->SetFrameAutoSize(on);
        Edited(FrameAutoSizeChB);
    });
    // The tags tell a command a settings change (12) from an attribute change (the group 1 to 4).
    for (QWidget* w : std::initializer_list<QWidget*>{
             TxtStylesCB, txtBtn, TxtAlignmentCB, TxtVertOffsetSE, TxtHorOffsetSE, FrameTypeCB, FrameAutoSizeChB,
             FrameHeightCE, FrameWidthCE, LeaderTypeCB, cbxAttachmentPoint, chbxInlineLeader, IL_LengthCE,
             chbxUnderline, TerminatorTypeICB, TerminatorHeightSE, TerminatorWidthSE, chbxUseTxtSize})
        w->setProperty("Tag", 12);
    // The colour button carries the tag as well as its field, since GroupColorPicked passes the
    // button as the sender.
    for (int g = 1; g <= 4; ++g)
        for (QWidget* w :
             std::initializer_list<QWidget*>{ColorBoxes[g], ColorBoxes[g]->Button(), WidthLists[g], StyleLists[g]})
            w->setProperty("Tag", g);
    // The starting state; ShowStyle sets it again from the style's UseTxtSize.
    ShowFractions(true);
    resize(600, 760);
}

// Null when there is no styles manager.
TNamedObjectsCollection* TCalloutStylesForm::Collection() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->CalloutStyles : nullptr;
}

// Gives a copy, so a change takes effect only through StoreGroupHeader. Style() must not be null;
// group 1 falls under default.
TPLDisplayHeader TCalloutStylesForm::GroupHeader(int g) const {
    const TCallOutSettings& s = Style()->Settings();
    switch (g) {
        case 2: return s.TerminatorAttr;
        case 3: return s.FrameAttr;
        case 4: return s.TextAttr;
        default: return s.LeaderLineAttr;
    }
}

// Replaces the whole header of the group. Callers therefore start from GroupHeader and change one
// field, which keeps the other attributes as they were.
void TCalloutStylesForm::StoreGroupHeader(int g, const TPLDisplayHeader& h, QObject* sender) {
    switch (g) {
        case 2: Style()->SetTerminatorAttr(h); break;
        case 3: Style()->SetFrameAttr(h); break;
        case 4: Style()->SetTextAttr(h); break;
        default: Style()->SetLeaderLineAttr(h); break;
    }
    CheckStyle();
    if (OnAttrChange) OnAttrChange(sender);
}

void TCalloutStylesForm::GroupColorPicked(int g, int index) {
    if (!Style()) return;
    TPLDisplayHeader h = GroupHeader(g);
    h.Color = static_cast<std::uint8_t>(index);
    StoreGroupHeader(g, h, ColorBoxes[g]->Button());
}

void TCalloutStylesForm::GroupWidthChosen(int g, int entry) {
    if (!Style()) return;
    TPLDisplayHeader h = GroupHeader(g);
    // The list entry is not the width itself; ShowStyle converts the other way with
    // EntryOfLineWidth.
    h.LineWidth = LineWidthOfEntry(entry);
    StoreGroupHeader(g, h, WidthLists[g]);
}

void TCalloutStylesForm::GroupStyleChosen(int g, int entry) {
    if (!Style() || entry < 0) return;
    TPLDisplayHeader h = GroupHeader(g);
    // The number of the line style is in the entry's data, as its place in the list need not equal
    // that number.
    h.LineStyle = static_cast<std::uint16_t>(StyleLists[g]->itemData(entry).toInt());
    StoreGroupHeader(g, h, StyleLists[g]);
}

// Offers the attachment points that suit the frame type and moves the style to a fitting one if
// its own is not among them. If five are offered, the list ends at "Сверху или снизу" and the
// entries for single text lines are missing.
void TCalloutStylesForm::FillAttachmentPoints() {
    TCalloutStyle& s = *Style();
    const QSignalBlocker b(cbxAttachmentPoint);
    cbxAttachmentPoint->clear();
    const TFrameType frame = s.Settings().FrameType;
    for (int i = 0; i < OfferedAttachmentPoints(frame); ++i) cbxAttachmentPoint->addItem(Tr(kAttachmentPoints[i]));
    const TAttachmentPoint fitted = FittedAttachmentPoint(frame, s.Settings().AttachmentPoint);
    // The style is corrected before the index is set, so that the list shows what the style holds.
    if (fitted != s.Settings().AttachmentPoint) s.SetAttachmentPoint(fitted);
    cbxAttachmentPoint->setCurrentIndex(s.Settings().AttachmentPoint);
}

// Works from the controls, not the style, so the type and the automatic size must be set in them
// first. A rectangle sized by its text leaves the attributes enabled but height and width
// disabled; without a frame everything here is disabled.
void TCalloutStylesForm::UpdateFrameControls() {
    const bool framed = FrameTypeCB->currentIndex() > 0;
    FrameAutoSizeChB->setEnabled(framed);
    const bool sized = framed && !FrameAutoSizeChB->isChecked();
    FrameHeightCE->setEnabled(sized);
    FrameWidthCE->setEnabled(sized);
    for (QWidget* w : FFrameAttrControls) w->setEnabled(framed);
}

// ShelfControls decides from the style's settings which controls are enabled and checked, so this
// runs after those settings have been stored. The length's value is not touched.
void TCalloutStylesForm::UpdateInlineLeader() {
    if (!Style()) return;
    const TShelfControls c = ShelfControls(Style()->Settings());
    const QSignalBlocker b1(chbxInlineLeader), b2(chbxUnderline);
    chbxInlineLeader->setEnabled(c.ShelfEnabled);
    chbxInlineLeader->setChecked(c.ShelfChecked);
    IL_LengthCE->setEnabled(c.LengthEnabled);
    chbxUnderline->setEnabled(c.UnderlineEnabled);
    chbxUnderline->setChecked(c.UnderlineChecked);
}

void TCalloutStylesForm::UpdateTerminatorControls() {
    const bool on = TerminatorTypeICB->currentIndex() > 0;
    for (QWidget* w : FTerminatorControls) w->setEnabled(on);
}

// The order matters: FillAttachmentPoints reads the new frame type from the style, and
// UpdateInlineLeader then reads settings in which the attachment point may have been changed.
void TCalloutStylesForm::FrameTypeChosen(int index) {
    if (!Style()) return;
    {
        // Setting the list here keeps it right when the method is called with an index from
        // elsewhere than the list.
        const QSignalBlocker b(FrameTypeCB);
        FrameTypeCB->setCurrentIndex(index);
    }
    Style()->SetFrameType(static_cast<TFrameType>(index));
    UpdateFrameControls();
    FillAttachmentPoints();
    UpdateInlineLeader();
    CheckStyle();
    if (OnEdit) WithoutOwnList([&] { OnEdit(FrameTypeCB); });
}

void TCalloutStylesForm::AttachmentPointChosen(int index) {
    // An index beyond the points offered for the present frame is ignored.
    if (!Style() || index < 0 || index >= cbxAttachmentPoint->count()) return;
    {
        const QSignalBlocker b(cbxAttachmentPoint);
        cbxAttachmentPoint->setCurrentIndex(index);
    }
    Style()->SetAttachmentPoint(static_cast<TAttachmentPoint>(index));
    UpdateInlineLeader();
    Edited(cbxAttachmentPoint);
}

void TCalloutStylesForm::TerminatorTypeChosen(int index) {
    if (!Style()) return;
    {
        const QSignalBlocker b(TerminatorTypeICB);
        TerminatorTypeICB->setCurrentIndex(index);
    }
    Style()->SetTerminatorType(static_cast<TTerminatorType>(index));
    UpdateTerminatorControls();
    // A real terminator also takes the sizes standing in the edits, so the style matches what is
    // shown. Choosing none leaves its stored sizes alone.
    if (index > 0) {
        Style()->SetTerminatorWidth(float(TerminatorWidthSE->value()));
        Style()->SetTerminatorHeight(float(TerminatorHeightSE->value()));
    }
    Edited(TerminatorTypeICB);
}

void TCalloutStylesForm::InlineLeaderChecked(bool on) {
    if (!Style()) return;
    Style()->SetInlineLeader(on);
    IL_LengthCE->setEnabled(on);
    // Shows the length the style holds, without storing it again. Switching the shelf off does not
    // change the stored length.
    if (on) {
        const QSignalBlocker b(IL_LengthCE);
        IL_LengthCE->setValue(Style()->Settings().InlineLeaderLength);
    }
    Edited(chbxInlineLeader);
}

// Fills the controls from the style, which must not be null. The number edits are blocked because
// setValue rounds to the edit's decimals, and the rounded number must not be written back.
void TCalloutStylesForm::ShowStyle() {
    const TCallOutSettings& s = Style()->Settings();
    const QSignalBlocker b1(IL_LengthCE), b2(TerminatorHeightSE), b3(TerminatorWidthSE), b4(FrameHeightCE),
        b5(FrameWidthCE), b6(TxtVertOffsetSE), b7(TxtHorOffsetSE);
    LeaderTypeCB->setCurrentIndex(s.LeaderType);
    IL_LengthCE->setValue(s.InlineLeaderLength);
    TerminatorTypeICB->setCurrentIndex(s.TerminatorType);
    TerminatorHeightSE->setValue(s.TerminatorHeight);
    TerminatorWidthSE->setValue(s.TerminatorWidth);
    // Reads the terminator list, so the type has to be selected above.
    UpdateTerminatorControls();
    FrameTypeCB->setCurrentIndex(s.FrameType);
    FrameAutoSizeChB->setChecked(s.FrameAutoSize);
    FrameWidthCE->setValue(s.FrameWidth);
    FrameHeightCE->setValue(s.FrameHeight);
    UpdateFrameControls();
    FillTextStylesList();
    TxtVertOffsetSE->setValue(s.LabelVertOffset);
    TxtHorOffsetSE->setValue(s.LabelHorizOffset);
    // Comes before the shelf controls because it may change the attachment point in the style.
    FillAttachmentPoints();
    UpdateInlineLeader();
    TxtAlignmentCB->setCurrentIndex(s.TextOrientation);
    ShowFractions(s.UseTxtSize);
    // The colour table is set before the index and the line styles are listed before one is
    // selected, since each choice refers to the contents just filled in.
    for (int g = 1; g <= 4; ++g) {
        const TPLDisplayHeader h = GroupHeader(g);
        ColorBoxes[g]->SetTable(ColorTable());
        ColorBoxes[g]->SetIndex(h.Color);
        WidthLists[g]->setCurrentIndex(EntryOfLineWidth(h.LineWidth));
        FillLineStyleList(*StyleLists[g], Styles->LineStyles);
        SelectLineStyle(*StyleLists[g], h.LineStyle);
    }
}

}  // namespace cvp
