// TPLDimension: the dimension element (etDimension). A complex element whose parts are the
// label (a text, or a callout when the style's CalloutAsLabel is set), one or two dimension
// lines, up to two extension lines and up to two terminators, rebuilt from the defining points, the axes of its plane and a dimension style.
// Linear dimensions are built in their four alignments (view, model, element, arbitrary),
// radius and diameter dimensions of circles and ellipses, and angles (three points, or between
// two lines) with arcs as dimension lines.
//
// Parts: the sub-element list owns them, in the order label, dimension lines, extension
// lines, terminators; the fields below point into it. After reading, GenerateGraphics binds
// the stored parts to the fields only when their count and classes are those the record
// announces; otherwise the parts are dropped and the dimension is built again.
//
// Style: a named style is shared with the styles manager, a private one (empty name) is the
// dimension's own; both are std::shared_ptr.
#pragma once

#include "engine/annotation/PLText.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/elements/PLinearElement.h"

#include <memory>
#include <string>

namespace cvp {

class TPLCallOut;
class TPLLeader;
class TPLLine;

class TPLDimension : public TPLComplexElement {
public:
    TPLDimension();

    // A linear dimension from start to end, its line through dir (a point on it), the label at
    // label (used with tpManual).
    static std::unique_ptr<TPLDimension> CreateLinear(std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                                                      const TVector3D& start, const TVector3D& end,
                                                      const TVector3D& dir, const TVector3D& label, const TVector3F& X,
                                                      const TVector3F& Y, const TVector3F& Z,
                                                      const std::string& labelText, TDimensionAlignment alignment,
                                                      TTextPlacement placement);
    // A linear dimension along the model's X axis, offset along Y.
    static std::unique_ptr<TPLDimension> CreateLinear2(std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                                                       const std::string& labelText, const TVector3D& start,
                                                       const TVector3D& end, double offset, const TVector3F& X,
                                                       const TVector3F& Y);

    // A radius or diameter of the circle or ellipse about centre (radii r1 along X and r2),
    // through the direction point dir, the label at label.
    static std::unique_ptr<TPLDimension> CreateRadial(std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                                                      const TVector3D& centre, const TVector3D& dir,
                                                      const TVector3D& label, const TVector3F& X, const TVector3F& Z,
                                                      double r1, double r2, const std::string& labelText,
                                                      TDimensionAlignment alignment, TTextPlacement placement);
    static std::unique_ptr<TPLDimension> CreateDiameter(std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                                                        const TVector3D& centre, const TVector3D& dir,
                                                        const TVector3D& label, const TVector3F& X, const TVector3F& Z,
                                                        double r1, double r2, const std::string& labelText,
                                                        TDimensionAlignment alignment, TTextPlacement placement);
    // The angle at vertex from the leg through start to the leg through end (dtAngular), or the
    // angle between two lines (dtAngleBetween); the arc through dir.
    static std::unique_ptr<TPLDimension> CreateAngular(std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                                                       const TVector3D& start, const TVector3D& vertex,
                                                       const TVector3D& end, const TVector3D& dir,
                                                       const TVector3D& label, const TVector3F& X, const TVector3F& Z,
                                                       const std::string& labelText, TDimensionAlignment alignment,
                                                       TTextPlacement placement, TDimensionType kind = dtAngular);
    // The arguments of CreateRadial and CreateDiameter, then a rebuild.
    void SetRound(TDimensionType kind, std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                  const TVector3D& centre, const TVector3D& dir, const TVector3D& label, const TVector3F& X,
                  const TVector3F& Z, double r1, double r2, const std::string& labelText, TDimensionAlignment alignment,
                  TTextPlacement placement);
    // The point of the measured ellipse nearest to point, and its distance from the centre.
    TVector3D NearestEllipsePoint(const TVector3D& point, double& distance) const;

    // Builds the parts from the points, axes and style (see the header comment).
    void Rebuild(bool recalc_axes, bool is_finished);

    // --- data -------------------------------------------------------------------------
    TDimensionType DimType() const { return FDimensionType; }
    const TVector3F& X_Axe() const { return FX_Axe; }
    const TVector3F& Y_Axe() const { return FY_Axe; }
    const TVector3F& Z_Axe() const { return FZ_Axe; }
    const TVector3F& LabelXAxe() const { return FLabel_X_Axe; }
    const TVector3F& LabelYAxe() const { return FLabel_Y_Axe; }
    const TVector3D& StartP() const { return StartPoint; }
    const TVector3D& EndP() const { return EndPoint; }
    const TVector3D& CenterP() const { return CenterPoint; }
    const TVector3D& LabelP() const { return LabelPoint; }
    const TVector3D& ExtP() const { return ExtPoint; }
    void SetStartP(const TVector3D& p);
    void SetEndP(const TVector3D& p) { EndPoint = p; }
    void SetCenterP(const TVector3D& p) { CenterPoint = p; }
    void SetLabelP(const TVector3D& p) { LabelPoint = p; }
    void SetExtP(const TVector3D& p) { ExtPoint = p; }
    TDimensionAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TDimensionAlignment a) { FAlignment = a; }
    TTextPlacement TextPlacement() const { return FTextPlacement; }
    void SetTextPlacement(TTextPlacement p) { FTextPlacement = p; }
    bool IsFinished() const { return Finished; }
    double Measured() const { return dim_dist; }
    double Radius1() const { return radius_1; }
    bool IsInverse() const { return inverse_angle; }
    double ArcRadius() const { return rad; }
    double Radius2() const { return radius_2; }
    const TVector3D& DimP1() const { return dim_P1; }
    const TVector3D& DimP2() const { return dim_P2; }
    const TVector3D& LabelOrigin() const { return label_origin; }
    bool TermOutside() const { return term_outside; }
    int DimLines() const { return DimLinesNumber; }
    int ExtLines() const { return ExtLinesNumber; }
    int Terminators() const { return TermNumber; }

    const std::shared_ptr<TDimensionStyle>& Style() const { return FStyle; }
    void SetStyle(const std::shared_ptr<TDimensionStyle>& Value);
    // A private copy in place of a named style (nothing is rebuilt).
    void DetachStyle();
    // A named style is made known to sm (added when sm has no style of that name) and the
    // dimension then holds sm's style of that name.
    void UseDocumentStyles(TStylesManager& sm);
    TDimensionSettings GetSettings() const { return FStyle ? FStyle->Settings() : TDimensionSettings{}; }
    const std::string& LabelText() const { return FCustomLabel; }
    // Nothing when the text equals the label's, blanks at the ends aside; empty brings back
    // the measured value.
    void SetLabelText(const std::string& Value);
    double GetOffset() const;
    void SetOffset(double a);
    void SetOrientation(const TVector3F& x, const TVector3F& y);

    // The label: a text, or a callout (whose style the dimension style's TextStyle names).
    TPLElement* LabelObj() const { return FLabelObj; }
    TPLCallOut* LabelCallOut() const;
    // The text that shows the label: the text itself, or the callout's label.
    TPLText* LabelTextObj() const;
    // Lines, or arcs (TPLCurve) of angular dimensions.
    TPLinearElement* DimensionLine1() const { return FDimensionLine1; }
    TPLinearElement* DimensionLine2() const { return FDimensionLine2; }
    TPLLine* ExtensionLine1() const { return FExtensionLine1; }
    TPLLine* ExtensionLine2() const { return FExtensionLine2; }
    TPLinearElement* Terminator1() const { return FTerminator1; }
    TPLinearElement* Terminator2() const { return FTerminator2; }
    // 0 label, 1 and 3 dimension lines, 2 and 4 extension lines, 5 and 6 terminators, else -1.
    int DefineSubElement(const TPLElement* element) const;

    // --- element ------------------------------------------------------------------------
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void GenerateGraphics() override;
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    void SetStyles(TElementStyles* sman) override;
    void ProjectToXYPlane(bool OwnerCall) override;
    const char* KindWord() const override { return "Dimension"; }
    TPLDimension* AsDimension() override { return this; }
    void FillKindProperties(TKindProperties& p) const override;

private:
    TStylesManager* Manager() const { return FSM ? FSM->NamedStyles() : nullptr; }
    void SetCommon(TDimensionType kind, std::shared_ptr<TDimensionStyle> style, TStylesManager* sman,
                   const std::string& labelText, TDimensionAlignment alignment, TTextPlacement placement);
    double LengthUnit() const;      // u: the font height with UseTxtSize, else 1
    double TerminatorRoom() const;  // f
    void CalcLinearAxes();
    void PlaceDimensionLines();
    void RoundLabelAxes();
    void PlaceRadialLine();
    void PlaceDiameterPoints();
    std::string ValueText(double v) const;
    void UpdateLabel(const std::string& text);
    void LabelChord(const TVector3D& v);
    void PlaceLabel(const TVector3D& pos);
    // The callout label's first leader (null for a text label).
    TPLLeader* LabelLeader() const;
    void BuildTerminators();
    void CommonEnd();
    void CalcDimensionRange();
    void UpdateSubElementCounts();
    bool BindParts();
    // Sets line's ends, making the line when there is none.
    void SetLine(TPLLine*& line, const TVector3D& a, const TVector3D& b);
    // A dimension line as a line from a to b, or as the arc of the angular kinds (degrees).
    void SetDimLine(TPLinearElement*& line, const TVector3D& a, const TVector3D& b);
    void SetArc(TPLinearElement*& line, double startDeg, double endDeg);
    void RebuildAngular();
    void ReverseAngle(double& A);
    void PlaceAngularLines();
    double AngleOfLabelPoint();
    void Release(TPLElement*& field);
    void CopyFieldsTo(TPLDimension& d) const;
    void TransformPoints(const TMatrix4x4D& m);
    void Changed(bool OwnerCall);

    TVector3F FX_Axe{1, 0, 0}, FY_Axe{0, 1, 0}, FZ_Axe{0, 0, 1};
    TVector3F FLabel_X_Axe{1, 0, 0}, FLabel_Y_Axe{0, 1, 0}, FLabel_Z_Axe{0, 0, 1};
    TVector3D StartPoint, EndPoint, CenterPoint, LabelPoint, ExtPoint;
    TDimensionType FDimensionType = dtLinear;
    TDimensionAlignment FAlignment = daView;
    TTextPlacement FTextPlacement = tpAuto;
    std::string SName;
    std::string FCustomLabel;
    std::shared_ptr<TDimensionStyle> FStyle;
    std::uint8_t DimLinesNumber = 1, ExtLinesNumber = 2, TermNumber = 2;
    TPLLine* FExtensionLine1 = nullptr;  // the fields point into the sub-element list
    TPLLine* FExtensionLine2 = nullptr;
    TPLinearElement* FTerminator1 = nullptr;
    TPLinearElement* FTerminator2 = nullptr;
    TPLinearElement* FDimensionLine1 = nullptr;
    TPLinearElement* FDimensionLine2 = nullptr;
    TPLElement* FLabelObj = nullptr;
    TVector3D dim_P1, dim_P2, dim_v, ext_v1, ext_v2, label_origin;
    bool term_outside = false;
    bool Finished = false;
    bool dim_inside = false;
    bool FGeometryCreated = false;
    bool FCustomLbl = false;
    double dim_dist = 0;
    double radius_1 = 0, radius_2 = 0;
    double FontHeight = 0;
    double label_size = 0;
    double rad = 0;
    double old_angle = 0, start_angle = 0, end_angle = 0, label_pos_angle = 0;
    bool inverse_angle = false;
    TVector3D label_v;
};

}  // namespace cvp
