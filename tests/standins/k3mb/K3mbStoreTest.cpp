// The store-file format: round trips, every damaged form refused with a clear error, and the
// model of several files.
#include "K3mbFixtures.h"
#include "standins/k3mb/K3mbModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace cvp::test {
namespace {

using k3mb::EK3mbStoreError;

void Patch32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(K3mbStoreTest, WrittenFileReadsBackTheSame) {
    const k3mb::TStoreFile f = RoomFile();
    const std::vector<std::uint8_t> bytes = k3mb::WriteStore(f);
    const k3mb::TStoreFile back = k3mb::ReadStore(bytes.data(), bytes.size());
    ASSERT_EQ(back.Nodes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const k3mb::TNode &a = f.Nodes[i], &b = back.Nodes[i];
        EXPECT_EQ(b.Id, a.Id);
        EXPECT_EQ(b.Parent, a.Parent);
        EXPECT_EQ(b.Attributes, a.Attributes);
        ASSERT_EQ(b.Meshes.size(), a.Meshes.size());
        for (std::size_t m = 0; m < a.Meshes.size(); ++m) {
            EXPECT_EQ(b.Meshes[m].Vertices, a.Meshes[m].Vertices);
            EXPECT_EQ(b.Meshes[m].Faces, a.Meshes[m].Faces);
        }
        ASSERT_EQ(b.Polygons.size(), a.Polygons.size());
        for (std::size_t p = 0; p < a.Polygons.size(); ++p) EXPECT_EQ(b.Polygons[p].Points, a.Polygons[p].Points);
        ASSERT_EQ(b.Axes.size(), a.Axes.size());
        for (std::size_t x = 0; x < a.Axes.size(); ++x) EXPECT_EQ(b.Axes[x].End, a.Axes[x].End);
    }
    EXPECT_EQ(back.Nodes[1].Attribute("NAME"), "Насос ГЦН-1");
    EXPECT_EQ(back.Nodes[2].Attribute("NAME"), "");
    // through the stream layer as well
    TMemoryStream s;
    k3mb::WriteStore(f, s);
    s.SetPosition(0);
    EXPECT_EQ(k3mb::ReadStore(s).Nodes.size(), 3u);
}

TEST(K3mbStoreTest, EveryTruncationIsRefused) {
    const std::vector<std::uint8_t> bytes = k3mb::WriteStore(RoomFile());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_THROW(k3mb::ReadStore(bytes.data(), n), EK3mbStoreError);
    }
}

TEST(K3mbStoreTest, DamagedFilesAreRefused) {
    const std::vector<std::uint8_t> good = k3mb::WriteStore(RoomFile());
    // offsets in the first node (the room): id 12, parent 16, attribute count 20
    struct Row {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"magic", [](auto& b) { b[0] = 'X'; }},
        {"version", [](auto& b) { b[4] = 2; }},
        {"reserved header field", [](auto& b) { b[6] = 0x2A; }},
        {"huge node count", [](auto& b) { Patch32(b, 8, 0xFFFFFFFFu); }},
        {"node id zero", [](auto& b) { Patch32(b, 12, 0); }},
        {"negative node id", [](auto& b) { Patch32(b, 12, 0xFFFFFFF0u); }},
        {"unknown parent", [](auto& b) { Patch32(b, 16, 555); }},
        {"trailing byte", [](auto& b) { b.push_back(0); }},
        {"huge attribute count", [](auto& b) { b[20] = 0xFF, b[21] = 0xFF; }},
        {"not a finite number",
         [&](auto& b) {
             // the polygon level of the room, after its attributes and its empty mesh list
             std::size_t at = 22;
             for (int i = 0; i < 2 * 2; ++i) at += 2 + (b[at] | (b[at + 1] << 8));
             at += 4 + 4;
             const auto bits = std::bit_cast<std::uint64_t>(nan);
             for (int i = 0; i < 8; ++i) b.at(at + i) = static_cast<std::uint8_t>(bits >> (8 * i));
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::uint8_t> b = good;
        r.damage(b);
        EXPECT_THROW(k3mb::ReadStore(b.data(), b.size()), EK3mbStoreError);
    }
}

TEST(K3mbStoreTest, StructuralFaultsAreRefusedOnBothSides) {
    struct Row {
        const char* name;
        std::function<void(k3mb::TStoreFile&)> damage;
    };
    const Row rows[] = {
        {"repeated id", [](auto& f) { f.Nodes[2].Id = 101; }},
        {"parent after the child", [](auto& f) { std::swap(f.Nodes[0], f.Nodes[1]); }},
        {"face beyond its mesh", [](auto& f) { f.Nodes[1].Meshes[0].Faces[0][2] = 8; }},
        {"face of two corners", [](auto& f) { f.Nodes[1].Meshes[0].Faces[0].resize(2); }},
        {"polygon of two points", [](auto& f) { f.Nodes[0].Polygons[0].Points.resize(2); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        k3mb::TStoreFile f = RoomFile();
        r.damage(f);
        EXPECT_THROW(k3mb::WriteStore(f), EK3mbStoreError);
    }
    // a face naming a vertex beyond its mesh, written by hand: the 4th corner of the pump's first face
    std::vector<std::uint8_t> b = k3mb::WriteStore(RoomFile());
    const std::vector<std::uint8_t> corners = {4, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
    auto at = std::search(b.begin(), b.end(), corners.begin(), corners.end());
    ASSERT_NE(at, b.end());
    *(at + 2 + 12) = 9;
    EXPECT_THROW(k3mb::ReadStore(b.data(), b.size()), EK3mbStoreError);
}

// The smallest node: id, parent, no attributes, meshes, polygons or axes.
std::vector<std::uint8_t> BareNode(std::int32_t id, std::int32_t parent) {
    std::vector<std::uint8_t> b(4 + 4 + 2 + 12, 0);
    Patch32(b, 0, static_cast<std::uint32_t>(id));
    Patch32(b, 4, static_cast<std::uint32_t>(parent));
    return b;
}

// A chain of bare nodes 1..depth as a file written by hand, past any writer's check.
std::vector<std::uint8_t> BareChain(int depth) {
    std::vector<std::uint8_t> b = k3mb::WriteStore({});
    Patch32(b, 8, static_cast<std::uint32_t>(depth));
    for (int i = 1; i <= depth; ++i) {
        const std::vector<std::uint8_t> n = BareNode(i, i - 1);
        b.insert(b.end(), n.begin(), n.end());
    }
    return b;
}

TEST(K3mbStoreTest, NodesDeeperThanTheBoundAreRefused) {
    // a chain as deep as the bound reads and writes
    const k3mb::TStoreFile deepest = ChainFile(k3mb::MaxNodeDepth);
    const std::vector<std::uint8_t> bytes = k3mb::WriteStore(deepest);
    EXPECT_EQ(k3mb::ReadStore(bytes.data(), bytes.size()).Nodes.size(), static_cast<std::size_t>(k3mb::MaxNodeDepth));
    const std::vector<std::uint8_t> bare = BareChain(k3mb::MaxNodeDepth);
    EXPECT_EQ(k3mb::ReadStore(bare.data(), bare.size()).Nodes.size(), static_cast<std::size_t>(k3mb::MaxNodeDepth));
    // one level more is refused on both sides, and so is a hostile chain of 200 000 nodes, before
    // anything walks it
    EXPECT_THROW(k3mb::WriteStore(ChainFile(k3mb::MaxNodeDepth + 1)), EK3mbStoreError);
    for (int depth : {k3mb::MaxNodeDepth + 1, 200000}) {
        SCOPED_TRACE(depth);
        const std::vector<std::uint8_t> b = BareChain(depth);
        try {
            k3mb::ReadStore(b.data(), b.size());
            ADD_FAILURE() << "read";
        } catch (const EK3mbStoreError& e) {
            EXPECT_NE(std::string(e.what()).find("node " + std::to_string(k3mb::MaxNodeDepth + 1) + " lies deeper"),
                      std::string::npos)
                << e.what();
        }
    }
    // the bound counts levels, not nodes: many nodes side by side below one parent are taken
    std::vector<std::uint8_t> wide = k3mb::WriteStore({});
    Patch32(wide, 8, 1000);
    for (int i = 1; i <= 1000; ++i) {
        const std::vector<std::uint8_t> n = BareNode(i, i == 1 ? 0 : 1);
        wide.insert(wide.end(), n.begin(), n.end());
    }
    EXPECT_EQ(k3mb::ReadStore(wide.data(), wide.size()).Nodes.size(), 1000u);
    // a node that names itself as its parent is refused
    std::vector<std::uint8_t> self = k3mb::WriteStore({});
    Patch32(self, 8, 1);
    const std::vector<std::uint8_t> n = BareNode(7, 7);
    self.insert(self.end(), n.begin(), n.end());
    EXPECT_THROW(k3mb::ReadStore(self.data(), self.size()), EK3mbStoreError);
}

TEST(K3mbStoreTest, ModelJoinsFilesAndRefusesRepeatedIds) {
    k3mb::TModel model;
    model.Add(RoomFile());
    k3mb::TStoreFile second;
    k3mb::TNode rack;
    rack.Id = 200;
    rack.Meshes.push_back(k3mb::BoxMesh({-100, -200, 0}, {0, 0, 2500}));
    k3mb::TNode rackPart;
    rackPart.Id = 201;
    rackPart.Parent = 200;
    second.Nodes = {rack, rackPart};
    model.Add(second);
    EXPECT_EQ(model.Size(), 5u);
    ASSERT_EQ(model.Roots().size(), 2u);
    EXPECT_EQ(model.Roots()[1]->Id, 200);
    EXPECT_EQ(model.Children(100).size(), 2u);
    EXPECT_EQ(model.Children(201).size(), 0u);
    EXPECT_EQ(model.Find(999), nullptr);

    const k3mb::TExtents all = k3mb::ExtentsOf(model, model.Roots());
    EXPECT_EQ(all.Min, (k3mb::TPoint3{-100, -200, 0}));
    EXPECT_EQ(all.Max[0], 4000);
    EXPECT_EQ(all.Max[2], 2500);
    const k3mb::TExtents pump = k3mb::ExtentsOf(model, {model.Find(101)});
    EXPECT_EQ(pump.Min, (k3mb::TPoint3{500, 500, 0}));
    EXPECT_EQ(pump.Max, (k3mb::TPoint3{1500, 1300, 900}));
    EXPECT_TRUE(k3mb::ExtentsOf(model, {}).Empty);

    // a file with an id held already adds nothing
    EXPECT_THROW(model.Add(RoomFile()), EK3mbStoreError);
    EXPECT_EQ(model.Size(), 5u);
    model.Clear();
    EXPECT_EQ(model.Size(), 0u);
    EXPECT_TRUE(model.Roots().empty());
}

}  // namespace
}  // namespace cvp::test
