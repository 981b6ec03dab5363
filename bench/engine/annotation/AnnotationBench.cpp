// Baseline: the glyph source alone (FreeType outline, flattened) for every character of a
// 1 000-character Cyrillic text. Against it: a text style building the glyphs of that
// text the first time (regions, fill triangulation), the same from the cache, and the
// layout, extent and glyph drawing (into the ignoring GL sink) of a 10 000-character
// paragraph wrapped at 200 units. The face is Liberation Sans through "Arial".
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/annotation/TextLayout.h"
#include "platform/Utf8.h"

namespace {

using namespace cvp;

std::u32string CyrillicText(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> letter(0x410, 0x44F), gap(0, 6);
    std::u32string s;
    while (s.size() < n) s.push_back(gap(rng) == 0 ? U' ' : static_cast<char32_t>(letter(rng)));
    return s;
}

void BM_GlyphSourceBaseline(benchmark::State& state) {
    const std::u32string text = CyrillicText(1000, 1);
    const TGlyphFont font{"Arial", 400, false};
    IGlyphSource& src = GlyphSource();
    TGlyphOutline o;
    for (auto _ : state) {
        for (char32_t c : text) {
            src.GetGlyph(font, c, o);
            benchmark::DoNotOptimize(o.Contours.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GlyphSourceBaseline)->Unit(benchmark::kMillisecond);

void BM_TextStyleGlyphsFirstTime(benchmark::State& state) {
    const std::u32string text = CyrillicText(1000, 1);
    const auto proto = std::make_shared<TTxtStyle>();
    for (auto _ : state) {
        state.PauseTiming();
        auto st = proto->CopyPartial("");
        state.ResumeTiming();
        for (char32_t c : text) benchmark::DoNotOptimize(st->GetSymbol(c).get());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TextStyleGlyphsFirstTime)->Unit(benchmark::kMillisecond);

void BM_TextStyleGlyphsCached(benchmark::State& state) {
    const std::u32string text = CyrillicText(1000, 1);
    TTxtStyle st;
    for (char32_t c : text) st.GetSymbol(c);
    for (auto _ : state)
        for (char32_t c : text) benchmark::DoNotOptimize(st.GetSymbol(c).get());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TextStyleGlyphsCached)->Unit(benchmark::kMillisecond);

struct Paragraph {
    std::shared_ptr<TTxtStyle> style = std::make_shared<TTxtStyle>();
    std::vector<std::string> lines{utf8::FromU32(CyrillicText(10000, 2))};
    Paragraph() {
        TTextLayout warm;
        warm.Generate(lines, style, 200);
    }
};

void BM_ParagraphLayout(benchmark::State& state) {
    Paragraph p;
    for (auto _ : state) {
        TTextLayout l;
        l.Generate(p.lines, p.style, 200);
        benchmark::DoNotOptimize(l.CalcRange(IdentityMatrix, {}));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ParagraphLayout)->Unit(benchmark::kMillisecond);

void BM_ParagraphGlyphDrawing(benchmark::State& state) {
    Paragraph p;
    TTextLayout l;
    l.Generate(p.lines, p.style, 200);
    for (auto _ : state) l.DrawTextGlyphs({}, IdentityMatrix, true, false, 0.01);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ParagraphGlyphDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
