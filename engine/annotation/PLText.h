// TPLText: the text element (etText). One or more lines drawn with the vector glyphs of a
// text style at an insertion point, in a plane given by a base direction and a normal, turned
// by an extra angle and wrapped at a width. It is also the label of text nodes, dimensions,
// callouts and table cells, whose owners drive it through the setters below and read its
// laid-out metrics.
//
// Style: a named style is shared with the styles manager's collection; a private style (empty
// name) belongs to this text alone. Both are std::shared_ptr, so no text frees a style another
// holder still uses, whatever the style's name.
//
// Record: the common part, origin, axes, angle, width, the fill bytes, the style (its name, or
// for a private style the style's own record), the character count and the characters in
// Windows-1251 with CR LF between the lines.
#pragma once

#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TextLayout.h"
#include "engine/elements/PLElement.h"
#include "engine/geometry/PG_Point.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TPLText : public TPLElement {
public:
    // An empty text without style (the factory's constructor).
    TPLText();
    // The style of that name from the manager, else a private copy of its default style.
    static std::unique_ptr<TPLText> Create1(const std::string& str, const std::string& style_name, TStylesManager* sman,
                                            const TVector3D& origin);
    // The style object itself (named and shared, or private and handed over); no manager.
    static std::unique_ptr<TPLText> Create2(const std::string& str, std::shared_ptr<TTxtStyle> style,
                                            const TVector3D& origin, const TVector3F& normal, const TVector3F& X_axe,
                                            double angle);
    // A new private style of that face and symbol size.
    static std::unique_ptr<TPLText> Create3(const std::string& str, const std::string& font_name, double width,
                                            double height, const TVector3D& origin);

    // --- text and style ---------------------------------------------------------------
    // The lines joined by CR LF, no break after the last.
    std::string GetText() const;
    const std::vector<std::string>& Lines() const { return FText; }
    void SetText(const std::string& Value);
    void AddString(const std::string& str);
    const std::shared_ptr<TTxtStyle>& TextStyle() const { return FStyle; }
    // Nothing for the style already held or a named style of the same name.
    void SetTextStyle(std::shared_ptr<TTxtStyle> Value);
    const std::string& StyleName() const { return SName; }
    // Takes Value whatever its name (a document's own object for a style of that name).
    void BindStyle(std::shared_ptr<TTxtStyle> Value);
    // A private copy (holding the glyphs of this text only) in place of a named style.
    void DetachStyle();
    // A named style is made known to sm (added when sm has no style of that name) and the
    // text then holds sm's style of that name.
    void UseDocumentStyles(TStylesManager& sm);
    // The element's own changes, or unaccepted changes or a rename of its style.
    bool GetIsModified() const;

    // --- placement ----------------------------------------------------------------------
    const TVector3D& Origin() const { return FOrigin; }
    void SetOrigin(const TVector3D& Value);
    double Angle() const { return FAngle; }
    void SetAngle(double a);
    double TextWidth() const { return FTextWidth; }
    // Values below 1e-7 are ignored (wrapping cannot be switched off here).
    void SetTextWidth(double a);
    const TVector3F& Normal() const { return FNormal; }
    // Stored only; it takes effect at the next regeneration.
    void SetNormal(const TVector3F& Value) {
        FNormal = Value;
        FModified = true;
    }
    const TVector3F& X_Axe() const { return FX_Axe; }
    const TMatrix4x4D& ModMatrix() const { return Mod_Mat; }
    // The rotation part of rm as the frame, turned by Angle again.
    void SetMatrix(const TMatrix4x4D& rm);
    // As SetMatrix with the angle cleared.
    void SetRotateMatrix(const TMatrix4x4D& rm);
    // Everything at once; ts is taken as it is (fill type and colour come from the style).
    void SetData(const std::string& txt, std::shared_ptr<TTxtStyle> ts, const TVector3D& o, const TVector3F& norm,
                 const TVector3F& x_axe, TFillType f, std::uint8_t fc, double angle, double tw);

    // --- layout -------------------------------------------------------------------------
    const TTextLayout& Layout() const { return FLayout; }
    double MaxStringWidth() const { return FLayout.MaxStringWidth(); }
    double AllStringsHeight() const { return FLayout.AllStringsHeight(); }
    // The block height of the rows (not the glyph extent).
    double TextHeight() const { return FLayout.AllStringsHeight(); }
    // The height of the glyph extent.
    double GlyphHeight() const { return FLayout.TextHeight(); }
    int RowsNumber() const { return FLayout.GetRowCount(); }
    std::uint16_t SymbolsCount() const;
    const TVector4F& FillColorValue() const { return FillCol; }
    // Drops the layout (the range becomes zero).
    void Clear();
    // The extent and the element range again (after a change of orientation).
    void CalcRange();
    // Glyphs without fill state, through the view matrix (grips and construction drawing).
    void DrawTextGlyphs(bool fill, bool wireframe) const;

    // --- element ------------------------------------------------------------------------
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    bool CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void GenerateGraphics() override;
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    // The readable mirror: rows still run forward and the block lands on the mirror image of
    // its box (the horizontal alignment swapped in a private copy of a named style).
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    // The exact mirror of origin and axes.
    void TrueMirror(const TVector3D& point, const TVector3D& direction);
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void SetTransform(double ox, double oy, double oz, double ax, double ay, double az) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override {
        Draw(rs, VO, isSelected, CheckVisibility);
    }
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    void DrawBoundingBox() override;
    void SetStyles(TElementStyles* sman) override;
    void ProjectToXYPlane(bool OwnerCall) override;
    void UpdateColor() override;
    const char* KindWord() const override { return "Text"; }
    TPLText* AsText() override { return this; }
    void FillKindProperties(TKindProperties& p) const override;

    TVector3D OwnPointToModel(const TVector3D& v, const TP_Geometry* g) const override;
    TVector3D OwnAxeToModel(const TVector3D& v) const override;
    TMatrix4x4D OwnRealMatrix(const TMatrix4x4D& m) const override;

    // The styles manager behind the element's styles seam (null when none or another kind).
    TStylesManager* Manager() const;

private:
    void SetLines(const std::string& Value);
    // Style name, axes, origin, angle, width and lines (what both copies take).
    void CopyFrameTo(TPLText& t) const;
    void Rebuild();  // model matrix from the axes and the angle, then the extent
    void NotifyOwner();
    void ApplyFixedColor();
    void ApplyColorTable();
    bool ShouldDraw(const TRenderSettings& rs, TViewOptions& VO, bool CheckVisibility);
    // Lines joined by CR LF, and their code-point count.
    std::size_t CharCount() const;
    // The private style's record size in the newest layout.
    static int PrivateStyleSize(const TTxtStyle& s);

    std::vector<std::string> FText;
    std::string SName;
    std::shared_ptr<TTxtStyle> FStyle;
    TTextLayout FLayout;
    TVector3F FNormal{0, 0, 1};
    TVector3F FX_Axe{1, 0, 0};
    double FTextWidth = 0;
    double FAngle = 0;
    TVector3D FOrigin;
    TMatrix4x4D Mod_Mat = IdentityMatrix;
    TConstructData CData;
    TVector4F FillCol{1, 1, 1, 0};
    // The fill bytes as read, written back while the text waits for its named style.
    std::uint8_t FReadFillType = 0, FReadFillColor = 0;
};

// Registers the annotation element kinds in the element factory (call once at start-up); with
// keepRegistered a kind registered before stays.
void RegisterAnnotationElementKinds(bool keepRegistered = false);

}  // namespace cvp
