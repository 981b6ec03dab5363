/*
 * Turns the lines of a text into positioned glyphs in three steps: cutting words, filling rows,
 * then placing the rows by alignment. Generate runs all three, while Rewrap repeats only the last
 * two on the kept words. Rows hold plain pointers into the word list, and each word stores the
 * offset it got in its row, so rows must be rebuilt whenever the words are. Measuring, row
 * questions and drawing then read the finished rows. Measuring also stores the unrotated extent
 * for later queries.
 */
#include "engine/annotation/TextLayout.h"

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

#include <algorithm>
#include <cmath>

namespace cvp {

namespace {

// Adds in double and rounds to float once, at the end.
float Sum(float a, double b) { return static_cast<float>(static_cast<double>(a) + b); }

// The alignment value holds two choices: the remainder by 3 gives bottom, middle or top, and the
// quotient gives left, centre or right. Value 5, for instance, is 5 % 3 = 2 (top) and 5 / 3 = 1
// (centre).
bool BottomAligned(TAlignment a) { return static_cast<int>(a) % 3 == 0; }
bool MiddleAligned(TAlignment a) { return static_cast<int>(a) % 3 == 1; }
int HorizontalGroup(TAlignment a) { return static_cast<int>(a) / 3; }

// A glyph without outline points counts from its pen position to its advance.
double GlyphXmin(const TSymbol& g) { return g.HasOutline() ? g.Xmin : 0.0; }
double GlyphXmax(const TSymbol& g) { return g.HasOutline() ? g.Xmax : g.width; }

}  // namespace

// Spacing goes in front of each glyph except the first, so three glyphs of width 5 with spacing 1
// give 17, not 18.
void TTextWord::AddSymbol(const TSymbolPtr& Value, float IC_space) {
    double w = static_cast<double>(Width) + Value->width;
    if (!FSymbols.empty()) w += IC_space;
    Width = static_cast<float>(w);
    FSymbols.push_back(Value);
}

// The blank counts in the row width at once, but its offset waits for the next word. If that word
// wraps, the blank stays in this row's width.
void TTextRow::AddSpace(float Value) {
    Offset = Sum(Offset, Value);
    FWidth = Sum(FWidth, Value);
}

// Hands the waiting blanks to the word and resets them, so the next word starts from zero. The row
// keeps only the address; the layout's word list owns the word.
void TTextRow::AddWord(TTextWord& Value) {
    Value.Offset = Offset;
    Words.push_back(&Value);
    FWidth = Sum(FWidth, Value.Width);
    Offset = 0;
}

TMatrix4x4D TTextLayout::ModelMatrix(const TVector3F& X_Axe, const TVector3F& Normal, double Angle) {
    TMatrix4x4D m = MatFromXZ3F(X_Axe, Normal);
    if (std::abs(Angle) > LengthTolerance) m = MatRotateZ(m, Angle * Pi / 180.0);
    return m;
}

std::uint16_t TTextLayout::SymbolsCount() const {
    return static_cast<std::uint16_t>(std::min<std::size_t>(FCharCount, 0xFFFF));
}

// Line breaks count as two characters each, so "ab" and "c" give 5. Two empty lines therefore
// still count 2 and get rows, while a single empty line counts 0 and clears the layout.
void TTextLayout::Generate(const std::vector<std::string>& Lines, std::shared_ptr<TTxtStyle> Style, double TextWidth) {
    FStyle = std::move(Style);
    FTextWidth = TextWidth;
    FText.clear();
    FCharCount = 0;
    for (const std::string& l : Lines) {
        FText.push_back(utf8::ToU32(l));
        FCharCount += FText.back().size();
    }
    // The line breaks between lines; none after the last (and nothing below zero).
    if (FText.size() > 1) FCharCount += 2 * (FText.size() - 1);
    if (!FStyle) return;
    FGeneration = FStyle->GlyphGeneration();
    if (FCharCount == 0) {
        Clear();
        return;
    }
    BuildWords();
    BuildRows();
    Arrange();
}

void TTextLayout::Rewrap(double TextWidth) {
    FTextWidth = TextWidth;
    if (!FStyle || FCharCount == 0) return;
    BuildRows();
    Arrange();
}

void TTextLayout::Clear() {
    FLines.clear();
    FRowsNumber = 0;
    FWords.clear();
    FRows.clear();
    if (FStyle) {
        FAllStringsHeight = SH();
        FMaxStringWidth = SW();
    }
}

// Blanks are carried by the word after them. "ab  c " gives "ab" (0 blanks, character 1), "c" (2
// blanks, character 5) and an empty word (1 blank, character 7). Within a line, blanks plus glyphs
// add up to the line's length, which BuildRows relies on to find line ends.
void TTextLayout::BuildWords() {
    FWords.clear();
    const float ics = FStyle->InterCharSpace();
    auto start = [&](int pending, int r, int p) {
        auto w = std::make_unique<TTextWord>();
        w->SpaceNumber = pending;
        w->FRowInd = r;
        w->FCharInd = p;
        FWords.push_back(std::move(w));
    };
    for (std::size_t r = 0; r < FText.size(); ++r) {
        const std::u32string& L = FText[r];
        const int row = static_cast<int>(r);
        int pending = 0;
        // Opens a word even for an empty line or one that starts with a blank, so each source line
        // has at least one word and hence a row.
        start(0, row, 1);
        for (std::size_t p = 0; p < L.size(); ++p) {
            if (L[p] == U' ') {
                ++pending;
                continue;
            }
            if (pending > 0) {
                start(pending, row, static_cast<int>(p) + 1);
                pending = 0;
            }
            FWords.back()->AddSymbol(FStyle->GetSymbol(L[p]), ics);
        }
        // Trailing blanks have no word to follow, so an empty one carries them.
        if (pending > 0) start(pending, row, static_cast<int>(L.size()) + 1);
    }
}

void TTextLayout::BuildRows() {
    FRows.clear();
    FRowsNumber = 0;
    if (FCharCount == 0) {
        FMaxStringWidth = SW();
        FAllStringsHeight = SH();
        return;
    }
    const bool wrap = FTextWidth > LengthTolerance;
    const double sw = SW(), pitch = LS() + SH();
    double a = 0;
    // Enough only without wrapping. Extra rows may move the vector's storage, so the code below
    // goes through FRows.back() each time instead of keeping a reference.
    FRows.reserve(FText.size());
    FRows.emplace_back(0.0f);
    FRowsNumber = 1;
    auto newRow = [&] {
        // This downward position is provisional; Arrange overwrites dY.
        a += pitch;
        FRows.emplace_back(static_cast<float>(a));
        ++FRowsNumber;
    };
    std::size_t r = 0, m = FText[0].size(), consumed = 0;
    for (const auto& wp : FWords) {
        TTextWord& w = *wp;
        if (wrap) {
            for (int k = 0; k < w.SpaceNumber; ++k) {
                // Blanks wrap one at a time. The second condition keeps an empty row from being
                // abandoned, so an item wider than the limit goes on a row of its own and sticks
                // out.
                if (FRows.back().FWidth + sw > FTextWidth && FRows.back().FWidth >= LengthTolerance) newRow();
                FRows.back().AddSpace(static_cast<float>(sw));
            }
            // With a limit of 10, a row at 7 and a word of 4, 11 exceeds 10 and the word moves
            // down.
            if (FRows.back().FWidth + static_cast<double>(w.Width) > FTextWidth &&
                FRows.back().FWidth >= LengthTolerance)
                newRow();
            FRows.back().AddWord(w);
        } else {
            FRows.back().AddSpace(static_cast<float>(sw * w.SpaceNumber));
            FRows.back().AddWord(w);
        }
        consumed += static_cast<std::size_t>(w.SpaceNumber) + w.FSymbols.size();
        // The word just placed was the last of its source line. An empty line matches at once with
        // 0 == 0, and the last line opens no further row.
        if (consumed == m && r + 1 < FText.size()) {
            ++r;
            m = FText[r].size();
            consumed = 0;
            newRow();
        }
    }
    FMaxStringWidth = 0;
    for (const TTextRow& row : FRows) FMaxStringWidth = std::max(FMaxStringWidth, static_cast<double>(row.FWidth));
}

void TTextLayout::Arrange() {
    FLines.clear();
    const int n = FRowsNumber;
    const double sh = SH(), ls = LS();
    const TAlignment al = FStyle->Alignment();
    // Line spacing lies only between rows: height 10, spacing 4 and three rows give 14 * 3 - 4 =
    // 38.
    FAllStringsHeight = FCharCount == 0 ? sh : (sh + ls) * n - ls;
    for (int i = 0; i < n; ++i) {
        TTextRow& row = FRows[static_cast<std::size_t>(i)];
        const int h = HorizontalGroup(al);
        row.dX = h == 0 ? 0.0f : static_cast<float>(h == 1 ? -row.FWidth / 2.0 : -static_cast<double>(row.FWidth));
        double dy;
        // With those numbers the baselines are 28, 14, 0 for bottom alignment, 9, -5, -19 for
        // middle and -10, -24, -38 for top.
        if (BottomAligned(al))
            dy = (n - i - 1) * (sh + ls);
        else if (MiddleAligned(al))
            dy = (n - i - 1) * (sh + ls) - FAllStringsHeight / 2;
        else
            dy = -(i + 1) * sh - i * ls;
        row.dY = static_cast<float>(dy);
        if (FStyle->Underline()) {
            // The underline spans the full row width, blanks included, a fifth of the symbol
            // height below the baseline.
            const double y = row.dY - 0.2 * sh;
            FLines.push_back(std::make_unique<TPG_Line>(TVector3D{row.dX, y, 0},
                                                        TVector3D{static_cast<double>(row.dX) + row.FWidth, y, 0}));
        }
    }
}

TRange3D TTextLayout::CalcRange(const TMatrix4x4D& ModMat, const TVector3D& Origin) {
    TRange3D R;
    const int n = FRowsNumber;
    const double sh = FStyle ? SH() : 0, ls = FStyle ? LS() : 0;
    if (n == 0 || FRows.empty()) {
        R.Xmax = FStyle ? SW() : 0;
        R.Ymax = sh;
    } else {
        // Heights are first measured from the first row's baseline; the shift t below moves them
        // to the insertion point.
        for (const TTextWord* w : FRows.front().Words)
            for (const TSymbolPtr& g : w->FSymbols) {
                if (!g->HasOutline()) continue;
                R.Ymax = std::max(R.Ymax, g->Ymax);
                if (n == 1) R.Ymin = std::min(R.Ymin, g->Ymin);
            }
        if (n > 1) {
            // Baseline of the last row relative to the first, -28 for three rows of pitch 14.
            const double k = -(n - 1) * (sh + ls);
            for (const TTextWord* w : FRows.back().Words)
                for (const TSymbolPtr& g : w->FSymbols)
                    if (g->HasOutline()) R.Ymin = std::min(R.Ymin, k + g->Ymin);
        }
        bool first = true;
        for (const TTextRow& row : FRows) {
            // A row may hold blanks only: a blank wraps onto it, then the next word no longer fits
            // and wraps again.
            if (row.Words.empty()) continue;
            const TTextWord& w0 = *row.Words.front();
            const TTextWord& wl = *row.Words.back();
            const double left =
                row.dX + static_cast<double>(w0.Offset) + (w0.FSymbols.empty() ? 0.0 : GlyphXmin(*w0.FSymbols.front()));
            double s = 0;
            for (std::size_t i = 0; i + 1 < row.Words.size(); ++i)
                s += static_cast<double>(row.Words[i]->Offset) + row.Words[i]->Width;
            for (std::size_t i = 0; i + 1 < wl.FSymbols.size(); ++i) s += wl.FSymbols[i]->width;
            const double right = row.dX + static_cast<double>(wl.Offset) + s +
                                 (wl.FSymbols.empty() ? 0.0 : GlyphXmax(*wl.FSymbols.back()));
            if (first) {
                R.Xmin = left;
                R.Xmax = right;
                first = false;
            } else {
                R.Xmin = std::min(R.Xmin, left);
                R.Xmax = std::max(R.Xmax, right);
            }
        }
    }
    // Equals the first row's dY from Arrange, for example 38 - 10 = 28 for bottom alignment.
    double t = -sh;
    if (FStyle) {
        const TAlignment al = FStyle->Alignment();
        if (BottomAligned(al))
            t = FAllStringsHeight - sh;
        else if (MiddleAligned(al))
            t = FAllStringsHeight / 2 - sh;
    }
    R.Ymin += t;
    R.Ymax += t;
    // Taken before the transform below, so both corners stay in text coordinates.
    p1 = {R.Xmin, R.Ymin};
    p2 = {R.Xmax, R.Ymax};
    // The extent is measured in the text's own frame, so its height is the height along the
    // turned y axis whatever the angle.
    FTextHeight = R.Ymax - R.Ymin;
    Range3DTransform(R, ModMat);
    Range3DTranslate(R, Origin);
    return R;
}

std::string TTextLayout::GetRowText(int RowIndex) const {
    if (RowIndex < 0 || RowIndex >= static_cast<int>(FRows.size())) return {};
    // Each source line yields at least one row, so equal counts mean that none was split.
    if (FText.size() == FRows.size()) return utf8::FromU32(FText[static_cast<std::size_t>(RowIndex)]);
    std::u32string out;
    for (const TTextWord* w : FRows[static_cast<std::size_t>(RowIndex)].Words) {
        out.append(static_cast<std::size_t>(w->SpaceNumber), U' ');
        const std::u32string& line = FText[static_cast<std::size_t>(w->FRowInd)];
        const std::size_t from = static_cast<std::size_t>(w->FCharInd - 1);
        // An empty word for trailing blanks starts just past the line's end and adds no
        // characters.
        if (from < line.size()) out.append(line.substr(from, w->FSymbols.size()));
    }
    return utf8::FromU32(out);
}

TVector2D TTextLayout::GetRowOrigin(int RowIndex) const {
    if (RowIndex < 0 || RowIndex >= static_cast<int>(FRows.size())) return {};
    const TTextRow& row = FRows[static_cast<std::size_t>(RowIndex)];
    return {row.dX, row.dY};
}

void TTextLayout::DrawTextGlyphs(const TVector3D& Origin, const TMatrix4x4D& ModMat, bool fill, bool wireframe,
                                 double tlr) const {
    if (!FStyle) return;
    GLApi& gl = CurrentGL();
    const double ics = FStyle->InterCharSpace();
    gl.PushMatrix();
    gl.Translated(Origin.x, Origin.y, Origin.z);
    gl.MultMatrixd(ModMat.data());
    for (const TTextRow& row : FRows) {
        // Glyph moves accumulate along the row; the push and pop bring the next row back to the
        // text origin.
        gl.PushMatrix();
        gl.Translated(row.dX, row.dY, 0);
        for (const TTextWord* w : row.Words) {
            gl.Translated(w->Offset, 0, 0);
            for (const TSymbolPtr& g : w->FSymbols) {
                // A symbol without a shape draws nothing but still advances the pen.
                if (g->CS) g->CS->Draw(wireframe, fill, false, tlr, true);
                gl.Translated(g->width + ics, 0, 0);
            }
        }
        gl.PopMatrix();
    }
    // Underlines already contain dX and dY, so they are drawn outside the row matrices.
    if (FStyle->Underline())
        for (const auto& l : FLines) l->Draw(wireframe, false, false, tlr, true);
    gl.PopMatrix();
}

void TTextLayout::Draw(const TVector3D& Origin, const TMatrix4x4D& ModMat, const TTextDrawState& st) const {
    if (!FStyle) return;
    GLApi& gl = CurrentGL();
    const TVector4F& color = st.Selected ? st.SelectionColor : st.Color;
    gl.Color4f(color.x, color.y, color.z, color.w);
    gl.LineWidth(st.Selected ? st.LineWidth + 1 : st.LineWidth);
    bool stipple = false;
    if (st.ShowLineStyles && st.LineStyle != 0 && st.LineStyle != 0xFFFF) {
        // For hidden lines only the pattern is replaced; stippling stays as the caller set it, and
        // the flag keeps it from being disabled at the end.
        if (!st.HiddenLines) {
            gl.Enable(GL_LINE_STIPPLE);
            stipple = true;
        }
        gl.LineStipple(2, st.LineStyle);
    }
    const TFillType fillType = FStyle->FillType();
    if (!st.ViewFill || fillType == TFillType::None) {
        DrawTextGlyphs(Origin, ModMat, false, st.Wireframe, st.tlr);
    } else if (fillType == TFillType::Opaque) {
        DrawTextGlyphs(Origin, ModMat, true, st.Wireframe, st.tlr);
    } else {
        // The offset pushes the fill back in depth so that the outlines drawn afterwards at the
        // same place stay visible.
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonOffset(1, 1);
        const TVector4F& fillColor = st.Selected ? st.SelectionColor : st.FillColor;
        gl.Color4f(fillColor.x, fillColor.y, fillColor.z, fillColor.w);
        DrawTextGlyphs(Origin, ModMat, true, st.Wireframe, st.tlr);
        // A selected text uses one colour for both passes, so only an unselected one needs its
        // text colour back.
        if (!st.Selected) gl.Color4f(st.Color.x, st.Color.y, st.Color.z, st.Color.w);
        gl.Disable(GL_POLYGON_OFFSET_FILL);
        DrawTextGlyphs(Origin, ModMat, false, st.Wireframe, st.tlr);
    }
    if (stipple) gl.Disable(GL_LINE_STIPPLE);
}

}  // namespace cvp
