/*
 * Converts between the table's data and the plain values the dialog's controls show. In one
 * direction the Show methods read the table and its selected cells, reduce differing values to a
 * mixed marker and turn names into list positions. In the other direction each handler for a cell
 * setting writes the choice to cs and to the shown value, then reports a tag. List positions mean
 * something only against the lists as last filled, so FillLists has to run before cells are shown.
 * Nothing here writes to the table itself.
 */
#include "engine/commands/annotate/TablePropertiesModel.h"

#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/cells/PLTable.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "infrastructure/uloc.h"
#include "platform/FormatFloat.h"

#include <algorithm>
#include <cmath>

namespace cvp {
namespace {

// Serves both as the limit below which a size counts as zero and as the largest difference at
// which two sizes or angles still count as equal.
constexpr double Tiny = LengthTolerance;

// Indexed directly by the row kind value in ShowCells, so the order must follow the cct constants
// from title to footer.
const char* const RowKindNames[] = {"Название", "Заголовок", "Данные", "Итоговый"};

// The entry of that text, or -1.
int Find(const std::vector<std::string>& items, const std::string& text) {
    const auto it = std::find(items.begin(), items.end(), text);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// The entry of a name: nothing for none, the first entry for a name the list does not hold.
int EntryOf(const std::vector<std::string>& items, const std::string& name) {
    return name.empty() ? 0 : std::max(0, Find(items, name));
}

// The entry of a name shared by the cells: nothing for a mixed (empty) name.
int SharedEntryOf(const std::vector<std::string>& items, const std::string& name) {
    return name.empty() ? -1 : Find(items, name);
}

// The name of a list's entry; the first entry is none.
std::string NameOf(const std::vector<std::string>& items, int index) {
    // An index of -1 or past the end also gives the empty name, so a list without a choice stores
    // the same as its first entry.
    return index <= 0 || index >= static_cast<int>(items.size()) ? std::string()
                                                                 : items[static_cast<std::size_t>(index)];
}

}  // namespace

TTablePropertiesModel::TTablePropertiesModel() {
    // Borders are drawn enabled, solid, width 1, colour 0 and opaque.
    FBorderAttr.Enable = true;
    FBorderAttr.Attr = TPLDisplayHeader{0, 1.0f, 1, 0xFFFF};
    RowKindEnabled = true;
}

const std::vector<std::string>& TTablePropertiesModel::Angles() {
    static const std::vector<std::string> angles{"-90", "0", "90"};
    return angles;
}

// Mixed sizes are held as -1, so they come out blank here without a separate check.
std::string TTablePropertiesModel::SizeText(double v) { return v > Tiny ? FormatFloat("0.##", v) : std::string(); }

// The dialog is refreshed before the event runs, so the handler starts with the new value on
// screen and may fill the model again.
void TTablePropertiesModel::Report(const std::function<void(int)>& event, int tag) const {
    Changed();
    if (event) event(tag);
}

void TTablePropertiesModel::Changed() const {
    if (OnChanged) OnChanged();
}

void TTablePropertiesModel::FillLists() {
    const auto refill = [](std::vector<std::string>& list, int& shown, std::string first,
                           const TNamedObjectsCollection* items) {
        // The shown text is copied before the list is overwritten. Position alone can't be kept: a
        // style at entry 3 may be at entry 2 after another was deleted, and a style that is gone
        // gives -1.
        const std::string was =
            shown >= 0 && shown < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(shown)] : std::string();
        list.assign(1, std::move(first));
        // Entry 0 of the collection is skipped because the caller's first text takes its place.
        // Without a collection the list holds that text alone.
        if (items)
            for (int i = 1; i < items->Count(); ++i) list.push_back(items->GetObjectName(i));
        shown = was.empty() ? -1 : Find(list, was);
    };
    refill(CellStyles, CellStyleIndex, NoStyleText, Styles ? &Styles->TableCellStyles : nullptr);
    refill(TextStyles, TextStyleIndex, NoStyleText, Styles ? &Styles->TextStyles : nullptr);
    refill(ValueFormats, ValueFormatIndex, std::string(), Styles ? &Styles->ValueFormats : nullptr);
    Changed();
}

void TTablePropertiesModel::ShowCommands(bool rowsDel, bool columnsDel, bool merge, bool split) {
    CanDeleteRow = rowsDel;
    CanDeleteColumn = columnsDel;
    CanMerge = merge;
    CanSplit = split;
    Changed();
}

void TTablePropertiesModel::ShowTable(const TPLTable& t) {
    TableWidth = SizeText(t.Width());
    TableHeight = SizeText(t.Height());
    Break = t.BreakToParts();
    if (t.BreakToParts()) {
        PartsHeight = SizeText(t.BreakHeight());
        PartsOffset = SizeText(t.PartsOffset());
        PartsPlacement = t.PartsPlacement();
        RepeatHeaders = t.RepeatHeaders();
        RepeatFooters = t.RepeatFooters();
    } else {
        // An unbroken table offers its stored break height, or its full height if none is set. The
        // other part controls keep the values they had.
        PartsHeight = SizeText(t.BreakHeight() > Tiny ? t.BreakHeight() : t.Height());
    }
    Changed();
}

void TTablePropertiesModel::ShowCells(const TPLTable& t, const std::vector<TPLTableCell*>& cells, int firstRow,
                                      int lastRow) {
    // The row kind: the kinds a single row may take between its neighbours.
    RowKindTexts.clear();
    RowKinds.clear();
    // The kind can be shown for one existing row only; a range of several rows, or one outside the
    // table, empties and disables the list.
    if (firstRow == lastRow && firstRow >= 0 && firstRow < t.RowsNumber()) {
        const int own = t.GetRow(firstRow)->CellsType();
        // The only row of a table has no neighbours to respect, so it may take every kind.
        int lo = cctTitleRow, hi = cctFooterRow;
        if (t.RowsNumber() >= 2) {
            lo = firstRow > 0 ? t.GetRow(firstRow - 1)->CellsType() : cctTitleRow;
            hi = firstRow + 1 < t.RowsNumber() ? t.GetRow(firstRow + 1)->CellsType() : cctFooterRow;
            // Widening the range by the row's own kind keeps the current kind on offer even when
            // the rows are out of order. Example: a data row between a title row and another data
            // row gets title, header and data, but not footer.
            lo = std::min(lo, own);
            hi = std::max(hi, own);
        }
        for (int k = lo; k <= hi && k <= cctFooterRow; ++k) {
            RowKindTexts.push_back(LocStrings().L(RowKindNames[k]));
            RowKinds.push_back(k);
        }
        const auto it = std::find(RowKinds.begin(), RowKinds.end(), own);
        RowKindIndex = it == RowKinds.end() ? -1 : static_cast<int>(it - RowKinds.begin());
        RowKindEnabled = true;
    } else {
        RowKindIndex = -1;
        RowKindEnabled = false;
    }

    // The values of the first cell; every further cell that differs makes a value mixed.
    struct {
        // The start values double as "nothing selected": 0 gives a blank size, and -100 lies below
        // every angle offered.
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
        v.fill = first->Filled() ? first->FillColor() : -1;
        v.override = first->TextColorOverride();
        v.color = first->TextColorOverride() ? first->TextColor() : -1;
        v.marginH = first->HorizontalMargins();
        v.marginV = first->VerticalMargins();
        v.angle = first->TextAngle();
    }
    // Once a size is mixed it stays so: widths 20, 30, 20 go from 20 to -1 and remain there. A
    // first size of 0 is never compared, but it is shown blank just like a mixed one.
    const auto mixSize = [](double& held, double value) {
        if (held > Tiny && std::fabs(held - value) > Tiny) held = -1;
    };
    // Flag and colour can be mixed independently. Two filled cells with colours 1 and 5 keep the
    // flag at 1 and set the colour to -1, so the box is checked with an empty field. A filled and
    // an unfilled cell make both -1.
    const auto mixFlag = [](int& flag, int& color, bool on, int value) {
        if (on && flag == 0) flag = -1;
        if (on && color != value) color = -1;
        if (!on && flag == 1) flag = color = -1;
    };
    for (std::size_t i = 1; i < cells.size(); ++i) {
        const TPLTableCell& c = *cells[i];
        mixSize(v.width, c.Width());
        mixSize(v.height, c.Height());
        // Sizes are compared before this test because cells sharing one style object can still
        // differ in size. The remaining values are taken as equal when the style object is the
        // same, so they are skipped.
        if (c.CellStyle() == first->CellStyle()) continue;
        // Another style object makes the style entry mixed even if all its settings agree; those
        // are compared one by one below and may still be shown.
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
        if (v.angle > -100 && std::fabs(v.angle - c.TextAngle()) > Tiny) v.angle = -100;
    }

    CellsWidth = SizeText(v.width);
    CellsHeight = SizeText(v.height);
    MarginH = SizeText(v.marginH);
    MarginV = SizeText(v.marginV);
    CellStyleIndex = SharedEntryOf(CellStyles, v.style);
    TextStyleIndex = SharedEntryOf(TextStyles, v.textStyle);
    ValueFormatIndex = SharedEntryOf(ValueFormats, v.format);
    AlignH = v.alignH;
    AlignV = v.alignV;
    // The list holds whole degrees as text, so the angle is rounded before the search: 89.9999
    // finds "90", while 45 finds nothing and gives -1.
    AngleIndex = v.angle < -90 ? -1 : Find(Angles(), FloatToGeneral(std::round(v.angle)));
    // The check boxes have no third state, so a mixed flag is shown unchecked, and a mixed fill or
    // text colour flag also empties its colour field. cs is not touched in this method, so it need
    // not match what the controls show afterwards.
    WordWrap = v.wrap == 1;
    Filled = v.filled == 1;
    FillColorShown = Filled ? v.fill : -1;
    TextColorOverride = v.override == 1;
    TextColorShown = TextColorOverride ? v.color : -1;
    CellControlsEnabled = first != nullptr;
    Changed();
}

// Leaves the cell style entry to the caller and does not refresh the dialog; the caller's report
// does that.
void TTablePropertiesModel::ShowCellSettings() {
    TextStyleIndex = EntryOf(TextStyles, cs.TxtStyle);
    AlignH = cs.TextAlignmentH;
    AlignV = cs.TextAlignmentV;
    MarginH = SizeText(cs.HorizontalMargins);
    MarginV = SizeText(cs.VerticalMargins);
    AngleIndex = Find(Angles(), FloatToGeneral(cs.TxtAngle));
    WordWrap = cs.WordWrap;
    ValueFormatIndex = EntryOf(ValueFormats, cs.ValueFormat);
    Filled = cs.Filled;
    FillColorShown = cs.Filled ? cs.FillColor : -1;
    TextColorOverride = cs.TxtColorOverride;
    TextColorShown = cs.TxtColorOverride ? cs.TextColor : -1;
}

void TTablePropertiesModel::ActionClick(int tag) { Report(OnAction, tag); }

void TTablePropertiesModel::TableEdited(int tag) { Report(OnTableEdit, tag); }

void TTablePropertiesModel::RowKindChosen(int index) {
    RowKindIndex = index;
    Changed();
}

void TTablePropertiesModel::CellsStyleChosen(int index) {
    if (!Styles || index < 0) return;
    const std::string name = NameOf(CellStyles, index);
    std::shared_ptr<TTableCellStyle> style = Styles->GetTableCellStyle(name);
    // cs receives a copy, so later edits of single settings do not reach the style. If no style is
    // found, default settings are used with the style name cleared, so that cs names none.
    cs = style ? style->Settings() : TTableCellStyle().Settings();
    if (!style) cs.StyleName.clear();
    CellStyleIndex = index;
    ShowCellSettings();
    Report(OnStyleChange, tabletag::CellsStyle);
}

void TTablePropertiesModel::TextStyleChosen(int index) {
    cs.TxtStyle = NameOf(TextStyles, index);
    TextStyleIndex = index;
    Report(OnStyleChange, tabletag::TextStyle);
}

// The button index is cast straight to the enum, so the buttons must stand in the order of its
// values; the vertical buttons follow the same rule.
void TTablePropertiesModel::AlignHChosen(int index) {
    cs.TextAlignmentH = static_cast<THorizontalAlignment>(index);
    AlignH = index;
    Report(OnStyleChange, tabletag::AlignH);
}

void TTablePropertiesModel::AlignVChosen(int index) {
    cs.TextAlignmentV = static_cast<TVerticalAlignment>(index);
    AlignV = index;
    Report(OnStyleChange, tabletag::AlignV);
}

void TTablePropertiesModel::MarginEntered(bool horizontal, const std::string& text) {
    double v = ParseNumber(text);
    std::string shown = text;
    // Only a negative entry is reformatted: "-2.5" becomes 2.5 in cs and "2.5" on screen, while
    // other text stays as typed.
    if (v < 0) {
        v = -v;
        shown = FormatFloat("0.##", v);
    }
    (horizontal ? MarginH : MarginV) = shown;
    (horizontal ? cs.HorizontalMargins : cs.VerticalMargins) = static_cast<float>(v);
    Report(OnStyleChange, horizontal ? tabletag::MarginH : tabletag::MarginV);
}

void TTablePropertiesModel::AngleChosen(int index) {
    // The range check ensures that the conversion below only sees one of the listed texts; index
    // 0, for instance, gives -90.
    if (index < 0 || index >= static_cast<int>(Angles().size())) return;
    cs.TxtAngle = std::stof(Angles()[static_cast<std::size_t>(index)]);
    AngleIndex = index;
    Report(OnStyleChange, tabletag::TextAngle);
}

void TTablePropertiesModel::WordWrapToggled(bool on) {
    cs.WordWrap = on;
    WordWrap = on;
    Report(OnStyleChange, tabletag::WordWrap);
}

void TTablePropertiesModel::ValueFormatChosen(int index) {
    cs.ValueFormat = NameOf(ValueFormats, index);
    ValueFormatIndex = index;
    Report(OnStyleChange, tabletag::ValueFormat);
}

// The stored colour survives switching the fill off and on. The tag is the same as for picking a
// fill colour, so whoever answers it has to read both the flag and the colour from cs. The text
// colour pair works alike.
void TTablePropertiesModel::FillToggled(bool on) {
    cs.Filled = on;
    Filled = on;
    Report(OnStyleChange, tabletag::FillColor);
}

void TTablePropertiesModel::TextColorToggled(bool on) {
    cs.TxtColorOverride = on;
    TextColorOverride = on;
    Report(OnStyleChange, tabletag::TextColor);
}

void TTablePropertiesModel::FillColorPicked(int index) {
    // The setting holds one byte, so the index has to lie within 0 to 255 to match the number
    // shown.
    cs.FillColor = static_cast<std::uint8_t>(index);
    FillColorShown = index;
    Report(OnStyleChange, tabletag::FillColor);
}

void TTablePropertiesModel::TextColorPicked(int index) {
    cs.TextColor = static_cast<std::uint8_t>(index);
    TextColorShown = index;
    Report(OnStyleChange, tabletag::TextColor);
}

void TTablePropertiesModel::BorderClick(int button) {
    if (button < 0 || button >= 10) return;
    // Set anew on every click, so after "none" the next button draws enabled borders again.
    FBorderAttr.Enable = button != 7;
    const TCellBorderAttr b = FBorderAttr;
    switch (button) {
        case 0:
        // "None" writes the same six borders as "all"; only the Enable flag set above differs.
        case 7:
            cs.InsideBorders = {b, b};
            cs.OutsideBorders = {b, b, b, b};
            break;
        case 1: cs.OutsideBorders = {b, b, b, b}; break;
        case 2: cs.InsideBorders = {b, b}; break;
        case 3: cs.OutsideBorders[0] = b; break;
        case 4: cs.OutsideBorders[1] = b; break;
        case 5: cs.OutsideBorders[2] = b; break;
        case 6: cs.OutsideBorders[3] = b; break;
        // The two inside buttons run opposite to the array: button 8 writes element 1 and button 9
        // element 0. Single-border buttons leave the other borders in cs as they were.
        case 8: cs.InsideBorders[1] = b; break;
        case 9: cs.InsideBorders[0] = b; break;
    }
    Report(OnStyleChange, tabletag::Borders);
}

}  // namespace cvp
