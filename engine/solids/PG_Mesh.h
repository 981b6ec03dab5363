// TPG_Mesh: a ready-made polygon mesh solid: a list of mesh parts (TPG_MeshData; part 0
// the reference shape, the others levels of detail with their switch tolerance) in the
// mesh's own frame, placed in the model by the origin and the mesh matrix FCM (whose
// columns are the axes; its translation stays 0). Beside the parts it may carry wire
// strips (drawn instead of the faces in wireframe) and a boundary topology of mesh edges
// and faces (RecognizeTopology, or the record from version 14 on).
//
// The mesh record comes from drawing files made elsewhere: ReadFromStream checks every
// count, index and offset against what was read before using it and refuses a damaged
// record with EMeshRecordError (the mesh is then left empty). Render arrays are the
// mesh's own (never shared between meshes).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/brep/PT_MeshFace.h"
#include "engine/foundation/Stream.h"
#include "engine/solids/PG_MeshData.h"
#include "engine/solids/P_3DGeometry.h"

namespace cvp {

class TPG_Mesh : public TP_3DGeometry, public TMeshSource {
public:
    TPG_Mesh();
    ~TPG_Mesh() override;

    // The mesh takes the part over; no rebuild.
    void AddMesh(std::unique_ptr<TPG_MeshData> md);
    int GetMeshCount() const { return static_cast<int>(FMeshList.size()); }
    // Null for an index outside the parts.
    TPG_MeshData* GetMeshData(int ind) const;
    const TMatrix4x4D& MeshMatrix() const { return FCM; }
    // Stores the matrix and takes the axes from its columns (its translation is dropped).
    void SetMeshMatrix(const TMatrix4x4D& value);
    // The origin plus the mesh matrix applied to a local point.
    TVector3D TransformVertex3F(const TVector3F& v) const;
    bool FrontClockwise() const { return FCW; }

    // Wire strips: with wire vertices one word per strip (its vertex count in the low 13
    // bits); without, groups of a header word (the count) and that many indices into part 0.
    void SetWire(std::vector<float> vertices, std::vector<std::uint16_t> strips);
    std::uint16_t WireVertexCount() const { return FWireVertexCount; }
    std::uint16_t WireStripCount() const { return FWireStripCount; }
    const std::vector<float>& WireVertices() const { return FWireVertices; }
    const std::vector<std::uint16_t>& WireStrips() const { return FWireStrips; }
    // The wire strips as runs of local points.
    std::vector<TVector3FArray> WireRuns() const;

    // Version 0 or 14 and above carries the topology section; 1 to 13 do not.
    int WriteToStream(TStream& Stream, int version) const;
    int ReadFromStream(TStream& Stream, int version);
    int GetSize(int version) const;
    // The copied items of Clone appended to this mesh (its parts after the ones it has).
    void CopyData(const TPG_Mesh& m);

    // Edges and faces from part 0: boundaries and creases become edges, planar regions
    // planar faces, the rest curved faces; Solid when every edge has two sides.
    void RecognizeTopology();
    // The topology of another mesh whose part 0 is this one's, byte for byte, without recognising
    // it anew: its faces, loops and edges as reading from's record makes them, each planar face
    // looking out as from's does, so that the record written is from's. Raises EMeshRecordError
    // (the topology left empty) when the parts differ so that an edge or a face does not fit.
    void CopyTopology(const TPG_Mesh& from);
    // The mesh segment nearest to a model ray (topology edges, else wire strips, else the
    // sides of part 0's polygons): its ends s1, s2 and the nearest point np, in model
    // coordinates. False without a model-matrix event or anything to pick.
    bool GetNearestSegment(const TVector3D& ray_point, const TVector3D& ray_dir, TVector3D& s1, TVector3D& s2,
                           TVector3D& np) const;
    void TransformData(const TMatrix4x4D& tm);
    void InvertFaces();

    // TMeshSource
    TMatrix4x4D PlacementMatrix() const override;
    bool Part0(TMeshPartView& view) const override;

    void Validate() override { FInvalid = FMeshList.empty(); }
    void Rebuild() override { Validate(); }
    std::unique_ptr<TP_Geometry> Clone() const override;
    std::unique_ptr<TP_Geometry> NewInstance() const override { return std::make_unique<TPG_Mesh>(); }
    TRange3D GetRange() const override;
    TRange3D CalcRealRange(const TMatrix4x4D& tm) const override;
    double GetArea(bool only_lateral) const override;
    void ScaleUniform(double value, const TVector3D& point) override;
    // By the matrix: the parts and the topology stay in the mesh's own frame.
    void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point) override;
    void SetTransformation(const TVector3D& orgn, const TVector3F& z, const TVector3F& x) override;
    void OrientZAxe(const TVector3F& axe) override;
    void Transform(const TMatrix4x4D& mat) override;
    void Mirror(const TVector3D& point, const TVector3D& direction) override;
    void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const override;
    // The part drawn for the tolerance: the last part from the end whose switch tolerance
    // exceeds tlr and that has vertices, else part 0.
    int LevelOfDetail(double tlr) const;
    std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr, double min_da,
                                                     double max_da, bool external_store) override;
    TAcadMeshList CalcAcadMesh(bool, double, double, double) const override { return {}; }
    void CalcVisibleEdges(const TVector3D& ViewDir, const TMatrix4x4D& ViewTM, double Tol) override;
    std::unique_ptr<TBoundingObject> GetBoundingObject() const override;
    std::unique_ptr<TBoundingMeshObject> GetBoundingMesh(int tlr_type, double tlr, bool bplanes_only) const override;

private:
    void ReadBody(TStream& Stream, int version);
    // The topology section of the record (from version 14 on).
    void WriteTopology(TStream& Stream) const;
    void ReadTopology(TStream& Stream);
    // A topology edge between vertices a and b of part 0 with its right side's numbers rs, re,
    // and a face (planar: its plane; curved: its corner range st..e); refused when they do not
    // fit part 0.
    TPT_MEdge* NewTopologyEdge(int a, int b, int rs, int re);
    TPT_Face* NewTopologyFace(bool planar, const TVector3F& normal, double dist, std::int32_t st, std::int32_t e);
    void CheckWire() const;
    // The segments the pick walks, in local coordinates.
    std::vector<std::pair<TVector3D, TVector3D>> PickSegments() const;

    TMatrix4x4D FCM = IdentityMatrix;
    std::uint16_t FWireVertexCount = 0;
    std::uint16_t FWireStripCount = 0;
    std::vector<float> FWireVertices;
    std::vector<std::uint16_t> FWireStrips;
    bool FCW = false;
    std::vector<std::unique_ptr<TPG_MeshData>> FMeshList;
};

}  // namespace cvp
