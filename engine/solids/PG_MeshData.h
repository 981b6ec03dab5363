// TPG_MeshData: one part of a polygon mesh (a level of detail, part 0 the reference
// shape): flat arrays of vertices, normals, texture coordinates, colours and index words
// describing triangles or quadrilaterals in the mesh's own coordinates, laid out as OpenGL
// takes them. Simple layout: one index word per corner picks vertex, normal and colour;
// tuple layout: FCC words per corner (0 the normal, 1 the vertex, 3 the colour when FCC
// is 4).
//
// The part record is little-endian (FCC, simple, quad, FTT, normals, vertices, texture
// coordinates, colours, index words). Reading checks every count against the bytes left
// and every index against the arrays it names, and refuses a bad record with
// EMeshRecordError before anything is used.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Stream.h"
#include "engine/foundation/Types3D.h"

namespace cvp {

CVP_DECLARE_EXCEPTION(EMeshRecordError, EReadError);

class TPG_MeshData {
public:
    TPG_MeshData() = default;

    // Reads the record; refuses counts beyond the stream and indices beyond the arrays.
    // Returns the bytes read.
    int ReadFromStream(TStream& Stream);
    int WriteToStream(TStream& Stream) const;
    int GetSize() const;
    std::unique_ptr<TPG_MeshData> Clone() const;
    // Raises EMeshRecordError when an index word, corner size or count does not fit.
    void CheckIndices() const;

    TVector3F GetVertex(int i) const;
    TVector3F GetNormal(int i) const;
    // The vertex of corner k (its word, or component 1 of its tuple).
    int CornerVertex(int k) const;
    // The normal number of corner k (its word, or component 0 of its tuple).
    int CornerNormal(int k) const;
    TRange3D GetRange() const;
    double GetArea() const;
    // The signed volume the polygons enclose: positive when they wind counter-clockwise seen
    // from outside a closed body.
    double GetVolume() const;
    void TransformData(const TMatrix4x4D& tm);
    void InvertFaces();
    // In the current matrix; nothing without vertices. Normal and colour arrays are used
    // only when they cover every vertex.
    void Draw(bool Wireframe) const;
    // Sets the counts from the arrays (for parts built in code); PCount from FQuadMode.
    void UpdateCounts();

    bool FSimpleIndex = false;
    bool FQuadMode = false;
    float FTT = 0;
    std::uint8_t FCC = 2;
    std::int32_t FVC = 0;
    std::int32_t FNC = 0;
    std::int32_t FTC = 0;
    std::int32_t FClC = 0;
    std::int32_t FIC = 0;
    int PCount = 3;
    std::vector<float> Vertices;
    std::vector<float> Normals;
    std::vector<float> TexCoords;
    std::vector<std::uint16_t> Indexes;
    std::vector<std::uint8_t> Colors;

    // Index words per corner.
    int WordsPerCorner() const { return FSimpleIndex ? 1 : FCC; }
};

}  // namespace cvp
