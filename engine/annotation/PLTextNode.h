// TPLTextNode: a numbered text (etTextNode). A label text, a number text beside it and a small
// cross at the label's origin. Both texts belong to the node and share one text style, one
// origin, orientation and angle; the number and the cross are drawn only when the view shows
// text nodes. The record holds the number and the label's whole record; the number text is
// rebuilt from them.
#pragma once

#include "engine/annotation/PLText.h"

#include <array>
#include <memory>

namespace cvp {

class TPLTextNode : public TPLElement {
public:
    TPLTextNode();
    TPLTextNode(int number, const std::string& text, const TVector3D& origin, std::shared_ptr<TTxtStyle> style);
    ~TPLTextNode() override;

    TPLText& Text() const { return *FTextElement; }
    TPLText& NumberText() const { return *FNumberElement; }
    int Number() const { return FNumber; }
    void SetNodeNumber(int Value);
    bool Registered() const { return registered; }
    // The four cross ends: 0-1 along the text's x axis, 2-3 along its y axis.
    const std::array<TVector3D, 4>& CrossPoints() const { return points; }

    const std::shared_ptr<TTxtStyle>& TextStyle() const { return FNumberElement->TextStyle(); }
    void SetTextStyle(std::shared_ptr<TTxtStyle> Value);
    // A private copy (the glyphs of the number and the text) in place of a named style.
    void DetachStyle();
    // As TPLText::UseDocumentStyles, for the style both texts share.
    void UseDocumentStyles(TStylesManager& sm);
    const TVector3D& Origin() const { return FNumberElement->Origin(); }
    void SetOrigin(const TVector3D& Value);
    const TVector3F& Normal() const { return FNumberElement->Normal(); }
    void SetNormal(const TVector3F& Value);
    const TVector3F& X_Axe() const { return FNumberElement->X_Axe(); }
    const TMatrix4x4D& ModMatrix() const { return FNumberElement->ModMatrix(); }
    void SetMatrix(const TMatrix4x4D& rm);
    double Angle() const { return FNumberElement->Angle(); }
    void SetAngle(double a);
    // The fill of a node is its style's.
    TFillType Fill() const;
    std::uint8_t FillColor() const;

    void SetColor(std::uint8_t v) override;
    void UpdateColor() override;
    // A text of the node changed.
    void OnChange(TPLElement* Sender) override;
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
    // The label's readable mirror; the number follows the label.
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    // The label's exact mirror; the number follows the label.
    void TrueMirror(const TVector3D& point, const TVector3D& direction);
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    void SetStyles(TElementStyles* sman) override;
    void ProjectToXYPlane(bool OwnerCall) override;
    const char* KindWord() const override { return "TextNode"; }
    void FillKindProperties(TKindProperties& p) const override;

private:
    // The number text takes the label's frame and style and shows the number.
    void FollowLabel();
    void UpdateNodeMarker();
    void RangeFromCross();
    void Transformed(const TMatrix4x4D& m, bool OwnerCall);
    void DrawNode(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility, bool standard);

    std::unique_ptr<TPLText> FTextElement;
    std::unique_ptr<TPLText> FNumberElement;
    TConstructData CData;
    std::array<TVector3D, 4> points{};
    int FNumber = 0;
    bool registered = false;
    bool FFollowing = false;  // the number text is being brought in line with the label
};

}  // namespace cvp
