// The room models of the demo, made from the demo's description in the repository.
#include "standins/k3mb/K3mbDemoModels.h"
#include "standins/k3mb/K3mbModel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace cvp::test {
namespace {

using Json = nlohmann::json;

// The demo's rooms with a key, and the number of elements each holds.
std::map<std::string, std::size_t> DemoRooms(const Json& o, std::map<std::string, std::size_t> rooms = {}) {
    if (o.value("Class", "") == "Room" && o.contains("Key"))
        rooms[o["Key"]] = o.value("Children", Json::array()).size();
    for (const Json& c : o.value("Children", Json::array())) rooms = DemoRooms(c, rooms);
    return rooms;
}

TEST(K3mbDemoModelsTest, EveryRoomGetsAModelOfItsElements) {
    TempDir out;
    const std::filesystem::path demo = std::filesystem::path(CVP_SOURCE_DIR) / "resources/ostrand-demo/demo.json";
    k3mb::MakeDemoModels(demo, out.Path());
    std::map<std::string, std::size_t> rooms;
    const Json description = Json::parse(ReadFileText(demo));
    for (const Json& o : description.at("Objects")) rooms = DemoRooms(o, rooms);
    ASSERT_FALSE(rooms.empty());

    const Json all = Json::parse(ReadFileText(out / "models.json")).at("Models");
    Json models = Json::array(), plans = Json::array();
    std::set<std::int64_t> modelIds;
    for (const Json& m : all) {
        modelIds.insert(m.at("Id").get<std::int64_t>());
        (m.at("ContentType") == 2 ? plans : models).push_back(m);
    }
    EXPECT_EQ(modelIds.size(), all.size());
    ASSERT_EQ(models.size(), rooms.size());
    for (const Json& m : models) {
        SCOPED_TRACE(m.at("Name").get<std::string>());
        EXPECT_EQ(m.at("ContentType"), 1);
        ASSERT_EQ(m.at("Files").size(), 1u);
        const std::string bytes = ReadFileText(out / m["Files"][0].get<std::string>());
        k3mb::TModel model;
        model.Add(k3mb::ReadStore(bytes.data(), bytes.size()));
        // the room node with its floor, and one node with geometry per element; the first room of
        // building 101 also holds the building's six axes as roots on a level of their own
        std::vector<const k3mb::TNode*> roots, axes;
        for (const k3mb::TNode* n : model.Roots())
            (n->Attribute("CLASS") == "ConstructionAxis" ? axes : roots).push_back(n);
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(axes.size(), m.at("Objects").contains("axis101_A") ? 6u : 0u);
        for (const k3mb::TNode* a : axes) {
            EXPECT_EQ(a->Attribute("LEVEL"), "Оси");
            EXPECT_EQ(a->Axes.size(), 1u);
        }
        const k3mb::TNode& room = *roots[0];
        EXPECT_EQ(room.Attribute("CLASS"), "Room");
        EXPECT_EQ(room.Polygons.size(), 1u);
        std::string roomKey;
        for (const auto& [key, ids] : m.at("Objects").items())
            if (rooms.count(key)) roomKey = key;
        ASSERT_FALSE(roomKey.empty());
        const Json& ids = m["Objects"][roomKey];
        EXPECT_EQ(ids.size(), rooms[roomKey]);
        EXPECT_EQ(model.Children(room.Id).size(), rooms[roomKey]);
        for (const Json& id : ids) {
            const k3mb::TNode* n = model.Find(id.get<std::int32_t>());
            ASSERT_NE(n, nullptr);
            EXPECT_FALSE(n->Meshes.empty());
            EXPECT_FALSE(n->Attribute("CLASS").empty());
            // the element stands inside the room's floor
            const k3mb::TExtents e = k3mb::ExtentsOf(model, {n});
            const auto& floor = room.Polygons[0].Points;
            EXPECT_GE(e.Min[0], floor[0][0]);
            EXPECT_LE(e.Max[0], floor[2][0]);
            EXPECT_GE(e.Min[1], floor[0][1]);
            EXPECT_LE(e.Max[1], floor[2][1]);
        }
    }

    // Per floor mark one plan: a node with its floor per room of the mark, each room linked to its
    // own node only, so that a room has one plan and one 3D model.
    ASSERT_FALSE(plans.empty());
    std::set<std::string> planned;
    for (const Json& m : plans) {
        SCOPED_TRACE(m.at("Name").get<std::string>());
        ASSERT_EQ(m.at("Files").size(), 1u);
        const std::string bytes = ReadFileText(out / m["Files"][0].get<std::string>());
        k3mb::TModel model;
        model.Add(k3mb::ReadStore(bytes.data(), bytes.size()));
        EXPECT_EQ(model.Roots().size(), m.at("Objects").size());
        for (const auto& [key, ids] : m.at("Objects").items()) {
            EXPECT_TRUE(rooms.count(key)) << key;
            EXPECT_TRUE(planned.insert(key).second) << key << " is on two plans";
            ASSERT_EQ(ids.size(), 1u);
            const k3mb::TNode* n = model.Find(ids[0].get<std::int32_t>());
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->Attribute("CLASS"), "Room");
            EXPECT_EQ(n->Polygons.size(), 1u);
        }
    }
    EXPECT_TRUE(planned.count("room101_001"));
}

TEST(K3mbDemoModelsTest, AnUnreadableDescriptionIsReported) {
    TempDir out;
    EXPECT_THROW(k3mb::MakeDemoModels(out / "missing.json", out.Path()), k3mb::EK3mbStoreError);
    WriteFileText(out / "bad.json", "{\"Objects\": [");
    EXPECT_THROW(k3mb::MakeDemoModels(out / "bad.json", out.Path()), k3mb::EK3mbStoreError);
    EXPECT_FALSE(std::filesystem::exists(out / "models.json"));
}

}  // namespace
}  // namespace cvp::test
