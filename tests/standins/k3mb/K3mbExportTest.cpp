// The drawing export: store meshes as mesh elements (triangulation, splitting, topology, the
// record round trip), and plant cells with model ids and attributes, meshes, axes and child
// cells, read back by the engine's loader.
#include "K3mbFixtures.h"
#include "engine/app/document/PLFile.h"
#include "engine/brep/PT_MeshFace.h"
#include "engine/cells/KM3TCell.h"
#include "engine/foundation/ColorTableFile.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "standins/k3mb/K3mbExport.h"
#include "support/EngineExpect.h"
#include "support/K3mbDrawing.h"
#include "support/TempDir.h"
#include "tests/engine/solids/MeshTopologyExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace cvp::test {
namespace {

int Triangles(const TPLMesh& m) { return m.Mesh()->GetMeshData(0)->FIC / 3; }

TVector3D Sub(const TVector3D& a, const TVector3D& b) { return Vec3DAdd(a, Vec3DNegate(b)); }

void Grow(std::optional<TRange3D>& r, const TRange3D& by) { r = r ? Range3DUnion(*r, by) : by; }

TRange3D RangeOf(const k3mb::TMesh& mesh) {
    TRange3D r = Range3DFromPoint({mesh.Vertices[0][0], mesh.Vertices[0][1], mesh.Vertices[0][2]});
    for (const auto& p : mesh.Vertices) Range3DAddPoint(r, {p[0], p[1], p[2]});
    return r;
}

// An L-shaped floor (area 3) as one face, counter-clockwise seen from above or the reverse; its
// first corner does not see the whole face.
k3mb::TMesh LFace(bool reversed) {
    k3mb::TMesh m{{{2, 0, 5}, {2, 1, 5}, {1, 1, 5}, {1, 2, 5}, {0, 2, 5}, {0, 0, 5}}, {{0, 1, 2, 3, 4, 5}}};
    if (reversed) std::reverse(m.Faces[0].begin() + 1, m.Faces[0].end());
    return m;
}

// Regular polygons of n corners and radius 1, side by side.
k3mb::TMesh Disks(int count, int n) {
    k3mb::TMesh m;
    for (int d = 0; d < count; ++d) {
        std::vector<std::uint32_t> face;
        for (int i = 0; i < n; ++i) {
            face.push_back(static_cast<std::uint32_t>(m.Vertices.size()));
            const double a = TwoPi * i / n;
            m.Vertices.push_back({3.0 * d + std::cos(a), std::sin(a), 0});
        }
        m.Faces.push_back(std::move(face));
    }
    return m;
}

double DiskArea(int n) { return n * std::sin(TwoPi / n) / 2; }

TEST(K3mbMeshElements, FacesBecomeFlatShadedTriangles) {
    struct Row {
        const char* name;
        k3mb::TMesh mesh;
        int elements, triangles;
        double area;
    };
    k3mb::TMesh degenerate{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{0, 1, 2}}};
    const Row rows[] = {
        {"a box", k3mb::BoxMesh({10, 20, 30}, {12, 23, 34}), 1, 12, 2 * (6 + 8 + 12)},
        {"a cylinder of 12 sides", k3mb::CylinderMesh({0, 0, 0}, {0, 0, 10}, 1, 12), 1, 12 * 2 + 2 * 10,
         10 * 12 * 2 * std::sin(Pi / 12) + 2 * 6 * std::sin(Pi / 6)},
        {"a face that is not convex", LFace(false), 1, 4, 3},
        {"the same face wound the other way", LFace(true), 1, 4, 3},
        {"a face without area", degenerate, 0, 0, 0},
        {"no faces", k3mb::TMesh{{{0, 0, 0}}, {}}, 0, 0, 0},
        {"more corners than one part addresses", Disks(110, 600), 2, 110 * 598, 110 * DiskArea(600)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto elements = k3mb::MeshElements(r.mesh);
        ASSERT_EQ(static_cast<int>(elements.size()), r.elements);
        int triangles = 0;
        double area = 0;
        std::optional<TRange3D> range;
        for (const auto& e : elements) {
            ASSERT_EQ(e->MeshCount(), 1);
            const TPG_MeshData& md = *e->Mesh()->GetMeshData(0);
            EXPECT_TRUE(md.FSimpleIndex);
            EXPECT_FALSE(md.FQuadMode);
            EXPECT_LE(md.FVC, 65536);
            EXPECT_EQ(md.FNC, md.FVC);
            triangles += Triangles(*e);
            area += e->Mesh()->GetArea(false);
            Grow(range, e->Range());
            // every triangle is wound about its corners' normal
            for (int k = 0; k + 2 < md.FIC; k += 3) {
                const TVector3D a = Vector3FTo3D(md.GetVertex(md.Indexes[k])),
                                b = Vector3FTo3D(md.GetVertex(md.Indexes[k + 1])),
                                c = Vector3FTo3D(md.GetVertex(md.Indexes[k + 2]));
                const TVector3D n = Vec3DCross(Sub(b, a), Sub(c, a));
                ASSERT_GT(Vec3DDot(n, Vector3FTo3D(md.GetNormal(md.Indexes[k]))), 0) << "triangle " << k / 3;
            }
        }
        EXPECT_EQ(triangles, r.triangles);
        EXPECT_NEAR(area, r.area, 1e-4 * std::max(1.0, r.area));
        if (range) ExpectNear(*range, RangeOf(r.mesh), 1e-5);
    }
}

TEST(K3mbMeshElements, ABoxKeepsItsMeasuresTopologyAndRecord) {
    const auto elements = k3mb::MeshElements(k3mb::BoxMesh({1000, 2000, 3000}, {1001, 2002, 3003}));
    ASSERT_EQ(elements.size(), 1u);
    const TPLMesh& box = *elements[0];
    ExpectNear(box.Origin(), {1000, 2000, 3000});
    ExpectNear(box.Range(), TRange3D{1000, 2000, 3000, 1001, 2002, 3003}, 1e-9);
    EXPECT_NEAR(box.Mesh()->GetArea(false), 2 * (2 + 3 + 6), 1e-9);
    EXPECT_EQ(box.Mesh()->GetMeshData(0)->FVC, 24);
    // six planar sides bounded by the twelve edges of the box, none open
    EXPECT_EQ(box.Mesh()->GFaces().size(), 6u);
    EXPECT_EQ(box.Mesh()->GEdges().size(), 12u);
    EXPECT_TRUE(box.Solid());

    for (int version : {0, 13, CurrentRecordVersion}) {
        SCOPED_TRACE(version);
        TMemoryStream written;
        const_cast<TPLMesh&>(box).WriteToStream(written, version);
        ASSERT_EQ(written.Size(), box.GetSize(version));
        TPLMesh back;
        written.SetPosition(0);
        back.ReadFromStream(written, version);
        EXPECT_EQ(written.Position(), written.Size());
        const TPG_MeshData &a = *box.Mesh()->GetMeshData(0), &b = *back.Mesh()->GetMeshData(0);
        EXPECT_EQ(b.Vertices, a.Vertices);
        EXPECT_EQ(b.Normals, a.Normals);
        EXPECT_EQ(b.Indexes, a.Indexes);
        ExpectNear(back.Origin(), box.Origin());
        ExpectNear(back.MeshMatrix(), box.MeshMatrix());
        ExpectNear(back.Range(), box.Range(), 1e-9);
        EXPECT_EQ(back.Mesh()->GFaces().size(), version == 13 ? 0u : 6u);
        TMemoryStream again;
        back.WriteToStream(again, version);
        EXPECT_EQ(again.Bytes(), written.Bytes()) << "the record read back writes the same bytes";
    }
}

// The record of a mesh element as the drawing stores it.
std::vector<std::uint8_t> RecordOf(TPLElement& e) {
    TMemoryStream s;
    e.WriteToStream(s, CurrentRecordVersion);
    return s.Bytes();
}

struct TShapeRow {
    const char* name;
    k3mb::TMesh mesh;
    std::size_t known;  // distinct shapes met up to this row
};

// Shapes placed apart, alike and not, each with the number of distinct ones met so far.
std::vector<TShapeRow> ShapeRows() {
    return {
        {"a box", k3mb::BoxMesh({0, 0, 0}, {800, 600, 900}), 1},
        {"the box moved", k3mb::BoxMesh({5000, -3000, 70}, {5800, -2400, 970}), 1},
        {"a box a little taller", k3mb::BoxMesh({0, 0, 0}, {800, 600, 900.5}), 2},
        {"a cylinder", k3mb::CylinderMesh({0, 0, 0}, {0, 0, 100}, 10, 7), 3},
        {"the cylinder again", k3mb::CylinderMesh({0, 0, 0}, {0, 0, 100}, 10, 7), 3},
        {"an open floor that is not convex", LFace(false), 4},
        {"the floor wound the other way", LFace(true), 5},
        {"the first box again", k3mb::BoxMesh({0, 0, 0}, {800, 600, 900}), 5},
        // placed within the length tolerance of the zero origin: the element keeps the zero origin
        {"the box a hair off the zero origin", k3mb::BoxMesh({1e-8, 0, 0}, {800 + 1e-8, 600, 900}), 5},
        {"the box far out", k3mb::BoxMesh({-7000000, 4000000, -2000}, {-6999200, 4000600, -1100}), 5},
        {"more corners than one part addresses", Disks(110, 600), 7},
    };
}

// Meshes of one shape placed apart share one recognition: each takes the record, faces, edges
// and sides that recognising it alone gives; shapes that differ, if only slightly, do not share.
TEST(K3mbMeshElements, EqualShapesShareOneRecognitionWithTheSameRecords) {
    k3mb::TTopologyCache known;
    for (const auto& r : ShapeRows()) {
        SCOPED_TRACE(r.name);
        auto alone = k3mb::MeshElements(r.mesh);
        auto shared = k3mb::MeshElements(r.mesh, &known);
        EXPECT_EQ(known.Size(), r.known);
        ASSERT_EQ(shared.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(RecordOf(*shared[i]), RecordOf(*alone[i]));
            ASSERT_NO_FATAL_FAILURE(ExpectSameTopology(*shared[i]->Mesh(), *alone[i]->Mesh()));
        }
    }
}

// The elements the export writes: from the second mesh of a shape on, the record of the first
// copy with the mesh's own origin and range, byte for byte what a mesh element made for the part
// writes.
TEST(K3mbMeshElements, ElementsForTheDrawingWriteTheRecordsOfMeshElements) {
    k3mb::TTopologyCache known;
    for (int round = 0; round < 3; ++round)
        for (const auto& r : ShapeRows()) {
            SCOPED_TRACE(std::string(r.name) + ", round " + std::to_string(round));
            TVector3D lowest{r.mesh.Vertices[0][0], r.mesh.Vertices[0][1], r.mesh.Vertices[0][2]};
            for (const auto& p : r.mesh.Vertices)
                lowest = {std::min(lowest.x, p[0]), std::min(lowest.y, p[1]), std::min(lowest.z, p[2])};
            for (const auto& alone : k3mb::MeshElements(r.mesh)) {
                auto e = known.RecordElement(alone->Mesh()->GetMeshData(0)->Clone(), lowest);
                EXPECT_EQ(e->ElementType(), etMesh);
                EXPECT_EQ(e->GetSize(CurrentRecordVersion), alone->GetSize(CurrentRecordVersion));
                EXPECT_EQ(RecordOf(*e), RecordOf(*alone));
                EXPECT_TRUE(e->Range() == alone->Range());
            }
        }
}

struct TCellSummary {
    std::string Class;
    int Shapes = 0, Lines = 0, Cells = 0, Meshes = 0, Vertices = 0, Triangles = 0;
    std::optional<TRange3D> MeshRange;
};

std::map<std::int32_t, TCellSummary> CellsOf(const std::filesystem::path& path) {
    std::map<std::int32_t, TCellSummary> out;
    ForEachDrawingCell(path, [&](const TKM3TCell& cell) {
        TCellSummary& s = out[cell.ModelID];
        if (const TKM3TAttribute* a = cell.Attributes().AttrByName("CLASS")) s.Class = VarToStr(a->Value());
        for (int i = 0; i < cell.Count(); ++i) {
            const TPLElement* e = cell.GetSubElement(i);
            const TElementType t = e->ElementType();
            s.Shapes += t == etShape;
            s.Lines += t == etLine;
            s.Cells += t == etKM3TCell;
            if (const auto* m = dynamic_cast<const TPLMesh*>(e)) {
                ++s.Meshes;
                s.Vertices += m->Mesh()->GetMeshData(0)->FVC;
                s.Triangles += Triangles(*m);
                Grow(s.MeshRange, m->Range());
            }
        }
    });
    return out;
}

TEST(K3mbExportTest, NodesBecomePlantCellsWithTheirParts) {
    TempDir dir;
    k3mb::TModel model;
    model.Add(RoomFile());
    std::string error;
    const auto path = dir / "out.qvdr";
    ASSERT_TRUE(k3mb::ExportDrawing(model, {model.Find(101), model.Find(102)}, path, error)) << error;
    const auto cells = CellsOf(path);
    ASSERT_EQ(cells.size(), 2u);
    const TCellSummary& pump = cells.at(101);
    EXPECT_EQ(pump.Class, "PumpEquipment");
    EXPECT_EQ(pump.Meshes, 1);
    EXPECT_EQ(pump.Vertices, 6 * 4);
    EXPECT_EQ(pump.Triangles, 6 * 2);
    ASSERT_TRUE(pump.MeshRange);
    ExpectNear(*pump.MeshRange, TRange3D{500, 500, 0, 1500, 1300, 900}, 1e-6);
    EXPECT_EQ(pump.Shapes + pump.Lines, 0);
    const TCellSummary& pipe = cells.at(102);
    EXPECT_EQ(pipe.Class, "Pipeline");
    EXPECT_EQ(pipe.Meshes, 1);
    EXPECT_EQ(pipe.Vertices, 12 * 4 + 2 * 12);
    EXPECT_EQ(pipe.Triangles, 12 * 2 + 2 * 10);
    ASSERT_TRUE(pipe.MeshRange);
    ExpectNear(*pipe.MeshRange, RangeOf(RoomFile().Nodes[2].Meshes[0]), 1e-6);
    EXPECT_EQ(pipe.Shapes, 0);
    EXPECT_EQ(pipe.Lines, 1);  // the axis
}

TEST(K3mbExportTest, ANodeTakesItsChildrenAsCells) {
    TempDir dir;
    k3mb::TModel model;
    model.Add(RoomFile());
    std::string error;
    ASSERT_TRUE(k3mb::ExportDrawing(model, {model.Find(100)}, dir / "room.qvdr", error)) << error;
    const auto cells = CellsOf(dir / "room.qvdr");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells.at(100).Class, "ROOM");
    EXPECT_EQ(cells.at(100).Shapes, 1);  // the floor
    EXPECT_EQ(cells.at(100).Meshes, 0);
    EXPECT_EQ(cells.at(100).Cells, 2);
}

// What a cell and everything below it holds, as text: its model id, attributes and parts in
// their order, each child cell in brackets.
std::string CellTree(const TKM3TCell& cell) {
    std::string out = std::to_string(cell.ModelID);
    for (int i = 0; i < cell.Attributes().Count(); ++i) {
        const TKM3TAttribute* a = cell.Attributes().GetAttribute(i);
        out += " " + a->Name() + "=" + VarToStr(a->Value());
    }
    for (int i = 0; i < cell.Count(); ++i) {
        const TPLElement* e = cell.GetSubElement(i);
        if (const auto* c = dynamic_cast<const TKM3TCell*>(e))
            out += " [" + CellTree(*c) + "]";
        else if (const auto* m = dynamic_cast<const TPLMesh*>(e))
            out += " mesh:" + std::to_string(m->Mesh()->GetMeshData(0)->FVC) + "/" + std::to_string(Triangles(*m));
        else
            out += " kind:" + std::to_string(static_cast<int>(e->ElementType()));
    }
    return out;
}

// The same from the model's side, in the order the export writes a cell's parts.
std::string NodeTree(const k3mb::TModel& model, const k3mb::TNode& n) {
    std::string out = std::to_string(n.Id);
    for (const auto& [k, v] : n.Attributes) out += " " + k + "=" + v;
    for (const k3mb::TMesh& m : n.Meshes)
        for (const auto& e : k3mb::MeshElements(m))
            out += " mesh:" + std::to_string(e->Mesh()->GetMeshData(0)->FVC) + "/" + std::to_string(Triangles(*e));
    for (std::size_t i = 0; i < n.Polygons.size(); ++i) out += " kind:" + std::to_string(static_cast<int>(etShape));
    for (std::size_t i = 0; i < n.Axes.size(); ++i) out += " kind:" + std::to_string(static_cast<int>(etLine));
    for (const k3mb::TNode* c : model.Children(n.Id)) out += " [" + NodeTree(model, *c) + "]";
    return out;
}

TEST(K3mbExportTest, TheDrawingHoldsTheWholeTreeInOrder) {
    // rooms of the fixture beside a chain as deep as a store file may be, exported together
    k3mb::TStoreFile rooms = RoomFile();
    rooms.Nodes.push_back(rooms.Nodes[1]);
    rooms.Nodes.back().Id = 103;
    rooms.Nodes.back().Parent = 101;  // a pump inside the pump: three levels
    rooms.Nodes.back().Meshes.push_back(k3mb::CylinderMesh({0, 0, 0}, {0, 0, 100}, 10, 7));
    k3mb::TStoreFile chain = ChainFile(k3mb::MaxNodeDepth);
    for (k3mb::TNode& n : chain.Nodes) {
        n.Id += 1000;
        if (n.Parent) n.Parent += 1000;
    }
    k3mb::TModel model;
    model.Add(rooms);
    model.Add(chain);
    TempDir dir;
    std::string error;
    ASSERT_TRUE(k3mb::ExportDrawing(model, model.Roots(), dir / "tree.qvdr", error)) << error;
    std::vector<std::string> drawn;
    ForEachDrawingCell(dir / "tree.qvdr", [&](const TKM3TCell& c) { drawn.push_back(CellTree(c)); });
    ASSERT_EQ(drawn.size(), model.Roots().size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i], NodeTree(model, *model.Roots()[i]));
    }
    // the chain's last link and its box came back from the bottom
    EXPECT_NE(drawn[1].find("1064 CLASS=Level NAME=Звено 64 mesh:24/12]"), std::string::npos);
}

// The drawn colour (RRGGBB) of every simple element below the cell, by the model id of the cell
// that holds it.
void DrawnColours(const TKM3TCell& cell, std::map<std::int32_t, std::set<std::string>>& out) {
    for (int i = 0; i < cell.Count(); ++i) {
        const TPLElement* e = cell.GetSubElement(i);
        if (const auto* c = dynamic_cast<const TKM3TCell*>(e)) {
            DrawnColours(*c, out);
            continue;
        }
        const TVector4F& v = e->ColorValue();
        char rgb[8];
        std::snprintf(rgb, sizeof rgb, "%02X%02X%02X", static_cast<unsigned>(std::lround(v.x * 255)),
                      static_cast<unsigned>(std::lround(v.y * 255)), static_cast<unsigned>(std::lround(v.z * 255)));
        out[cell.ModelID].insert(rgb);
    }
}

// Rooms of the fixture on three levels, some with a face that is not convex (the tessellator), a
// room of its floor and 400 children (made in pieces on several threads), and a chain as deep as
// a store file may be.
k3mb::TStoreFile ManyRooms(int rooms) {
    k3mb::TStoreFile f;
    auto place = [&](k3mb::TNode n, int offset, double dx) {
        n.Id += offset;
        if (n.Parent) n.Parent += offset;
        for (k3mb::TMesh& m : n.Meshes)
            for (auto& p : m.Vertices) p[0] += dx;
        f.Nodes.push_back(std::move(n));
    };
    for (int r = 0; r < rooms; ++r) {
        const k3mb::TStoreFile room = RoomFile();
        for (k3mb::TNode n : room.Nodes) {
            if (n.Id == 100) n.Attributes.push_back({"LEVEL", r % 3 ? "Этаж " + std::to_string(r % 3) : ""});
            if (n.Id == 101 && r % 4 == 0) n.Meshes.push_back(LFace(r % 8 == 0));
            place(n, 1000 * r, 5000.0 * r);
        }
    }
    k3mb::TNode hall = RoomFile().Nodes[0];
    hall.Id = 900000;
    hall.Attributes.push_back({"LEVEL", "Зал"});
    hall.Attributes.push_back({"COLOR", "9A9A9A"});
    f.Nodes.push_back(hall);
    for (int i = 1; i <= 400; ++i) {
        k3mb::TNode n = RoomFile().Nodes[1 + i % 2];
        n.Id = 900000 + i;
        n.Parent = 900000;
        if (i % 3 == 0) n.Attributes.push_back({"COLOR", "4A7CC2"});
        place(n, 0, 10.0 * i);
    }
    for (const k3mb::TNode& n : ChainFile(k3mb::MaxNodeDepth).Nodes) place(n, 950000, 0);
    return f;
}

TEST(K3mbExportTest, TheDrawingIsTheSameOnOneThreadAndOnMany) {
    k3mb::TModel model;
    model.Add(ManyRooms(90));
    TempDir dir;
    auto bytes = [&](unsigned threads) {
        const auto path = dir / ("t" + std::to_string(threads) + ".qvdr");
        std::string error;
        EXPECT_TRUE(k3mb::ExportDrawing(model, model.Roots(), path, error, threads)) << error;
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> one = bytes(1);
    ASSERT_FALSE(one.empty());
    for (unsigned threads : {2u, 5u, 8u}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(bytes(threads) == one);
    }
    std::vector<std::string> drawn;
    ForEachDrawingCell(dir / "t8.qvdr", [&](const TKM3TCell& c) { drawn.push_back(CellTree(c)); });
    ASSERT_EQ(drawn.size(), model.Roots().size());
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], NodeTree(model, *model.Roots()[i])) << i;
    // the large room's children, made in pieces, in their own colours or in the room's
    std::map<std::int32_t, std::set<std::string>> colours;
    ForEachDrawingCell(dir / "t8.qvdr", [&](const TKM3TCell& c) { DrawnColours(c, colours); });
    for (std::int32_t id : {900000, 900001, 900200, 900398})
        EXPECT_EQ(colours[id], std::set<std::string>{"9A9A9A"}) << id;
    for (std::int32_t id : {900003, 900201, 900399}) EXPECT_EQ(colours[id], std::set<std::string>{"4A7CC2"}) << id;

    // a node that cannot be written, far behind the first ones: the same failure, no file
    k3mb::TStoreFile far = ManyRooms(90);
    far.Nodes[3 * 70 + 2].Axes[0].End[0] = 2e12;
    auto expectRefused = [&](const k3mb::TStoreFile& file, const std::string& id) {
        k3mb::TModel m;
        m.Add(file);
        for (unsigned threads : {1u, 6u}) {
            SCOPED_TRACE(threads);
            std::string error;
            EXPECT_FALSE(k3mb::ExportDrawing(m, m.Roots(), dir / "far.qvdr", error, threads));
            EXPECT_NE(error.find(id), std::string::npos) << error;
            EXPECT_FALSE(std::filesystem::exists(dir / "far.qvdr"));
        }
    };
    expectRefused(far, "70102");
    // the same within the large room, whose children are made in several pieces
    k3mb::TStoreFile farInHall = ManyRooms(90);
    for (k3mb::TNode& n : farInHall.Nodes)
        if (n.Id == 900301) n.Axes.at(0).End[0] = 2e12;
    expectRefused(farInHall, "900301");
}

// The nodes' own colours ("COLOR") are the colours of their parts in the drawing: a node without
// one takes that of the nearest node above it, also when it is exported without it; a node
// without any keeps the drawing's first colour; past the colour table's room a colour takes the
// nearest one made.
TEST(K3mbExportTest, TheNodesColoursAreTheColoursOfTheirParts) {
    k3mb::TStoreFile f = RoomFile();
    f.Nodes[0].Attributes.push_back({"COLOR", "D6D1C4"});  // the room; its pipe has none
    f.Nodes[1].Attributes.push_back({"COLOR", "2f8f5b"});  // the pump
    k3mb::TNode plain = f.Nodes[1];                        // a root without a colour
    plain.Id = 200;
    plain.Parent = 0;
    plain.Attributes = {{"CLASS", "PumpEquipment"}, {"COLOR", "nonsense"}};
    f.Nodes.push_back(plain);
    // boxes of 300 colours, more than the table holds: reds from 01 to FF, then a green and a light
    // grey, then more reds
    for (int i = 1; i <= 300; ++i) {
        k3mb::TNode n = f.Nodes[1];
        n.Id = 1000 + i;
        n.Parent = 0;
        char rgb[8];
        std::snprintf(rgb, sizeof rgb, "%02X0000", i <= 255 ? i : 255);
        n.Attributes = {{"CLASS", "Box"}, {"COLOR", i == 290 ? "00FE00" : i == 291 ? "E0E0E0" : rgb}};
        f.Nodes.push_back(std::move(n));
    }
    k3mb::TModel model;
    model.Add(f);
    TempDir dir;
    std::string error;
    const TColorTable first = DefaultColorTable();
    char firstRgb[8];
    std::snprintf(firstRgb, sizeof firstRgb, "%02X%02X%02X", static_cast<unsigned>(std::lround(first[0].x * 255)),
                  static_cast<unsigned>(std::lround(first[0].y * 255)),
                  static_cast<unsigned>(std::lround(first[0].z * 255)));
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const auto path = dir / ("colours" + std::to_string(threads) + ".qvdr");
        ASSERT_TRUE(k3mb::ExportDrawing(model, model.Roots(), path, error, threads)) << error;
        std::map<std::int32_t, std::set<std::string>> drawn;
        ForEachDrawingCell(path, [&](const TKM3TCell& c) { DrawnColours(c, drawn); });
        EXPECT_EQ(drawn[100], std::set<std::string>{"D6D1C4"}) << "the room's floor";
        EXPECT_EQ(drawn[101], std::set<std::string>{"2F8F5B"}) << "the pump";
        EXPECT_EQ(drawn[102], std::set<std::string>{"D6D1C4"}) << "the pipe, in its room's colour";
        EXPECT_EQ(drawn[200], std::set<std::string>{firstRgb}) << "no colour of its own";
        EXPECT_EQ(drawn[1001], std::set<std::string>{"010000"});
        EXPECT_EQ(drawn[1250], std::set<std::string>{"FA0000"});
        // the table's 255 entries after the first: the room's, the pump's and 253 reds up to FD
        EXPECT_EQ(drawn[1254], std::set<std::string>{"FD0000"}) << "FE takes the nearest made";
        EXPECT_EQ(drawn[1290], std::set<std::string>{"2F8F5B"}) << "green: the pump's is nearest";
        EXPECT_EQ(drawn[1291], std::set<std::string>{"D6D1C4"}) << "light grey: the room's is nearest";
    }
    // the pipe exported without its room still takes the room's colour
    ASSERT_TRUE(k3mb::ExportDrawing(model, {model.Find(102)}, dir / "pipe.qvdr", error)) << error;
    std::map<std::int32_t, std::set<std::string>> pipe;
    ForEachDrawingCell(dir / "pipe.qvdr", [&](const TKM3TCell& c) { DrawnColours(c, pipe); });
    EXPECT_EQ(pipe[102], std::set<std::string>{"D6D1C4"});
}

TEST(K3mbExportTest, NothingToExportOrNowhereToWriteFails) {
    TempDir dir;
    k3mb::TModel model;
    model.Add(RoomFile());
    std::string error;
    EXPECT_FALSE(k3mb::ExportDrawing(model, {}, dir / "none.qvdr", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "none.qvdr"));
    error.clear();
    EXPECT_FALSE(k3mb::ExportDrawing(model, {model.Find(101)}, dir / "no" / "such" / "x.qvdr", error));
    EXPECT_FALSE(error.empty());
    // an element beyond what the engine reads back is not written
    k3mb::TStoreFile far = RoomFile();
    far.Nodes[2].Axes[0].End[0] = 2e12;
    k3mb::TModel farModel;
    farModel.Add(far);
    error.clear();
    EXPECT_FALSE(k3mb::ExportDrawing(farModel, {farModel.Find(100)}, dir / "far.qvdr", error));
    EXPECT_NE(error.find("102"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "far.qvdr"));
}

}  // namespace
}  // namespace cvp::test
