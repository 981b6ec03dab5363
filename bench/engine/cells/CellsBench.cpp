// Baseline: the 10 000 cell texts of the table made and wrapped at the cell width as text
// elements alone. Against it: a 1 000-row, 10-column table (title, one header row, data
// rows) with word wrap, built, filled inside one update and broken into parts 200 units
// high with the header repeated in every part: fitting, placement, parts, joined borders and
// the sub-element list. The face is Liberation Sans through "Arial"; the glyphs are built
// before both.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/cells/CellElementKinds.h"
#include "engine/cells/PLTable.h"

namespace {

using namespace cvp;

constexpr int Rows = 1000, Columns = 10;
constexpr double ColumnWidth = 30, Margin = 1;

std::string CellText(int r, int c) {
    static const char* words[] = {"насос", "задвижка", "трубопровод", "опора", "фланец", "клапан", "отвод"};
    std::string s = "Поз. " + std::to_string(r) + "." + std::to_string(c);
    for (int k = 0; k < 1 + (r + c) % 4; ++k) s += std::string(" ") + words[(r * 7 + c * 3 + k) % 7];
    return s;
}

struct TStyles {
    TStyles() {
        RegisterAnnotationElementKinds();
        RegisterCellElementKinds();
        TFontSettings fs = TTxtStyle::DefaultSettings();
        fs.StyleName = "T";
        fs.SymbolHeight = 2.5f;
        fs.SymbolWidth = 2;
        text = std::make_shared<TTxtStyle>("T", fs);
        sm.TextStyles.AddObject(text);
        TTableCellSettings cs;
        cs.StyleName = "C";
        cs.TxtStyle = "T";
        cs.WordWrap = true;
        cs.HorizontalMargins = cs.VerticalMargins = static_cast<float>(Margin);
        for (auto& b : cs.OutsideBorders) b = {true, {1, 1, 1, 0xFFFF}};
        for (auto& b : cs.InsideBorders) b = {true, {1, 1, 1, 0xFFFF}};
        sm.TableCellStyles.AddObject(std::make_shared<TTableCellStyle>("C", cs));
        TTableSettings ts;
        ts.StyleName = "TS";
        ts.TitleStyle = ts.HeaderStyle = ts.DataStyle = ts.FooterStyle = "C";
        table = std::make_shared<TTableStyle>("TS", ts);
        sm.TableStyles.AddObject(table);
        // The glyphs of every character used are built before either benchmark runs.
        std::string all = "Спецификация";
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 7; ++c) all += " " + CellText(r, c);
        TPLText::Create2(all, text, {}, ZAxis3F, XAxis3F, 0);
    }
    TStylesManager sm;
    std::shared_ptr<TTxtStyle> text;
    std::shared_ptr<TTableStyle> table;
};

TStyles& Styles() {
    static TStyles s;
    return s;
}

void BM_TextLayoutBaseline(benchmark::State& state) {
    TStyles& st = Styles();
    for (auto _ : state) {
        std::vector<std::unique_ptr<TPLText>> texts;
        texts.reserve(Rows * Columns);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Columns; ++c) {
                auto t = TPLText::Create2(CellText(r, c), st.text, {}, ZAxis3F, XAxis3F, 0);
                t->SetTextWidth(ColumnWidth - 2 * Margin);
                benchmark::DoNotOptimize(t->AllStringsHeight());
                texts.push_back(std::move(t));
            }
    }
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}
BENCHMARK(BM_TextLayoutBaseline)->Unit(benchmark::kMillisecond);

void BM_TableLayoutInParts(benchmark::State& state) {
    TStyles& st = Styles();
    int parts = 0;
    for (auto _ : state) {
        TPLTable t("Спецификация", {}, ZAxis3F, XAxis3F, Columns, Rows, 1, ColumnWidth, st.table, cctTitleRow,
                   cctHeaderRow, cctDataRow, &st.sm);
        t.BeginUpdate();
        for (int r = 1; r < Rows; ++r)
            for (int c = 0; c < Columns; ++c) t.SetCellValue(r, c, TVariant(CellText(r, c)));
        t.SetBreakToParts(true);
        t.SetRepeatHeaders(true);
        t.SetPartsPlacement(tppRight);
        t.SetPartsOffset(10);
        t.SetBreakHeight(200);
        t.EndUpdate();
        parts = t.PartsCount();
        benchmark::DoNotOptimize(t.Count());
    }
    state.counters["parts"] = parts;
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}
BENCHMARK(BM_TableLayoutInParts)->Unit(benchmark::kMillisecond);

}  // namespace
