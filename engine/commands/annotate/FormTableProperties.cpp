#include "engine/commands/annotate/FormTableProperties.h"

#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/PanelWidgets.h"
#include "engine/forms/GridRows.h"
#include "engine/forms/styles/StyleControls.h"
#include "engine/views/CalcEdit.h"
#include "infrastructure/uloc.h"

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

namespace cvp {

namespace {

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

QIcon Picture(TPicture kind) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor ink(0x30, 0x30, 0x30), mark(0x3A, 0x6E, 0xC8), del(0xC8, 0x30, 0x30);
    const auto grid = [&](int cols, int rows) {
        p.setPen(QPen(ink, 1));
        const int w = 15, h = 12, x0 = 2, y0 = 2;
        p.drawRect(x0, y0, w, h);
        for (int c = 1; c < cols; ++c) p.drawLine(x0 + c * w / cols, y0, x0 + c * w / cols, y0 + h);
        for (int r = 1; r < rows; ++r) p.drawLine(x0, y0 + r * h / rows, x0 + w, y0 + r * h / rows);
    };
    const auto sign = [&](bool plus, const QColor& c) {
        p.setPen(QPen(c, 2));
        p.drawLine(12, 16, 18, 16);
        if (plus) p.drawLine(15, 13, 15, 19);
    };
    switch (kind) {
        case TPicture::AddRow:
        case TPicture::DeleteRow:
            p.fillRect(3, 7, 14, 4, mark);
            grid(3, 3);
            sign(kind == TPicture::AddRow, kind == TPicture::AddRow ? mark : del);
            break;
        case TPicture::AddColumn:
        case TPicture::DeleteColumn:
            p.fillRect(7, 3, 5, 11, mark);
            grid(3, 3);
            sign(kind == TPicture::AddColumn, kind == TPicture::AddColumn ? mark : del);
            break;
        case TPicture::Merge:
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
    const QLine all[6] = {{3, 3, 3, 17}, {17, 3, 17, 17}, {3, 17, 17, 17},
                          {3, 3, 17, 3}, {10, 3, 10, 17}, {3, 10, 17, 10}};
    p.setPen(QPen(QColor(0xA8, 0xA8, 0xA8), 1, Qt::DotLine));
    for (const QLine& l : all) p.drawLine(l);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
    for (int i = 0; i < 6; ++i)
        if (lines & (1u << i)) p.drawLine(all[i]);
    return QIcon(pm);
}

QToolButton* PictureButton(QWidget* parent, const QIcon& icon, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(26, 26);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (hint) b->setToolTip(Tr(hint));
    return b;
}

TCalcEdit* NumberEdit(QWidget* parent, const char* name) {
    auto* e = new TCalcEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(84);
    return e;
}

}  // namespace

TTablePropertiesForm::TTablePropertiesForm(QWidget* parentForm) : TAppChildForm(parentForm) {
    setObjectName("TablePropertiesForm");
    setWindowTitle(Tr("Редактирование таблицы"));

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(right);

    // --- the table ---------------------------------------------------------------------------------
    auto* size = new QGroupBox(Tr("  Размеры таблицы "), this);
    auto* sg = new QGridLayout(size);
    ceTableWidth = NumberEdit(size, "ceTableWidth");
    ceTableHeight = NumberEdit(size, "ceTableHeight");
    chbxLockAspect = new QCheckBox(Tr("Сохранять пропорции"), size);
    gbxBreak = new QGroupBox(Tr("Разбивать на части "), size);
    gbxBreak->setObjectName("gbxBreak");
    gbxBreak->setCheckable(true);
    gbxBreak->setChecked(false);
    auto* bg = new QGridLayout(gbxBreak);
    cePartsHeight = NumberEdit(gbxBreak, "cePartsHeight");
    cePartsOffset = NumberEdit(gbxBreak, "cePartsOffset");
    cbxPartsPlacement = new QComboBox(gbxBreak);
    for (const char* e : {"слева", "справа", "снизу", "сверху"}) cbxPartsPlacement->addItem(Tr(e));
    cbxPartsPlacement->setCurrentIndex(FModel.PartsPlacement);
    chbxRepeatHeaders = new QCheckBox(Tr("Повторять заголовки"), gbxBreak);
    chbxRepeatFooters = new QCheckBox(Tr("Повторять нижние обозначения"), gbxBreak);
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
    ceCellsWidth = NumberEdit(cellsSize, "ceCellsWidth");
    ceCellsHeight = NumberEdit(cellsSize, "ceCellsHeight");
    btnSetCellsWidth = PictureButton(cellsSize, Picture(TPicture::SetWidth), "Установить ширину ячеек");
    btnSetCellsHeight = PictureButton(cellsSize, Picture(TPicture::SetHeight), "Установить высоту ячеек");
    AddGridRows(*cg, 0,
                {{"Ширина", ceCellsWidth, "мм", btnSetCellsWidth}, {"Высота", ceCellsHeight, "мм", btnSetCellsHeight}});
    left->addWidget(cellsSize);

    auto* rowKind = new QHBoxLayout;
    rowKind->addWidget(TextLabel(this, "Тип строки"));
    cbxRowType = new QComboBox(this);
    cbxRowType->setObjectName("cbxRowType");
    rowKind->addWidget(cbxRowType, 1);
    left->addLayout(rowKind);

    auto* actions = new QHBoxLayout;
    btnAddRow = PictureButton(this, Picture(TPicture::AddRow), "Добавить строку");
    btnDeleteRow = PictureButton(this, Picture(TPicture::DeleteRow), "Удалить строку");
    btnAddColumn = PictureButton(this, Picture(TPicture::AddColumn), "Добавить столбец");
    btnDeleteColumn = PictureButton(this, Picture(TPicture::DeleteColumn), "Удалить столбец");
    btnMergeCells = PictureButton(this, Picture(TPicture::Merge), "Объединить ячейки");
    btnSplitCells = PictureButton(this, Picture(TPicture::Split), "Разбить ячейки");
    const std::pair<QToolButton*, int> tagged[] = {
        {btnAddRow, tabletag::AddRow},       {btnDeleteRow, tabletag::DeleteRow},
        {btnAddColumn, tabletag::AddColumn}, {btnDeleteColumn, tabletag::DeleteColumn},
        {btnMergeCells, tabletag::Merge},    {btnSplitCells, tabletag::Split}};
    for (const auto& [b, tag] : tagged) {
        actions->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, tag] { FModel.ActionClick(tag); });
    }
    actions->addStretch(1);
    left->addLayout(actions);
    left->addStretch(1);

    // --- the cells -----------------------------------------------------------------------------------
    auto* styles = new QGridLayout;
    cbxCellsStyle = new QComboBox(this);
    cbxCellsStyle->setObjectName("cbxCellsStyle");
    cbxTextStyle = new QComboBox(this);
    cbxTextStyle->setObjectName("cbxTextStyle");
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
    const TPicture hp[] = {TPicture::AlignLeft, TPicture::AlignCenterH, TPicture::AlignRight};
    const TPicture vp[] = {TPicture::AlignBottom, TPicture::AlignCenterV, TPicture::AlignTop};
    const char* hh[] = {"По левому краю", "По центру", "По правому краю"};
    const char* vh[] = {"По нижнему краю", "По центру", "По верхнему краю"};
    for (int i = 0; i < 3; ++i) {
        btnAlignH[i] = PictureButton(align, Picture(hp[i]), hh[i]);
        btnAlignV[i] = PictureButton(align, Picture(vp[i]), vh[i]);
        for (QToolButton* b : {btnAlignH[i], btnAlignV[i]}) b->setCheckable(true);
        ag->addWidget(btnAlignH[i], 0, i);
        ag->addWidget(btnAlignV[i], 1, i);
        connect(btnAlignH[i], &QToolButton::clicked, this, [this, i] { FModel.AlignHChosen(i); });
        connect(btnAlignV[i], &QToolButton::clicked, this, [this, i] { FModel.AlignVChosen(i); });
    }
    alignMargins->addWidget(align);
    auto* margins = new QGroupBox(Tr(" Отступы "), this);
    auto* mg = new QGridLayout(margins);
    ceCellsMarginsH = NumberEdit(margins, "ceCellsMarginsH");
    ceCellsMarginsV = NumberEdit(margins, "ceCellsMarginsV");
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
    for (const std::string& a : TTablePropertiesModel::Angles()) cbxTextAngle->addItem(QString::fromStdString(a));
    chbxWordWrap = new QCheckBox(Tr("Перенос по словам"), this);
    cbxValueFormat = new QComboBox(this);
    btnValueFormats = new QToolButton(this);
    btnValueFormats->setText("...");
    chbxFillColor = new QCheckBox(Tr("Цвет фона"), this);
    ccbFillColor = new TColorField(this);
    chbxTextColor = new QCheckBox(Tr("Цвет текста"), this);
    ccbTextColor = new TColorField(this);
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
        btnBorders[i] = PictureButton(borders, BorderPicture(lines[i]), nullptr);
        btnBorders[i]->setObjectName(names[i]);
        btnBorders[i]->setFixedSize(22, 22);
        buttons->addWidget(btnBorders[i]);
        connect(btnBorders[i], &QToolButton::clicked, this, [this, i] { FModel.BorderClick(i); });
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
    // when the calculator closes with another value than the model holds.
    const auto entered = [this](TCalcEdit* e, std::string& held, std::function<void()> report) {
        connect(e->Edit(), &QLineEdit::editingFinished, this, [e, report] {
            if (!e->Edit()->isModified()) return;
            e->Edit()->setModified(false);
            report();
        });
        e->OnCloseUp = [e, &held, report] {
            if (e->Edit()->text().toStdString() != held) report();
        };
    };
    const std::pair<TCalcEdit*, std::pair<std::string*, int>> tableEdits[] = {
        {ceTableWidth, {&FModel.TableWidth, tabletag::TableWidth}},
        {ceTableHeight, {&FModel.TableHeight, tabletag::TableHeight}},
        {cePartsHeight, {&FModel.PartsHeight, tabletag::PartsHeight}},
        {cePartsOffset, {&FModel.PartsOffset, tabletag::PartsOffset}}};
    for (const auto& [e, field] : tableEdits) {
        std::string* held = field.first;
        const int tag = field.second;
        entered(e, *held, [this, e, held, tag] {
            *held = e->Edit()->text().toStdString();
            FModel.TableEdited(tag);
        });
    }
    const std::pair<QCheckBox*, std::pair<bool*, int>> tableChecks[] = {
        {chbxLockAspect, {&FModel.LockAspect, tabletag::LockAspect}},
        {chbxRepeatHeaders, {&FModel.RepeatHeaders, tabletag::RepeatHeaders}},
        {chbxRepeatFooters, {&FModel.RepeatFooters, tabletag::RepeatFooters}}};
    for (const auto& [b, field] : tableChecks) {
        bool* held = field.first;
        const int tag = field.second;
        connect(b, &QCheckBox::clicked, this, [this, b, held, tag] {
            *held = b->isChecked();
            FModel.TableEdited(tag);
        });
    }
    connect(gbxBreak, &QGroupBox::clicked, this, [this] {
        FModel.Break = gbxBreak->isChecked();
        FModel.TableEdited(tabletag::Break);
    });
    connect(cbxPartsPlacement, &QComboBox::activated, this, [this](int i) {
        FModel.PartsPlacement = i;
        FModel.TableEdited(tabletag::PartsPlacement);
    });
    for (TCalcEdit* e : {ceCellsWidth, ceCellsHeight})
        connect(e->Edit(), &QLineEdit::textEdited, this, [this, e](const QString& text) {
            (e == ceCellsWidth ? FModel.CellsWidth : FModel.CellsHeight) = text.toStdString();
        });
    connect(btnSetCellsWidth, &QToolButton::clicked, this, [this] {
        FModel.CellsWidth = ceCellsWidth->Edit()->text().toStdString();
        FModel.TableEdited(tabletag::SetCellsWidth);
    });
    connect(btnSetCellsHeight, &QToolButton::clicked, this, [this] {
        FModel.CellsHeight = ceCellsHeight->Edit()->text().toStdString();
        FModel.TableEdited(tabletag::SetCellsHeight);
    });
    connect(cbxRowType, &QComboBox::activated, this, [this](int i) { FModel.RowKindChosen(i); });

    connect(cbxCellsStyle, &QComboBox::activated, this, [this](int i) { CellsStyleChosen(i); });
    connect(cbxTextStyle, &QComboBox::activated, this, [this](int i) { FModel.TextStyleChosen(i); });
    entered(ceCellsMarginsH, FModel.MarginH,
            [this] { FModel.MarginEntered(true, ceCellsMarginsH->Edit()->text().toStdString()); });
    entered(ceCellsMarginsV, FModel.MarginV,
            [this] { FModel.MarginEntered(false, ceCellsMarginsV->Edit()->text().toStdString()); });
    connect(cbxTextAngle, &QComboBox::activated, this, [this](int i) { FModel.AngleChosen(i); });
    connect(chbxWordWrap, &QCheckBox::clicked, this, [this](bool on) { FModel.WordWrapToggled(on); });
    connect(cbxValueFormat, &QComboBox::activated, this, [this](int i) { FModel.ValueFormatChosen(i); });
    connect(chbxFillColor, &QCheckBox::clicked, this, [this](bool on) { FModel.FillToggled(on); });
    connect(chbxTextColor, &QCheckBox::clicked, this, [this](bool on) { FModel.TextColorToggled(on); });
    ccbFillColor->Picked = [this](int i) { FModel.FillColorPicked(i); };
    ccbTextColor->Picked = [this](int i) { FModel.TextColorPicked(i); };
    ccbBordersColor->Picked = [this](int i) { FModel.FBorderAttr.Attr.Color = static_cast<std::uint8_t>(i); };
    connect(icbBordersWidth, &QComboBox::activated, this,
            [this](int i) { FModel.FBorderAttr.Attr.LineWidth = LineWidthOfEntry(i); });
    connect(icbBordersStyle, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            FModel.FBorderAttr.Attr.LineStyle = static_cast<std::uint16_t>(icbBordersStyle->itemData(i).toInt());
    });
    connect(btnTextStyles, &QToolButton::clicked, this, [this] {
        if (TStylesManager* sm = StylesManager()) {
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
    FModel.OnChanged = [this] { Refresh(); };
    Events.OnChangeTableCellStylesList = [this] { FillLists(); };
    Events.OnChangeTextStylesList = [this] { FillLists(); };
    Events.OnChangeFormatsList = [this] { FillLists(); };
    LocStrings().LocalizeForm(this);
    FitFixedSize();
}

TTablePropertiesForm::~TTablePropertiesForm() { FModel.OnChanged = nullptr; }

TTablePropertiesForm* TTablePropertiesForm::Of(TCADApplication& app, bool create) {
    return dynamic_cast<TTablePropertiesForm*>(app.GetDialogForm("TTablePropertiesForm", create));
}

TStylesManager* TTablePropertiesForm::StylesManager() const { return Styles ? Styles->StylesManager : nullptr; }

const TColorTable* TTablePropertiesForm::ColorTable() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->ColorTable : nullptr;
}

void TTablePropertiesForm::TakeStyles() {
    FModel.Styles = StylesManager();
    FModel.NoStyleText = Styles ? Styles->NoStyleText : LocStrings().L("<без стиля>");
}

void TTablePropertiesForm::showEvent(QShowEvent* event) {
    FillLists();
    if (Styles) {
        const QSignalBlocker b(icbBordersStyle);
        FillLineStyleList(*icbBordersStyle, Styles->LineStyles);
    }
    for (TColorField* f : {ccbFillColor, ccbTextColor, ccbBordersColor}) f->SetTable(ColorTable());
    ccbBordersColor->SetIndex(FModel.FBorderAttr.Attr.Color);
    icbBordersWidth->setCurrentIndex(EntryOfLineWidth(FModel.FBorderAttr.Attr.LineWidth));
    SelectLineStyle(*icbBordersStyle, FModel.FBorderAttr.Attr.LineStyle);
    // The fixed size follows the filled lists, so that the window shows them whole.
    FitFixedSize();
    TAppChildForm::showEvent(event);
}

void TTablePropertiesForm::FitFixedSize() {
    // The layout takes the controls' filled content first (its request is still pending).
    layout()->activate();
    setFixedSize(sizeHint().expandedTo(QSize(468, 386)));
}

void TTablePropertiesForm::FillLists() {
    TakeStyles();
    FModel.FillLists();
}

void TTablePropertiesForm::Refresh() {
    if (FRefreshing) return;
    FRefreshing = true;
    const TTablePropertiesModel& m = FModel;
    btnDeleteRow->setEnabled(m.CanDeleteRow);
    btnDeleteColumn->setEnabled(m.CanDeleteColumn);
    btnMergeCells->setEnabled(m.CanMerge);
    btnSplitCells->setEnabled(m.CanSplit);

    ShowEditText(*ceTableWidth, m.TableWidth);
    ShowEditText(*ceTableHeight, m.TableHeight);
    chbxLockAspect->setChecked(m.LockAspect);
    gbxBreak->setChecked(m.Break);
    ShowEditText(*cePartsHeight, m.PartsHeight);
    ShowEditText(*cePartsOffset, m.PartsOffset);
    cbxPartsPlacement->setCurrentIndex(m.PartsPlacement);
    chbxRepeatHeaders->setChecked(m.RepeatHeaders);
    chbxRepeatFooters->setChecked(m.RepeatFooters);
    ShowEditText(*ceCellsWidth, m.CellsWidth);
    ShowEditText(*ceCellsHeight, m.CellsHeight);
    ShowList(*cbxRowType, m.RowKindTexts, m.RowKindIndex);
    for (int i = 0; i < cbxRowType->count(); ++i) cbxRowType->setItemData(i, m.RowKinds[static_cast<std::size_t>(i)]);
    cbxRowType->setEnabled(m.RowKindEnabled);

    ShowList(*cbxCellsStyle, m.CellStyles, m.CellStyleIndex);
    ShowList(*cbxTextStyle, m.TextStyles, m.TextStyleIndex);
    ShowList(*cbxValueFormat, m.ValueFormats, m.ValueFormatIndex);
    ShowEditText(*ceCellsMarginsH, m.MarginH);
    ShowEditText(*ceCellsMarginsV, m.MarginV);
    for (int i = 0; i < 3; ++i) {
        btnAlignH[i]->setChecked(m.AlignH == i);
        btnAlignV[i]->setChecked(m.AlignV == i);
    }
    cbxTextAngle->setCurrentIndex(m.AngleIndex);
    chbxWordWrap->setChecked(m.WordWrap);
    ShowColor(*chbxFillColor, *ccbFillColor, m.Filled, m.FillColorShown);
    ShowColor(*chbxTextColor, *ccbTextColor, m.TextColorOverride, m.TextColorShown);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbxCellsStyle, cbxTextStyle, ceCellsMarginsH, ceCellsMarginsV, cbxTextAngle,
                                         chbxWordWrap, cbxValueFormat, chbxFillColor, chbxTextColor, btnAlignH[0],
                                         btnAlignH[1], btnAlignH[2], btnAlignV[0], btnAlignV[1], btnAlignV[2]})
        w->setEnabled(m.CellControlsEnabled);
    for (QToolButton* b : btnBorders) b->setEnabled(m.CellControlsEnabled);
    FRefreshing = false;
}

void TTablePropertiesForm::ShowColor(QCheckBox& box, TColorField& field, bool on, int color) {
    field.SetTable(ColorTable());
    field.SetIndex(0);
    field.Box()->clear();
    box.setChecked(on);
    field.setEnabled(on);
    if (color >= 0) field.SetIndex(color);
}

}  // namespace cvp
