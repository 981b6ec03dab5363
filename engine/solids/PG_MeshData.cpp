#include "engine/solids/PG_MeshData.h"

#include <string>

#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

[[noreturn]] void Refuse(const std::string& what) { throw EMeshRecordError("Damaged mesh record: " + what); }

// A count read from the record: negative counts carry no bytes; a count whose bytes lie
// beyond the stream is refused before anything is allocated.
std::int32_t ReadCount(TStream& s, std::int64_t bytesEach, const char* what) {
    std::int32_t n = ReadValue<std::int32_t>(s);
    if (n < 0) n = 0;
    if (static_cast<std::int64_t>(n) * bytesEach > s.Remaining())
        Refuse(std::string(what) + " count " + std::to_string(n) + " exceeds the record");
    return n;
}

template <class T>
void ReadArray(TStream& s, std::vector<T>& a, std::size_t n) {
    a.resize(n);
    std::vector<std::uint8_t> raw(n * sizeof(T));
    if (!raw.empty()) s.ReadBuffer(raw.data(), raw.size());
    for (std::size_t i = 0; i < n; ++i) a[i] = LoadLE<T>(raw.data() + i * sizeof(T));
}

TVector3D D3(const TVector3F& v) { return Vector3FTo3D(v); }

}  // namespace

int TPG_MeshData::ReadFromStream(TStream& Stream) {
    const std::int64_t start = Stream.Position();
    FCC = ReadValue<std::uint8_t>(Stream);
    FSimpleIndex = ReadValue<std::uint8_t>(Stream) != 0;
    FQuadMode = ReadValue<std::uint8_t>(Stream) != 0;
    FTT = ReadValue<float>(Stream);
    FNC = ReadCount(Stream, 12, "normal");
    ReadArray(Stream, Normals, static_cast<std::size_t>(FNC) * 3);
    FVC = ReadCount(Stream, 12, "vertex");
    ReadArray(Stream, Vertices, static_cast<std::size_t>(FVC) * 3);
    FTC = ReadCount(Stream, 8, "texture coordinate");
    ReadArray(Stream, TexCoords, static_cast<std::size_t>(FTC) * 2);
    FClC = ReadCount(Stream, 4, "colour");
    ReadArray(Stream, Colors, static_cast<std::size_t>(FClC) * 4);
    if (!FSimpleIndex && FCC == 0) Refuse("no index words per corner");
    FIC = ReadCount(Stream, 2 * static_cast<std::int64_t>(WordsPerCorner()), "index");
    ReadArray(Stream, Indexes, static_cast<std::size_t>(FIC) * static_cast<std::size_t>(WordsPerCorner()));
    PCount = FQuadMode ? 4 : 3;
    CheckIndices();
    return static_cast<int>(Stream.Position() - start);
}

void TPG_MeshData::CheckIndices() const {
    if (FIC <= 0) return;
    if (!FSimpleIndex && FCC < 2) Refuse("a corner without a vertex number");
    if (FIC % PCount != 0) Refuse("index count " + std::to_string(FIC) + " is not whole faces");
    const int w = WordsPerCorner();
    if (Indexes.size() < static_cast<std::size_t>(FIC) * static_cast<std::size_t>(w)) Refuse("index array too short");
    if (FVC == 0) return;  // draws nothing and names nothing
    for (std::int32_t k = 0; k < FIC; ++k) {
        if (CornerVertex(k) >= FVC) Refuse("vertex number " + std::to_string(CornerVertex(k)) + " out of range");
        if (!FSimpleIndex) {
            if (FNC > 0 && CornerNormal(k) >= FNC) Refuse("normal number out of range");
            if (FCC == 4 && FClC > 0 && Indexes[static_cast<std::size_t>(k) * 4 + 3] >= FClC)
                Refuse("colour number out of range");
        }
    }
}

int TPG_MeshData::WriteToStream(TStream& Stream) const {
    const std::int64_t start = Stream.Position();
    WriteValue<std::uint8_t>(Stream, FCC);
    WriteValue<std::uint8_t>(Stream, FSimpleIndex ? 1 : 0);
    WriteValue<std::uint8_t>(Stream, FQuadMode ? 1 : 0);
    WriteValue<float>(Stream, FTT);
    WriteValue<std::int32_t>(Stream, FNC);
    if (FNC > 0) WriteValues(Stream, Normals, static_cast<std::size_t>(FNC) * 3);
    WriteValue<std::int32_t>(Stream, FVC);
    if (FVC > 0) WriteValues(Stream, Vertices, static_cast<std::size_t>(FVC) * 3);
    WriteValue<std::int32_t>(Stream, FTC);
    if (FTC > 0) WriteValues(Stream, TexCoords, static_cast<std::size_t>(FTC) * 2);
    WriteValue<std::int32_t>(Stream, FClC);
    if (FClC > 0) WriteValues(Stream, Colors, static_cast<std::size_t>(FClC) * 4);
    WriteValue<std::int32_t>(Stream, FIC);
    if (FIC > 0)
        WriteValues(Stream, Indexes, static_cast<std::size_t>(FIC) * static_cast<std::size_t>(WordsPerCorner()));
    return static_cast<int>(Stream.Position() - start);
}

int TPG_MeshData::GetSize() const {
    auto pos = [](std::int32_t n) { return n > 0 ? static_cast<int>(n) : 0; };
    return 27 + 12 * pos(FNC) + 12 * pos(FVC) + 8 * pos(FTC) + 4 * pos(FClC) + 2 * pos(FIC) * WordsPerCorner();
}

std::unique_ptr<TPG_MeshData> TPG_MeshData::Clone() const { return std::make_unique<TPG_MeshData>(*this); }

void TPG_MeshData::UpdateCounts() {
    FVC = static_cast<std::int32_t>(Vertices.size() / 3);
    FNC = static_cast<std::int32_t>(Normals.size() / 3);
    FTC = static_cast<std::int32_t>(TexCoords.size() / 2);
    FClC = static_cast<std::int32_t>(Colors.size() / 4);
    FIC = static_cast<std::int32_t>(Indexes.size() / static_cast<std::size_t>(WordsPerCorner()));
    PCount = FQuadMode ? 4 : 3;
}

TVector3F TPG_MeshData::GetVertex(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) * 3 + 2 >= Vertices.size()) return {};
    const std::size_t k = static_cast<std::size_t>(i) * 3;
    return {Vertices[k], Vertices[k + 1], Vertices[k + 2]};
}

TVector3F TPG_MeshData::GetNormal(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) * 3 + 2 >= Normals.size()) return {};
    const std::size_t k = static_cast<std::size_t>(i) * 3;
    return {Normals[k], Normals[k + 1], Normals[k + 2]};
}

int TPG_MeshData::CornerVertex(int k) const {
    const std::size_t at = FSimpleIndex ? static_cast<std::size_t>(k) : static_cast<std::size_t>(k) * FCC + 1;
    return at < Indexes.size() ? Indexes[at] : 0;
}

int TPG_MeshData::CornerNormal(int k) const {
    const std::size_t at = FSimpleIndex ? static_cast<std::size_t>(k) : static_cast<std::size_t>(k) * FCC;
    return at < Indexes.size() ? Indexes[at] : 0;
}

TRange3D TPG_MeshData::GetRange() const {
    TRange3D r;
    Range3DClear(r);
    bool first = true;
    auto take = [&](int v) {
        const TVector3D p = D3(GetVertex(v));
        if (first)
            r = Range3DFromPoint(p);
        else
            Range3DAddPoint(r, p);
        first = false;
    };
    if (FSimpleIndex) {
        for (int v = 0; v < FVC; ++v) take(v);
    } else {
        for (int k = 0; k < FIC; ++k) take(CornerVertex(k));
    }
    return r;
}

double TPG_MeshData::GetArea() const {
    double a = 0;
    auto P = [&](int k) { return D3(GetVertex(CornerVertex(k))); };
    for (int k = 0; k + PCount <= FIC; k += PCount) {
        a += TriangleArea3D(P(k), P(k + 1), P(k + 2));
        if (PCount == 4) a += TriangleArea3D(P(k), P(k + 3), P(k + 2));
    }
    return a;
}

double TPG_MeshData::GetVolume() const {
    double v = 0;
    auto P = [&](int k) { return D3(GetVertex(CornerVertex(k))); };
    auto tet = [](const TVector3D& a, const TVector3D& b, const TVector3D& c) { return Vec3DDot(a, Vec3DCross(b, c)); };
    for (int k = 0; k + PCount <= FIC; k += PCount) {
        v += tet(P(k), P(k + 1), P(k + 2));
        if (PCount == 4) v += tet(P(k), P(k + 2), P(k + 3));
    }
    return v / 6;
}

void TPG_MeshData::TransformData(const TMatrix4x4D& tm) {
    for (std::size_t k = 0; k + 2 < Vertices.size(); k += 3) {
        const TVector3D p = MatTransformPoint(tm, {Vertices[k], Vertices[k + 1], Vertices[k + 2]});
        Vertices[k] = static_cast<float>(p.x);
        Vertices[k + 1] = static_cast<float>(p.y);
        Vertices[k + 2] = static_cast<float>(p.z);
    }
    for (std::size_t k = 0; k + 2 < Normals.size(); k += 3) {
        const TVector3D n = MatTransformVector(tm, {Normals[k], Normals[k + 1], Normals[k + 2]});
        Normals[k] = static_cast<float>(n.x);
        Normals[k + 1] = static_cast<float>(n.y);
        Normals[k + 2] = static_cast<float>(n.z);
    }
}

void TPG_MeshData::InvertFaces() {
    const int w = WordsPerCorner(), off = FSimpleIndex ? 0 : 1;
    auto swap = [&](int a, int b) {
        const std::size_t i = static_cast<std::size_t>(a) * w + off, j = static_cast<std::size_t>(b) * w + off;
        if (i < Indexes.size() && j < Indexes.size()) std::swap(Indexes[i], Indexes[j]);
    };
    for (int k = 0; k + PCount <= FIC; k += PCount) {
        swap(k, k + 1);
        if (PCount == 4) swap(k + 2, k + 3);
    }
}

void TPG_MeshData::Draw(bool Wireframe) const {
    if (FVC <= 0 || FIC <= 0) return;
    GLApi& gl = CurrentGL();
    const bool normals = FSimpleIndex ? FNC >= FVC : FNC > 0;
    const bool colours = FSimpleIndex ? FCC > 3 && FClC >= FVC : FCC == 4 && FClC > 0;
    auto colour = [&](int c) {
        const std::size_t k = static_cast<std::size_t>(c) * 4;
        if (k + 3 < Colors.size())
            gl.Color4f(Colors[k] / 255.0f, Colors[k + 1] / 255.0f, Colors[k + 2] / 255.0f, Colors[k + 3] / 255.0f);
    };
    if (Wireframe) {
        for (int k = 0; k + PCount <= FIC; k += PCount) {
            gl.Begin(GL_LINE_LOOP);
            for (int j = 0; j < PCount; ++j) {
                const TVector3F v = GetVertex(CornerVertex(k + j));
                gl.Vertex3fv(&v.x);
            }
            gl.End();
        }
        return;
    }
    if (FSimpleIndex && !colours) {
        gl.EnableClientState(GL_VERTEX_ARRAY);
        if (normals) {
            gl.EnableClientState(GL_NORMAL_ARRAY);
            gl.NormalPointer(GL_FLOAT, 0, Normals.data());
        }
        gl.VertexPointer(3, GL_FLOAT, 0, Vertices.data());
        gl.DrawElements(FQuadMode ? GL_QUADS : GL_TRIANGLES, FIC, GL_UNSIGNED_SHORT, Indexes.data());
        if (normals) gl.DisableClientState(GL_NORMAL_ARRAY);
        gl.DisableClientState(GL_VERTEX_ARRAY);
        return;
    }
    gl.Begin(FQuadMode ? GL_QUADS : GL_TRIANGLES);
    int last = -1;
    for (int k = 0; k < FIC; ++k) {
        if (colours) colour(FSimpleIndex ? CornerVertex(k) : Indexes[static_cast<std::size_t>(k) * 4 + 3]);
        const int n = CornerNormal(k);
        if (normals && n != last) {
            const TVector3F nv = GetNormal(n);
            gl.Normal3fv(&nv.x);
            last = n;
        }
        const TVector3F v = GetVertex(CornerVertex(k));
        gl.Vertex3fv(&v.x);
    }
    gl.End();
}

}  // namespace cvp
