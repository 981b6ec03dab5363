/*
 * Builds a fixed-size window that edits a table and its selected cells. Cell controls write into
 * the settings record cs and then call Report with OnStyleChange; table controls report through
 * OnTableEdit and the row, column, merge and split buttons through OnAction, with the control as
 * sender. UpdateTableInfo and UpdateCellsInfo run the other way and show a table and its cells
 * with Updating set, which keeps Report silent. Border pickers change FBorderAttr, which
 * BorderClick copies into cs. The name lists are refilled when the window is shown and when the
 * application signals a changed list, so a selection is kept by name and not by index.
 */
#include "engine/commands/annotate/FormTableProperties.h"

#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/forms/GridRows.h"
#include "engine/forms/styles/StyleControls.h"
#include "engine/views/CalcEdit.h"
#include "infrastructure/uloc.h"
#include "platform/FormatFloat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace cvp {

namespace {

// Serves both as the limit under which a size counts as absent and as the difference under which
// two values count as equal.
constexpr double Tiny = LengthTolerance;

// The pictures of the buttons, 20 x 20: a grid of cells with the parts a button works on.
enum class TPicture {
    AddRow,
    DeleteRow,
    AddColumn,
    DeleteColumn,
    Merge,
    Split,
    SetWidth,
    SetHeight,
    AlignLeft,
    AlignCenterH,
    AlignRight,
    AlignBottom,
    AlignCenterV,
    AlignTop
};

// Coloured areas are filled before grid is called, so that the cell lines stay visible on top of
// them. The parts have fixed pixel positions that fit the frame drawn by grid, which spans x 2 to
// 17 and y 2 to 14.
QIcon Picture(TPicture kind) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor ink(0x30, 0x30, 0x30), mark(0x3A, 0x6E, 0xC8), del(0xC8, 0x30, 0x30);
    // Inner lines fall at whole pixels by integer division. Three columns give x = 2 + 15 / 3 = 7
    // and 2 + 30 / 3 = 12, three rows give y = 6 and 10. With one column and one row the loops do
    // not run and the frame alone remains.
    const auto grid = [&](int cols, int rows) {
        p.setPen(QPen(ink, 1));
        const int w = 15, h = 12, x0 = 2, y0 = 2;
        p.drawRect(x0, y0, w, h);
        for (int c = 1; c < cols; ++c) p.drawLine(x0 + c * w / cols, y0, x0 + c * w / cols, y0 + h);
        for (int r = 1; r < rows; ++r) p.drawLine(x0, y0 + r * h / rows, x0 + w, y0 + r * h / rows);
    };
    // A minus in the lower right corner; the vertical stroke through its middle at x = 15 turns it
    // into a plus.
    const auto sign = [&](bool plus, const QColor& c) {
        p.setPen(QPen(c, 2));
        p.drawLine(12, 16, 18, 16);
        if (plus) p.drawLine(15, 13, 15, 19);
    };
    switch (kind) {
        case TPicture::AddRow:
        case TPicture::DeleteRow:
            // Fills the middle one of the three rows, between the lines that grid draws at y = 6
            // and 10. Changing the row count or frame height means moving this band too.
            p.fillRect(3, 7, 14, 4, mark);
            grid(3, 3);
            sign(kind == TPicture::AddRow, kind == TPicture::AddRow ? mark : del);
            break;
        case TPicture::AddColumn:
        case TPicture::DeleteColumn:
            // The middle column, between the grid lines at x = 7 and 12.
            p.fillRect(7, 3, 5, 11, mark);
            grid(3, 3);
            sign(kind == TPicture::AddColumn, kind == TPicture::AddColumn ? mark : del);
            break;
        case TPicture::Merge:
            // One undivided pale cell, with two strokes that run from the sides towards the middle
            // and end in short bars.
            p.fillRect(3, 3, 14, 11, QColor(0xDD, 0xE8, 0xF8));
            grid(1, 1);
            p.setPen(QPen(mark, 2));
            p.drawLine(4, 8, 8, 8);
            p.drawLine(12, 8, 16, 8);
            p.drawLine(8, 6, 8, 10);
            p.drawLine(12, 6, 12, 10);
            break;
        case TPicture::Split:
            grid(2, 2);
            p.setPen(QPen(mark, 2));
            p.drawLine(4, 17, 16, 17);
            p.drawLine(4, 15, 4, 19);
            p.drawLine(16, 15, 16, 19);
            break;
        case TPicture::SetWidth:
        // Both pictures share the grid and differ in the measuring line: below the frame at y = 17
        // for the width, right of it at x = 18 for the height.
        case TPicture::SetHeight: {
            grid(2, 2);
            p.setPen(QPen(mark, 2));
            if (kind == TPicture::SetWidth) {
                p.drawLine(3, 17, 17, 17);
                p.drawLine(3, 15, 3, 19);
                p.drawLine(17, 15, 17, 19);
            } else {
                p.drawLine(18, 2, 18, 14);
                p.drawLine(16, 2, 19, 2);
                p.drawLine(16, 14, 19, 14);
            }
            break;
        }
        case TPicture::AlignLeft:
        case TPicture::AlignCenterH:
        case TPicture::AlignRight: {
            p.setPen(QPen(ink, 2));
            // The long lines cover x 3 to 17 in each of the three pictures, so the short ones show
            // the alignment: 3 to 12 on the left, 10 - 9 / 2 = 6 to 15 in the centre, 17 - 9 = 8
            // to 17 on the right.
            const int lengths[] = {14, 9, 14, 9};
            for (int i = 0; i < 4; ++i) {
                const int L = lengths[i];
                const int x = kind == TPicture::AlignLeft ? 3 : kind == TPicture::AlignRight ? 17 - L : 10 - L / 2;
                p.drawLine(x, 4 + i * 4, x + L, 4 + i * 4);
            }
            break;
        }
        case TPicture::AlignBottom:
        case TPicture::AlignCenterV:
        case TPicture::AlignTop: {
            p.setPen(QPen(ink, 1));
            p.drawRect(2, 2, 15, 15);
            // Pixel rows count downwards, so the top position has the smallest y. The bar is three
            // pixels high around y: for the top, 5 gives rows 4 to 6.
            const int y = kind == TPicture::AlignTop ? 5 : kind == TPicture::AlignBottom ? 13 : 9;
            p.fillRect(5, y - 1, 10, 3, mark);
            break;
        }
    }
    return QIcon(pm);
}

// The picture of a border button: a block of 2 x 2 cells, the borders it sets drawn strong.
// Lines: 0 left, 1 right, 2 bottom, 3 top, 4 inside vertical, 5 inside horizontal.
QIcon BorderPicture(unsigned lines) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The position in this array is the bit number in the mask, so reordering the lines changes
    // the meaning of each mask passed in.
    const QLine all[6] = {{3, 3, 3, 17}, {17, 3, 17, 17}, {3, 17, 17, 17},
                          {3, 3, 17, 3}, {10, 3, 10, 17}, {3, 10, 17, 10}};
    // The whole block is drawn pale and dotted first and the chosen lines are drawn over it. A
    // mask of 0 therefore still gives a visible picture, the one for no borders.
    p.setPen(QPen(QColor(0xA8, 0xA8, 0xA8), 1, Qt::DotLine));
    for (const QLine& l : all) p.drawLine(l);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
    for (int i = 0; i < 6; ++i)
        if (lines & (1u << i)) p.drawLine(all[i]);
    return QIcon(pm);
}

// Without a focus policy a click leaves the keyboard focus where it was. The tag travels with the
// button as a property and can be read back with TagOf; a null hint means no tooltip.
QToolButton* PictureButton(QWidget* parent, const QIcon& icon, const char* hint, int tag) {
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(26, 26);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (hint) b->setToolTip(Tr(hint));
    b->setProperty("Tag", tag);
    return b;
}

// The tag identifies the edit to the receiver of an event. The width set here is a default that
// the margin edits override.
TCalcEdit* NumberEdit(QWidget* parent, const char* name, int tag) {
    auto* e = new TCalcEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(84);
    e->setProperty("Tag", tag);
    return e;
}

// Shows v as "0.##", or nothing when v is not above zero.
void ShowNumber(TCalcEdit& e, double v) {
    // Both 0 and the -1 that UpdateCellsInfo uses for mixed sizes end up as an empty edit. A value
    // of 12.5 shows as "12.5" and 12 as "12". setText also clears the edit's modified flag, so a
    // value shown by the program is not taken for typed input.
    e.Edit()->setText(v > Tiny ? QString::fromStdString(FormatFloat("0.##", v)) : QString());
    // Keeps the text as displayed, for the comparison made when the calculator closes.
    e.setProperty("Shown", e.Edit()->text());
}

// Indexed by the row kind's number in UpdateCellsInfo, so the order must follow the constants from
// cctTitleRow to cctFooterRow.
const char* const RowKinds[] = {"Название", "Заголовок", "Данные", "Итоговый"};

}  // namespace

// Lays out the table controls on the left and the cell controls on the right, then connects them.
// Handlers use signals that fire for user actions, and those that change cs do so before they call
// Report.
TTablePropertiesForm::TTablePropertiesForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("TablePropertiesForm");
    setWindowTitle(Tr("Редактирование таблицы"));
    // Borders are drawn enabled, solid, width 1, colour 0 and opaque.
    FBorderAttr.Enable = true;
    // This record outlives each click: the colour, width and line style pickers change it and
    // BorderClick copies it into cs.
    FBorderAttr.Attr = TPLDisplayHeader{0, 1.0f, 1, 0xFFFF};

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(right);

    // --- the table ---------------------------------------------------------------------------------
    auto* size = new QGroupBox(Tr("  Размеры таблицы "), this);
    auto* sg = new QGridLayout(size);
    // Tags within the table and cell controls are distinct unless two controls serve one setting.
    // They begin at 1, since TagOf gives 0 for a control without a tag.
    ceTableWidth = NumberEdit(size, "ceTableWidth", 1);
    ceTableHeight = NumberEdit(size, "ceTableHeight", 2);
    chbxLockAspect = new QCheckBox(Tr("Сохранять пропорции"), size);
    chbxLockAspect->setProperty("Tag", 3);
    gbxBreak = new QGroupBox(Tr("Разбивать на части "), size);
    gbxBreak->setObjectName("gbxBreak");
    // A checkable group box disables its children while it is unchecked, so the part settings
    // below need no enabling code of their own.
    gbxBreak->setCheckable(true);
    gbxBreak->setChecked(false);
    gbxBreak->setProperty("Tag", 4);
    auto* bg = new QGridLayout(gbxBreak);
    cePartsHeight = NumberEdit(gbxBreak, "cePartsHeight", 5);
    cePartsOffset = NumberEdit(gbxBreak, "cePartsOffset", 6);
    cbxPartsPlacement = new QComboBox(gbxBreak);
    // The index of an entry is the placement number that UpdateTableInfo reads from the table, so
    // the order is fixed. Index 1, on the right, is the initial choice.
    for (const char* e : {"слева", "справа", "снизу", "сверху"}) cbxPartsPlacement->addItem(Tr(e));
    cbxPartsPlacement->setCurrentIndex(1);
    cbxPartsPlacement->setProperty("Tag", 7);
    chbxRepeatHeaders = new QCheckBox(Tr("Повторять заголовки"), gbxBreak);
    chbxRepeatHeaders->setProperty("Tag", 8);
    chbxRepeatFooters = new QCheckBox(Tr("Повторять нижние обозначения"), gbxBreak);
    chbxRepeatFooters->setProperty("Tag", 9);
    AddGridRows(*bg, 0,
                {{"Высота частей", cePartsHeight, "мм"},
                 {"Промежуток", cePartsOffset, "мм"},
                 {"Размещение", Span(cbxPartsPlacement, 2)},
                 {Span(chbxRepeatHeaders, 3)},
                 {Span(chbxRepeatFooters, 3)}});
    AddGridRows(*sg, 0,
                {{"Ширина", ceTableWidth, "мм"},
                 {"Высота", ceTableHeight, "мм"},
                 {Span(chbxLockAspect, 3)},
                 {Span(gbxBreak, 3)}});
    left->addWidget(size);

    auto* cellsSize = new QGroupBox(Tr("  Размеры ячеек  "), this);
    auto* cg = new QGridLayout(cellsSize);
    ceCellsWidth = NumberEdit(cellsSize, "ceCellsWidth", 10);
    ceCellsHeight = NumberEdit(cellsSize, "ceCellsHeight", 11);
    btnSetCellsWidth = PictureButton(cellsSize, Picture(TPicture::SetWidth), "Установить ширину ячеек", 12);
    btnSetCellsHeight = PictureButton(cellsSize, Picture(TPicture::SetHeight), "Установить высоту ячеек", 13);
    AddGridRows(*cg, 0,
                {{"Ширина", ceCellsWidth, "мм", btnSetCellsWidth}, {"Высота", ceCellsHeight, "мм", btnSetCellsHeight}});
    left->addWidget(cellsSize);

    auto* rowKind = new QHBoxLayout;
    rowKind->addWidget(TextLabel(this, "Тип строки"));
    cbxRowType = new QComboBox(this);
    cbxRowType->setObjectName("cbxRowType");
    cbxRowType->setProperty("Tag", 14);
    rowKind->addWidget(cbxRowType, 1);
    left->addLayout(rowKind);

    auto* actions = new QHBoxLayout;
    // These tags repeat the numbers 1 to 6 of the table controls. The two sets do not meet,
    // because these buttons report through OnAction and the others through OnTableEdit.
    btnAddRow = PictureButton(this, Picture(TPicture::AddRow), "Добавить строку", 1);
    btnDeleteRow = PictureButton(this, Picture(TPicture::DeleteRow), "Удалить строку", 2);
    btnAddColumn = PictureButton(this, Picture(TPicture::AddColumn), "Добавить столбец", 3);
    btnDeleteColumn = PictureButton(this, Picture(TPicture::DeleteColumn), "Удалить столбец", 4);
    btnMergeCells = PictureButton(this, Picture(TPicture::Merge), "Объединить ячейки", 5);
    btnSplitCells = PictureButton(this, Picture(TPicture::Split), "Разбить ячейки", 6);
    for (QToolButton* b : {btnAddRow, btnDeleteRow, btnAddColumn, btnDeleteColumn, btnMergeCells, btnSplitCells}) {
        actions->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { Report(OnAction, b); });
    }
    actions->addStretch(1);
    left->addLayout(actions);
    left->addStretch(1);

    // --- the cells -----------------------------------------------------------------------------------
    auto* styles = new QGridLayout;
    cbxCellsStyle = new QComboBox(this);
    cbxCellsStyle->setObjectName("cbxCellsStyle");
    cbxCellsStyle->setProperty("Tag", 15);
    cbxTextStyle = new QComboBox(this);
    cbxTextStyle->setObjectName("cbxTextStyle");
    cbxTextStyle->setProperty("Tag", 16);
    btnTextStyles = new QToolButton(this);
    btnTextStyles->setText("...");
    AddGridRows(*styles, 0, {{"Стиль ячеек", Span(cbxCellsStyle, 2)}, {"Стиль текста", cbxTextStyle, btnTextStyles}},
                this);
    styles->setColumnStretch(1, 1);
    right->addLayout(styles);

    auto* alignMargins = new QHBoxLayout;
    auto* align = new QGroupBox(Tr(" Выравнивание "), this);
    auto* ag = new QGridLayout(align);
    ag->setSpacing(0);
    // The position is cast to the alignment type in the click handlers and compared with the
    // alignment when cells are shown. The order must therefore match the enumerations: left,
    // centre, right and bottom, centre, top.
    const TPicture hp[] = {TPicture::AlignLeft, TPicture::AlignCenterH, TPicture::AlignRight};
    const TPicture vp[] = {TPicture::AlignBottom, TPicture::AlignCenterV, TPicture::AlignTop};
    const char* hh[] = {"По левому краю", "По центру", "По правому краю"};
    const char* vh[] = {"По нижнему краю", "По центру", "По верхнему краю"};
    for (int i = 0; i < 3; ++i) {
        btnAlignH[i] = PictureButton(align, Picture(hp[i]), hh[i], 17);
        btnAlignV[i] = PictureButton(align, Picture(vp[i]), vh[i], 18);
        // The buttons are checkable but not exclusive, so that none of the three need be pressed
        // when the selected cells differ in alignment.
        for (QToolButton* b : {btnAlignH[i], btnAlignV[i]}) b->setCheckable(true);
        ag->addWidget(btnAlignH[i], 0, i);
        ag->addWidget(btnAlignV[i], 1, i);
        connect(btnAlignH[i], &QToolButton::clicked, this, [this, i] {
            // The setting goes into cs before the report, so a handler that reads cs finds the new
            // value.
            cs.TextAlignmentH = static_cast<THorizontalAlignment>(i);
            Report(OnStyleChange, btnAlignH[i]);
        });
        connect(btnAlignV[i], &QToolButton::clicked, this, [this, i] {
            cs.TextAlignmentV = static_cast<TVerticalAlignment>(i);
            Report(OnStyleChange, btnAlignV[i]);
        });
    }
    alignMargins->addWidget(align);
    auto* margins = new QGroupBox(Tr(" Отступы "), this);
    auto* mg = new QGridLayout(margins);
    ceCellsMarginsH = NumberEdit(margins, "ceCellsMarginsH", 19);
    ceCellsMarginsV = NumberEdit(margins, "ceCellsMarginsV", 20);
    ceCellsMarginsH->setFixedWidth(70);
    ceCellsMarginsV->setFixedWidth(70);
    auto* mh = new QLabel(QStringLiteral("↔"), margins);
    mh->setToolTip(Tr("по горизонтали"));
    auto* mv = new QLabel(QStringLiteral("↕"), margins);
    mv->setToolTip(Tr("по вертикали"));
    AddGridRows(*mg, 0, {{mh, ceCellsMarginsH, "мм"}, {mv, ceCellsMarginsV, "мм"}});
    alignMargins->addWidget(margins, 1);
    right->addLayout(alignMargins);

    auto* text = new QGridLayout;
    cbxTextAngle = new QComboBox(this);
    // The texts double as data: the handler converts the chosen text to a number and the display
    // looks an angle up by its text. They are numerals and so are not passed through Tr.
    for (const char* a : {"-90", "0", "90"}) cbxTextAngle->addItem(a);
    cbxTextAngle->setProperty("Tag", 21);
    chbxWordWrap = new QCheckBox(Tr("Перенос по словам"), this);
    chbxWordWrap->setProperty("Tag", 22);
    cbxValueFormat = new QComboBox(this);
    cbxValueFormat->setProperty("Tag", 23);
    btnValueFormats = new QToolButton(this);
    btnValueFormats->setText("...");
    chbxFillColor = new QCheckBox(Tr("Цвет фона"), this);
    chbxFillColor->setProperty("Tag", 24);
    ccbFillColor = new TColorField(this);
    // Shares tag 24 with its check box, as both belong to the one fill setting; the text colour
    // pair does the same with 25.
    ccbFillColor->setProperty("Tag", 24);
    chbxTextColor = new QCheckBox(Tr("Цвет текста"), this);
    chbxTextColor->setProperty("Tag", 25);
    ccbTextColor = new TColorField(this);
    ccbTextColor->setProperty("Tag", 25);
    AddGridRows(*text, 0,
                {{"Угол поворота", cbxTextAngle},
                 {Span(chbxWordWrap, 3)},
                 {"Форматирование", cbxValueFormat, btnValueFormats},
                 {chbxFillColor, Span(ccbFillColor, 2)},
                 {chbxTextColor, Span(ccbTextColor, 2)}},
                this);
    text->setColumnStretch(1, 1);
    right->addLayout(text);

    auto* borders = new QGroupBox(Tr("  Границы  "), this);
    auto* brg = new QGridLayout(borders);
    brg->setVerticalSpacing(2);
    // Which of the six lines each button's picture shows.
    const unsigned lines[10] = {0x3F, 0x0F, 0x30, 0x01, 0x02, 0x04, 0x08, 0x00, 0x20, 0x10};
    const char* names[10] = {"btnAllBorders",    "btnOutBorders", "btnInBorders", "btnLeftBorder",  "btnRightBorder",
                             "btnBottomBorders", "btnTopBorders", "btnNoBorders", "btnInsBordersH", "btnInsBordersV"};
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    for (int i = 0; i < 10; ++i) {
        btnBorders[i] = PictureButton(borders, BorderPicture(lines[i]), nullptr, 26);
        btnBorders[i]->setObjectName(names[i]);
        btnBorders[i]->setFixedSize(22, 22);
        buttons->addWidget(btnBorders[i]);
        // The ten buttons share tag 26, so the index is captured to tell them apart.
        connect(btnBorders[i], &QToolButton::clicked, this, [this, i] { BorderClick(i); });
    }
    buttons->addStretch(1);
    ccbBordersColor = new TColorField(borders);
    icbBordersWidth = new QComboBox(borders);
    FillLineWidthList(*icbBordersWidth);
    icbBordersStyle = new QComboBox(borders);
    icbBordersStyle->setIconSize(QSize(32, 16));
    AddGridRows(*brg, 0,
                {{Span(buttons, 2)},
                 {"Цвет", ccbBordersColor},
                 {"Толщина линии", icbBordersWidth},
                 {"Стиль линии", icbBordersStyle}});
    brg->setColumnStretch(1, 1);
    right->addWidget(borders);
    right->addStretch(1);

    // --- what the controls report --------------------------------------------------------------------
    // An edit reports once per value the user gives: when the typed text is left or entered, and
    // when the calculator closes with another value than the edit showed.
    const auto entered = [this](TCalcEdit* e, std::function<void()> report) {
        connect(e->Edit(), &QLineEdit::editingFinished, this, [e, report] {
            if (!e->Edit()->isModified()) return;
            e->Edit()->setModified(false);
            report();
        });
        // The calculator's result is compared with the Shown text, because the modified flag tells
        // of typing and is cleared when text is set by code. Closing with the same text stays
        // silent.
        e->OnCloseUp = [e, report] {
            if (e->Edit()->text() != e->property("Shown").toString()) report();
        };
    };
    const auto tableEdit = [this, entered](TCalcEdit* e) {
        entered(e, [this, e] {
            // Updated before the report, so that opening and closing the calculator afterwards
            // does not report the same value again.
            e->setProperty("Shown", e->Edit()->text());
            Report(OnTableEdit, e);
        });
    };
    for (TCalcEdit* e : {ceTableWidth, ceTableHeight, cePartsHeight, cePartsOffset}) tableEdit(e);
    // clicked, unlike toggled, is not emitted by setChecked, so showing a table does not trigger
    // these.
    for (QCheckBox* b : {chbxLockAspect, chbxRepeatHeaders, chbxRepeatFooters})
        connect(b, &QCheckBox::clicked, this, [this, b] { Report(OnTableEdit, b); });
    connect(gbxBreak, &QGroupBox::clicked, this, [this] { Report(OnTableEdit, gbxBreak); });
    connect(cbxPartsPlacement, &QComboBox::activated, this, [this] { Report(OnTableEdit, cbxPartsPlacement); });
    // The cell width and height edits are not connected themselves: typing there reports nothing
    // until one of these buttons is pressed.
    for (QToolButton* b : {btnSetCellsWidth, btnSetCellsHeight})
        connect(b, &QToolButton::clicked, this, [this, b] { Report(OnTableEdit, b); });

    connect(cbxCellsStyle, &QComboBox::activated, this, [this](int i) { CellsStyleChosen(i); });
    connect(cbxTextStyle, &QComboBox::activated, this, [this](int i) {
        // Entry 0 stands for no style and is stored as an empty name, never as its visible text,
        // which is a localised phrase.
        cs.TxtStyle = i <= 0 ? std::string() : cbxTextStyle->itemText(i).toStdString();
        Report(OnStyleChange, cbxTextStyle);
    });
    for (TCalcEdit* e : {ceCellsMarginsH, ceCellsMarginsV}) entered(e, [this, e] { MarginEntered(*e); });
    connect(cbxTextAngle, &QComboBox::activated, this, [this](int i) {
        // Leaves cs untouched while values are being shown; Report alone would hold back the event
        // but not this assignment.
        if (Updating) return;
        cs.TxtAngle = cbxTextAngle->itemText(i).toFloat();
        Report(OnStyleChange, cbxTextAngle);
    });
    connect(chbxWordWrap, &QCheckBox::clicked, this, [this](bool on) {
        cs.WordWrap = on;
        Report(OnStyleChange, chbxWordWrap);
    });
    connect(cbxValueFormat, &QComboBox::activated, this, [this](int i) {
        // Entry 0 is the blank line for no format and gives an empty name.
        cs.ValueFormat = i <= 0 ? std::string() : cbxValueFormat->itemText(i).toStdString();
        Report(OnStyleChange, cbxValueFormat);
    });
    connect(chbxFillColor, &QCheckBox::clicked, this, [this](bool on) {
        // The colour field follows its box at once. Just the flag changes in cs; the colour number
        // stays, so switching the box off and on again keeps it.
        ccbFillColor->setEnabled(on);
        cs.Filled = on;
        Report(OnStyleChange, chbxFillColor);
    });
    connect(chbxTextColor, &QCheckBox::clicked, this, [this](bool on) {
        ccbTextColor->setEnabled(on);
        cs.TxtColorOverride = on;
        Report(OnStyleChange, chbxTextColor);
    });
    // The colour is stored in one byte, so the index is expected to lie between 0 and 255.
    ccbFillColor->Picked = [this](int i) {
        cs.FillColor = static_cast<std::uint8_t>(i);
        Report(OnStyleChange, ccbFillColor);
    };
    ccbTextColor->Picked = [this](int i) {
        cs.TextColor = static_cast<std::uint8_t>(i);
        Report(OnStyleChange, ccbTextColor);
    };
    // The three border pickers report nothing. Their values reach the cells with the next click on
    // a border button.
    ccbBordersColor->Picked = [this](int i) { FBorderAttr.Attr.Color = static_cast<std::uint8_t>(i); };
    connect(icbBordersWidth, &QComboBox::activated, this,
            [this](int i) { FBorderAttr.Attr.LineWidth = LineWidthOfEntry(i); });
    connect(icbBordersStyle, &QComboBox::activated, this, [this](int i) {
        // The line style number is the entry's data, not its index. The guard matters because
        // itemData of index -1 is empty and would be stored as 0.
        if (i >= 0) FBorderAttr.Attr.LineStyle = static_cast<std::uint16_t>(icbBordersStyle->itemData(i).toInt());
    });
    connect(btnTextStyles, &QToolButton::clicked, this, [this] {
        if (TStylesManager* sm = StylesManager()) {
            // The style shown in the list is made the active one before the dialog command runs.
            // No selection and the first entry both give an empty name.
            sm->TextStyles.SetActive(cbxTextStyle->currentIndex() <= 0 ? "" : cbxTextStyle->currentText().toStdString(),
                                     true);
            Execute("Dialog TextStyles");
        }
    });
    connect(btnValueFormats, &QToolButton::clicked, this, [this] {
        if (TStylesManager* sm = StylesManager()) {
            sm->ValueFormats.SetActive(
                cbxValueFormat->currentIndex() <= 0 ? "" : cbxValueFormat->currentText().toStdString(), true);
            Execute("Dialog ValueFormats");
        }
    });
    // A changed list is refilled even while the window stays open; FillLists keeps the selection
    // where the name still exists.
    Events.OnChangeTableCellStylesList = [this] { FillLists(); };
    Events.OnChangeTextStylesList = [this] { FillLists(); };
    Events.OnChangeFormatsList = [this] { FillLists(); };
    // Translation comes before the size is fixed, since other texts need other widths.
    LocStrings().LocalizeForm(this);
    FitFixedSize();
}

TTablePropertiesForm::~TTablePropertiesForm() = default;

TTablePropertiesForm* TTablePropertiesForm::Of(TCADApplication& app, bool create) {
    // Gives null when the application returns no form or a form of another type, so the result has
    // to be tested, above all with create false.
    return dynamic_cast<TTablePropertiesForm*>(app.GetDialogForm("TTablePropertiesForm", create));
}

// A missing property converts to 0, the same answer as for a null control.
int TTablePropertiesForm::TagOf(const QObject* control) { return control ? control->property("Tag").toInt() : 0; }

// Styles may be null, and so may this result; the callers here test it and then go without lists
// or dialogs.
TStylesManager* TTablePropertiesForm::StylesManager() const { return Styles ? Styles->StylesManager : nullptr; }

const TColorTable* TTablePropertiesForm::ColorTable() const {
    TStylesManager* sm = StylesManager();
    // Points into the styles manager, so it is valid no longer than that object and is fetched
    // anew for each use.
    return sm ? &sm->ColorTable : nullptr;
}

// The single gate for outgoing events. It drops them while the form is filling its own controls,
// which would otherwise send shown values back as edits, and it tolerates an event without a
// handler.
void TTablePropertiesForm::Report(const std::function<void(QObject*)>& event, QObject* sender) const {
    if (!Updating && event) event(sender);
}

// Lists and colour tables are filled first and entries selected after that, since a selection
// needs its entry to exist. The border controls are set from FBorderAttr, so the last chosen
// border look returns with the window.
void TTablePropertiesForm::showEvent(QShowEvent* event) {
    FillLists();
    if (Styles) {
        const QSignalBlocker b(icbBordersStyle);
        FillLineStyleList(*icbBordersStyle, Styles->LineStyles);
    }
    for (TColorField* f : {ccbFillColor, ccbTextColor, ccbBordersColor}) f->SetTable(ColorTable());
    ccbBordersColor->SetIndex(FBorderAttr.Attr.Color);
    icbBordersWidth->setCurrentIndex(EntryOfLineWidth(FBorderAttr.Attr.LineWidth));
    SelectLineStyle(*icbBordersStyle, FBorderAttr.Attr.LineStyle);
    // The fixed size follows the filled lists, so that the window shows them whole.
    FitFixedSize();
    TAppChildForm::showEvent(event);
}

void TTablePropertiesForm::FitFixedSize() {
    // The layout takes the controls' filled content first (its request is still pending).
    layout()->activate();
    // The size hint is raised to at least 468 x 386: a hint of 500 x 300 gives 500 x 386.
    setFixedSize(sizeHint().expandedTo(QSize(468, 386)));
}

void TTablePropertiesForm::FillLists() {
    const QString noStyle = Styles ? QString::fromStdString(Styles->NoStyleText) : Tr("<без стиля>");
    // Refills a list and restores the selection by text, because indexes shift when names are
    // added or removed. A name that has gone gives -1, no selection. Empty text, from no selection
    // or from a blank first entry, gives -1 as well. The blocker hides the passing states from
    // listeners.
    const auto refill = [](QComboBox& list, const QString& first, const TNamedObjectsCollection* items, int from) {
        const QSignalBlocker b(&list);
        const QString was = list.currentIndex() >= 0 ? list.currentText() : QString();
        list.clear();
        list.addItem(first);
        // Without a styles manager the list holds its first entry alone.
        if (items)
            for (int i = from; i < items->Count(); ++i) list.addItem(QString::fromStdString(items->GetObjectName(i)));
        list.setCurrentIndex(was.isEmpty() ? -1 : list.findText(was));
    };
    TStylesManager* sm = StylesManager();
    // Starting from 1 leaves out the collection's own entry 0, whose place is taken by the text
    // added first. List indexes and collection indexes thus stay equal.
    refill(*cbxCellsStyle, noStyle, sm ? &sm->TableCellStyles : nullptr, 1);
    refill(*cbxTextStyle, noStyle, sm ? &sm->TextStyles : nullptr, 1);
    refill(*cbxValueFormat, QString(), sm ? &sm->ValueFormats : nullptr, 1);
}

// The add buttons are not touched here and stay available.
void TTablePropertiesForm::UpdateCommands(bool rowsDel, bool columnsDel, bool merge, bool split) {
    btnDeleteRow->setEnabled(rowsDel);
    btnDeleteColumn->setEnabled(columnsDel);
    btnMergeCells->setEnabled(merge);
    btnSplitCells->setEnabled(split);
}

void TTablePropertiesForm::UpdateTableInfo(const TPLTable& t) {
    // The former value is restored at the end instead of false, so that a call made while another
    // update is running does not open the gate too early.
    const bool was = Updating;
    Updating = true;
    ShowNumber(*ceTableWidth, t.Width());
    ShowNumber(*ceTableHeight, t.Height());
    gbxBreak->setChecked(t.BreakToParts());
    if (t.BreakToParts()) {
        ShowNumber(*cePartsHeight, t.BreakHeight());
        ShowNumber(*cePartsOffset, t.PartsOffset());
        cbxPartsPlacement->setCurrentIndex(t.PartsPlacement());
        chbxRepeatHeaders->setChecked(t.RepeatHeaders());
        chbxRepeatFooters->setChecked(t.RepeatFooters());
    } else {
        // For an unbroken table this offers a starting height: the stored break height if there is
        // one, otherwise the full height. With no break height and a table 120 high the edit shows
        // 120. The other part controls keep what they showed before.
        ShowNumber(*cePartsHeight, t.BreakHeight() > Tiny ? t.BreakHeight() : t.Height());
    }
    Updating = was;
}

// Shows the common values of the selected cells, with the first cell as the reference. The row
// range decides the row kind list; the last two parameters are not used. An empty selection is
// allowed and disables the cell controls, but the pointers in a filled one must not be null.
void TTablePropertiesForm::UpdateCellsInfo(const TPLTable& t, const std::vector<TPLTableCell*>& cells, int firstRow,
                                           int lastRow, int, int) {
    const bool was = Updating;
    Updating = true;
    // The row kind: the kinds a single row may take between its neighbours.
    cbxRowType->clear();
    // A row kind is offered for exactly one existing row; several rows or an index out of range
    // empty and disable the list.
    if (firstRow == lastRow && firstRow >= 0 && firstRow < t.RowsNumber()) {
        const int own = t.GetRow(firstRow)->CellsType();
        // A lone row has no neighbours to respect and may take any kind from title to footer.
        int lo = cctTitleRow, hi = cctFooterRow;
        if (t.RowsNumber() >= 2) {
            lo = firstRow > 0 ? t.GetRow(firstRow - 1)->CellsType() : cctTitleRow;
            hi = firstRow + 1 < t.RowsNumber() ? t.GetRow(firstRow + 1)->CellsType() : cctFooterRow;
            // Row kinds are kept in rising order down the table, so the neighbours limit the
            // choice: between a header and a footer row, header, data and footer are offered.
            // Widening by the row's own kind keeps it in the list even when the neighbours would
            // exclude it.
            lo = std::min(lo, own);
            hi = std::max(hi, own);
        }
        // The kind is stored as item data because the list may start above the title kind; index 0
        // is then another kind, and the selection has to go through findData.
        for (int k = lo; k <= hi && k <= cctFooterRow; ++k) cbxRowType->addItem(Tr(RowKinds[k]), k);
        cbxRowType->setCurrentIndex(cbxRowType->findData(own));
        cbxRowType->setEnabled(true);
    } else {
        cbxRowType->setCurrentIndex(-1);
        cbxRowType->setEnabled(false);
    }

    // The values of the first cell; every further cell that differs makes a value mixed.
    struct {
        // The start values mean nothing to show: -1 for flags, alignments and colours, and -100
        // for the angle, where -1 would be a possible angle.
        double width = 0, height = 0, marginH = 0, marginV = 0, angle = -100;
        std::string style, textStyle, format;
        int alignH = -1, alignV = -1, wrap = -1, filled = -1, fill = -1, override = -1, color = -1;
    } v;
    const TPLTableCell* first = cells.empty() ? nullptr : cells.front();
    if (first) {
        v.style = first->CellStyle()->Name();
        v.width = first->Width();
        v.height = first->Height();
        v.textStyle = first->TextStyle();
        v.format = first->CellFormat();
        v.alignH = first->HorAlignment();
        v.alignV = first->VertAlignment();
        v.wrap = first->WordWrap();
        v.filled = first->Filled();
        // A colour counts only while its flag is on; otherwise -1 leaves the field blank.
        v.fill = first->Filled() ? first->FillColor() : -1;
        v.override = first->TextColorOverride();
        v.color = first->TextColorOverride() ? first->TextColor() : -1;
        v.marginH = first->HorizontalMargins();
        v.marginV = first->VerticalMargins();
        v.angle = first->TextAngle();
    }
    // Once sizes differ, -1 is held and no later cell can bring a value back: 20, 20, 35, 20 ends
    // as -1 and shows as empty. A held 0 also stays, with the same empty display.
    const auto mixSize = [](double& held, double value) {
        if (held > Tiny && std::fabs(held - value) > Tiny) held = -1;
    };
    // Flag and colour are mixed separately. Two filled cells with colours 3 and 5 keep flag 1 and
    // get colour -1, so the box is checked and the field blank. One filled and one unfilled cell
    // make both -1, whichever comes first.
    const auto mixFlag = [](int& flag, int& color, bool on, int value) {
        if (on && flag == 0) flag = -1;
        if (on && color != value) color = -1;
        if (!on && flag == 1) flag = color = -1;
    };
    for (std::size_t i = 1; i < cells.size(); ++i) {
        const TPLTableCell& c = *cells[i];
        mixSize(v.width, c.Width());
        mixSize(v.height, c.Height());
        // Sizes are compared for each cell, the rest only if the cell has another style object
        // than the first one. Cells that share the style object are taken to agree in the settings
        // below, which saves comparing them in a large selection.
        if (c.CellStyle() == first->CellStyle()) continue;
        v.style.clear();
        if (c.TextStyle() != v.textStyle) v.textStyle.clear();
        if (c.CellFormat() != v.format) v.format.clear();
        if (c.HorAlignment() != v.alignH) v.alignH = -1;
        if (c.VertAlignment() != v.alignV) v.alignV = -1;
        if (static_cast<int>(c.WordWrap()) != v.wrap) v.wrap = -1;
        mixFlag(v.filled, v.fill, c.Filled(), c.FillColor());
        mixFlag(v.override, v.color, c.TextColorOverride(), c.TextColor());
        mixSize(v.marginH, c.HorizontalMargins());
        mixSize(v.marginV, c.VerticalMargins());
        // The test against -100 keeps a mixed angle mixed, even if a later cell matches the first
        // again.
        if (v.angle > -100 && std::fabs(v.angle - c.TextAngle()) > Tiny) v.angle = -100;
    }

    ShowNumber(*ceCellsWidth, v.width);
    ShowNumber(*ceCellsHeight, v.height);
    ShowNumber(*ceCellsMarginsH, v.marginH);
    ShowNumber(*ceCellsMarginsV, v.marginV);
    // An empty name, which also marks mixed values, selects nothing, and so does a name that is
    // not in the list.
    const auto showName = [](QComboBox& list, const std::string& name) {
        list.setCurrentIndex(name.empty() ? -1 : list.findText(QString::fromStdString(name)));
    };
    showName(*cbxCellsStyle, v.style);
    showName(*cbxTextStyle, v.textStyle);
    showName(*cbxValueFormat, v.format);
    for (int i = 0; i < 3; ++i) {
        // The mixed value -1 equals no position, so none of the three buttons is pressed.
        btnAlignH[i]->setChecked(v.alignH == i);
        btnAlignV[i]->setChecked(v.alignV == i);
    }
    // Rounding lets a value such as 89.9999 find the entry "90". An angle without an entry, such
    // as 45, selects nothing.
    cbxTextAngle->setCurrentIndex(
        v.angle < -90 ? -1 : cbxTextAngle->findText(QString::fromStdString(FloatToGeneral(std::round(v.angle)))));
    chbxWordWrap->setChecked(v.wrap == 1);
    ShowColor(*chbxFillColor, *ccbFillColor, v.filled, v.fill);
    ShowColor(*chbxTextColor, *ccbTextColor, v.override, v.color);
    // Without a cell the cell-level controls have nothing to change.
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbxCellsStyle, cbxTextStyle, ceCellsMarginsH, ceCellsMarginsV, cbxTextAngle,
                                         chbxWordWrap, cbxValueFormat, chbxFillColor, chbxTextColor, btnAlignH[0],
                                         btnAlignH[1], btnAlignH[2], btnAlignV[0], btnAlignV[1], btnAlignV[2]})
        w->setEnabled(first != nullptr);
    for (QToolButton* b : btnBorders) b->setEnabled(first != nullptr);
    Updating = was;
}

// The field is cleared after the reset to index 0, so it stays blank unless a colour is set at the
// end. A mixed flag of -1 shows as an unchecked box with a disabled field; a checked box with
// colour -1 leaves an enabled blank field.
void TTablePropertiesForm::ShowColor(QCheckBox& box, TColorField& field, int filled, int color) {
    field.SetTable(ColorTable());
    field.SetIndex(0);
    field.Box()->clear();
    const bool on = filled == 1;
    box.setChecked(on);
    field.setEnabled(on);
    if (on && color >= 0) field.SetIndex(color);
}

// Loads the chosen style into cs, shows it and reports once for the whole change.
void TTablePropertiesForm::CellsStyleChosen(int index) {
    TStylesManager* sm = StylesManager();
    if (!sm || index < 0) return;
    const std::string name = index == 0 ? std::string() : cbxCellsStyle->itemText(index).toStdString();
    std::shared_ptr<TTableCellStyle> style = sm->GetTableCellStyle(name);
    // Replaces the entire record, borders included, so earlier single changes in cs are dropped.
    // When the manager returns no style, the settings of a default style serve instead, and the
    // name is cleared to mark that no style applies.
    cs = style ? style->Settings() : TTableCellStyle().Settings();
    if (!style) cs.StyleName.clear();
    const bool was = Updating;
    Updating = true;
    ShowCellSettings();
    // Restored before the report, since Report stays silent while Updating is set.
    Updating = was;
    Report(OnStyleChange, cbxCellsStyle);
}

void TTablePropertiesForm::ShowCellSettings() {
    // An empty name selects entry 0, and so does a name missing from the list, as findText returns
    // -1 and max raises it to 0. Here the selection shows a definite setting, whereas
    // UpdateCellsInfo uses -1 for mixed cells.
    cbxTextStyle->setCurrentIndex(
        cs.TxtStyle.empty() ? 0 : std::max(0, cbxTextStyle->findText(QString::fromStdString(cs.TxtStyle))));
    for (int i = 0; i < 3; ++i) {
        btnAlignH[i]->setChecked(cs.TextAlignmentH == i);
        btnAlignV[i]->setChecked(cs.TextAlignmentV == i);
    }
    ShowNumber(*ceCellsMarginsH, cs.HorizontalMargins);
    ShowNumber(*ceCellsMarginsV, cs.VerticalMargins);
    // The angle is looked up without rounding, so it has to match one of the three list texts to
    // be selected.
    cbxTextAngle->setCurrentIndex(cbxTextAngle->findText(QString::fromStdString(FloatToGeneral(cs.TxtAngle))));
    chbxWordWrap->setChecked(cs.WordWrap);
    cbxValueFormat->setCurrentIndex(
        cs.ValueFormat.empty() ? 0 : std::max(0, cbxValueFormat->findText(QString::fromStdString(cs.ValueFormat))));
    ShowColor(*chbxFillColor, *ccbFillColor, cs.Filled, cs.FillColor);
    ShowColor(*chbxTextColor, *ccbTextColor, cs.TxtColorOverride, cs.TextColor);
}

void TTablePropertiesForm::MarginEntered(TCalcEdit& e) {
    // A margin is a size: a negative entry is taken as its size.
    double v = EditNumber(e);
    if (v < 0) {
        v = -v;
        // The edit is rewritten to match the value used: an entry of -2.5 is shown and stored as
        // 2.5.
        e.Edit()->setText(QString::fromStdString(FormatFloat("0.##", v)));
    }
    // Set even when the method leaves early below, so that the calculator's closing check compares
    // with the text now in the edit.
    e.setProperty("Shown", e.Edit()->text());
    if (Updating) return;
    (&e == ceCellsMarginsH ? cs.HorizontalMargins : cs.VerticalMargins) = static_cast<float>(v);
    Report(OnStyleChange, &e);
}

void TTablePropertiesForm::BorderClick(int button) {
    if (button < 0 || button >= 10) return;
    // Set anew on each click, so that the disabled state from button 7 does not carry over to the
    // next button.
    FBorderAttr.Enable = button != 7;
    // The copy holds the colour, width and line style last chosen; earlier borders in cs keep the
    // look they were given.
    const TCellBorderAttr b = FBorderAttr;
    switch (button) {
        // Buttons 0 and 7 both write all six borders and differ in the Enable flag alone: 0 turns
        // them on, 7 turns them off.
        case 0:
        case 7:
            cs.InsideBorders = {b, b};
            cs.OutsideBorders = {b, b, b, b};
            break;
        // The outside and inside buttons write their own group and leave the other group in cs as
        // it was.
        case 1: cs.OutsideBorders = {b, b, b, b}; break;
        case 2: cs.InsideBorders = {b, b}; break;
        // Buttons 3 to 6 set the outside borders 0 to 3 in the order left, right, bottom, top, the
        // same order as the bits in BorderPicture.
        case 3: cs.OutsideBorders[0] = b; break;
        case 4: cs.OutsideBorders[1] = b; break;
        case 5: cs.OutsideBorders[2] = b; break;
        case 6: cs.OutsideBorders[3] = b; break;
        // Inside borders are stored with the vertical first and the horizontal second, while the
        // buttons come the other way round; hence 8 goes to index 1 and 9 to index 0.
        case 8: cs.InsideBorders[1] = b; break;
        case 9: cs.InsideBorders[0] = b; break;
    }
    // The sender has the shared border tag, so a handler learns which borders changed from cs and
    // not from the tag.
    Report(OnStyleChange, btnBorders[button]);
}

}  // namespace cvp
