/*
 * Turns the description demo.json into a furnished facility: one 3D model per room, one 2D plan
 * per floor mark, and rewritten demo.json and models.json that tie objects to model nodes. The
 * entry point parses the description, can add a larger building, and walks the tree; for each
 * building the facility object lays out the rooms of a mark in rows and gives each to a furnisher.
 * The furnisher adds elements to the JSON tree in place and collects nodes and links, which the
 * facility writes and lists. Ids, GUIDs and random values derive from names and call order, so the
 * same input gives the same output.
 */
#include "standins/k3mb/K3mbDemoFacility.h"

#include "standins/k3mb/K3mbStore.h"
#include "platform/AtomicFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

namespace cvp::k3mb {

namespace {

using Json = nlohmann::json;

// Lengths are in millimetres throughout, masses in kilograms. Description values in metres or
// square metres are converted where they are read.
constexpr double kWall = 300;     // mm, walls and slabs
constexpr double kHeight = 4200;  // mm from floor to ceiling
constexpr double kDepth = 7200;   // mm, the rooms of a row
constexpr double kCorridor = 2400;
constexpr double kDoorWidth = 1200, kDoorHeight = 2100;
// Each room owns a block of node ids. The first room has base 1000: the room node is 1000 and its
// elements are 1001 to 1999. The Add method of the furnisher stops at the end of the block, so ids
// never run into the next room.
constexpr int kIdsPerRoom = 1000;
// Room models count up from here and plans from the next constant, so the two number ranges stay
// apart for up to 500 room models.
constexpr std::int64_t kFirstModelId = 9001;
constexpr std::int64_t kFirstPlanModelId = 9501;
// Plan nodes and axis nodes have ranges of their own above the room blocks. With fewer than 800
// rooms the blocks end at 799999 or lower and cannot meet this range.
constexpr std::int32_t kFirstPlanNodeId = 800001;
constexpr std::int32_t kFirstAxisId = 900001;
constexpr double kSteel = 7.85e-6, kConcrete = 2.4e-6, kGraphite = 1.7e-6;  // kg per mm³

// ---- small tools ---------------------------------------------------------------------------------

std::uint64_t Hash(const std::string& s, std::uint64_t h = 1469598103934665603ull) {
    // Mixes in one byte at a time, with unsigned arithmetic wrapping modulo 2^64. Bytes are read
    // as unsigned so that Cyrillic text gives the same result whether char is signed or not.
    // Passing an earlier hash as h chains two hashes; an empty text returns h unchanged.
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// A name-based GUID of the generator's own (lower case), the same for the same text in every run.
std::string GuidOf(const std::string& text) {
    // The second hash is seeded from the first, which gives 128 bits to draw the digits from. The
    // 4 and the a in the format are fixed digits in the places where a GUID holds its version and
    // variant. The text is 36 characters long and fits the buffer with its terminator.
    const std::uint64_t a = Hash(text), b = Hash(text, a ^ 0x9e3779b97f4a7c15ull);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-a%03x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>((a >> 4) & 0xfff),
                  static_cast<unsigned>((b >> 52) & 0xfff), static_cast<unsigned long long>(b & 0xffffffffffffull));
    return buf;
}

// A repeatable sequence of numbers in [0, 1).
class TRandom {
public:
    // The lowest bit is forced on because the shifts and xors in Next would keep a zero state at
    // zero for ever. Seeds that differ only in that bit, such as 300 and 301, give the same
    // sequence.
    explicit TRandom(std::uint64_t seed) : FState(seed | 1) {}
    double Next() {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        // Dropping 11 of the 64 bits leaves 53, which a double holds exactly. The divisor is 2^53,
        // so the largest result is still below 1.
        return static_cast<double>(FState >> 11) / 9007199254740992.0;
    }
    double Range(double a, double b) { return a + (b - a) * Next(); }
    int Int(int a, int b) { return a + static_cast<int>(Next() * (b - a + 1)) % (b - a + 1); }

private:
    std::uint64_t FState;
};

// Rounds to a multiple of unit, which must not be zero: Round(3055.6, 10) is 3060 and Round(12.34,
// 0.1) is about 12.3.
double Round(double v, double unit) { return std::round(v / unit) * unit; }

// A missing key and a value that is not a number both give def: the string "36" is not converted.
double Number(const Json& values, const char* key, double def) {
    auto it = values.find(key);
    return it != values.end() && it->is_number() ? it->get<double>() : def;
}

// Accepts the two corners in any order. Callers rely on it: the wall fittings pass a depth that
// runs in negative Y when the wall is the north one.
TMesh Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BoxMesh({std::min(x0, x1), std::min(y0, y1), std::min(z0, z1)},
                   {std::max(x0, x1), std::max(y0, y1), std::max(z0, z1)});
}
// Takes the first and last vertices as opposite corners, which does not hold for a cylinder. Round
// bodies therefore get their volume from a formula, or from a Box built around them.
double BoxVolume(const TMesh& box) {  // of a mesh made by Box
    const TPoint3 &a = box.Vertices.front(), &b = box.Vertices.back();
    return std::abs((b[0] - a[0]) * (b[1] - a[1]) * (b[2] - a[2]));
}
double Length(const TPoint3& a, const TPoint3& b) {
    return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
}
// The point lies mm from a on the line towards b and is not clamped to the segment. A negative
// distance goes back beyond a, which PipeRun uses to put a plug 20 mm outside a pipe's end. If a
// and b coincide the result is a.
TPoint3 Along(const TPoint3& a, const TPoint3& b, double mm) {
    const double l = Length(a, b);
    const double t = l > 0 ? mm / l : 0;
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
// Unit vector from a to b. The lower bound on the length avoids a division by zero: coinciding
// points give a zero vector.
TPoint3 Direction(const TPoint3& a, const TPoint3& b) {
    const double l = std::max(Length(a, b), 1e-9);
    return {(b[0] - a[0]) / l, (b[1] - a[1]) / l, (b[2] - a[2]) / l};
}

// Outer diameter and wall of a pipe by its nominal bore.
std::pair<double, double> PipeSize(int dn) {
    static const std::map<int, std::pair<double, double>> sizes = {{25, {32, 3}},     {50, {57, 3.5}}, {80, {89, 4}},
                                                                   {100, {108, 4.5}}, {150, {159, 6}}, {200, {219, 7}},
                                                                   {300, {325, 9}}};
    // Takes the next listed bore that is not smaller: 120 gets the size of 150, which is 159 by 6
    // mm. A bore above 300 gets the largest entry, 325 by 9 mm.
    auto it = sizes.lower_bound(dn);
    return it == sizes.end() ? sizes.rbegin()->second : it->second;
}

// The colour of an element in the model (RRGGBB), by its class; doors and floors of their own.
std::string ColorOf(const std::string& cls, const std::string& name) {
    static const std::map<std::string, const char*> colors = {{"Pipeline", "4A7CC2"},
                                                              {"ThermalInsulation", "E8E4D2"},
                                                              {"Armature", "C0392B"},
                                                              {"Drive", "555555"},
                                                              {"MetalConstruction", "7A7A7A"},
                                                              {"CableRoute", "9E9E9E"},
                                                              {"Cable", "2B2B2B"},
                                                              {"ducts", "B8C4CC"},
                                                              {"PumpEquipment", "2F8F5B"},
                                                              {"HeatExchangeEquipment", "3D7FA6"},
                                                              {"TechnologicalContainer", "8FA3B0"},
                                                              {"CondensingExpansionEquipment", "6C8EBF"},
                                                              {"ElectricalControlSwitchingEquipment", "D7C15A"},
                                                              {"ControlAutomationEquipment", "C9B458"},
                                                              {"Transformer", "8A6E3B"},
                                                              {"ArchitecturalElement", "D6D1C4"},
                                                              {"PlasticCompound", "9CB58A"},
                                                              {"MetalConstructionsOfBioprotection", "A0A8B0"},
                                                              {"Rack", "7D6E5A"},
                                                              {"Furniture", "A07850"},
                                                              {"GraphiteElement", "3A3A3A"},
                                                              {"Fan", "5E9E8E"},
                                                              {"Filter", "9E9E6E"},
                                                              {"LiftingHandlingEquipment", "E0A020"}};
    // The two name prefixes are tested before the class, since doors and floor slabs share
    // ArchitecturalElement with the walls. They have to match the names Architecture gives; rename
    // a door there and it takes the wall colour.
    if (name.rfind("Дверь", 0) == 0) return "8C6A48";
    if (name.rfind("Плита пола", 0) == 0) return "9A9A9A";
    auto it = colors.find(cls);
    return it == colors.end() ? "B4B4B4" : it->second;
}

// ---- the kinds of rooms ------------------------------------------------------------------------

enum class TRoomKind {
    // KindOf picks the value from the room's name. It decides the equipment, the number and medium
    // of the pipe runs, and the activity level of the room.
    Pumps,
    HeatExchangers,
    Ventilation,
    Switchboard,
    Storage,
    Sewage,
    Corridor,
    Pool,
    Graphite,
    Reactor,
    Workshop,
    HotCell,
    Laboratory
};

TRoomKind KindOf(const std::string& name) {
    // Word stems in order of priority: the first entry found anywhere in the name wins, so a name
    // with both the pump stem and the corridor stem is a pump room. The search is case-sensitive,
    // which keeps the stem "Камера" from matching inside "Венткамера".
    static const std::vector<std::pair<const char*, TRoomKind>> words = {
        {"Насосн", TRoomKind::Pumps},         {"теплообмен", TRoomKind::HeatExchangers},
        {"Вентиляц", TRoomKind::Ventilation}, {"Венткамер", TRoomKind::Ventilation},
        {"Щитов", TRoomKind::Switchboard},    {"Хранилищ", TRoomKind::Storage},
        {"спецканализ", TRoomKind::Sewage},   {"ёмкост", TRoomKind::Sewage},
        {"Коридор", TRoomKind::Corridor},     {"Бассейн", TRoomKind::Pool},
        {"графит", TRoomKind::Graphite},      {"Реакторн", TRoomKind::Reactor},
        {"Мастерск", TRoomKind::Workshop},    {"Камера", TRoomKind::HotCell},
        {"Лаборатор", TRoomKind::Laboratory}};
    for (const auto& [word, kind] : words)
        if (name.find(word) != std::string::npos) return kind;
    // A name with none of the stems is furnished as a pump room.
    return TRoomKind::Pumps;
}

// ---- one room ----------------------------------------------------------------------------------

// A room of a floor mark: its object, its outline (inner, W along X by D along Y) and its place on
// the mark's plan, the wall of its door (0 south, 1 north).
struct TRoomPlace {
    // Points into the description's tree and does not own the room. It stays valid because
    // furnishing extends only the room's own Children array, not the array the room itself sits
    // in.
    Json* Object = nullptr;
    std::string Bind;  // the key or GUID that names the object in models.json
    std::string Name, No;
    // X and Y place the room's inner corner on the plan of the mark. The 3D model does not use
    // them: its geometry runs from 0 to W and 0 to D, with only Z, the floor level, absolute.
    double W = 0, D = 0, Z = 0, X = 0, Y = 0;
    int DoorSide = 0;
};

std::string BindOf(Json& o, const std::string& salt) {
    // An existing Key wins, then an existing Id. Otherwise an Id is made from salt and name and
    // stored in the object, so that the description written later carries the same name as the
    // links in models.json. Objects without either need distinct names under one salt.
    if (o.contains("Key")) return o["Key"];
    if (!o.contains("Id")) o["Id"] = GuidOf("facility:" + salt + "/" + o.value("Name", std::string()));
    return o["Id"];
}

// Furnishes one room: every element an object under the room and a node of the room's model.
class TRoomFurnisher {
public:
    // The random sequence is seeded from the room's own binding name, so the values of one room do
    // not shift when another room changes.
    TRoomFurnisher(TRoomPlace& place, std::int32_t base, int sides)
        : P(place), FBase(base), FNext(base), FSides(sides), FRandom(Hash(place.Bind)) {
        // Pointers to the existing children are collected here and used until Leftovers has run.
        // Appending to this array in the meantime could move its elements and leave the pointers
        // dangling, which is why new objects wait in FNew.
        Json& children = (*P.Object)["Children"];
        if (!children.is_array()) children = Json::array();
        for (Json& c : children) FHandMade.push_back(&c);
        TNode room;
        room.Id = base;
        room.Attributes = {{"CLASS", "Room"}, {"NAME", P.Name}};
        room.Polygons.push_back({P.Z, {{0, 0}, {P.W, 0}, {P.W, P.D}, {0, P.D}}});
        FFile.Nodes.push_back(room);
        // Base level for the specific activity of metal elements: 600 in pump rooms, 30 in
        // corridors, 200 elsewhere. Common multiplies it by a random factor.
        FActivity = KindOf(P.Name) == TRoomKind::Pumps ? 600 : KindOf(P.Name) == TRoomKind::Corridor ? 30 : 200;
    }

    void Furnish();

    const TStoreFile& File() const { return FFile; }
    // The objects' node ids for models.json: the room's all, each element its own.
    Json Links() const {
        // Elements are linked one to one, while the room's own name is linked to the list
        // FRoomIds. A node missing from that list can still be found through its own object.
        Json out = FLinks;
        out[P.Bind] = FRoomIds;
        return out;
    }
    std::size_t Count() const { return FRoomIds.size(); }
    // A construction axis of the room's building as a root node of the model on the level "Оси",
    // its plan line moved into the room's frame; the axis object is linked to it.
    void AddAxis(const std::string& key, const std::string& name, std::int32_t id, const Json& line) {
        // The id comes from the caller, outside the room's block, and the node is not added to
        // FRoomIds. Subtracting the room's plan position gives model coordinates: an axis at plan
        // x 6000 in a room with X 5300 stands at 700.
        TNode n;
        n.Id = id;
        n.Attributes = {{"CLASS", "ConstructionAxis"}, {"NAME", name}, {"LEVEL", "Оси"}};
        const TPoint3 s{line[0][0].get<double>() - P.X, line[0][1].get<double>() - P.Y, P.Z};
        const TPoint3 e{line[1][0].get<double>() - P.X, line[1][1].get<double>() - P.Y, P.Z};
        n.Axes.push_back({s, e});
        FFile.Nodes.push_back(std::move(n));
        FLinks[key] = Json::array({id});
    }
    // Where an element lies (the middle of its first mesh, at its bottom), for the phantoms over it.
    std::optional<TPoint3> PlaceOf(const std::string& bind) const {
        // Empty when the room holds no element with that binding. The point is in the room's own
        // frame.
        auto it = FPlaces.find(bind);
        return it == FPlaces.end() ? std::nullopt : std::optional<TPoint3>(it->second);
    }

private:
    using TValues = Json;

    // The values every element carries: name, mass, volume, material, system, section, activity.
    TValues Common(const std::string& denomination, double massKg, double volumeMm3, const char* material,
                   const char* system, const char* section, bool metal) {
        // Null for material or system leaves the key out altogether. Volume comes in cubic
        // millimetres and is stored in cubic metres, to three decimals.
        TValues v = {{"Denomination", denomination},
                     {"anMass", Round(massKg, 0.1)},
                     {"anVolume", Round(volumeMm3 * 1e-9, 0.001)},
                     {"Unmounted", {{"Object", "oiaeNo"}}},
                     {"elementTableSectionOIAE", {{"Object", section}}}};
        if (material) v["anMaterial"] = {{"Object", material}};
        if (system) v["engineerSystem"] = {{"Object", system}};
        // metal of the primary circuit's rooms is low-level waste in part; the rest very low
        const double activity = metal ? FActivity * FRandom.Range(0.15, 1.6) : FRandom.Range(2, 60);
        v["calculatedSpecificActivity"] = Round(activity, 0.1);
        v["estimatedPrimaryWasteCategory"] = {{"Object", activity >= 300 ? "catLLW" : "catVLLW"}};
        return v;
    }

    // An element: the next hand-made object of the class when one is left (its name and values stay),
    // else a new object; its node holds the meshes (and axes) given.
    std::string Add(const std::string& cls, const std::string& name, TValues values, std::vector<TMesh> meshes,
                    std::vector<TAxis> axes = {}) {
        // Returns an empty name and creates nothing when the id block is used up or there is no
        // mesh; the code further down reads the first vertex of the first mesh.
        if (FNext - FBase >= kIdsPerRoom - 1 || meshes.empty()) return {};
        Json* object = nullptr;
        // The first remaining object of the class is taken and removed, so it is used once. The
        // order of the Add calls therefore decides which hand-made object lands on which generated
        // place.
        for (auto it = FHandMade.begin(); it != FHandMade.end(); ++it)
            if ((*it)->value("Class", "") == cls) {
                object = *it;
                FHandMade.erase(it);
                break;
            }
        std::string bind;
        if (object) {
            // Values already in a hand-made object win over the generated ones; only missing keys
            // are filled in. The geometry is the generated one either way.
            Json& v = (*object)["Values"];
            for (const auto& [k, value] : values.items())
                if (!v.contains(k)) v[k] = value;
            bind = BindOf(*object, P.Bind);
        } else {
            Json o = {{"Name", name}, {"Class", cls}, {"Values", std::move(values)}};
            // The GUID is built from the room's binding and the node id about to be used, so it is
            // unique within the room and repeats from run to run as long as the order of the Add
            // calls does.
            o["Id"] = GuidOf("facility:" + P.Bind + "/" + std::to_string(FNext + 1));
            bind = o["Id"];
            FNew.push_back(std::move(o));  // joins the room's children at the end: the hand-made stay put
        }
        TNode n;
        n.Id = ++FNext;
        n.Parent = FBase;
        // A hand-made object shows its own name, but the colour is chosen by the generated name
        // passed in.
        n.Attributes = {
            {"CLASS", cls}, {"NAME", object ? object->value("Name", name) : name}, {"COLOR", ColorOf(cls, name)}};
        n.Meshes = std::move(meshes);
        n.Axes = std::move(axes);
        // the middle of the first mesh at its bottom
        TPoint3 lo = n.Meshes.front().Vertices.front(), hi = lo;
        // Finds the bounding box of the first mesh only, so callers put the main body first in the
        // list if its place matters. For the pump that is the upright casing.
        for (const TPoint3& v : n.Meshes.front().Vertices)
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
        FPlaces.emplace(bind, TPoint3{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, lo[2]});
        FFile.Nodes.push_back(std::move(n));
        // The node id goes into both lists: one for the room as a whole, one for the object alone.
        FRoomIds.push_back(FNext);
        FLinks[bind] = Json::array({FNext});
        return bind;
    }

    // FSides is the number of faces round a cylinder; fewer keep the models of the large building
    // smaller.
    TMesh Cyl(const TPoint3& s, const TPoint3& e, double r) const { return CylinderMesh(s, e, r, FSides); }
    std::string Label(const char* what, int n) const {
        return std::string(what) + " " + P.No + "-" + std::to_string(n);
    }

    void Architecture();
    void PipeRun(int index, int dn, const std::vector<TPoint3>& path, const char* system, const char* medium,
                 bool insulated);
    void CableTray(int index, double x0, double x1, double y, double z, bool alongY);
    void Duct(int index, double y, double z);
    void Pump(const std::string& name, double x, double y, double scale);
    void HeatExchanger(const std::string& name, double x, double y);
    void Tank(const std::string& name, double x, double y, double r, double h);
    void Cabinet(const char* cls, const std::string& name, double x, double y, double w);
    void Miscellany();
    void KindEquipment(TRoomKind kind);
    void Leftovers();

    TRoomPlace& P;
    std::int32_t FBase, FNext;
    int FSides;
    TRandom FRandom;
    double FActivity = 200;
    // Objects from the description that no element has claimed yet; they point into the room's
    // Children array.
    std::vector<Json*> FHandMade;
    TStoreFile FFile;
    // Generated objects waiting to join the room's children once FHandMade is no longer needed.
    Json FNew = Json::array();
    Json FLinks = Json::object();
    Json FRoomIds = Json::array();
    std::map<std::string, TPoint3> FPlaces;
};

void TRoomFurnisher::Architecture() {
    const double W = P.W, D = P.D, Z = P.Z, H = kHeight;
    // Takes the volume from the boxes themselves, so its meshes must all come from Box. A west
    // wall 300 by 7200 by 4200 mm is 9.072e9 cubic millimetres, at 2.4e-6 kg each about 21773 kg.
    auto concrete = [&](const std::string& n, const std::vector<TMesh>& m, double t) {
        double vol = 0;
        for (const TMesh& b : m) vol += BoxVolume(b);
        TValues v = Common(n, vol * kConcrete, vol, nullptr, nullptr, "oiaeArchitecture", false);
        v["anThickness"] = t;
        Add("ArchitecturalElement", n, v, m);
    };
    concrete("Плита пола пом. " + P.No, {Box(-kWall, -kWall, Z - kWall, W + kWall, D + kWall, Z)}, kWall);
    // the ceiling with a mounting opening over the equipment
    const double ox0 = W * 0.25, ox1 = W * 0.8, oy0 = D * 0.25, oy1 = D * 0.8, c0 = Z + H, c1 = Z + H + kWall;
    concrete("Плита перекрытия пом. " + P.No + " с монтажным проёмом",
             {Box(-kWall, -kWall, c0, W + kWall, oy0, c1), Box(-kWall, oy1, c0, W + kWall, D + kWall, c1),
              Box(-kWall, oy0, c0, ox0, oy1, c1), Box(ox1, oy0, c0, W + kWall, oy1, c1)},
             kWall);
    // bound to its object, but left out of the room's list: the room's drawing and pictures look in
    // from above (the slab is the floor of the room over it as well)
    FRoomIds.erase(FRoomIds.size() - 1);
    // four walls; the door's wall has its opening
    const double dx = std::min(W * 0.7, W - kDoorWidth - 400);
    for (int side = 0; side < 4; ++side) {
        static const char* names[] = {"южная", "северная", "западная", "восточная"};
        std::vector<TMesh> parts;
        // The south and north walls run past the room by the wall thickness and fill the corners;
        // the west and east walls only span the depth between them, so corners are not counted
        // twice.
        const bool alongX = side < 2;
        const double y0 = side == 0 ? -kWall : D, x0 = side == 2 ? -kWall : W;
        if (alongX && side == P.DoorSide) {
            parts.push_back(Box(-kWall, y0, Z, dx, y0 + kWall, Z + H));
            parts.push_back(Box(dx + kDoorWidth, y0, Z, W + kWall, y0 + kWall, Z + H));
            // The lintel over the opening. Together with the two full-height pieces beside the
            // opening it makes up the door's wall.
            parts.push_back(Box(dx, y0, Z + kDoorHeight, dx + kDoorWidth, y0 + kWall, Z + H));
        } else if (alongX) {
            parts.push_back(Box(-kWall, y0, Z, W + kWall, y0 + kWall, Z + H));
        } else {
            parts.push_back(Box(x0, 0, Z, x0 + kWall, D, Z + H));
        }
        concrete("Стена пом. " + P.No + " (" + names[side] + ")", parts, kWall);
    }
    {
        const double y = P.DoorSide == 0 ? -kWall / 2 : D + kWall / 2;
        // The leaf is 50 mm thick in the middle of the wall, with 40 mm free at both sides and at
        // the top. Its mass is a quarter of solid steel: 1120 by 50 by 2060 mm gives about 226 kg.
        const TMesh leaf = Box(dx + 40, y - 25, Z, dx + kDoorWidth - 40, y + 25, Z + kDoorHeight - 40);
        TValues v = Common("Д-" + P.No, BoxVolume(leaf) * kSteel * 0.25, BoxVolume(leaf), "matSteel", nullptr,
                           "oiaeArchitecture", false);
        Add("ArchitecturalElement", "Дверь " + P.No + "-Д1", v, {leaf});
    }
    {
        // The covering fills the inner floor and is 3 mm thick; the wall lining of storage rooms
        // starts at that height, on top of it.
        const TMesh cover = Box(0, 0, Z, W, D, Z + 3);
        TValues v = Common("Пластикат пола пом. " + P.No, BoxVolume(cover) * 1.4e-6, BoxVolume(cover), nullptr, nullptr,
                           "oiaePlasticat", false);
        v["anThickness"] = 3;
        v["anSquare"] = Round(W * D * 1e-6, 0.1);
        Add("PlasticCompound", "Покрытие пола пом. " + P.No, v, {cover});
    }
}

void TRoomFurnisher::PipeRun(int index, int dn, const std::vector<TPoint3>& path, const char* system,
                             const char* medium, bool insulated) {
    // The path needs at least two points, and its corners must be right angles, because an elbow
    // is drawn as a quarter circle. The bend radius is one and a half outer diameters.
    const auto [od, wall] = PipeSize(dn);
    const double r = od / 2, bend = 1.5 * od;
    const std::string run = "ТК-" + P.No + "-" + std::to_string(index + 1);
    auto pipeValues = [&, od = od, wall = wall](const std::string& n, double len) {
        // Mass uses the steel in the wall, while the volume handed on is that of the full
        // cylinder. One metre of bore 100 has 108 by 4.5 mm, so about 1.53e6 cubic millimetres of
        // steel or 12 kg, and a volume of 0.009 cubic metres.
        const double vol = std::numbers::pi * od * wall * len;
        TValues v =
            Common(n, vol * kSteel, std::numbers::pi / 4 * od * od * len, "matSteel", system, "oiaePipeline", true);
        v["anLength"] = Round(len, 1);
        v["anDiameterOuter"] = od;
        v["conditionalDiameter"] = dn;
        v["anThickness"] = wall;
        v["TypeOfMedium"] = {{"Object", medium}};
        return v;
    };
    int supports = 0, valves = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        // A straight piece is shortened by the bend radius at each end that meets a corner,
        // leaving room for the elbow; the first and last points of the path are kept as they are.
        const TPoint3 s = i == 0 ? path[i] : Along(path[i], path[i + 1], bend);
        const TPoint3 e = i + 2 == path.size() ? path[i + 1] : Along(path[i + 1], path[i], bend);
        const double len = Length(s, e);
        // A piece under 10 mm is left out together with the elbow, valve and supports of this
        // pass.
        if (len < 10) continue;
        const std::string name =
            "Трубопровод " + run + " Ду" + std::to_string(dn) + ", участок " + std::to_string(i + 1);
        Add("Pipeline", name, pipeValues(name, len), {Cyl(s, e, r)}, {{s, e}});
        if (insulated) {
            const double t = 60, vol = std::numbers::pi * ((r + t) * (r + t) - r * r) * len;
            TValues v = Common("ТИ " + run + "-" + std::to_string(i + 1), vol * 1.2e-7, vol, nullptr, nullptr,
                               "oiaeThermalIsolation", false);
            v["anThickness"] = t;
            // The sleeve starts 30 mm in from both ends of the pipe, so a strip of pipe shows
            // beside the elbows.
            Add("ThermalInsulation", "Теплоизоляция " + run + ", участок " + std::to_string(i + 1), v,
                {Cyl(Along(s, e, 30), Along(e, s, 30), r + t)});
        }
        // an elbow at the next corner: a quarter arc of four pieces
        if (i + 2 < path.size()) {
            const TPoint3 c = path[i + 1];
            const TPoint3 a = Direction(path[i], c), b = Direction(c, path[i + 2]);
            // Centre of the bend. With the corner at (0, 0), a = (1, 0), b = (0, 1) and a radius
            // of 162, it is (-162, 162). The arc then runs from (-162, 0), where the straight
            // piece stops, to (0, 162), where the next one starts.
            const TPoint3 o = {c[0] + (b[0] - a[0]) * bend, c[1] + (b[1] - a[1]) * bend, c[2] + (b[2] - a[2]) * bend};
            std::vector<TMesh> pieces;
            std::vector<TAxis> axes;
            TPoint3 prev{};
            // Five points on the arc give four pieces of 22.5 degrees; the first pass only sets
            // the starting point.
            for (int k = 0; k <= 4; ++k) {
                const double t = std::numbers::pi / 2 * k / 4;
                const TPoint3 p = {o[0] + bend * (-b[0] * std::cos(t) + a[0] * std::sin(t)),
                                   o[1] + bend * (-b[1] * std::cos(t) + a[1] * std::sin(t)),
                                   o[2] + bend * (-b[2] * std::cos(t) + a[2] * std::sin(t))};
                if (k > 0) {
                    pieces.push_back(Cyl(prev, p, r));
                    axes.push_back({prev, p});
                }
                prev = p;
            }
            const std::string n = "Отвод 90° " + run + "-О" + std::to_string(i + 1) + " Ду" + std::to_string(dn);
            Add("Pipeline", n, pipeValues(n, bend * std::numbers::pi / 2), pieces, axes);
        }
        const bool horizontal = std::abs(s[2] - e[2]) < 1;
        // a valve on the first and the last straight piece
        if ((i == 0 || i + 2 == path.size()) && len > 6 * od && valves < 2) {
            const TPoint3 m = Along(s, e, len / 2);
            // The body is 2.6 outer diameters long around the middle of the piece. Stem and
            // handwheel rise straight up in Z whatever way the pipe runs.
            const double half = 1.3 * od;
            const TPoint3 d = Direction(s, e);
            const TPoint3 a = {m[0] - d[0] * half, m[1] - d[1] * half, m[2] - d[2] * half};
            const TPoint3 b = {m[0] + d[0] * half, m[1] + d[1] * half, m[2] + d[2] * half};
            std::vector<TMesh> body = {Cyl(a, b, r * 1.45), Cyl(m, {m[0], m[1], m[2] + 2.2 * od}, r * 0.25),
                                       Cyl({m[0], m[1], m[2] + 2.2 * od}, {m[0], m[1], m[2] + 2.3 * od}, r * 1.6)};
            const std::string n = "Задвижка " + run + "-З" + std::to_string(++valves) + " Ду" + std::to_string(dn);
            TValues v = Common(n, 0.35 * dn + 4, BoxVolume(Box(0, 0, 0, 2 * half, 2.9 * r, 2.9 * r)), "matSteel",
                               system, "oiaeArmature", true);
            v["conditionalDiameter"] = dn;
            v["TypeOfMedium"] = {{"Object", medium}};
            Add("Armature", n, v, body);
            // Only the first valve of a run gets a drive, and only from bore 80 up. It sits on top
            // of the handwheel, at 2.3 outer diameters above the pipe's centre.
            if (valves == 1 && dn >= 80) {  // its electric drive
                const TMesh drive =
                    Box(m[0] - 150, m[1] - 120, m[2] + 2.3 * od, m[0] + 150, m[1] + 120, m[2] + 2.3 * od + 350);
                Add("Drive", "Электропривод " + run + "-З1",
                    Common("ЭП " + run + "-З1", 60, BoxVolume(drive), "matSteel", "sysPower", "oiaeMetal", true),
                    {drive});
            }
        }
        // supports every two metres of a horizontal piece: posts from the floor, hangers from the ceiling
        if (horizontal)
            for (double at = 600; at < len - 300; at += 2000) {
                const TPoint3 p = Along(s, e, at);
                // Pipes more than 2400 mm above the floor hang from the ceiling, lower ones stand
                // on posts. Only posts get a foot plate. Furnish puts the upper part of its runs
                // at 2500 mm or more and the lower part at 1300 or less, so both cases occur.
                const bool hang = p[2] - P.Z > 2400;
                const double z0 = hang ? p[2] + r : P.Z, z1 = hang ? P.Z + kHeight : p[2] - r;
                std::vector<TMesh> m = {Box(p[0] - 40, p[1] - 40, z0, p[0] + 40, p[1] + 40, z1)};
                if (!hang) m.push_back(Box(p[0] - 120, p[1] - 120, P.Z, p[0] + 120, p[1] + 120, P.Z + 12));
                double vol = 0;
                for (const TMesh& b : m) vol += BoxVolume(b) * 0.2;
                const std::string n = "Опора " + run + "-ОП" + std::to_string(++supports);
                TValues v = Common(n, vol * kSteel, vol, "matSteel", nullptr, "oiaeMetal", true);
                v["anLength"] = Round(z1 - z0, 1);
                Add("MetalConstruction", n, v, m);
            }
    }
    // a gauge on the run and a plug at its open end
    const TPoint3 g = Along(path[0], path[1], 300);
    const TMesh gauge = Cyl({g[0], g[1], g[2] + r}, {g[0], g[1], g[2] + r + 180}, 50);
    Add("MeasuringInstrument", "Манометр " + run + "-М1",
        Common("М " + run, 1.2, 3.14 * 50 * 50 * 180, "matSteel", "sysTQ", "oiaeInstrumentation", true), {gauge});
    // The negative distance puts the far end of the plug 20 mm beyond the last point, away from
    // the pipe.
    const TPoint3 e0 = path.back(), e1 = Along(path.back(), path[path.size() - 2], -20);
    TValues plug =
        Common("Заглушка " + run, 0.6 * dn / 10, 3.14 * r * r * 20, "matSteel", system, "oiaeArmature", true);
    plug["conditionalDiameter"] = dn;
    Add("Plug", "Заглушка " + run + " Ду" + std::to_string(dn), plug, {Cyl(e0, e1, r * 1.2)});
}

void TRoomFurnisher::CableTray(int index, double x0, double x1, double y, double z, bool alongY) {
    const std::string tray = "ЛК-" + P.No + "-" + std::to_string(index + 1);
    // The tray is worked out in its own directions: u along it, v across, w up. For a tray along Y
    // the first two are swapped, so x0 and x1 are then Y positions and y is the X position.
    auto at = [&](double u, double v, double w) { return alongY ? TPoint3{v, u, w} : TPoint3{u, v, w}; };
    auto box = [&](double u0, double v0, double w0, double u1, double v1, double w1) {
        const TPoint3 a = at(u0, v0, w0), b = at(u1, v1, w1);
        return Box(a[0], a[1], a[2], b[0], b[1], b[2]);
    };
    const double w = 300;
    int section = 0;
    // Sections are 3000 mm long and the last is cut at x1: from 200 to 6800 they end at 3200, 6200
    // and 6800. A remainder of 100 mm or less gets no section.
    for (double u = x0; u < x1 - 100; u += 3000) {
        const double u1 = std::min(u + 3000, x1);
        // A bottom and two sides of 2 mm sheet, 80 mm high; the mass is that of these three
        // plates.
        std::vector<TMesh> m = {box(u, y - w / 2, z, u1, y + w / 2, z + 2),
                                box(u, y - w / 2, z, u1, y - w / 2 + 2, z + 80),
                                box(u, y + w / 2 - 2, z, u1, y + w / 2, z + 80)};
        double vol = 0;
        for (const TMesh& b : m) vol += BoxVolume(b);
        const std::string n = "Лоток кабельный " + tray + ", секция " + std::to_string(++section);
        TValues v = Common(n, vol * kSteel, vol, "matSteel", "sysPower", "oiaeCableRoute", true);
        v["anLength"] = Round(u1 - u, 1);
        v["width"] = w;
        v["height"] = 80;
        Add("CableRoute", n, v, m);
    }
    int console = 0;
    // Brackets stand every 1500 mm, starting 400 mm in, and reach 40 mm past the tray on both
    // sides. Their top is the underside of the tray.
    for (double u = x0 + 400; u < x1; u += 1500) {
        const TMesh m = box(u - 25, y - w / 2 - 40, z - 50, u + 25, y + w / 2 + 40, z);
        const std::string n = "Консоль " + tray + "-К" + std::to_string(++console);
        Add("MetalConstruction", n,
            Common(n, BoxVolume(m) * 0.3 * kSteel, BoxVolume(m), "matSteel", nullptr, "oiaeMetal", true), {m});
    }
    static const char* kinds[] = {"силовой", "контрольный"};
    for (int k = 0; k < 8; ++k) {
        // Three power cables come first, then five control cables, 33 mm apart. Offsets run from
        // -125 to +106 mm about the middle, inside the 300 mm tray, and each cable rests on the 2
        // mm bottom.
        const double d = k < 3 ? 26 : 14, v = y - w / 2 + 25 + k * 33;
        const TPoint3 s = at(x0, v, z + 2 + d / 2), e = at(x1, v, z + 2 + d / 2);
        // Cable numbers run on over the trays of a room: tray 0 has 1 to 8, tray 1 has 9 to 16.
        const std::string n = std::string("Кабель ") + kinds[k < 3 ? 0 : 1] + " К" + (k < 3 ? "С" : "К") + "-" + P.No +
                              "-" + std::to_string(index * 8 + k + 1);
        const double len = x1 - x0, perMetre = k < 3 ? 0.9 : 0.35;
        TValues values = Common(n, perMetre * len / 1000, std::numbers::pi / 4 * d * d * len, nullptr, "sysPower",
                                "oiaeCables", false);
        values["anLength"] = Round(len, 1);
        values["anDiameterOuter"] = d;
        values["cableMassMeter"] = perMetre;
        values["bundledCables"] = 1;
        values["averageCableDiameer"] = d;
        values["engineeringSupportSystemType"] = {{"Object", "supportSystems"}};
        Add("Cable", n, values, {Cyl(s, e, d / 2)}, {{s, e}});
    }
}

void TRoomFurnisher::Duct(int index, double y, double z) {
    // The size is repeated as text in the section names, so a change here has to be made there as
    // well.
    const double w = 500, h = 300;
    int section = 0;
    for (double x = 300; x < P.W - 300; x += 2000) {
        const double x1 = std::min(x + 2000, P.W - 300);
        const TMesh m = Box(x, y - w / 2, z - h / 2, x1, y + w / 2, z + h / 2);
        const std::string n =
            "Воздуховод В-" + P.No + "-" + std::to_string(index + 1) + " 500×300, участок " + std::to_string(++section);
        const double len = x1 - x;
        // Mass is the perimeter in 0.8 mm sheet: a section of 2000 mm has 2.56e6 cubic millimetres
        // of steel, about 20 kg. The volume is that of the whole box.
        TValues v = Common(n, 2 * (w + h) * 0.8 * len * kSteel, BoxVolume(m), "matSteel", "sysTL", "oiaeDuct", true);
        v["anLength"] = Round(len, 1);
        v["width"] = w;
        v["height"] = h;
        v["TypeOfMedium"] = {{"Object", "mediumAir"}};
        Add("ducts", n, v, {m}, {{{x, y, z}, {x1, y, z}}});
    }
    const TMesh grille = Box(P.W / 2 - 200, y - 150, z - h / 2 - 40, P.W / 2 + 200, y + 150, z - h / 2);
    Add("ducts", "Решётка вентиляционная В-" + P.No + "-" + std::to_string(index + 1),
        Common("Решётка", 6, BoxVolume(grille), "matSteel", "sysTL", "oiaeDuct", true), {grille});
}

// The scale s applies to lengths directly and to fixed masses and volumes as its cube: at 0.55 the
// 1350 kg of the full size become about 225. Frame, casing and motor are stacked, so their heights
// have to change together: 300, 1300, 1500 and 2700 mm times s.
void TRoomFurnisher::Pump(const std::string& name, double x, double y, double s) {
    const double Z = P.Z;
    const TMesh base = Box(x - 900 * s, y - 600 * s, Z, x + 900 * s, y + 600 * s, Z + 300 * s);
    TValues bv = Common("Рама " + name, BoxVolume(base) * 0.25 * kSteel, BoxVolume(base), "matSteel", "sysTQ",
                        "oiaeMetal", true);
    bv["anLength"] = 1800 * s;
    bv["anThickness"] = 20;
    Add("MetalConstruction", "Рама " + name, bv, {base});
    std::vector<TMesh> body = {Cyl({x, y, Z + 300 * s}, {x, y, Z + 1300 * s}, 450 * s),
                               Cyl({x - 700 * s, y, Z + 800 * s}, {x + 700 * s, y, Z + 800 * s}, 160 * s),
                               Cyl({x, y, Z + 1300 * s}, {x, y, Z + 1500 * s}, 250 * s)};
    TValues pv = Common(name, 1350 * s * s * s, 0.8e9 * s * s * s, "matSteel", "sysTQ", "oiaeMetal", true);
    pv["width"] = 900 * s;
    pv["height"] = 1200 * s;
    pv["anLength"] = 1400 * s;
    Add("PumpEquipment", "Насос " + name, pv, body);
    const TMesh motor = Cyl({x, y, Z + 1500 * s}, {x, y, Z + 2700 * s}, 380 * s);
    Add("Drive", "Электродвигатель " + name,
        Common("ЭД " + name, 900 * s * s * s, std::numbers::pi * 380 * 380 * 1200 * s * s * s, "matSteel", "sysPower",
               "oiaeMetal", true),
        {motor});
}

void TRoomFurnisher::HeatExchanger(const std::string& name, double x, double y) {
    // The given point is one end of the shell, which then runs along X for 45 percent of the
    // room's width, at most 3600 mm. A width of 5000 gives 2250.
    const double Z = P.Z, r = 600, l = std::min(3600.0, P.W * 0.45), zc = Z + 1300;
    std::vector<TMesh> body = {Cyl({x, y, zc}, {x + l, y, zc}, r), Cyl({x - 250, y, zc}, {x, y, zc}, r * 1.1),
                               Cyl({x + l * 0.3, y, zc + r}, {x + l * 0.3, y, zc + r + 300}, 80),
                               Cyl({x + l * 0.7, y, zc - r}, {x + l * 0.7, y, zc - r - 300}, 80)};
    TValues v = Common(name, 2800, std::numbers::pi * r * r * l, "matSteel", "sysTQ", "oiaeMetal", true);
    v["width"] = 2 * r;
    v["height"] = 2 * r;
    v["anLength"] = l;
    Add("HeatExchangeEquipment", "Теплообменник " + name, v, body);
    for (int k = 0; k < 2; ++k) {
        const double sx = x + l * (k ? 0.8 : 0.2);
        // The saddle ends at 0.7 of the radius below the centre line, so it reaches into the shell
        // and leaves no gap under the curve.
        const TMesh saddle = Box(sx - 120, y - r * 0.8, Z, sx + 120, y + r * 0.8, zc - r * 0.7);
        Add("MetalConstruction", "Опора " + name + "-" + std::to_string(k + 1),
            Common("Опора " + name, BoxVolume(saddle) * 0.2 * kSteel, BoxVolume(saddle), "matSteel", nullptr,
                   "oiaeMetal", true),
            {saddle});
    }
    const double t = 60;
    TValues ti = Common("ТИ " + name, 140, std::numbers::pi * ((r + t) * (r + t) - r * r) * l, nullptr, nullptr,
                        "oiaeThermalIsolation", false);
    ti["anThickness"] = t;
    Add("ThermalInsulation", "Теплоизоляция " + name, ti, {Cyl({x + 20, y, zc}, {x + l - 20, y, zc}, r + t)});
}

// The legs stand at 45 degrees at 0.8 of the radius and end at 520 mm, 20 mm inside the shell that
// starts at 500.
void TRoomFurnisher::Tank(const std::string& name, double x, double y, double r, double h) {
    const double Z = P.Z;
    std::vector<TMesh> body = {Cyl({x, y, Z + 500}, {x, y, Z + 500 + h}, r),
                               Cyl({x, y, Z + 500 + h}, {x, y, Z + 650 + h}, r * 0.3)};
    for (int k = 0; k < 4; ++k) {
        const double a = std::numbers::pi / 4 + k * std::numbers::pi / 2;
        const double lx = x + std::cos(a) * r * 0.8, ly = y + std::sin(a) * r * 0.8;
        body.push_back(Box(lx - 60, ly - 60, Z, lx + 60, ly + 60, Z + 520));
    }
    // Mass is scaled by volume from a reference tank of 1900 kg with radius 1200 and height 3000:
    // radius 700 and height 2200 give about 474 kg.
    TValues v = Common(name, 1900 * r * r * h / (1200.0 * 1200 * 3000), std::numbers::pi * r * r * h, "matStainless",
                       "sysSK", "oiaeMetal", true);
    // Replaces the volume set by Common with one rounded to a tenth of a cubic metre; the
    // reference size gives 13.6.
    v["anVolume"] = Round(std::numbers::pi * r * r * h * 1e-9, 0.1);
    Add("TechnologicalContainer", "Ёмкость " + name, v, body);
}

// The point is the corner with the smallest X and Y. Mass grows with the width at 180 kg per 800
// mm, so a width of 1400 gives 315.
void TRoomFurnisher::Cabinet(const char* cls, const std::string& name, double x, double y, double w) {
    const TMesh m = Box(x, y, P.Z, x + w, y + 600, P.Z + 2000);
    const char* section = std::string(cls) == "Transformer" ? "oiaeMetal" : "oiaeInstrumentation";
    TValues v = Common(name, 180 * w / 800, BoxVolume(m), "matSteel", "sysPower", section, true);
    v["width"] = w;
    v["height"] = 2000;
    v["anLength"] = 600;
    Add(cls, name, v, {m});
}

// The small things every room holds: a lamp's box, a telephone, a radiation monitor, a sink, a
// radiator, a rack and a table.
void TRoomFurnisher::Miscellany() {
    const double W = P.W, D = P.D, Z = P.Z;
    // The wall plane is taken 30 mm inside the room, and inward points from it into the room. On
    // the north wall the depth is negative, which Box sorts out.
    const double wallY = P.DoorSide == 0 ? D - 30 : 30;  // the wall opposite the door
    const double inward = P.DoorSide == 0 ? -1 : 1;
    auto onWall = [&](const char* cls, const std::string& name, const char* section, double x, double z, double w,
                      double h, double depth, const char* system) {
        const TMesh m = Box(x, wallY, Z + z, x + w, wallY + inward * depth, Z + z + h);
        Add(cls, name, Common(name, BoxVolume(m) * 0.3 * kSteel, BoxVolume(m), "matSteel", system, section, true), {m});
    };
    {
        // a hand cart for the dismantled parts, by the door
        const double x = std::max(100.0, std::min(W * 0.7, W - kDoorWidth - 400) - 1100);
        const double y = P.DoorSide == 0 ? 200 : D - 900;
        std::vector<TMesh> cart = {Box(x, y, Z + 250, x + 1000, y + 700, Z + 300)};
        for (int k = 0; k < 4; ++k) {
            // The two bits of k select the corner: bit 0 the end in X, bit 1 the side in Y. The
            // rack and the table below place their legs the same way.
            const double wx = x + 100 + (k & 1) * 800, wy = k >> 1 ? y + 700 : y;
            cart.push_back(Cyl({wx, wy - 30, Z + 100}, {wx, wy + 30, Z + 100}, 100));
        }
        Add("Equipment", "Тележка ручная ТР-" + P.No,
            Common("ТР-" + P.No, 45, 1000 * 700 * 300.0, "matSteel", nullptr, "oiaeMetal", true), cart);
    }
    onWall("CommunicationElement", "Телефон " + P.No + "-ТФ1", "oiaeInstrumentation", 300, 1400, 200, 250, 120,
           "sysPower");
    onWall("CommunicationElement", "Громкоговоритель " + P.No + "-ГР1", "oiaeInstrumentation", 700, 3000, 300, 300, 200,
           "sysPower");
    onWall("MeasuringInstrument", "Блок детектирования ГАМ " + P.No + "-БД1", "oiaeInstrumentation", 1200, 1800, 250,
           400, 200, "sysPower");
    onWall("HeatingEquipment", "Радиатор отопления " + P.No + "-Р1", "oiaeMetal", W * 0.45, 200, 1200, 550, 100,
           nullptr);
    onWall("Plumbing", "Раковина " + P.No + "-Р1", "oiaeMetal", W * 0.45 + 1500, 800, 500, 200, 400, nullptr);
    {
        const TMesh drain = Cyl({W * 0.5, D * 0.5, Z}, {W * 0.5, D * 0.5, Z + 25}, 120);
        Add("Plumbing", "Трап " + P.No + "-Т1",
            Common("Трап", 8, BoxVolume(Box(0, 0, 0, 240, 240, 25)), "matStainless", "sysSK", "oiaeMetal", true),
            {drain});
    }
    {
        const double x = W - 1300, y = P.DoorSide == 0 ? D - 650 : 50;
        std::vector<TMesh> rack;
        for (int k = 0; k < 4; ++k)
            rack.push_back(Box(x + (k & 1) * 1160, y + (k >> 1) * 560, Z, x + (k & 1) * 1160 + 40,
                               y + (k >> 1) * 560 + 40, Z + 1800));
        // Shelves lie at 300, 780, 1260 and 1740 mm, the last one just under the 1800 mm tops of
        // the posts.
        for (int k = 0; k < 4; ++k) rack.push_back(Box(x, y, Z + 300 + k * 480, x + 1200, y + 600, Z + 320 + k * 480));
        double vol = 0;
        for (const TMesh& b : rack) vol += BoxVolume(b);
        Add("Rack", "Стеллаж " + P.No + "-С1",
            Common("С-" + P.No, vol * kSteel, vol, "matSteel", nullptr, "oiaeMetal", true), rack);
    }
    {
        const double x = 400, y = P.DoorSide == 0 ? D - 1100 : 300;
        std::vector<TMesh> table = {Box(x, y, Z + 720, x + 1200, y + 700, Z + 750)};
        for (int k = 0; k < 4; ++k)
            table.push_back(Box(x + (k & 1) * 1150, y + (k >> 1) * 650, Z, x + (k & 1) * 1150 + 50,
                                y + (k >> 1) * 650 + 50, Z + 720));
        Add("Furniture", "Стол " + P.No + "-1",
            Common("Стол", 35, 1200 * 700 * 750.0, nullptr, nullptr, "oiaeMetal", false), table);
    }
}

void TRoomFurnisher::KindEquipment(TRoomKind kind) {
    const double W = P.W, D = P.D, Z = P.Z;
    // Lower Y of a cabinet against that wall: a depth of 600 leaves 100 mm behind it on either
    // side. The fume hoods of the laboratory use the same position.
    const double back = P.DoorSide == 0 ? D - 700 : 100;  // cabinets stand at the wall opposite the door
    switch (kind) {
        case TRoomKind::Pumps:
            // The full-size pump is added before the two small ones, so it takes the first
            // hand-made PumpEquipment object of the room, if there is one.
            Pump(P.No == "001" ? "ГЦН-1" : "ЦН-" + P.No + "-1", 2200, D - 2700, 1.0);
            Pump("ПН-" + P.No + "-1", W * 0.55, D - 1500, 0.55);
            Pump("ПН-" + P.No + "-2", W * 0.55 + 1700, D - 1500, 0.55);
            HeatExchanger("ТО-" + P.No + "-1", W * 0.45, D * 0.3);
            Tank("Е-" + P.No + "-1", W - 1300, D * 0.55, 700, 2200);
            {
                const TMesh c = Cyl({W - 1300, 800, Z}, {W - 1300, 800, Z + 2800}, 450);
                Add("CondensingExpansionEquipment", "Компенсатор давления КД-" + P.No,
                    Common("КД-" + P.No, 950, std::numbers::pi * 450 * 450 * 2800, "matStainless", "sysTQ", "oiaeMetal",
                           true),
                    {c});
            }
            Cabinet("ElectricalControlSwitchingEquipment", "Шкаф управления ШУ-" + P.No + "-1", 300, back, 800);
            Cabinet("ControlAutomationEquipment", "Шкаф КИПиА ШК-" + P.No + "-1", 1200, back, 800);
            break;
        case TRoomKind::HeatExchangers:
            HeatExchanger("ТО-" + P.No + "-1", 900, D * 0.35);
            HeatExchanger("ТО-" + P.No + "-2", 900, D * 0.7);
            Pump("ЦН-" + P.No + "-1", W - 1400, D * 0.5, 0.6);
            break;
        case TRoomKind::Ventilation: {
            for (int k = 0; k < 2; ++k) {
                const double y = D * (0.3 + 0.4 * k);
                const TMesh fan = Cyl({1500, y, Z + 900}, {2300, y, Z + 900}, 600);
                const TMesh frame = Box(1200, y - 650, Z, 2600, y + 650, Z + 300);
                Add("Fan", "Вентилятор В-" + P.No + "-" + std::to_string(k + 1),
                    Common("В-" + std::to_string(k + 1), 420, std::numbers::pi * 600 * 600 * 800, "matSteel", "sysTL",
                           "oiaeElementsVentilation", true),
                    {fan, frame});
                const TMesh filter = Box(3000, y - 600, Z, 4200, y + 600, Z + 1800);
                Add("Filter", "Фильтр аэрозольный ФА-" + P.No + "-" + std::to_string(k + 1),
                    Common("ФА-" + std::to_string(k + 1), 95, BoxVolume(filter), "matSteel", "sysTL",
                           "oiaeElementsVentilation", true),
                    {filter});
            }
            const TMesh heater = Box(W - 1800, D * 0.4, Z, W - 800, D * 0.4 + 800, Z + 1400);
            Add("Heater", "Калорифер КФ-" + P.No,
                Common("КФ-" + P.No, 260, BoxVolume(heater), "matSteel", "sysTL", "oiaeElementsVentilation", true),
                {heater});
            break;
        }
        case TRoomKind::Switchboard:
            // One cabinet for each full metre of width beyond two, but at least two: a width of
            // 5000 gives three. The step of 850 leaves 50 mm between cabinets 800 wide.
            for (int k = 0; k < std::max(2, static_cast<int>(W / 1000) - 2); ++k)
                Cabinet("ElectricalControlSwitchingEquipment", "Шкаф ШР-" + P.No + "-" + std::to_string(k + 1),
                        300 + k * 850, back, 800);
            Cabinet("Transformer", "Трансформатор Т-" + P.No, 600, D * 0.45, 1400);
            break;
        case TRoomKind::Storage:
        case TRoomKind::Pool:
            // Two rows of three racks. Their names count from 2, since Miscellany names its own
            // rack in the room with 1.
            for (int k = 0; k < 6; ++k) {
                const double x = 400 + (k % 3) * (W - 800) / 3, y = 400 + (k / 3) * (D * 0.45);
                std::vector<TMesh> rack;
                for (int s = 0; s < 4; ++s) rack.push_back(Box(x, y, Z + s * 700, x + 1500, y + 800, Z + s * 700 + 30));
                rack.push_back(Box(x, y, Z, x + 40, y + 40, Z + 2200));
                rack.push_back(Box(x + 1460, y + 760, Z, x + 1500, y + 800, Z + 2200));
                Add("Rack", "Стеллаж хранения С-" + P.No + "-" + std::to_string(k + 2),
                    Common("С-" + std::to_string(k + 2), 260, 1500 * 800 * 2200.0, "matSteel", nullptr, "oiaeMetal",
                           true),
                    rack);
            }
            {
                // Two sheets of 6 mm along the south and north walls, which is where the 12 mm in
                // the mass comes from.
                std::vector<TMesh> lining;
                for (int s = 0; s < 2; ++s) lining.push_back(Box(0, s ? D - 6 : 0, Z + 3, W, s ? D : 6, Z + 1500));
                Add("MetalConstructionsOfBioprotection", "Облицовка стен пом. " + P.No,
                    Common("Облицовка " + P.No, W * 1500 * 12 * kSteel, W * 1500 * 12.0, "matStainless", nullptr,
                           "oiaeMetalBio", true),
                    lining);
            }
            break;
        case TRoomKind::Sewage:
            Tank("Е-" + P.No + "-1", W * 0.3, D * 0.5, 1200, 3000);
            Tank("Е-" + P.No + "-2", W * 0.7, D * 0.5, 1000, 2600);
            Pump("НС-" + P.No + "-1", W * 0.5, D * 0.2, 0.5);
            break;
        case TRoomKind::Corridor: break;
        case TRoomKind::Graphite:
            // a stack of graphite columns of blocks
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 5; ++j)
                    for (int k = 0; k < 4; ++k) {
                        // A pitch of 260 by 260 by 600 mm leaves 10 mm between blocks of 250 by
                        // 250 by 590. The 6 by 5 by 4 blocks use 120 of the room's ids. One block
                        // is 3.6875e7 cubic millimetres, about 62.7 kg.
                        const double x = 1500 + i * 260, y = 1500 + j * 260, z = Z + 300 + k * 600;
                        const TMesh b = Box(x, y, z, x + 250, y + 250, z + 590);
                        TValues v =
                            Common("ГБ-" + std::to_string(i) + std::to_string(j) + std::to_string(k),
                                   BoxVolume(b) * kGraphite, BoxVolume(b), nullptr, nullptr, "oiaeMetal", false);
                        Add("GraphiteElement",
                            "Графитовый блок " + P.No + "-" + std::to_string(i + 1) + "." + std::to_string(j + 1) +
                                "." + std::to_string(k + 1),
                            v, {b});
                    }
            break;
        case TRoomKind::Reactor: {
            const double cx = W / 2, cy = D / 2;
            Add("IndustrialUraniumGraphiteReactor", "Реактор ПУГР-" + P.No,
                Common("ПУГР-" + P.No, 180000, std::numbers::pi * 2000 * 2000 * 3000, "matSteel", "sysTQ", "oiaeMetal",
                       true),
                {Cyl({cx, cy, Z}, {cx, cy, Z + 3000}, 2000), Cyl({cx, cy, Z + 3000}, {cx, cy, Z + 3300}, 2300)});
            Add("RNFReactor", "Экспериментальная сборка БН-" + P.No,
                Common("БН-" + P.No, 8000, std::numbers::pi * 500 * 500 * 2500, "matStainless", "sysTQ", "oiaeMetal",
                       true),
                {Cyl({W - 1200, 1200, Z}, {W - 1200, 1200, Z + 2500}, 500)});
            Add("Turbine", "Турбопривод ТП-" + P.No,
                Common("ТП-" + P.No, 3500, std::numbers::pi * 600 * 600 * 2000, "matSteel", "sysTQ", "oiaeMetal", true),
                {Cyl({800, D - 1200, Z + 900}, {2800, D - 1200, Z + 900}, 600),
                 Box(700, D - 1900, Z, 2900, D - 500, Z + 300)});
            break;
        }
        case TRoomKind::Workshop:
            Add("Machine", "Станок токарный СТ-" + P.No,
                Common("СТ-" + P.No, 2100, 2800 * 900 * 1400.0, "matSteel", "sysPower", "oiaeMetal", true),
                {Box(800, 800, Z, 3600, 1700, Z + 1400)});
            Add("Conveyor", "Конвейер ленточный КЛ-" + P.No,
                Common("КЛ-" + P.No, 900, (W - 1600) * 800 * 900.0, "matSteel", "sysPower", "oiaeMetal", true),
                {Box(800, D - 1800, Z + 800, W - 800, D - 1000, Z + 900),
                 Box(900, D - 1700, Z, 1000, D - 1100, Z + 800),
                 Box(W - 1000, D - 1700, Z, W - 900, D - 1100, Z + 800)});
            Add("ProductionLine", "Линия фрагментации ЛФ-" + P.No,
                Common("ЛФ-" + P.No, 5200, 4000 * 1500 * 2000.0, "matSteel", "sysPower", "oiaeMetal", true),
                {Box(W - 4800, 800, Z, W - 800, 2300, Z + 2000)});
            Add("InjectionEquipment", "Компрессор КМ-" + P.No,
                Common("КМ-" + P.No, 640, 1200 * 800 * 1000.0, "matSteel", "sysPower", "oiaeMetal", true),
                {Box(800, D * 0.45, Z, 2000, D * 0.45 + 800, Z + 1000)});
            break;
        case TRoomKind::HotCell:
            Add("Manipulator", "Манипулятор копирующий МК-" + P.No,
                Common("МК-" + P.No, 450, std::numbers::pi * 80 * 80 * 2400, "matStainless", nullptr, "oiaeMetal",
                       true),
                {Cyl({W / 2 - 600, 300, Z + 2200}, {W / 2 - 600, 2200, Z + 1200}, 80),
                 Cyl({W / 2 + 600, 300, Z + 2200}, {W / 2 + 600, 2200, Z + 1200}, 80)});
            Add("MetalConstructionsOfBioprotection", "Защитная стенка ЗС-" + P.No,
                Common("ЗС-" + P.No, 12000, W * 250 * 3000.0, "matSteel", nullptr, "oiaeMetalBio", true),
                {Box(300, 2400, Z, W - 300, 2650, Z + 3000)});
            Add("AuxiliaryEquipment", "Контейнер транспортный КТ-" + P.No,
                Common("КТ-" + P.No, 3000, 1200 * 1200 * 1500.0, "matSteel", nullptr, "oiaeMetal", true),
                {Box(W / 2 - 600, D - 1800, Z, W / 2 + 600, D - 600, Z + 1500)});
            break;
        case TRoomKind::Laboratory:
            for (int k = 0; k < 3; ++k)
                Add("Furniture", "Шкаф вытяжной ШВ-" + P.No + "-" + std::to_string(k + 1),
                    Common("ШВ", 210, 1500 * 800 * 2200.0, "matSteel", "sysTL", "oiaeMetal", true),
                    {Box(400 + k * 1700, back, Z, 1900 + k * 1700, back + 600, Z + 2200)});
            Add("AuxiliaryEquipment", "Бак запаса дезраствора Б-" + P.No,
                Common("Б-" + P.No, 320, std::numbers::pi * 500 * 500 * 1500, "matStainless", "sysSK", "oiaeMetal",
                       true),
                {Cyl({W - 900, D / 2, Z}, {W - 900, D / 2, Z + 1500}, 500)});
            break;
    }
    // Corridors and rooms no wider than 5000 mm get no crane. The beam's top is 300 mm below the
    // ceiling and the hoist hangs directly under the beam.
    if (kind != TRoomKind::Corridor && W > 5000) {
        // a crane beam under the ceiling across the room, with its hoist
        const double y = D * 0.5, zt = Z + kHeight - 300;
        Add("LiftingHandlingEquipment", "Кран-балка КБ-" + P.No,
            Common("КБ-" + P.No, 1200, (W - 200) * 300 * 400.0, "matSteel", "sysPower", "oiaeMetal", true),
            {Box(100, y - 150, zt - 400, W - 100, y + 150, zt),
             Box(W * 0.4, y - 250, zt - 800, W * 0.4 + 500, y + 250, zt - 400)});
    }
}

// Hand-made elements that no generated place took: a block of their size near the room's middle.
void TRoomFurnisher::Leftovers() {
    double x = P.W * 0.3;
    while (!FHandMade.empty()) {
        Json& o = *FHandMade.front();
        const std::string cls = o.value("Class", "");
        // Leftover objects keep their own values; Add is given none to fill in.
        const Json values = o.value("Values", Json::object());
        // Edge of a steel cube of the object's mass, limited to 300 to 1500 mm. 7850 kg gives 1000
        // mm; the default of 100 kg gives about 234 and is raised to 300. A mass below 1 is taken
        // as 1.
        const double side =
            std::clamp(std::cbrt(std::max(Number(values, "anMass", 100), 1.0) / 7850.0) * 1000, 300.0, 1500.0);
        const TMesh m = Box(x, P.D * 0.45, P.Z, x + side, P.D * 0.45 + side, P.Z + side);
        // Blocks are set side by side along X with 300 mm between them.
        x += side + 300;
        Add(cls, o.value("Name", cls), Json::object(), {m});
    }
}

void TRoomFurnisher::Furnish() {
    // The order matters. Architecture and equipment claim hand-made objects first, then pipes,
    // trays, ducts and small items; Leftovers can only run once they are done, and the new objects
    // join the tree last, when pointers into it are no longer needed.
    const TRoomKind kind = KindOf(P.Name);
    const double W = P.W, D = P.D, Z = P.Z;
    Architecture();
    KindEquipment(kind);
    // pipe runs: along the room at their own heights, down and across, and out through the far wall
    const int runs = kind == TRoomKind::Corridor ? 3 : std::clamp(static_cast<int>(W * D / 7e6), 4, 9);
    static const int bores[] = {100, 80, 150, 50, 100, 200, 80, 50, 150};
    const bool primary = kind == TRoomKind::Pumps || kind == TRoomKind::HeatExchangers || kind == TRoomKind::Reactor;
    const char* system = kind == TRoomKind::Sewage ? "sysSK" : "sysTQ";
    const char* medium = kind == TRoomKind::Sewage ? "mediumSewage" : "mediumWater";
    for (int k = 0; k < runs; ++k) {
        // Runs are kept apart by height: the upper part cycles through four levels from 2500 to
        // 3340 mm, the lower part through 600, 950 and 1300.
        const double h1 = Z + 2500 + (k % 4) * 280, h2 = Z + 600 + (k % 3) * 350;
        const double y1 = 350 + k * (D - 700) / std::max(runs, 1) * 0.5, y2 = D - 350 - k * 120;
        // The clamp needs a width of at least 1200 mm; Mark makes rooms and corridors no narrower
        // than 2100. With W 5000, run 2 crosses at 2450.
        const double xa = std::clamp(W * (0.35 + 0.07 * k), 600.0, W - 600);
        // Each leg is parallel to one axis and turns by 90 degrees into the next, as the elbows of
        // PipeRun require: in along X, across in Y, a short offset in X, down, and on to the east
        // wall.
        std::vector<TPoint3> path = {{30, y1, h1},       {xa, y1, h1},       {xa, y2, h1},
                                     {xa + 400, y2, h1}, {xa + 400, y2, h2}, {W - 30, y2, h2}};
        // A corridor run is one straight line, so it has no elbows; the runs lie 200 mm apart.
        if (kind == TRoomKind::Corridor) path = {{30, D * 0.3 + k * 200, h1}, {W - 30, D * 0.3 + k * 200, h1}};
        // In primary rooms runs 1, 4 and 7 are insulated.
        PipeRun(k, bores[k % 9], path, system, medium, primary && k % 3 == 1);
    }
    // cable trays along the back wall and the west wall, ducts under the ceiling
    const double trayY = P.DoorSide == 0 ? D - 250 : 250;
    CableTray(0, 200, W - 200, trayY, Z + kHeight - 700, false);
    // The second tray runs along Y at 250 mm from the west wall and 300 mm lower than the first,
    // so the two do not meet at the same height.
    if (D > 4000 && kind != TRoomKind::Corridor) CableTray(1, 600, D - 600, 250, Z + kHeight - 1000, true);
    Duct(0, D * 0.5, Z + kHeight - 350);
    if (kind == TRoomKind::Ventilation) Duct(1, D * 0.25, Z + kHeight - 350);
    if (kind != TRoomKind::Corridor) Miscellany();
    Leftovers();
    // Appending may move the children, so the pointers in FHandMade must not be used from here on.
    for (Json& o : FNew) (*P.Object)["Children"].push_back(std::move(o));
    FNew = Json::array();
}

// ---- floor plans ------------------------------------------------------------------------------

// The seven segments of a digit (a top, b top right, c bottom right, d bottom, e bottom left, f top
// left, g middle) for the room numbers of the plans; letters as the digits they look like.
int Segments(char32_t c) {
    // Bit 0 is segment a and bit 6 is segment g, the order NumberMeshes uses for its boxes. The
    // digit 1 is 0x06, the bits for b and c, the two strokes on the right.
    static const std::map<char32_t, int> map = {{U'0', 0x3F}, {U'1', 0x06}, {U'2', 0x5B}, {U'3', 0x4F}, {U'4', 0x66},
                                                {U'5', 0x6D}, {U'6', 0x7D}, {U'7', 0x07}, {U'8', 0x7F}, {U'9', 0x6F},
                                                {U'Б', 0x7D}, {U'А', 0x77}, {U'-', 0x40}};
    auto it = map.find(c);
    // A character outside the table shows nothing but still takes up the width of a digit.
    return it == map.end() ? 0 : it->second;
}

std::u32string Utf32(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The first byte gives the length of the sequence, and the mask below keeps its data bits.
        // The bytes D0 91 give 0x10 and 0x11, together 0x411, the letter Б. A sequence cut off at
        // the end of the text is read only as far as it goes.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t v = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + k < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(v);
        i += n;
    }
    return out;
}

// The number as thin boxes centred on (cx, cy), digits h high.
std::vector<TMesh> NumberMeshes(const std::string& text, double cx, double cy, double z, double h) {
    const std::u32string s = Utf32(text);
    const double w = h * 0.55, t = h * 0.13, gap = h * 0.25;
    // The gap after the last digit is not counted, so the text is truly centred. Three digits 900
    // high are 495 wide with gaps of 225: 1935 in all, starting 967.5 left of cx.
    double x = cx - (s.size() * (w + gap) - gap) / 2;
    std::vector<TMesh> out;
    for (char32_t c : s) {
        const int seg = Segments(c);
        const double y0 = cy - h / 2, ym = cy, y1 = cy + h / 2;
        // Boxes in the order of the bits of Segments, as x0, y0, x1, y1; changing one order
        // without the other garbles the digits.
        const std::array<std::array<double, 4>, 7> boxes = {{{x, y1 - t, x + w, y1},
                                                             {x + w - t, ym, x + w, y1},
                                                             {x + w - t, y0, x + w, ym},
                                                             {x, y0, x + w, y0 + t},
                                                             {x, y0, x + t, ym},
                                                             {x, ym, x + t, y1},
                                                             {x, ym - t / 2, x + w, ym + t / 2}}};
        for (int k = 0; k < 7; ++k)
            if (seg & (1 << k)) out.push_back(Box(boxes[k][0], boxes[k][1], z, boxes[k][2], boxes[k][3], z + 20));
        x += w + gap;
    }
    return out;
}

// ---- the whole facility ----------------------------------------------------------------------

class TFacility {
public:
    TFacility(std::filesystem::path out, int sides) : FOut(std::move(out)), FSides(sides) {}

    // The marks of a building, each with its rooms in rows.
    void Building(Json& building) {
        // its construction axes go into the model of its first room (one node stands in one file)
        FAxes.clear();
        // Only axes with both a Key and an Axis line are taken. The pointers stay valid while the
        // marks are built, because the building's own Children array does not grow.
        for (const Json& c : building["Children"])
            if (c.value("Class", "") == "ConstructionAxis" && c.contains("Key") && c.contains("Axis"))
                FAxes.push_back(&c);
        for (Json& mark : building["Children"])
            if (mark.value("Class", "") == "OIAEMark") Mark(mark);
    }

    Json Models() const {
        // Room models come first and plans after them, whatever order they were written in.
        Json all = FModels;
        for (const Json& p : FPlans) all.push_back(p);
        return {{"Models", all}};
    }
    std::size_t Elements() const { return FElements; }
    std::optional<TPoint3> PlaceOf(const std::string& bind) const {
        auto it = FPlaces.find(bind);
        return it == FPlaces.end() ? std::nullopt : std::optional<TPoint3>(it->second);
    }

private:
    void Mark(Json& mark) {
        // The elevation is given in metres: -4.2 becomes -4200 mm. A mark without one lies at 0.
        const double z = Number(mark.value("Values", Json::object()), "LevelElevation", 0) * 1000;
        std::vector<TRoomPlace> rooms;
        for (Json& room : mark["Children"]) {
            if (room.value("Class", "") != "Room") continue;
            TRoomPlace p;
            p.Object = &room;
            p.Bind = BindOf(room, "room");
            p.Name = room.value("Name", std::string());
            // Without a RoomNo the number is the first word of the name, or the whole name if it
            // has no space.
            p.No = room.value("Values", Json::object()).value("RoomNo", p.Name.substr(0, p.Name.find(' ')));
            p.Z = z;
            rooms.push_back(p);
        }
        if (rooms.empty()) return;
        // rooms in one row, or in two rows either side of the mark's corridor (a room of its own)
        std::vector<TRoomPlace*> row[2];
        // Pointers into rooms are taken only now that the vector is complete. With more than four
        // rooms the first corridor is set aside and the others fill row 0 until it holds half of
        // them: a corridor followed by eight rooms gives four and four. With four or fewer,
        // everything goes into row 0.
        TRoomPlace* corridor = nullptr;
        for (TRoomPlace& p : rooms)
            if (rooms.size() > 4 && KindOf(p.Name) == TRoomKind::Corridor && !corridor)
                corridor = &p;
            else
                row[rooms.size() > 4 && row[0].size() * 2 >= rooms.size() - (corridor ? 1 : 0) ? 1 : 0].push_back(&p);
        double length[2] = {0, 0};
        for (int r = 0; r < 2; ++r)
            for (TRoomPlace* p : row[r]) {
                // The area is in square metres, 36 if missing, and sets the width at the fixed
                // depth: 36e6 / 7200 is 5000 mm. Small rooms are widened to 2400.
                const double area = Number(p->Object->value("Values", Json::object()), "RoomArea", 36) * 1e6;
                p->D = kDepth;
                p->W = Round(std::max(area / kDepth, 2400.0), 10);
                p->X = length[r];
                // The second row starts behind the first row, its wall and, if there is one, the
                // corridor with its wall: 7200 + 300 + 2400 + 300 is 10200, or 7500 without a
                // corridor.
                p->Y = r == 0 ? 0 : kDepth + kWall + (corridor ? kCorridor + kWall : 0);
                // Doors face the middle: north for row 0 when there is a second row, south
                // otherwise.
                p->DoorSide = r == 0 && !row[1].empty() ? 1 : 0;
                length[r] += p->W + kWall;
            }
        if (corridor) {
            // As long as the longer row. The sum includes a wall after the last room, which is
            // taken off again.
            corridor->W = std::max(length[0], length[1]) - kWall;
            corridor->D = kCorridor;
            corridor->X = 0;
            corridor->Y = kDepth + kWall;
            corridor->DoorSide = 0;
        }
        TStoreFile plan;
        TNode walls, numbers;
        // The counter runs on over the plans of all marks, so a plan node id is not used twice.
        walls.Id = kFirstPlanNodeId + FPlanNodes++;
        walls.Attributes = {
            {"CLASS", "Помещения"}, {"NAME", "Стены: " + mark.value("Name", std::string())}, {"COLOR", "404040"}};
        numbers.Id = kFirstPlanNodeId + FPlanNodes++;
        numbers.Attributes = {{"CLASS", "Номера помещений"}, {"NAME", "Номера помещений"}, {"COLOR", "000000"}};
        Json objects = Json::object();
        for (TRoomPlace& p : rooms) {
            Room(p);
            TNode n;
            n.Id = kFirstPlanNodeId + FPlanNodes++;
            n.Attributes = {{"CLASS", "Room"}, {"NAME", p.Name}, {"COLOR", "C8C8C8"}};
            n.Polygons.push_back({z, {{p.X, p.Y}, {p.X + p.W, p.Y}, {p.X + p.W, p.Y + p.D}, {p.X, p.Y + p.D}}});
            plan.Nodes.push_back(n);
            objects[p.Bind] = Json::array({n.Id});
            const double x0 = p.X - kWall, x1 = p.X + p.W + kWall, y0 = p.Y - kWall;
            // Same door position as in the room's model, moved by the room's place on the plan.
            const double dx = p.X + std::min(p.W * 0.7, p.W - kDoorWidth - 400);
            const double doorY = p.DoorSide == 0 ? y0 : p.Y + p.D;
            // Two pieces of wall left and right of the door; the gap between them is the opening.
            for (const auto& [a0, a1] : {std::pair{x0, dx}, std::pair{dx + kDoorWidth, x1}})
                walls.Meshes.push_back(Box(a0, doorY, z + 50, a1, doorY + kWall, z + 100));
            const double otherY = p.DoorSide == 0 ? p.Y + p.D : y0;
            walls.Meshes.push_back(Box(x0, otherY, z + 50, x1, otherY + kWall, z + 100));
            walls.Meshes.push_back(Box(x0, p.Y, z + 50, p.X, p.Y + p.D, z + 100));
            walls.Meshes.push_back(Box(p.X + p.W, p.Y, z + 50, x1, p.Y + p.D, z + 100));
            // Numbers lie 10 mm above the foot of the plan walls and are at most 900 mm high, less
            // in shallow rooms: a corridor 2400 deep gets 720.
            for (TMesh& m : NumberMeshes(p.No, p.X + p.W / 2, p.Y + p.D / 2, z + 60, std::min(900.0, p.D * 0.3)))
                numbers.Meshes.push_back(std::move(m));
        }
        plan.Nodes.push_back(walls);
        if (!numbers.Meshes.empty()) plan.Nodes.push_back(numbers);
        // The key becomes the file name, so marks without a Key need different names.
        const std::string key = mark.contains("Key") ? mark["Key"].get<std::string>() : GuidOf(mark.value("Name", ""));
        const std::string rel = "models/" + key + "_plan.k3mb";
        Write(rel, plan);
        FPlans.push_back({{"Id", kFirstPlanModelId + static_cast<std::int64_t>(FPlans.size())},
                          {"Name", "План: " + mark.value("Name", std::string())},
                          {"ContentType", 2},
                          {"ContentTypeName", "2D"},
                          {"Files", Json::array({rel})},
                          {"Objects", objects}});
    }

    void Room(TRoomPlace& p) {
        // The counter is raised before use, so the first block starts at 1000 and runs on over
        // marks and buildings.
        TRoomFurnisher f(p, kIdsPerRoom * static_cast<std::int32_t>(++FRooms), FSides);
        f.Furnish();
        for (const Json* a : FAxes)
            f.AddAxis(a->at("Key"), a->value("Name", ""), kFirstAxisId + FAxisNodes++, a->at("Axis"));
        // Emptied after the first room, so later rooms of the building get no axes.
        FAxes.clear();
        FElements += f.Count();
        // The two anchors MovePhantoms needs are copied out, because the furnisher is gone when
        // this method returns.
        for (const char* bind : {"pumpGCN1", "cableKS11"})
            if (auto at = f.PlaceOf(bind)) FPlaces[bind] = *at;
        const std::string key = p.Object->contains("Key") ? (*p.Object)["Key"].get<std::string>() : p.Bind;
        const std::string rel = "models/" + key + ".k3mb";
        Write(rel, f.File());
        FModels.push_back({{"Id", kFirstModelId + static_cast<std::int64_t>(FModels.size())},
                           {"Name", "Модель: " + p.Name},
                           {"ContentType", 1},
                           {"ContentTypeName", "3D"},
                           {"Files", Json::array({rel})},
                           {"Objects", f.Links()}});
    }

    void Write(const std::string& rel, const TStoreFile& file) {
        // The bytes are built before the file is opened, so a failure in WriteStore does not leave
        // an emptied file behind.
        const std::vector<std::uint8_t> bytes = WriteStore(file);
        std::filesystem::create_directories(FOut / "models");
        std::ofstream f(FOut / rel, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) throw EK3mbStoreError("demo facility: cannot write " + (FOut / rel).string());
    }

    std::filesystem::path FOut;
    int FSides;
    Json FModels = Json::array(), FPlans = Json::array();
    std::size_t FRooms = 0, FElements = 0;
    std::int32_t FPlanNodes = 0;
    std::map<std::string, TPoint3> FPlaces;
    std::vector<const Json*> FAxes;
    std::int32_t FAxisNodes = 0;
};

Json* FindObject(Json& objects, const std::function<bool(const Json&)>& match) {
    // Depth first: an object is tested before its children, and the first match ends the search.
    // The pointer refers into the tree and is valid only until an array above it changes.
    for (Json& o : objects) {
        if (match(o)) return &o;
        if (o.contains("Children"))
            if (Json* found = FindObject(o["Children"], match)) return found;
    }
    return nullptr;
}

std::string Point(double x, double y, double z) {
    std::ostringstream s;
    // Whole millimetres separated by semicolons: (2200.4, 4500, 0) becomes "2200;4500;0".
    s << Round(x, 1) << ";" << Round(y, 1) << ";" << Round(z, 1);
    return s.str();
}

// The phantoms of the pump room laid over the pump and the cable where the furnishing put them.
void MovePhantoms(Json& demo, const TFacility& facility) {
    // Nothing changes unless both the pump was furnished and a phantom with this name prefix
    // exists. The phantom becomes an upright line of 600 mm from the bottom of the pump's casing.
    if (auto pump = facility.PlaceOf("pumpGCN1"))
        if (Json* ph = FindObject(demo["Objects"],
                                  [](const Json& o) { return o.value("Name", "").rfind("Фантом Ф-1", 0) == 0; })) {
            const double x = (*pump)[0], y = (*pump)[1], z = (*pump)[2];
            (*ph)["Values"]["phantomStartPointCoordinates"] = Point(x, y, z);
            (*ph)["Values"]["phantomEndPointCoordinates"] = Point(x, y, z + 600);
        }
    if (auto cable = facility.PlaceOf("cableKS11"))
        if (Json* ph = FindObject(demo["Objects"],
                                  [](const Json& o) { return o.value("Name", "").rfind("Фантом Ф-2", 0) == 0; })) {
            // A box of 1000 by 500 by 200 mm around the cable's middle, from 100 mm below the
            // cable to 100 mm above that point. The vertex is its lowest corner, and each of the
            // other points moves along one axis.
            const double x = (*cable)[0] - 500, y = (*cable)[1] - 250, z = (*cable)[2] - 100;
            Json& v = (*ph)["Values"];
            v["phantomVertexCoordinates"] = Point(x, y, z);
            v["phantomXCoordinateFromVertex"] = Point(x + 1000, y, z);
            v["phantomYCoordinateFromVertex"] = Point(x, y + 500, z);
            v["phantomZCoordinateFromVertex"] = Point(x, y, z + 200);
        }
}

// The larger building: three floor marks of rooms of every kind either side of a corridor, and a
// project of its own with a solution per room.
void AddLargeBuilding(Json& demo, int roomsPerMark) {
    static const char* names[] = {"Насосная",
                                  "Помещение теплообменников",
                                  "Венткамера",
                                  "Щитовая",
                                  "Хранилище РАО",
                                  "Помещение ёмкостей",
                                  "Мастерская дезактивации",
                                  "Камера разделки",
                                  "Лаборатория",
                                  "Помещение графитовой кладки",
                                  "Реакторный зал",
                                  "Насосная подпитки"};
    struct TMarkDef {
        const char* Key;
        const char* Name;
        double Elevation;
        const char* Prefix;
    };
    static const TMarkDef marks[] = {{"mark301_m4", "Отметка -4.200", -4.2, "Б"},
                                     {"mark301_0", "Отметка 0.000", 0, ""},
                                     {"mark301_5", "Отметка +5.400", 5.4, "2"}};
    Json building = {{"Name", "Здание 301 (комплекс переработки)"},
                     {"Class", "Construction"},
                     {"Key", "bld301"},
                     {"Values", {{"BuildingVolume", 64800}}},
                     {"Children", Json::array()}};
    Json solutionMarks = Json::array();
    // One sequence serves the three marks, so changing the number of rooms changes the areas on
    // the later marks.
    TRandom random(301);
    for (const TMarkDef& m : marks) {
        Json mark = {{"Name", m.Name},
                     {"Class", "OIAEMark"},
                     {"Key", m.Key},
                     {"Values", {{"LevelElevation", m.Elevation}}},
                     {"Children", Json::array()}};
        Json solutions = Json::array();
        for (int i = 0; i < roomsPerMark; ++i) {
            char no[16];
            std::snprintf(no, sizeof no, "%s%02d", m.Prefix, i + 1);
            // The first room of each mark is the corridor. It gets no RoomArea, since Mark sizes
            // it from the rows when the mark has more than four rooms.
            const bool corridor = i == 0;
            // The prefix length shifts the list so that marks differ. It counts bytes, and the
            // Cyrillic letter has two in UTF-8: room 02 of the mark with prefix 2 takes entry 2,
            // the one with prefix Б entry 3.
            const std::string denomination = corridor ? "Коридор" : names[(i + std::string(m.Prefix).size()) % 12];
            const std::string name = std::string(no) + " " + denomination;
            const double area = corridor ? 0 : Round(random.Range(22, 72), 0.1);
            // The Id is set here rather than left to BindOf, because the design solution below
            // refers to the room by it.
            const std::string id = GuidOf("large:" + std::string(m.Key) + "/" + no);
            Json values = {{"RoomNo", no}, {"Denomination", denomination}, {"Elevation", {{"Object", m.Key}}}};
            if (!corridor) values["RoomArea"] = area;
            mark["Children"].push_back({{"Name", name}, {"Class", "Room"}, {"Id", id}, {"Values", values}});
            solutions.push_back({{"Name", name},
                                 {"Class", "roomDesignSolutions"},
                                 {"Id", GuidOf("large-solution:" + id)},
                                 {"Values",
                                  {{"site", {{"Object", id}}},
                                   {"buildingDesignSolutionsAtt", {{"Object", "prjBld301"}}},
                                   {"RequiredTKDevelop", {{"Object", "oVEHandbookYes"}}}}}});
        }
        building["Children"].push_back(mark);
        solutionMarks.push_back({{"Name", m.Name},
                                 {"Class", "folderMark"},
                                 {"Values", {{"Elevation", {{"Object", m.Key}}}}},
                                 {"Children", solutions}});
    }
    Json yaroo = {{"Name", "ЯРОО «Комплекс переработки РАО КП-3»"},
                  {"Class", "YAROO"},
                  {"Key", "yarooKP3"},
                  {"Children", Json::array({building})}};
    Json project = {
        {"Name", "Проект ВЭ КП-3 (большое здание)"},
        {"Class", "projectVE"},
        {"Key", "oVEProjectKP3"},
        {"Values",
         {{"projectObjectVE", {{"Object", "yarooKP3"}}},
          {"DesignStageVE", {{"Object", "oVEDesignStageP"}}},
          {"ExecuteDateVE", 2027},
          {"ContractDetailsVE", "Договор № 3/26-ВЭ от 12.01.2026"}}},
        {"Children",
         Json::array({{{"Name", "Общие решения"}, {"Class", "folderGeneralSolution"}},
                      {{"Name", "Решения по зданиям"},
                       {"Class", "folderBuildingsSolutions"},
                       {"Children", Json::array({{{"Name", "Здание 301 (комплекс переработки)"},
                                                  {"Class", "buildingDesignSolutions"},
                                                  {"Key", "prjBld301"},
                                                  {"Values", {{"Building", {{"Object", "bld301"}}}}},
                                                  {"Children", Json::array({{{"Name", "Общие решения по зданию"},
                                                                             {"Class", "folderBuildingSolution"}},
                                                                            {{"Name", "Решения по помещениям"},
                                                                             {"Class", "folderRoomSolutions"},
                                                                             {"Children", solutionMarks}}})}}})}}})}};
    Json* oiae = FindObject(demo["Objects"], [](const Json& o) { return o.value("Key", "") == "OIAE"; });
    Json* projects = FindObject(demo["Objects"], [](const Json& o) { return o.value("Key", "") == "oVEprojectList"; });
    // Both parents are looked up before either is extended, so a description lacking one of them
    // is left as it was.
    if (!oiae || !projects) throw EK3mbStoreError("demo facility: the description has no OIAE or oVEprojectList");
    (*oiae)["Children"].push_back(yaroo);
    (*projects)["Children"].push_back(project);
}

void WalkBuildings(Json& objects, TFacility& facility) {
    for (Json& o : objects) {
        // The building is furnished before its children are walked, so the walk also passes
        // through the new elements. A building nested inside another is furnished in its own turn.
        if (o.value("Class", "") == "Construction") facility.Building(o);
        if (o.contains("Children")) WalkBuildings(o["Children"], facility);
    }
}

void WriteText(const std::filesystem::path& target, const std::string& text) {
    try {
        WriteFileAtomically(target, text, false);
    } catch (const EAtomicFileError& e) {
        // Rethrown as the store's error type, so callers of MakeFacilityDemo handle a failed write
        // like the other failures.
        throw EK3mbStoreError(std::string("demo facility: ") + e.what());
    }
}

}  // namespace

void MakeFacilityDemo(const std::filesystem::path& demoDir, const std::filesystem::path& outFolder,
                      const TFacilityOptions& options) {
    std::ifstream in(demoDir / "demo.json", std::ios::binary);
    if (!in) throw EK3mbStoreError("demo facility: cannot read " + (demoDir / "demo.json").string());
    try {
        Json demo = Json::parse(in);
        std::filesystem::create_directories(outFolder);
        // Has to precede the walk, which then furnishes the added building along with the others.
        if (options.LargeBuilding) AddLargeBuilding(demo, options.LargeRoomsPerMark);
        // Cylinders get 10 faces instead of 16 when the large building is included.
        TFacility facility(outFolder, options.LargeBuilding ? 10 : 16);
        WalkBuildings(demo.at("Objects"), facility);
        // Needs the places recorded during the walk and has to come before demo.json is written.
        MovePhantoms(demo, facility);
        if (std::filesystem::is_directory(demoDir / "files"))
            std::filesystem::copy(
                demoDir / "files", outFolder / "files",
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // Both descriptions are written after the model files, so an error while furnishing leaves
        // earlier versions of them in place. The demo.json written here includes the generated
        // elements and Ids that models.json refers to.
        WriteText(outFolder / "models.json", facility.Models().dump(1) + "\n");
        WriteText(outFolder / "demo.json", demo.dump(1) + "\n");
    } catch (const Json::exception& e) {
        // Covers malformed input as well as a value of an unexpected type, such as a RoomNo that
        // is not a string.
        throw EK3mbStoreError(std::string("demo facility: ") + e.what());
    } catch (const std::filesystem::filesystem_error& e) {
        throw EK3mbStoreError(std::string("demo facility: ") + e.what());
    }
}

}  // namespace cvp::k3mb
