/*
 * Turns a JSON description of a building into simple 3D models per room, a flat plan per floor
 * mark and a models.json that lists them. MakeDemoModels parses the description and walks its
 * object tree once, carrying down the current floor height and the construction axes not yet
 * placed. A room met on the way is written at once as a store file, and its entry, which maps
 * object keys to node ids, is kept in memory. A mark's plan is made after the mark's subtree has
 * been walked. The index is written last, so it names only files already written. Node and model
 * ids come from running counters, so they depend on the order of objects in the description.
 */
#include "standins/k3mb/K3mbDemoModels.h"

#include "standins/k3mb/K3mbStore.h"
#include "platform/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace cvp::k3mb {

namespace {

using Json = nlohmann::json;

// Room number n, counted from 1, owns the ids from n * 1000: the room's node takes 1000 * n and
// its elements follow, so the third element of room 2 is 2003. More than 999 elements would run
// into the next room's ids.
constexpr int kIdsPerRoom = 1000;
constexpr std::int64_t kFirstModelId = 9001;
// Leaves 500 ids for room models, 9001 to 9500, before the plans begin.
constexpr std::int64_t kFirstPlanModelId = 9501;
// Lies above the room ids as long as there are fewer than 800 rooms.
constexpr std::int32_t kFirstPlanNodeId = 800001;
constexpr double kPlanGap = 1000;     // mm between the rooms laid out side by side on a floor plan
constexpr double kPipeHeight = 1200;  // mm above the floor
constexpr double kDuctHeight = 2600;

// Gives def for a missing key and also for a value that is not a JSON number, so a size written as
// a string counts as absent.
double Number(const Json& values, const char* key, double def) {
    auto it = values.find(key);
    return it != values.end() && it->is_number() ? it->get<double>() : def;
}

// An element laid out in its slot of the room: x0..x1 along X, centred on y.
void AddGeometry(TNode& n, const std::string& cls, const Json& values, double x0, double x1, double y, double floor) {
    const double room = x1 - x0;
    if (cls == "Pipeline" || cls == "Cable") {
        // A stated length is cut to the slot, so a long pipe run does not stick out of its room.
        const double len = std::min(Number(values, "anLength", room), room);
        // A radius of at least 5 mm keeps thin cables from shrinking to almost nothing.
        const double r = std::max(Number(values, "anDiameterOuter", 100) / 2, 5.0);
        const TPoint3 s{x0, y, floor + kPipeHeight}, e{x0 + len, y, floor + kPipeHeight};
        n.Meshes.push_back(CylinderMesh(s, e, r, 16));
        n.Axes.push_back({s, e});
    } else if (cls == "ducts") {
        const double len = std::min(Number(values, "anLength", room), room);
        const double w = Number(values, "width", 400), h = Number(values, "height", 300);
        n.Meshes.push_back(
            BoxMesh({x0, y - w / 2, floor + kDuctHeight - h / 2}, {x0 + len, y + w / 2, floor + kDuctHeight + h / 2}));
        n.Axes.push_back({{x0, y, floor + kDuctHeight}, {x0 + len, y, floor + kDuctHeight}});
    } else {
        // a block of the element's size, or of the volume of its mass in steel
        const double side =
            std::clamp(std::cbrt(std::max(Number(values, "anMass", 100), 1.0) / 7850.0) * 1000, 300.0, 2500.0);
        // For example, 7850 kg gives a cube of 1000 mm, while the default 100 kg gives about 234
        // mm and is raised to 300. Stated sizes replace the side one by one; length is held to
        // half the slot and width to 1500 mm, but height has no limit.
        const double l = std::min(Number(values, "anLength", side), room / 2);
        const double w = std::min(Number(values, "width", side), 1500.0);
        const double h = Number(values, "height", side);
        n.Meshes.push_back(BoxMesh({x0, y - w / 2, floor}, {x0 + l, y + w / 2, floor + h}));
    }
}

// Starts 100000 above the plan nodes, so the two ranges stay apart up to that many plan nodes.
constexpr std::int32_t kFirstAxisId = 900001;
constexpr const char* kAxesLevel = "Оси";

// A construction axis of the demo: its object key and name, its model id and its plan line
// ("Axis": [[x0, y0], [x1, y1]] in millimetres).
struct TAxisNode {
    std::string Key, Name;
    std::int32_t Id;
    Json Plan;
};

// Holds the counters and collected entries of one run; a second walk on the same object would
// continue its numbering.
class TMaker {
public:
    explicit TMaker(std::filesystem::path out) : FOut(std::move(out)) {}

    // axes: the construction axes of the nearest construction above o, until a room's model took
    // them (the first room of a construction holds its axes; one node id may stand in one file of
    // a set only).
    void Walk(const Json& o, double elevation, std::vector<TAxisNode>& axes) {
        const std::string cls = o.value("Class", "");
        // The level is given in metres and the geometry is in millimetres, so 3.6 becomes 3600.
        // The height holds for everything below the mark until a nested mark replaces it.
        if (cls == "OIAEMark") elevation = Number(o.value("Values", Json::object()), "LevelElevation", 0) * 1000;
        if (cls == "Room" && o.contains("Key")) Room(o, elevation, axes);
        std::vector<TAxisNode> own;
        // Filled before the descent below, so that rooms find the axes wherever they stand among
        // the children. A construction without axes still passes its own empty list, which hides
        // those of an outer construction.
        if (cls == "Construction")
            for (const Json& c : o.value("Children", Json::array()))
                if (c.value("Class", "") == "ConstructionAxis" && c.contains("Key") && c.contains("Axis"))
                    own.push_back({c.at("Key"), c.at("Name"), kFirstAxisId + FAxes++, c.at("Axis")});
        for (const Json& c : o.value("Children", Json::array())) Walk(c, elevation, cls == "Construction" ? own : axes);
        // Plans take only rooms that are direct children of the mark, whereas the walk gives a
        // model to a room at any depth.
        if (cls == "OIAEMark" && o.contains("Key")) Plan(o, elevation);
    }

    // The room models, then the floor plans (their ids after the rooms' so that those stay as they were).
    Json Models() const {
        Json all = FModels;
        for (const Json& p : FPlans) all.push_back(p);
        return {{"Models", all}};
    }

private:
    void Room(const Json& room, double floor, std::vector<TAxisNode>& axes) {
        const std::string key = room.at("Key");
        const Json values = room.value("Values", Json::object());
        // The room is drawn as a square of its area, with 36 m² assumed if none is given and 4 m²
        // as the least: 36 m² gives a side of 6000 mm.
        const double side = std::sqrt(std::max(Number(values, "RoomArea", 36), 4.0)) * 1000;
        const std::int32_t base = kIdsPerRoom * static_cast<std::int32_t>(++FRooms);
        TStoreFile file;
        TNode r;
        r.Id = base;
        r.Attributes = {{"CLASS", "Room"}, {"NAME", room.at("Name").get<std::string>()}};
        r.Polygons.push_back({floor, {{0, 0}, {side, 0}, {side, side}, {0, side}}});
        file.Nodes.push_back(r);
        Json objects = Json::object();
        Json roomIds = Json::array();
        const Json children = room.value("Children", Json::array());
        // One more gap than there are elements keeps the rows off the walls, and an empty room
        // does not divide by zero. Three elements in a 6000 mm room lie at y = 1500, 3000 and
        // 4500.
        const double pitch = side / static_cast<double>(children.size() + 1);
        std::int32_t next = base;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const Json& e = children[i];
            TNode n;
            n.Id = ++next;
            n.Parent = base;
            const std::string cls = e.value("Class", "");
            n.Attributes = {{"CLASS", cls}, {"NAME", e.value("Name", "")}};
            AddGeometry(n, cls, e.value("Values", Json::object()), side * 0.05, side * 0.95, pitch * (i + 1), floor);
            file.Nodes.push_back(n);
            roomIds.push_back(n.Id);
            if (e.contains("Key")) objects[e["Key"].get<std::string>()] = Json::array({n.Id});
        }
        // The room's key stands for its elements, not for its floor node, and for an empty list if
        // it has none. Axes are added afterwards and so stay out of it.
        objects[key] = roomIds;
        // The construction's axes, on a level of their own at the room's floor.
        for (const TAxisNode& a : axes) {
            TNode n;
            n.Id = a.Id;
            n.Attributes = {{"CLASS", "ConstructionAxis"}, {"NAME", a.Name}, {"LEVEL", kAxesLevel}};
            const TPoint3 s{a.Plan[0][0].get<double>(), a.Plan[0][1].get<double>(), floor};
            const TPoint3 e{a.Plan[1][0].get<double>(), a.Plan[1][1].get<double>(), floor};
            n.Axes.push_back({s, e});
            file.Nodes.push_back(n);
            objects[a.Key] = Json::array({a.Id});
        }
        // The list belongs to the caller and is shared by the construction's rooms; emptying it
        // keeps later rooms from repeating the same node ids.
        axes.clear();
        const std::string rel = "models/" + key + ".k3mb";
        Write(rel, file);
        FModels.push_back({{"Id", kFirstModelId + static_cast<std::int64_t>(FModels.size())},
                           {"Name", "Модель: " + room.at("Name").get<std::string>()},
                           {"ContentType", 1},
                           {"ContentTypeName", "3D"},
                           {"Files", Json::array({rel})},
                           {"Objects", objects}});
    }

    // The floor plan of a mark: one node per room of the mark with its floor, laid out along X;
    // each room is linked to its own node.
    void Plan(const Json& mark, double floor) {
        // Sides follow the same rule as in Room, so plan and model agree in size. Rooms of 36 and
        // 16 m² span x = 0 to 6000 and 7000 to 11000.
        TStoreFile file;
        Json objects = Json::object();
        double x = 0;
        for (const Json& room : mark.value("Children", Json::array())) {
            if (room.value("Class", "") != "Room" || !room.contains("Key")) continue;
            const double side =
                std::sqrt(std::max(Number(room.value("Values", Json::object()), "RoomArea", 36), 4.0)) * 1000;
            TNode n;
            n.Id = kFirstPlanNodeId + FPlanNodes++;
            n.Attributes = {{"CLASS", "Room"}, {"NAME", room.at("Name").get<std::string>()}};
            n.Polygons.push_back({floor, {{x, 0}, {x + side, 0}, {x + side, side}, {x, side}}});
            file.Nodes.push_back(n);
            objects[room.at("Key").get<std::string>()] = Json::array({n.Id});
            x += side + kPlanGap;
        }
        // A mark without usable rooms gets no file and uses up no model id.
        if (file.Nodes.empty()) return;
        const std::string rel = "models/" + mark.at("Key").get<std::string>() + "_plan.k3mb";
        Write(rel, file);
        FPlans.push_back({{"Id", kFirstPlanModelId + static_cast<std::int64_t>(FPlans.size())},
                          {"Name", "План: " + mark.value("Name", std::string())},
                          {"ContentType", 2},
                          {"ContentTypeName", "2D"},
                          {"Files", Json::array({rel})},
                          {"Objects", objects}});
    }

    void Write(const std::string& rel, const TStoreFile& file) {
        const std::vector<std::uint8_t> bytes = WriteStore(file);
        std::filesystem::create_directories(FOut / "models");
        std::ofstream f(FOut / rel, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open also leaves the stream in a failed state, so this one check covers both
        // opening and writing.
        if (!f) throw EK3mbStoreError("demo models: cannot write " + (FOut / rel).string());
    }

    std::filesystem::path FOut;
    Json FModels = Json::array();
    Json FPlans = Json::array();
    std::int32_t FPlanNodes = 0;
    std::size_t FRooms = 0;
    std::int32_t FAxes = 0;
};

}  // namespace

// Starts at height 0 with an empty axis list, so rooms outside a construction get no axes. JSON
// errors, whether from parsing or from a required field missing during the walk, come out as
// EK3mbStoreError, as do failures to write the index. Room and plan files written before an error
// stay on disk.
void MakeDemoModels(const std::filesystem::path& demoJson, const std::filesystem::path& outFolder) {
    std::ifstream in(demoJson, std::ios::binary);
    if (!in) throw EK3mbStoreError("demo models: cannot read " + demoJson.string());
    Json demo;
    try {
        demo = Json::parse(in);
        TMaker maker(outFolder);
        std::vector<TAxisNode> none;
        for (const Json& o : demo.at("Objects")) maker.Walk(o, 0, none);
        try {
            WriteFileAtomically(outFolder / "models.json", maker.Models().dump(1) + "\n", false);
        } catch (const EAtomicFileError& e) {
            throw EK3mbStoreError(std::string("demo models: ") + e.what());
        }
    } catch (const Json::exception& e) {
        throw EK3mbStoreError(std::string("demo models: ") + e.what());
    }
}

}  // namespace cvp::k3mb
