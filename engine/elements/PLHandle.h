// TPLHandle: an editing grip, a marker an element puts into the views for one editable
// aspect of itself (a vertex, centre, origin, angle, table row or cell). Elements make them
// in GetHandles; the views recalculate each grip per view (Recalc), so that it keeps its
// size on the screen, and draw the visible ones on top (Draw). Grips are never stored.
//
// The 2D symbols face the screen; the 3D shapes (box, rotation ring with its arrow, arrow with
// the clip box's face rectangle) are small solids resized in place by Recalc.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Types3D.h"
#include "engine/geometry/P_Geometry.h"

namespace cvp {

class TPLElement;

enum THandleShape : std::uint8_t {
    hsSquare2D,
    hsCircle2D,
    hsTriangle2D,
    hsRhomb2D,
    hsBox3D,
    hsAxe3D,
    hsVector3D,
    hsSpecial
};

class TPLHandle {
public:
    // An empty grip of type htGeneral.
    TPLHandle();
    TPLHandle(THandleType h_type, THandleShape h_shape, std::string name, std::string desc, const TVector3D& orgn,
              const TVector3D& ap, const TVector3D& x, const TVector3D& y, const TVector3D& z, TPLElement* elem,
              std::int32_t hind);
    ~TPLHandle();
    TPLHandle(const TPLHandle&) = delete;
    TPLHandle& operator=(const TPLHandle&) = delete;

    THandleType HandleType() const { return FType; }
    THandleShape Shape() const { return FShape; }
    const std::string& Name() const { return FName; }
    const std::string& Description() const { return FDescription; }
    TPLElement* Element() const { return FElement; }
    bool IsVisible() const { return FIsVisible; }
    std::int32_t HIndex() const { return FHIndex; }
    double Size() const { return FSize; }
    double Dist() const { return FDist; }
    const TVector3D& Origin() const { return FOrigin; }
    const TVector3D& XAxe() const { return FXAxe; }
    const TVector3D& YAxe() const { return FYAxe; }
    const TVector3D& ZAxe() const { return FZAxe; }
    const TVector3D& Apoint() const { return cp; }
    const TVector3B& Color1() const { return FColor1; }
    const TVector3B& Color2() const { return FColor2; }
    const TVector3B& LColor1() const { return FLColor1; }
    const TVector3B& LColor2() const { return FLColor2; }
    const TRange3D& GripRange() const { return FRange; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool v) { FSelected = v; }
    // The construction geometry items (table and text grips).
    int GeometryCount() const { return static_cast<int>(FGeometry.size()); }
    TP_Geometry* GeometryItem(int i) const { return FGeometry.at(static_cast<std::size_t>(i)).get(); }

    // Recomputes size, range and visibility for one view; vv is the eye position in a
    // perspective view, the view direction otherwise.
    void Recalc(const TViewOptions& VO, const TVector3D& vv);
    // constr: the pick pass; highlight: the located grip; rm: the view's inverse rotation.
    void Draw(const TRenderSettings& rs, const TMatrix4x4D& rm, bool constr, bool highlight) const;

    // Called when a grip of a table in edit mode is destroyed (the table switches it off).
    static inline std::function<void(TPLElement*)> OnTableGripDestroyed;
    // Draws the glyphs of a text element as outlines (set by the annotation subsystem).
    static inline std::function<void(TPLElement*)> DrawTextGlyphs;

private:
    void SetColorsByType();
    void BuildGeometry();
    void Draw2DSymbol(bool constr, const TVector3B& c1, const TVector3B& c2) const;
    void Draw3DSymbol(bool constr, bool highlight, const TVector3B& c1) const;
    // The face rectangle of a plane grip: the owning box's sizes chosen by the face index.
    void PlaneSizes(double& w, double& h) const;
    void DrawSpecial(const TRenderSettings& rs, bool constr, bool highlight, const TVector3B& c1) const;

    THandleType FType = htGeneral;
    THandleShape FShape = hsSquare2D;
    std::string FName;
    std::string FDescription;
    TPLElement* FElement = nullptr;  // not owned
    bool FIsVisible = false;
    std::int32_t FHIndex = 0;
    double FSize = 0;
    double FDist = 0;
    double r = 0;
    double tlr = 0;
    TVector3D FOrigin, FXAxe, FYAxe, FZAxe, cp, dv;
    TVector3B FColor1, FLColor1{236, 165, 18}, FColor2, FLColor2{253, 247, 234};
    TRange3D FRange;
    std::vector<std::unique_ptr<TP_Geometry>> FGeometry;
    bool FSelected = false;
    // The grip is a table's (the element is not read again when the grip goes: grips may
    // outlive the elements they were made for).
    bool FTableGrip = false;
};

}  // namespace cvp
