// TPLMesh: the mesh element (etMesh): a ready-made polygon mesh held by a TPG_Mesh (parts,
// mesh matrix, wire strips, optional topology). Mesh elements only come from records; the
// element adds its record (the common part followed by the mesh record of the same
// version), copies with topology recognised anew, its range through the mesh matrix,
// transforms that keep that range in step, drawing and the ray pick. In the owner chain a
// mesh is a local coordinate system: a local point p lies at Origin + MeshMatrix * p.
//
// The mesh record comes from outside: it is read within the record's Size only, its points
// must be finite and within the model's extent, and a damaged one is refused.
#pragma once

#include "engine/elements/P3DElement.h"
#include "engine/solids/PG_Mesh.h"

namespace cvp {

class TPLMesh : public TP3DElement {
public:
    TPLMesh();

    TPG_Mesh* Mesh() const { return static_cast<TPG_Mesh*>(FGeometry.get()); }
    const TMatrix4x4D& MeshMatrix() const { return Mesh()->MeshMatrix(); }
    void SetMeshMatrix(const TMatrix4x4D& value);
    int MeshCount() const { return Mesh()->GetMeshCount(); }
    // The engine adds no parts to a mesh element: does nothing.
    void AddMesh(const TPG_MeshData* /*mg*/) {}
    // The local range of part 0 through the mesh matrix, moved by the origin.
    void RecalcRange();
    // The mesh segment nearest to a model ray: its ends and the nearest point.
    bool GetNearestSegment(const TVector3D& ray_point, const TVector3D& ray_dir, TVector3D& s1, TVector3D& s2,
                           TVector3D& np) const;

    // The range anew; the owner hears of it (whatever the sender) unless GlobalTransform is set.
    void OnChange(TPLElement* Sender) override;
    int WriteToStream(TStream& Stream, int version) override;
    int ReadFromStream(TStream& Stream, int version) override;
    int GetSize(int version) const override;
    // The parts and frame of this mesh; a topology recognised anew when this one has faces.
    std::unique_ptr<TPLElement> CopyElement() const override;
    std::unique_ptr<TPLElement> CopyElement2() const override { return CopyElement(); }
    bool CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const override;
    void Translate(const TVector3D& value, bool OwnerCall) override;
    void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) override;
    // A mesh scales uniformly by the x factor.
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) override;
    void ScaleUniform(double value, const TVector3D& point, bool OwnerCall) override;
    void Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) override;
    void Transform(const TMatrix4x4D& mat, bool OwnerCall) override;
    // Draws as Draw does, passes included.
    void DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) override;
    TVector3D OwnPointToModel(const TVector3D& v, const TP_Geometry* g) const override;
    TVector3D OwnAxeToModel(const TVector3D& v) const override;
    const char* KindWord() const override { return "Mesh"; }
    void FillKindProperties(TKindProperties& p) const override;

protected:
    TSolidDrawing Drawing() const override {
        TSolidDrawing how;
        how.Curved = true;
        how.KeepDist = true;
        how.MeshLod = true;
        return how;
    }

private:
    void Changed(bool OwnerCall);
    // Refuses points that are not finite or lie beyond the model's extent.
    void CheckPoints(const TStream& Stream) const;
};

}  // namespace cvp
