// TPLCell: the cell element (etCell), a named block of elements. Its sub-elements live in
// the cell's own local frame; the cell matrix FCM (linear part, column-major) and the
// global origin FGO place them in the owner's frame: a local point p lies at FCM * p + FGO.
// Moving or turning a cell changes only that placement; mirroring bakes the matrix into the
// sub-elements. Cells are what cell libraries hold; the plant cells derive from it.
//
// Ports and nozzles: adding a port (or a nozzle cell) to a cell registers it with the
// nearest plant (or equipment) cell at or above it; taking a sub-element out forgets every
// port and nozzle of its tree in the plant and equipment cells above, so no list keeps a
// reference to an element that left the tree.
//
// Record: the complex part (common part and sub-element IDs), then the cell part: name and
// description (length-prefixed in the current layout, a fixed 16-byte name in versions 1 to
// 9), the origin and the 4x4 matrix; version 3 also a reserved byte and HashCode.
#pragma once

#include <string>

#include "engine/elements/PLComplexElement.h"

namespace cvp {

class TPLPort;
class TKM3TCell;

class TPLCell : public TPLComplexElement {
public:
    TPLCell();
    TPLCell(const std::string& CellName, const TVector3D& Origin);
    // Adds the elements whose ComplexId is 0 (taken as in the local frame); the others are
    // handed back in EArr.
    TPLCell(const std::string& CellName, const TVector3D& Origin, std::vector<std::unique_ptr<TPLElement>>& EArr);

    const std::string& CellName() const { return FCellName; }
    void SetCellName(const std::string& v);
    const std::string& CellDesc() const { return FCellDesc; }
    void SetCellDesc(const std::string& v);
    const TMatrix4x4D& CellMatrix() const { return FCM; }
    // Stored unchanged, inverse kept, range recomputed; no notification.
    void SetCellMatrix(const TMatrix4x4D& m);
    const TMatrix4x4D& InvCellMatrix() const { return IFCM; }
    const TVector3D& GlobalOrigin() const { return FGO; }
    // Translate(value - GlobalOrigin, false).
    void SetGlobalOrigin(const TVector3D& value);
    TVector3D AxeX() const { return {FCM[0], FCM[1], FCM[2]}; }
    TVector3D AxeY() const { return {FCM[4], FCM[5], FCM[6]}; }
    TVector3D AxeZ() const { return {FCM[8], FCM[9], FCM[10]}; }
    // FCM with its translation set to FGO: local frame to the owner's frame.
    TMatrix4x4D Placement() const;

    // Frees the sub-elements, then lists those of c (not copied; both cells list them, this
    // cell owning them from now on: c gives them up).
    void ShareCell(TPLCell& c);
    // An element in the owner's frame brought into the local frame and added.
    bool AttachElement(std::unique_ptr<TPLElement> element);
    void AssignTransformation(const TVector3D& orgn, const TMatrix4x4D& mat);
    // The range in the owner's frame from the visible sub-elements.
    void RecalcRange();

    // TPLComplexElement
    bool AddSubElement(std::unique_ptr<TPLElement> element, bool recalc_range) override;
    std::unique_ptr<TPLElement> RemoveSubElement(TPLElement* elem) override;
    std::unique_ptr<TPLElement> SetSubElement(int ind, std::unique_ptr<TPLElement> el) override;
    std::vector<std::unique_ptr<TPLElement>> Clear() override;
    void ClearObjects() override;

    // TPLElement
    TMatrix4x4D GetModelMatrix() const override;
    void OnChange(TPLElement* Sender) override;
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override;
    bool CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const override;
    void GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) override;
    void GenerateGraphics() override { RecalcRange(); }
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    void SetTransform(double ox, double oy, double oz, double ax, double ay, double az) override;
    void SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) override;
    void Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    void DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) override;
    TVector3D OwnPointToModel(const TVector3D& v, const TP_Geometry* g) const override;
    TVector3D OwnAxeToModel(const TVector3D& v) const override;
    TMatrix4x4D OwnRealMatrix(const TMatrix4x4D& m) const override;
    bool IsCellForMeasures() const override { return true; }
    void CellRangeToOwner(TRange3D& rng) const override;
    const char* KindWord() const override { return "Cell"; }
    void FillKindProperties(TKindProperties& p) const override;

protected:
    // The cell's fields into a copy of the same kind.
    void CopyCellFieldsTo(TPLCell& c, bool withHash) const;
    // Registers a port or nozzle just added as a direct sub-element.
    void RegisterAdded(TPLElement* element);
    // Forgets every port and nozzle of the tree of e in the plant and equipment cells at and
    // above this cell.
    void ForgetTree(TPLElement* e);
    // The cell's record (complex part and cell part) without the size patch, for the kinds
    // that extend it; answers its bytes.
    int WriteCellRecord(TStream& Stream, int version);
    void ReadCellRecord(TStream& Stream, int version);
    int WriteCellPart(TStream& Stream, int version);
    void ReadCellPart(TStream& Stream, int version);
    void NotifyOwner(bool OwnerCall);

    std::string FCellName;
    std::string FCellDesc;
    TMatrix4x4D FCM = IdentityMatrix;
    TMatrix4x4D IFCM = IdentityMatrix;
    TVector3D FGO;
};

}  // namespace cvp
