// The furnished demo facility made from the demo's description in the repository: every room's
// elements as objects bound to their nodes, what a planner expects in them, the plans of the floor
// marks, and the larger building with its project.
#include "standins/k3mb/K3mbDemoFacility.h"
#include "standins/k3mb/K3mbModel.h"
#include "standins/k3mb/K3mbStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>

namespace cvp::test {
namespace {

using Json = nlohmann::json;

// Runs the facility generator on the repository's demo description, writes the result to a
// temporary directory and checks the files read back from there. Make generates and indexes
// demo.json and models.json, and Load then reads the node store of one model. The tests join the
// two sides through a model's "Objects" map, which leads from an object's key or id to its node
// ids, and compare classes, values and extents across it. Rooms and elements are handled as
// pointers into the parsed description, so the TMade that holds it has to outlive them. The last
// test expects the generator to throw and bypasses Make.
const std::filesystem::path DemoDir() { return std::filesystem::path(CVP_SOURCE_DIR) / "resources/ostrand-demo"; }

// Holds the parsed output together with indexes into it. Rooms points into Demo, so a copy of this
// struct would still refer to the original's Demo; moving keeps the pointers valid because the
// JSON arrays hand over their storage.
struct TMade {
    Json Demo, Models;
    std::map<std::string, const Json*> Rooms;   // by the name models.json gives them (key or GUID)
    std::map<std::string, std::string> Parent;  // room names (Room objects) by the same name
    std::set<std::string> Classes;              // every class below technologicalElement
    // Lets a test check that a link in an element's values leads to an object that exists.
    std::set<std::string> Keys;                 // keys and explicit ids of all objects
};

// The children of an object by reference (value() would answer a copy).
const Json& Children(const Json& o) {
    // Static, so the reference returned for a childless object stays valid after the call.
    static const Json none = Json::array();
    auto it = o.find("Children");
    return it == o.end() ? none : *it;
}

// The key wins over the id, matching the names used in models.json. An object with neither gives
// an empty string, which the furnishing test rejects for elements.
std::string NameOf(const Json& o) { return o.contains("Key") ? o["Key"].get<std::string>() : o.value("Id", ""); }

// Generates first and parses afterwards, so a file that is absent or malformed ends the calling
// test with an exception.
TMade Make(const TempDir& out, const k3mb::TFacilityOptions& options) {
    k3mb::MakeFacilityDemo(DemoDir(), out.Path(), options);
    TMade m;
    m.Demo = Json::parse(ReadFileText(out / "demo.json"));
    m.Models = Json::parse(ReadFileText(out / "models.json")).at("Models");
    std::map<std::string, std::string> parents;
    // Collects all parents before any chain is followed, since a class may be listed ahead of its
    // parent.
    for (const Json& c : m.Demo.at("Classes")) parents[c.at("Key")] = c.value("Parent", "");
    for (const auto& [cls, parent] : parents) {
        // Climbs from the direct parent upwards, so technologicalElement itself is not counted but
        // its grandchildren are. A parent that is not listed gets an empty entry, which ends the
        // climb; inserting into a std::map leaves the running iteration valid.
        for (std::string p = parent; !p.empty(); p = parents[p])
            if (p == "technologicalElement" && cls != "FragmentOfNFElement") m.Classes.insert(cls);
    }
    // A std::function, because the lambda has to call itself.
    std::function<void(const Json&)> walk = [&](const Json& o) {
        m.Keys.insert(NameOf(o));
        // Stores the address of an object inside m.Demo, so Demo must not be modified from here
        // on.
        if (o.value("Class", "") == "Room") m.Rooms[NameOf(o)] = &o;
        for (const Json& c : Children(o)) walk(c);
    };
    for (const Json& o : m.Demo.at("Objects")) walk(o);
    return m;
}

// Reads just the first file listed for the model.
k3mb::TModel Load(const TempDir& out, const Json& model) {
    const std::string bytes = ReadFileText(out / model.at("Files")[0].get<std::string>());
    k3mb::TModel m;
    m.Add(k3mb::ReadStore(bytes.data(), bytes.size()));
    return m;
}

TEST(K3mbDemoFacilityTest, EveryRoomIsFurnishedWithBoundElementsOfEveryKind) {
    TempDir out;
    const TMade made = Make(out, {});
    ASSERT_EQ(made.Rooms.size(), 8u);
    std::set<std::string> classesSeen, linked;
    std::size_t roomModels = 0;
    for (const Json& model : made.Models) {
        // Content type 1 marks a room's 3D model; the plans of the marks have type 2 and a test of
        // their own.
        if (model.at("ContentType") != 1) continue;
        ++roomModels;
        const k3mb::TModel nodes = Load(out, model);
        // The model listing axis101_A carries six axis roots beside its room, 7 in all; other room
        // models have a single root.
        ASSERT_EQ(nodes.Roots().size(), 1u + (model["Objects"].contains("axis101_A") ? 6u : 0u));
        const k3mb::TNode* room = nullptr;
        // The axes are roots too, so the room is picked by its class rather than by position.
        for (const k3mb::TNode* n : nodes.Roots())
            if (n->Attribute("CLASS") == "Room") room = n;
        ASSERT_NE(room, nullptr);
        SCOPED_TRACE(room->Attribute("NAME"));
        std::string roomName;
        // The map names the elements as well as the room; the room's entry is the one that is also
        // in Rooms.
        for (const auto& [name, ids] : model["Objects"].items())
            if (made.Rooms.count(name)) roomName = name;
        ASSERT_FALSE(roomName.empty());
        const Json& roomObject = *made.Rooms.at(roomName);
        // the room is linked to every element, each element (an object below the room) to its node
        const Json& children = roomObject.at("Children");
        const std::vector<const k3mb::TNode*> elements = nodes.Children(room->Id);
        // the room's list holds every element but the ceiling slab, which would hide the room from above
        std::set<std::int32_t> roomList;
        for (const Json& id : model["Objects"][roomName]) roomList.insert(id.get<std::int32_t>());
        // Exactly one element may be absent from the room's list; the loop below requires the
        // absent one to be a ceiling slab, and a ceiling slab to be absent.
        EXPECT_EQ(roomList.size() + 1, elements.size());
        for (const k3mb::TNode* n : elements)
            EXPECT_EQ(roomList.count(n->Id) == 0, n->Attribute("NAME").rfind("Плита перекрытия", 0) == 0)
                << n->Attribute("NAME");
        EXPECT_EQ(children.size(), elements.size()) << "every element of the room is bound";
        EXPECT_GE(elements.size(),
                  roomObject.at("Name").get<std::string>().find("Коридор") != std::string::npos ? 40u : 100u);
        // Reverse index from node to object. With as many objects as elements and an entry
        // demanded for each element, the binding is one to one.
        std::map<std::int32_t, const Json*> byNode;
        for (const Json& e : children) {
            const std::string name = NameOf(e);
            ASSERT_FALSE(name.empty()) << e.at("Name");
            ASSERT_TRUE(model["Objects"].contains(name)) << e.at("Name");
            ASSERT_EQ(model["Objects"][name].size(), 1u);
            byNode[model["Objects"][name][0].get<std::int32_t>()] = &e;
            // The set spans all room models, so an object bound in two different rooms fails here
            // as well.
            EXPECT_TRUE(linked.insert(name).second) << name << " is bound twice";
        }
        // Corners 0 and 2 are opposite, the lowest and the highest x and y of the floor.
        const auto& floor = room->Polygons.at(0).Points;
        for (const k3mb::TNode* n : elements) {
            ASSERT_TRUE(byNode.count(n->Id)) << n->Attribute("NAME");
            const Json& e = *byNode[n->Id];
            EXPECT_EQ(n->Attribute("CLASS"), e.at("Class"));
            EXPECT_TRUE(made.Classes.count(e.at("Class"))) << e.at("Class");
            classesSeen.insert(e.at("Class"));
            EXPECT_FALSE(n->Meshes.empty());
            // what the planner sorts by: mass, activity and category, table section, the decision
            const Json& v = e.at("Values");
            SCOPED_TRACE(e.at("Name").get<std::string>());
            // The default of 0 makes a missing value fail like a zero one.
            EXPECT_GT(v.value("anMass", 0.0), 0.0);
            EXPECT_GT(v.value("calculatedSpecificActivity", 0.0), 0.0);
            for (const char* link : {"estimatedPrimaryWasteCategory", "elementTableSectionOIAE", "Unmounted"}) {
                ASSERT_TRUE(v.contains(link)) << link;
                EXPECT_TRUE(made.Keys.count(v[link].at("Object"))) << link;
            }
            // within the room and its walls and slabs
            const k3mb::TExtents x = k3mb::ExtentsOf(nodes, {n});
            // Walls stand outside the floor outline, hence the margin: a floor from 0 to 6000
            // admits -301 to 6301. Height is not compared.
            EXPECT_GE(x.Min[0], floor[0][0] - 301);
            EXPECT_LE(x.Max[0], floor[2][0] + 301);
            EXPECT_GE(x.Min[1], floor[0][1] - 301);
            EXPECT_LE(x.Max[1], floor[2][1] + 301);
        }
    }
    EXPECT_EQ(roomModels, made.Rooms.size());
    // the facility-element classes that only the larger building's rooms hold
    std::set<std::string> missing;
    // Compared as an exact set, so the test also fails when one of these classes starts to appear
    // in the default rooms.
    for (const std::string& c : made.Classes)
        if (!classesSeen.count(c)) missing.insert(c);
    EXPECT_EQ(missing, (std::set<std::string>{"Conveyor", "GraphiteElement", "IndustrialUraniumGraphiteReactor",
                                              "InjectionEquipment", "Machine", "Manipulator", "ProductionLine",
                                              "RNFReactor", "Turbine", "AuxiliaryEquipment"}));
}

TEST(K3mbDemoFacilityTest, ThePumpRoomHoldsWhatAPlannerRecognises) {
    TempDir out;
    const TMade made = Make(out, {});
    const Json& room = *made.Rooms.at("room101_001");
    std::map<std::string, int> kinds;
    for (const Json& e : room.at("Children")) {
        const std::string name = e.at("Name");
        // Words are matched as prefixes, so a pump named "Насос ГЦН-10" would also count as "Насос
        // ГЦН-1" and break the exact count below.
        for (const char* word :
             {"Стена", "Плита пола", "Плита перекрытия", "Дверь", "Насос ГЦН-1", "Рама ГЦН-1", "Теплообменник",
              "Ёмкость", "Отвод 90°", "Задвижка", "Опора", "Лоток кабельный", "Кабель", "Воздуховод", "Теплоизоляция"})
            if (name.rfind(word, 0) == 0) ++kinds[word];
    }
    EXPECT_EQ(kinds["Стена"], 4);
    EXPECT_EQ(kinds["Насос ГЦН-1"], 1);
    EXPECT_EQ(kinds["Рама ГЦН-1"], 1);
    for (const char* word : {"Плита пола", "Плита перекрытия", "Дверь", "Теплообменник", "Ёмкость"})
        EXPECT_GE(kinds[word], 1) << word;
    for (const char* word :
         {"Отвод 90°", "Задвижка", "Опора", "Лоток кабельный", "Кабель", "Воздуховод", "Теплоизоляция"})
        EXPECT_GE(kinds[word], 3) << word;
    // the hand-made elements keep their keys and values and take their places
    std::map<std::string, const Json*> byKey;
    for (const Json& e : room.at("Children"))
        if (e.contains("Key")) byKey[e["Key"]] = &e;
    // Checked first, because byKey[key] would insert a null pointer for an absent key and the next
    // lines dereference it.
    for (const char* key : {"pipeTK01", "pipeTK02", "pumpGCN1", "cableKS11"}) ASSERT_TRUE(byKey.count(key)) << key;
    EXPECT_EQ(byKey["pumpGCN1"]->at("Name"), "Насос ГЦН-1");
    EXPECT_EQ(byKey["pipeTK01"]->at("Values").at("anLength"), 12400);
    // the phantom Ф-1 stands on the pump's axis
    const k3mb::TModel nodes = [&] {
        // The room is listed on its mark's plan too, so the content type is needed to get the 3D
        // model.
        for (const Json& m : made.Models)
            if (m.at("Objects").contains("room101_001") && m.at("ContentType") == 1) return Load(out, m);
        // An empty model has no pump, so the null check on the pump below reports the failure.
        return k3mb::TModel{};
    }();
    std::int32_t pumpId = 0;
    for (const Json& m : made.Models)
        if (m.at("Objects").contains("pumpGCN1")) pumpId = m["Objects"]["pumpGCN1"][0];
    const k3mb::TNode* pump = nodes.Find(pumpId);
    ASSERT_NE(pump, nullptr);
    const k3mb::TExtents casing = k3mb::ExtentsOf(nodes, {pump});
    // Depth-first search that returns the first match as a pointer into made.Demo; this works
    // because Children hands out references instead of copies.
    std::function<const Json*(const Json&)> phantom = [&](const Json& o) -> const Json* {
        if (o.value("Name", "").rfind("Фантом Ф-1", 0) == 0) return &o;
        for (const Json& c : Children(o))
            if (const Json* f = phantom(c)) return f;
        return nullptr;
    };
    const Json* f1 = nullptr;
    for (const Json& o : made.Demo.at("Objects"))
        if (!f1) f1 = phantom(o);
    ASSERT_NE(f1, nullptr);
    double x = 0, y = 0, z = 0;
    // All three numbers must parse before they are compared: "1200;800;500" gives x 1200, y 800
    // and z 500.
    ASSERT_EQ(std::sscanf(f1->at("Values").at("phantomStartPointCoordinates").get<std::string>().c_str(), "%lf;%lf;%lf",
                          &x, &y, &z),
              3);
    // Strictly inside the pump's extents in plan; the height z is read but not compared.
    EXPECT_GT(x, casing.Min[0]);
    EXPECT_LT(x, casing.Max[0]);
    EXPECT_GT(y, casing.Min[1]);
    EXPECT_LT(y, casing.Max[1]);
}

// Each mark's plan: the rooms' real outlines side by side (their areas, none overlapping), the walls
// and the room numbers on nodes of their own that no room is linked to.
TEST(K3mbDemoFacilityTest, ThePlansShowTheRoomsOfAMarkSideBySide) {
    TempDir out;
    const TMade made = Make(out, {});
    bool pumpRoomHasNeighbour = false;
    std::size_t plans = 0;
    for (const Json& model : made.Models) {
        if (model.at("ContentType") != 2) continue;
        ++plans;
        SCOPED_TRACE(model.at("Name").get<std::string>());
        const k3mb::TModel nodes = Load(out, model);
        std::set<std::int32_t> linked;
        std::vector<std::array<double, 4>> outlines;
        for (const auto& [name, ids] : model.at("Objects").items()) {
            ASSERT_TRUE(made.Rooms.count(name));
            ASSERT_EQ(ids.size(), 1u);
            const k3mb::TNode* n = nodes.Find(ids[0]);
            ASSERT_NE(n, nullptr);
            linked.insert(n->Id);
            const auto& p = n->Polygons.at(0).Points;
            // Kept as lowest x, lowest y, highest x, highest y, the order the overlap check relies
            // on.
            outlines.push_back({p[0][0], p[0][1], p[2][0], p[2][1]});
            const Json& values = made.Rooms.at(name)->at("Values");
            if (values.contains("RoomArea")) {
                // Dividing by 1e6 turns square millimetres into square metres: 6000 by 4000 gives
                // 24, which may differ from RoomArea by 2 percent.
                EXPECT_NEAR((p[2][0] - p[0][0]) * (p[2][1] - p[0][1]) / 1e6, values["RoomArea"].get<double>(),
                            values["RoomArea"].get<double>() * 0.02);
            }
            // Set only if both rooms are on the same plan, which shows that a plan holds more than
            // one room.
            if (name == "room101_001") pumpRoomHasNeighbour = model.at("Objects").contains("room101_002");
        }
        for (std::size_t i = 0; i < outlines.size(); ++i)
            for (std::size_t j = i + 1; j < outlines.size(); ++j) {
                const auto &a = outlines[i], &b = outlines[j];
                // Two rectangles are apart if one ends before the other begins in x or in y.
                // Shared edges pass: a room ending at x 6000 beside one starting there meets a[2]
                // <= b[0].
                EXPECT_TRUE(a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1])
                    << i << " and " << j << " overlap";
            }
        std::set<std::string> others;
        // What remains after the linked rooms must be of exactly these two classes, so a stray
        // node or an unlinked room fails.
        for (const k3mb::TNode* n : nodes.Roots())
            if (!linked.count(n->Id)) others.insert(n->Attribute("CLASS"));
        EXPECT_EQ(others, (std::set<std::string>{"Помещения", "Номера помещений"}));
    }
    EXPECT_EQ(plans, 6u);
    EXPECT_TRUE(pumpRoomHasNeighbour);
}

TEST(K3mbDemoFacilityTest, TheLargerBuildingHasItsRoomsOnThreeMarksAndAProject) {
    TempDir out;
    k3mb::TFacilityOptions options;
    options.LargeBuilding = true;
    options.LargeRoomsPerMark = 13;  // a corridor and a room of every kind on each mark
    const TMade made = Make(out, options);
    // The 8 rooms of the default demo plus 3 marks of 13 rooms.
    EXPECT_EQ(made.Rooms.size(), 8u + 39u);
    std::set<std::string> classes;
    std::size_t elements = 0;
    for (const auto& [name, room] : made.Rooms) {
        for (const Json& e : Children(*room)) classes.insert(e.at("Class"));
        elements += Children(*room).size();
    }
    // Equality works both ways: the classes absent from the default rooms must turn up here, and
    // no element may have a class outside the hierarchy.
    EXPECT_EQ(classes, made.Classes) << "every kind of element somewhere";
    EXPECT_GT(elements, 39u * 120u);
    // the project names a solution for every room of the building, each linked to its room
    std::function<void(const Json&, std::vector<std::string>&)> sites = [&](const Json& o,
                                                                            std::vector<std::string>& out) {
        if (o.value("Class", "") == "roomDesignSolutions") out.push_back(o.at("Values").at("site").at("Object"));
        for (const Json& c : Children(o)) sites(c, out);
    };
    const Json* project = nullptr;
    std::function<void(const Json&)> find = [&](const Json& o) {
        // Points into made.Demo, like the room pointers.
        if (o.value("Key", "") == "oVEProjectKP3") project = &o;
        for (const Json& c : Children(o)) find(c);
    };
    for (const Json& o : made.Demo.at("Objects")) find(o);
    ASSERT_NE(project, nullptr);
    std::vector<std::string> linked;
    sites(*project, linked);
    // Only the larger building's 39 rooms have solutions, not the 8 of the default demo.
    ASSERT_EQ(linked.size(), 39u);
    for (const std::string& s : linked) EXPECT_TRUE(made.Rooms.count(s)) << s;
    // a plan per mark, the corridor among the rooms
    std::size_t plans = 0;
    for (const Json& m : made.Models)
        if (m.at("ContentType") == 2 && m.at("Name").get<std::string>().find("Отметка") != std::string::npos) ++plans;
    EXPECT_EQ(plans, 6u + 3u);
}

TEST(K3mbDemoFacilityTest, AMissingDescriptionIsReported) {
    TempDir out;
    EXPECT_THROW(k3mb::MakeFacilityDemo(out / "missing", out / "made"), k3mb::EK3mbStoreError);
    // JSON cut off in the middle: the parser's failure has to surface as the store's own exception
    // type, the same as for a missing directory.
    WriteFileText(out / "bad" / "demo.json", "{\"Objects\": [");
    EXPECT_THROW(k3mb::MakeFacilityDemo(out / "bad", out / "made"), k3mb::EK3mbStoreError);
    // Neither failed call may leave a description behind in the output directory.
    EXPECT_FALSE(std::filesystem::exists(out / "made" / "demo.json"));
}

}  // namespace
}  // namespace cvp::test
