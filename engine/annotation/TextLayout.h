// Text layout with the glyphs of a text style: lines cut into words (runs of non-blank
// characters with the blanks before them), words put into rows (wrapping at a width),
// rows placed by the style's alignment and line pitch, the block's metrics and extent,
// row questions, and glyph drawing through the OpenGL interface.
//
// Text coordinates: x along the rows, y up, origin at the insertion point; a point (x, y)
// of the text maps to Origin + ModMat * (x, y, 0). Words and rows share the style's
// glyphs; the layout is out of date once the style's glyph generation moves on.
#pragma once

#include "engine/annotation/TxtStyle.h"
#include "engine/geometry/PG_Line.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TTextWord {
public:
    std::int32_t SpaceNumber = 0;  // blanks right before the word in its line
    std::int32_t FRowInd = 0;      // source line, from 0
    std::int32_t FCharInd = 1;     // first character in its line, from 1
    float Offset = 0;              // blank width put before the word in its row
    float Width = 0;               // glyph advances plus spacing between them
    std::vector<TSymbolPtr> FSymbols;

    void AddSpace() { ++SpaceNumber; }
    void AddSymbol(const TSymbolPtr& Value, float IC_space);
};

class TTextRow {
public:
    explicit TTextRow(float d_y) : dY(d_y) {}
    float dX = 0;      // row start
    float dY = 0;      // baseline
    float FWidth = 0;  // every blank and word put into the row
    float Offset = 0;  // blank width waiting for the next word
    std::vector<const TTextWord*> Words;

    float Width() const { return FWidth; }
    void AddSpace(float Value);
    void AddWord(TTextWord& Value);
};

// What drawing a text needs besides its layout: colours, line attributes and view state.
struct TTextDrawState {
    bool Selected = false;
    TVector4F Color;           // the text colour
    TVector4F FillColor;       // the style's fill colour
    TVector4F SelectionColor;  // for a selected text
    float LineWidth = 1;       // in pixels, before the selection's extra pixel
    std::uint16_t LineStyle = 0xFFFF;
    bool ShowLineStyles = false;
    bool HiddenLines = false;
    bool ViewFill = true;
    bool Wireframe = false;
    double tlr = 0;
};

class TTextLayout {
public:
    // The model matrix: the frame of X_Axe and Normal (columns X, N x X, N), turned by
    // Angle degrees about the global Z axis when |Angle| > 1e-7.
    static TMatrix4x4D ModelMatrix(const TVector3F& X_Axe, const TVector3F& Normal, double Angle);

    // The full layout (words, rows, alignment) of the lines with the style; a TextWidth
    // not above 1e-7 means no wrapping. An empty text clears the layout.
    void Generate(const std::vector<std::string>& Lines, std::shared_ptr<TTxtStyle> Style, double TextWidth);
    // Rows, alignment again for a new wrapping width (words kept).
    void Rewrap(double TextWidth);
    // Drops words, rows and underlines; the metrics become those of an empty text.
    void Clear();
    // The extent in text coordinates (p1, p2, TextHeight) and the range under the model
    // matrix and origin.
    TRange3D CalcRange(const TMatrix4x4D& ModMat, const TVector3D& Origin);

    int GetRowCount() const { return FRowsNumber; }
    // A row's text: the source line itself when no line was wrapped.
    std::string GetRowText(int RowIndex) const;
    // A row's start (dX, dY) in text coordinates.
    TVector2D GetRowOrigin(int RowIndex) const;

    // Pushes the matrix, moves to Origin, applies ModMat, draws every glyph and the
    // underlines, pops the matrix.
    void DrawTextGlyphs(const TVector3D& Origin, const TMatrix4x4D& ModMat, bool fill, bool wireframe,
                        double tlr) const;
    // A text's drawing: colour and width, stipple of its line style, the glyphs by the
    // style's fill type (outline fill under the outlines with polygon offset).
    void Draw(const TVector3D& Origin, const TMatrix4x4D& ModMat, const TTextDrawState& state) const;

    // The characters of the lines joined by CR LF (none after the last line), capped at
    // 65535 as the records hold it.
    std::uint16_t SymbolsCount() const;
    double MaxStringWidth() const { return FMaxStringWidth; }
    double AllStringsHeight() const { return FAllStringsHeight; }
    double TextHeight() const { return FTextHeight; }
    const TVector2D& P1() const { return p1; }
    const TVector2D& P2() const { return p2; }
    const std::vector<std::unique_ptr<TTextWord>>& Words() const { return FWords; }
    const std::vector<TTextRow>& Rows() const { return FRows; }
    const std::vector<std::unique_ptr<TPG_Line>>& Underlines() const { return FLines; }
    const std::shared_ptr<TTxtStyle>& Style() const { return FStyle; }
    // The style rebuilt, rescaled or dropped glyphs since the layout was made.
    bool IsStale() const { return FStyle && FStyle->GlyphGeneration() != FGeneration; }

private:
    void BuildWords();
    void BuildRows();
    void Arrange();
    double SH() const { return FStyle->SymbolHeight(); }
    double SW() const { return FStyle->SpaceWidth(); }
    double LS() const { return FStyle->LineSpace(); }

    std::vector<std::u32string> FText;
    std::shared_ptr<TTxtStyle> FStyle;
    std::uint32_t FGeneration = 0;
    double FTextWidth = 0;
    std::size_t FCharCount = 0;
    std::vector<std::unique_ptr<TTextWord>> FWords;
    std::vector<TTextRow> FRows;
    std::vector<std::unique_ptr<TPG_Line>> FLines;
    int FRowsNumber = 0;
    double FMaxStringWidth = 0, FAllStringsHeight = 0, FTextHeight = 0;
    TVector2D p1, p2;
};

}  // namespace cvp
