/*
 * Edits the table-cell styles of the active drawing and previews the selected one as a block of
 * two by two cells. The controls write straight into the selected style and then call Edited(),
 * which applies the button rule of the base. The preview is drawn from cached values:
 * CalcTextPosition() places the word and ShowColors() picks the colours, so a setter that affects
 * either must be followed by the matching call. The border controls differ, as they only set up
 * FBorderAttr, which the border buttons then stamp onto chosen borders. When the list is refilled,
 * ListFilled() refills the name lists before ShowStyle() selects entries in them.
 */
#include "engine/forms/styles/FormTableCellStyles.h"

#include "engine/annotation/StylesManager.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/forms/GridRows.h"
#include "engine/forms/styles/StyleControls.h"
#include "infrastructure/uloc.h"
#include "platform/Format.h"
#include "platform/FormatFloat.h"
#include "platform/Utf8.h"
#include "infrastructure/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace cvp {

namespace {

// The preview block: two by two cells of 75 x 30 from (37, 10).
constexpr int kLeft = 37, kTop = 10, kCellW = 75, kCellH = 30;
// The preview word is as high as this many pixels.
constexpr double kWordHeight = 10;
// The least symbol height the preview scales by, so that a zero height stays finite.
constexpr double kLeastSymbolHeight = 1e-9;

// Leaves all drawing to the form, which holds the style and the cached positions and colours. The
// form is kept by reference, so it has to outlive the box; the box sits inside the form's
// Editors().
class TPreviewBox : public QWidget {
public:
    // The fixed size centres the block: 37 + 2 * 75 + 37 = 224 across and 10 + 2 * 30 + 10 = 80
    // down.
    TPreviewBox(QWidget* parent, TTableCellStylesForm& form) : QWidget(parent), FForm(form) { setFixedSize(224, 80); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        FForm.PaintPreview(p);
    }

private:
    TTableCellStylesForm& FForm;
};

// The dash pattern of a line style in pixel lengths, dash and gap alternating; empty for solid.
QVector<qreal> Dashes(std::uint16_t pattern) {
    // These patterns are read from bit 15 down, so they begin with a dash, and a repeating one is
    // cut to a single period: 0xFFF0 gives 12 on, 4 off. The bit loop below would give 0, 4, 12, 0
    // for it.
    switch (pattern) {
        case 0x8888: return {1, 3};
        case 0xEEEE: return {3, 1};
        case 0xFCFC: return {6, 2};
        case 0xFFF0: return {12, 4};
        case 0xFFCC: return {10, 2, 2, 2};
        case 0xFF3C: return {8, 2, 4, 2};
        case 0xFCCC: return {6, 2, 2, 2, 2, 2};
        default: break;
    }
    // Any other pattern: its own runs of set and clear bits, from bit 0.
    QVector<qreal> d;
    // No alternation to describe: the empty result makes BorderPen() leave the pen solid, for 0 as
    // well as for 0xFFFF.
    if (pattern == 0xFFFF || pattern == 0) return d;
    int run = 0;
    bool on = pattern & 1;
    // Qt reads the first length as a dash, so a pattern that begins with a gap gets a dash of zero
    // length first. For example 0x00F0 becomes 0, 4, 4, 8.
    if (!on) d.push_back(0);
    for (int k = 0; k < 16; ++k) {
        const bool b = pattern & (1u << k);
        if (b == on) {
            ++run;
            continue;
        }
        d.push_back(run);
        run = 1;
        on = b;
    }
    // The loop stores a run only when the bit changes, so the last run is still pending here.
    d.push_back(run);
    // QPen needs an even number of entries. A pattern that ends in a dash is closed with a zero
    // gap: 0xF00F gives 4, 8, 4 and then 0.
    if (d.size() % 2) d.push_back(0);
    return d;
}

}  // namespace

// Builds the pages and wires the controls; no style is read here. The kind's flags give the list a
// default row, make a rename take effect without waiting for Save, let Restore undo the style
// alone and allow a merely new style to be saved.
TTableCellStylesForm::TTableCellStylesForm(QWidget* parentForm)
    : TStylesForm(parentForm, {"TTableCellStylesForm", "Стили ячеек", &TAppFormEvents::OnChangeTableCellStylesList,
                               "Стиль ", true, false, true, false}) {
    // The border attribute starts solid, width 1, colour 0 and opaque.
    FBorderAttr.Enable = true;
    // This attribute belongs to the window and not to a style, so the user's border choice
    // survives a change of the selected row.
    FBorderAttr.Attr = TPLDisplayHeader{0, 1.0f, 1, 0xFFFF};
    FillClr = palette().color(QPalette::Button);
    TxtClr = Qt::black;

    auto* lay = new QVBoxLayout(Editors());
    lay->setContentsMargins(0, 0, 0, 0);
    auto* pages = new QTabWidget(Editors());
    lay->addWidget(pages);

    auto* text = new QWidget;
    auto* tg = new QGridLayout(text);
    TxtStyleCB = new QComboBox(text);
    TxtStylesManagerBtn = new QPushButton("...", text);
    TxtStylesManagerBtn->setFixedWidth(24);
    // The order of the entries matters here and in the next list: the handlers cast the entry's
    // index straight to the alignment enum, and ShowStyle() uses the enum value as the index.
    HAlignmentCB = FixedList(text, {"левый край", "по центру", "правый край"});
    VAlignmentCB = FixedList(text, {"нижний край", "по центру", "верхний край"});
    // The range admits negative numbers so that MarginEntered() receives them and can turn them
    // positive.
    HorizMarginsCE = RealSpin(text, -1e6);
    VertMarginsCE = RealSpin(text, -1e6);
    cbxTextAngle = new QComboBox(text);
    // The texts serve as data: the handler parses the chosen text into the angle, and ShowStyle()
    // finds the entry by the angle's formatted text.
    for (const char* a : {"-90", "0", "90"}) cbxTextAngle->addItem(a);
    WordWrapChB = new QCheckBox(Tr("Перенос по словам"), text);
    cbValueFormat = new QComboBox(text);
    btnValueFormats = new QPushButton("...", text);
    btnValueFormats->setFixedWidth(24);
    auto* align = new QGroupBox(Tr("  Выравнивание  "), text);
    auto* ag = new QGridLayout(align);
    AddGridRows(*ag, 0, {{"по горизонтали", HAlignmentCB}, {"по вертикали", VAlignmentCB}});
    auto* margins = new QGroupBox(Tr("  Отступы  "), text);
    auto* mg = new QGridLayout(margins);
    AddGridRows(*mg, 0, {{"по горизонтали", HorizMarginsCE, "мм"}, {"по вертикали", VertMarginsCE, "мм"}});
    const int textEnd = AddGridRows(*tg, 0,
                                    {{"Стиль текста", TxtStyleCB, TxtStylesManagerBtn},
                                     {Span(align, 3)},
                                     {Span(margins, 3)},
                                     {"Угол поворота", cbxTextAngle},
                                     {Span(WordWrapChB, 2)},
                                     {"Форматирование", cbValueFormat, btnValueFormats}});
    tg->setRowStretch(textEnd, 1);
    pages->addTab(text, Tr("Текст"));

    auto* attrs = new QWidget;
    auto* xg = new QGridLayout(attrs);
    FillChB = new QCheckBox(Tr("Цвет фона"), attrs);
    FillColorCB = new TColorField(attrs);
    TxtColorChB = new QCheckBox(Tr("Цвет текста"), attrs);
    TxtColorCB = new TColorField(attrs);
    auto* borders = new QGroupBox(Tr("  Границы  "), attrs);
    auto* bg = new QGridLayout(borders);
    BordersColorCB = new TColorField(borders);
    BordersWidthICB = new QComboBox(borders);
    FillLineWidthList(*BordersWidthICB);
    BordersStyleICB = new QComboBox(borders);
    AddGridRows(*bg, 0,
                {{"Цвет", Span(BordersColorCB, 5)},
                 {"Толщина линии", Span(BordersWidthICB, 5)},
                 {"Стиль линии", Span(BordersStyleICB, 5)}});
    // Entry 0 is a filler, so that a button's tag, 1 to 10, is also the index of its glyph.
    const char* glyphs[] = {"", "▦", "□", "▏", "▕", "▁", "▔", "┼", "│", "─", "∅"};
    for (int tag = 1; tag <= 10; ++tag) {
        BorderBtns[tag] = new QPushButton(QString::fromUtf8(glyphs[tag]), borders);
        BorderBtns[tag]->setFixedSize(24, 24);
        // Two rows of five below the three border lists: tags 1 to 5 go to row 3 and 6 to 10 to
        // row 4, in columns 1 to 5. Tag 7, for instance, lands in row 4, column 2.
        bg->addWidget(BorderBtns[tag], 3 + (tag - 1) / 5, (tag - 1) % 5 + 1);
        connect(BorderBtns[tag], &QPushButton::clicked, this, [this, tag] { ChangeBordersAttr(tag); });
    }
    xg->setRowStretch(AddGridRows(*xg, 0, {{FillChB, FillColorCB}, {TxtColorChB, TxtColorCB}, {Span(borders, 2)}}), 1);
    pages->addTab(attrs, Tr("Аттрибуты"));

    auto* pv = new QGroupBox(Tr("Предпросмотр"), Editors());
    auto* pl = new QVBoxLayout(pv);
    PaintBox1 = new TPreviewBox(pv, *this);
    pl->addWidget(PaintBox1, 0, Qt::AlignCenter);
    lay->addWidget(pv);

    // QComboBox emits activated only for a choice by the user, so filling this list or selecting
    // an entry from code does not write to the style.
    connect(TxtStyleCB, &QComboBox::activated, this, [this](int i) {
        if (!Style()) return;
        Style()->SetTextStyle(StyleNameAt(*TxtStyleCB, i));
        // Another text style changes the glyph widths and the symbol height, so the word has to be
        // placed again before the repaint.
        CalcTextPosition();
        PaintBox1->update();
        Edited(TxtStyleCB);
    });
    connect(HAlignmentCB, &QComboBox::activated, this, [this](int i) {
        if (!Style()) return;
        Style()->SetHorAlignment(static_cast<THorizontalAlignment>(i));
        CalcTextPosition();
        PaintBox1->update();
        Edited(HAlignmentCB);
    });
    connect(VAlignmentCB, &QComboBox::activated, this, [this](int i) {
        if (!Style()) return;
        Style()->SetVertAlignment(static_cast<TVerticalAlignment>(i));
        CalcTextPosition();
        PaintBox1->update();
        Edited(VAlignmentCB);
    });
    connect(HorizMarginsCE, &QDoubleSpinBox::valueChanged, this, [this](double v) { MarginEntered(true, v); });
    connect(VertMarginsCE, &QDoubleSpinBox::valueChanged, this, [this](double v) { MarginEntered(false, v); });
    connect(cbxTextAngle, &QComboBox::activated, this, [this](int i) {
        if (!Style()) return;
        double a = 0;
        if (TryStrToFloat(cbxTextAngle->itemText(i).toStdString(), a)) Style()->SetTextAngle(float(a));
        Edited(cbxTextAngle);
    });
    connect(WordWrapChB, &QCheckBox::toggled, this, [this](bool on) {
        if (!Style()) return;
        Style()->SetWordWrap(on);
        Edited(WordWrapChB);
    });
    connect(cbValueFormat, &QComboBox::activated, this, [this](int i) {
        if (!Style()) return;
        Style()->SetCellFormat(StyleNameAt(*cbValueFormat, i));
        Edited(cbValueFormat);
    });
    connect(FillChB, &QCheckBox::toggled, this, [this](bool on) {
        // Done before the Updating check, so the colour field follows the box even while the
        // editors are being filled; only the write to the style is held back then.
        FillColorCB->setEnabled(on);
        if (!Style() || Updating) return;
        Style()->SetFilled(on);
        ShowColors();
        Edited(FillChB);
    });
    connect(TxtColorChB, &QCheckBox::toggled, this, [this](bool on) {
        TxtColorCB->setEnabled(on);
        if (!Style() || Updating) return;
        Style()->SetTxtColorOverride(on);
        ShowColors();
        Edited(TxtColorChB);
    });
    FillColorCB->Picked = [this](int i) {
        if (!Style()) return;
        Style()->SetFillColor(static_cast<std::uint8_t>(i));
        ShowColors();
        Edited(FillColorCB);
    };
    TxtColorCB->Picked = [this](int i) {
        if (!Style()) return;
        Style()->SetTextColor(static_cast<std::uint8_t>(i));
        ShowColors();
        Edited(TxtColorCB);
    };
    // Changes only the pending border attribute. The style stays as it is, and Edited() is not
    // called, until a border button applies it; the same holds for the width and line-style lists.
    BordersColorCB->Picked = [this](int i) { FBorderAttr.Attr.Color = static_cast<std::uint8_t>(i); };
    connect(BordersWidthICB, &QComboBox::activated, this,
            [this](int i) { FBorderAttr.Attr.LineWidth = LineWidthOfEntry(i); });
    connect(BordersStyleICB, &QComboBox::activated, this, [this](int i) {
        // The entry's data holds the 16-bit dash pattern itself, the form that Dashes() takes.
        if (i >= 0) FBorderAttr.Attr.LineStyle = static_cast<std::uint16_t>(BordersStyleICB->itemData(i).toInt());
    });
    connect(TxtStylesManagerBtn, &QPushButton::clicked, this, [this] {
        if (TStylesManager* sm = StylesManager()) {
            // The chosen style is made active before the key-in runs, since a style window by
            // default selects the active style when it has not shown one before.
            sm->TextStyles.SetActive(ChosenStyleName(*TxtStyleCB), true);
            ExecuteKeyIn("Dialog TextStyles");
        }
    });
    connect(btnValueFormats, &QPushButton::clicked, this, [this] {
        if (TStylesManager* sm = StylesManager()) {
            sm->ValueFormats.SetActive(cbValueFormat->currentText().toStdString(), true);
            ExecuteKeyIn("Dialog ValueFormats");
        }
    });
    // Text styles are another kind than this window's own, so their list event is hooked
    // separately to keep the names offered here current.
    Events.OnChangeTextStylesList = [this] { FillTextStylesList(); };
    resize(520, 520);
}

// Points into the active drawing's styles manager, so the result is borrowed and is null when
// there is no drawing.
TNamedObjectsCollection* TTableCellStylesForm::Collection() const {
    TStylesManager* sm = StylesManager();
    return sm ? &sm->TableCellStyles : nullptr;
}

// Without a selected style the settings come from a default-constructed one, a temporary that
// lives until the new style has been built.
std::shared_ptr<TNamedObject> TTableCellStylesForm::MakeStyle(const std::string& Name) {
    return std::make_shared<TTableCellStyle>(Name, Style() ? Style()->Settings() : TTableCellStyle().Settings());
}

// The value formats must be listed before ShowStyle() runs, because it only looks its format up in
// that list, while it refills the text styles itself.
void TTableCellStylesForm::ListFilled() {
    FillTextStylesList();
    FillValueFormatsList();
}

void TTableCellStylesForm::FillTextStylesList() {
    TStylesManager* sm = StylesManager();
    // With no style selected a null name is passed, which asks for the list without a choice by
    // name.
    FillStyleNames(*TxtStyleCB, sm ? &sm->TextStyles : nullptr, Style() ? &Style()->TextStyle() : nullptr);
}

// The blank first entry stands for no format. All formats follow from index 0, and the style's own
// format is selected later, by ShowStyle().
void TTableCellStylesForm::FillValueFormatsList() {
    const QSignalBlocker b(cbValueFormat);
    cbValueFormat->clear();
    cbValueFormat->addItem(QString());
    if (TStylesManager* sm = StylesManager())
        for (int i = 0; i < sm->ValueFormats.Count(); ++i)
            cbValueFormat->addItem(QString::fromStdString(sm->ValueFormats.GetObjectName(i)));
}

// Entering -2.5 shows 2.5 in the box and stores 2.5 in the style. Values set while the editors are
// being filled are ignored.
void TTableCellStylesForm::MarginEntered(bool horizontal, double v) {
    if (!Style() || Updating) return;
    // A negative margin is taken as its size.
    QDoubleSpinBox* e = horizontal ? HorizMarginsCE : VertMarginsCE;
    if (v < 0) {
        // Blocked because setValue() would otherwise emit valueChanged and enter this method a
        // second time.
        const QSignalBlocker b(e);
        e->setValue(-v);
    }
    if (horizontal)
        Style()->SetHorizontalMargins(float(std::abs(v)));
    else
        Style()->SetVerticalMargins(float(std::abs(v)));
    Edited(e);
}

// Stamps the pending attribute onto the borders that the tag stands for. Outside borders 0 to 3
// are left, right, bottom and top; inside border 0 is the vertical line and 1 the horizontal one,
// as PaintPreview() draws them.
void TTableCellStylesForm::ChangeBordersAttr(int tag) {
    if (!Style() || tag < 1 || tag > 10) return;
    // Works on a copy, so that switching borders off with tag 10 does not leave the pending
    // attribute disabled for the next button.
    TCellBorderAttr b = FBorderAttr;
    b.Enable = tag != 10;
    const auto out = [&](int i) { Style()->SetOutBrdrAttr(i, b); };
    const auto ins = [&](int i) { Style()->SetInsBrdrAttr(i, b); };
    switch (tag) {
        case 1:
        // Tags 1 and 10 both reach all six borders and differ only in the Enable flag set above.
        case 10:
            for (int i = 0; i < 4; ++i) out(i);
            ins(0);
            ins(1);
            break;
        case 2:
            for (int i = 0; i < 4; ++i) out(i);
            break;
        case 3: out(0); break;
        case 4: out(1); break;
        case 5: out(2); break;
        case 6: out(3); break;
        case 7:
            ins(0);
            ins(1);
            break;
        case 8: ins(0); break;
        case 9: ins(1); break;
    }
    PaintBox1->update();
    Edited(BorderBtns[tag]);
}

// Needs a selected style, which the callers ensure. The style's colours count only while their
// switch is on and a colour table exists; otherwise the button colour and black stand in.
void TTableCellStylesForm::ShowColors() {
    const TTableCellStyle& s = *Style();
    const TColorTable* t = ColorTable();
    FillClr = s.Filled() && t ? TableColor((*t)[s.FillColor()], true) : palette().color(QPalette::Button);
    TxtClr = s.TxtColorOverride() && t ? TableColor((*t)[s.TextColor()], true) : QColor(Qt::black);
    PaintBox1->update();
}

// Caches the word's offset within a cell for PaintPreview(); without a drawing or style the old
// values stay. With a symbol height of 2.5 the scale is 4, so a word 10 units wide takes 40
// pixels: centred it starts at 18 (17.5 rounded to even), right-aligned at 35. A word wider than
// the cell gets a negative offset unless left-aligned.
void TTableCellStylesForm::CalcTextPosition() {
    TStylesManager* sm = StylesManager();
    if (!sm || !Style()) return;
    const std::shared_ptr<TTxtStyle> ts = sm->GetTextStyle(Style()->TextStyle());
    const std::string word = LocStrings().L("Текст");
    const double scale = kWordHeight / std::max(kLeastSymbolHeight, double(ts->SymbolHeight()));
    double w = 0;
    // Advances exactly as PaintPreview() does, including the space after the last character, so
    // the measured width agrees with the drawn word.
    for (char32_t c : utf8::ToU32(word)) w += ts->GetSymbol(c)->width + ts->InterCharSpace();
    FWordWidth = w * scale;
    const double h = kWordHeight;
    switch (Style()->HorAlignment()) {
        case haLeft: TxtLeft = 2; break;
        case haCenter: TxtLeft = static_cast<int>(std::nearbyint((kCellW - FWordWidth) / 2)); break;
        case haRight: TxtLeft = static_cast<int>(std::lround(kCellW - FWordWidth)); break;
    }
    switch (Style()->VertAlignment()) {
        case vaBottom: TxtTop = static_cast<int>(std::lround(kCellH - h)); break;
        case vaCenter: TxtTop = static_cast<int>(std::nearbyint((kCellH - h) / 2)); break;
        case vaTop: TxtTop = 2; break;
    }
}

QPen TTableCellStylesForm::BorderPen(const TCellBorderAttr& b) const {
    QPen pen;
    // Qt's default square cap would lengthen each dash by half the pen width at both ends and eat
    // into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    // A disabled border is still drawn, as a thin grey dotted line, so that its place remains
    // visible in the preview.
    if (!b.Enable) {
        pen.setColor(QColor(0xC0, 0xC0, 0xC0));
        pen.setWidth(1);
        pen.setDashPattern({1, 3});
        return pen;
    }
    const TColorTable* t = ColorTable();
    pen.setColor(t ? TableColor((*t)[b.Attr.Color], true) : QColor(Qt::black));
    // At least 1, because the dash lengths are divided by the width below and Qt treats width 0 as
    // a cosmetic pen.
    pen.setWidth(std::max<int>(1, b.Attr.LineWidth));
    const QVector<qreal> d = Dashes(b.Attr.LineStyle);
    // Qt counts dashes in pen widths; the lengths here are pixels.
    if (!d.isEmpty()) {
        QVector<qreal> w;
        // With a pen 2 pixels wide, the pixel lengths 6 and 2 become 3 and 1.
        for (qreal v : d) w.push_back(v / pen.widthF());
        pen.setDashPattern(w);
    }
    return pen;
}

// Relies on TxtLeft, TxtTop and the two colours being up to date, as it does not compute them. The
// background and the cell block are painted even when no style is selected.
void TTableCellStylesForm::PaintPreview(QPainter& p) {
    p.fillRect(QRect(0, 0, PaintBox1->width(), PaintBox1->height()), palette().color(QPalette::Window));
    p.fillRect(QRect(kLeft, kTop, 2 * kCellW, 2 * kCellH), FillClr);
    TStylesManager* sm = StylesManager();
    if (!sm || !Style()) return;
    // The word in each cell, with the glyphs of the cell's text style.
    const std::shared_ptr<TTxtStyle> ts = sm->GetTextStyle(Style()->TextStyle());
    const double scale = kWordHeight / std::max(kLeastSymbolHeight, double(ts->SymbolHeight()));
    QPainterPath word;
    double x = 0;
    for (char32_t c : utf8::ToU32(LocStrings().L("Текст"))) {
        const TSymbolPtr sym = ts->GetSymbol(c);
        if (sym->CS)
            for (const TVector3DArray& contour : sym->CS->CalcContourVertices(0.01, 0.1, 0.5, 8)) {
                if (contour.empty()) continue;
                QPolygonF poly;
                // Glyph coordinates grow upwards from the baseline and Qt's grow downwards, hence
                // the minus. The pen position x stays in font units and is scaled together with
                // the point.
                for (const TVector3D& v : contour) poly << QPointF((x + v.x) * scale, -v.y * scale);
                word.addPolygon(poly);
                word.closeSubpath();
            }
        // Outside the contour check, so a symbol without contours still takes up its width.
        x += sym->width + ts->InterCharSpace();
    }
    // Keeps the holes of letters open whichever way their contours run.
    word.setFillRule(Qt::OddEvenFill);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The same path is placed four times. Offsets of 18 and 10 give left edges at 55 and 130 and
    // tops at 20 and 50; adding the word height moves from the top to the baseline.
    for (int cx : {TxtLeft + kLeft, TxtLeft + kLeft + kCellW})
        for (int cy : {TxtTop + kTop, TxtTop + kTop + kCellH})
            p.fillPath(word.translated(cx, cy + kWordHeight), TxtClr);
    p.setRenderHint(QPainter::Antialiasing, false);
    const TTableCellSettings& s = Style()->Settings();
    const auto line = [&](const TCellBorderAttr& b, int x1, int y1, int x2, int y2) {
        p.setPen(BorderPen(b));
        p.drawLine(x1, y1, x2, y2);
    };
    const int R = kLeft + 2 * kCellW, B = kTop + 2 * kCellH;
    line(s.OutsideBorders[0], kLeft, kTop, kLeft, B);
    line(s.OutsideBorders[2], kLeft, B, R, B);
    line(s.OutsideBorders[1], R, B, R, kTop);
    line(s.OutsideBorders[3], R, kTop, kLeft, kTop);
    // The inside lines come last and so lie over the outside ones where they meet.
    line(s.InsideBorders[0], kLeft + kCellW, B, kLeft + kCellW, kTop);
    line(s.InsideBorders[1], kLeft, kTop + kCellH, R, kTop + kCellH);
}

// Expects a selected style and runs with Updating set, which keeps the fill and text-colour boxes
// from writing back when they are set here.
void TTableCellStylesForm::ShowStyle() {
    const TTableCellStyle& s = *Style();
    // The margin boxes report changes made from code too, so they stay silent until the method
    // ends.
    const QSignalBlocker b1(HorizMarginsCE), b2(VertMarginsCE);
    CalcTextPosition();
    FillTextStylesList();
    HAlignmentCB->setCurrentIndex(s.HorAlignment());
    VAlignmentCB->setCurrentIndex(s.VertAlignment());
    HorizMarginsCE->setValue(s.HorizontalMargins());
    VertMarginsCE->setValue(s.VerticalMargins());
    cbxTextAngle->setCurrentIndex(
        std::max(0, cbxTextAngle->findText(QString::fromStdString(FloatToGeneral(s.TextAngle())))));
    WordWrapChB->setChecked(s.WordWrap());
    // A format that is not in the list, like an empty one, shows as the blank entry 0.
    cbValueFormat->setCurrentIndex(std::max(0, cbValueFormat->findText(QString::fromStdString(s.CellFormat()))));
    FillChB->setChecked(s.Filled());
    FillColorCB->setEnabled(s.Filled());
    TxtColorChB->setChecked(s.TxtColorOverride());
    TxtColorCB->setEnabled(s.TxtColorOverride());
    for (TColorField* f : {FillColorCB, TxtColorCB, BordersColorCB}) f->SetTable(ColorTable());
    FillColorCB->SetIndex(s.FillColor());
    TxtColorCB->SetIndex(s.TextColor());
    // The border controls show the window's pending attribute, not the borders of the selected
    // style, which can differ from one another.
    BordersColorCB->SetIndex(FBorderAttr.Attr.Color);
    // The line styles are listed anew first, since SelectLineStyle() below picks the pending
    // pattern from these entries.
    FillLineStyleList(*BordersStyleICB, Styles->LineStyles);
    BordersWidthICB->setCurrentIndex(EntryOfLineWidth(FBorderAttr.Attr.LineWidth));
    SelectLineStyle(*BordersStyleICB, FBorderAttr.Attr.LineStyle);
    ShowColors();
}

}  // namespace cvp
