/*
 * Fills the store from demo.json and, when it is there, models.json, inside one transaction. The
 * description refers to things by key; Loader turns each key into a GUID, either given or derived
 * from the key, and remembers it in maps that later steps look up. The order of the steps in Run
 * therefore matters: attributes are read, then classes and objects are created, and only then are
 * constraints, values and models resolved. A reference that cannot be resolved raises an error
 * that leaves the transaction's function.
 */
#include "standins/ostrand/DemoLoader.h"

#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/Protocol.h"

#include <fstream>
#include <map>
#include <sstream>

namespace cvp::standin {

namespace {

// A member by reference, or an empty value; never a temporary copy.
const Json& Member(const Json& o, const char* key) {
    // Static, so that the returned reference outlives the call. It is a JSON null, over which the
    // callers' loops run zero times.
    static const Json empty;
    auto it = o.find(key);
    return it == o.end() ? empty : *it;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("demo: cannot read " + path.string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Meant for one Run: the maps, pending lists and counters start empty and fill up as the
// description is walked.
class Loader {
public:
    Loader(OstrandStore& store, std::filesystem::path dir) : FStore(store), FDir(std::move(dir)) {}

    void Run() {
        Json demo;
        try {
            demo = Json::parse(ReadFile(FDir / "demo.json"));
        } catch (const Json::parse_error& e) {
            throw std::runtime_error(std::string("demo: demo.json is not valid JSON: ") + e.what());
        }
        // Set before any object is created, since CreateObjects and SetValue pass it to the store
        // as the owner.
        FOwner = {demo.value("Owner", Json::object()).value("Id", 1),
                  demo.value("Owner", Json::object()).value("Name", "Администратор")};
        FStore.SetMeta("branding", demo.value("Branding", "Ostrand"));
        // constraints of attributes name classes and objects, so attributes are stored after both
        for (const auto& a : demo.at("Attributes")) Attribute(a);
        // Classes follow the attributes because their viewers name attributes by key, and precede
        // the objects because CreateObjects looks up the class of each.
        for (const auto& c : demo.at("Classes")) Class(c);
        for (const auto& o : demo.at("Objects")) CreateObjects(o, kZeroGuid);
        FlushAttributes();
        // Waits for FlushAttributes, so that both the class and the attribute are stored when they
        // are tied together.
        for (const auto& c : demo.at("Classes"))
            for (const auto& key : Member(c, "Attributes"))
                FStore.AddClassAttribute(FClasses.at(c.at("Key").get<std::string>()), AttributeId(key));
        // A second walk, because a value may link to an object that stands later in the
        // description. It must go over the same `demo`, whose element addresses are the keys of
        // FIds.
        for (const auto& o : demo.at("Objects")) FillObjects(o);
        for (const auto& m : Member(demo, "Models")) Model(m);
        // the room models the build makes from this description beside it, when present
        const std::filesystem::path models = FDir / "models.json";
        if (std::filesystem::exists(models)) {
            Json made;
            try {
                made = Json::parse(ReadFile(models));
            } catch (const Json::parse_error& e) {
                throw std::runtime_error(std::string("demo: models.json is not valid JSON: ") + e.what());
            }
            for (const auto& m : Member(made, "Models")) Model(m);
        }
    }

private:
    // `what` only names the kind of key in the error. A key that is not a string raises a JSON
    // exception instead, which LoadDemo reports as a malformed description.
    std::string Resolve(const std::map<std::string, std::string>& map, const Json& key, const char* what) {
        auto it = map.find(key.get<std::string>());
        if (it == map.end())
            throw std::runtime_error(std::string("demo: unknown ") + what + " key " + key.get<std::string>());
        return it->second;
    }
    std::string ClassId(const Json& key) { return Resolve(FClasses, key, "class"); }
    std::string AttributeId(const Json& key) { return Resolve(FAttributes, key, "attribute"); }
    std::string ObjectId(const Json& key) { return Resolve(FObjects, key, "object"); }

    // Numbers names from 1 in order of first use; emplace leaves a known name alone, so "A", "B",
    // "A" give 1, 2, 1. Groups and units use separate maps and are numbered apart.
    int GroupId(std::map<std::string, int>& ids, const std::string& name) {
        auto [it, added] = ids.emplace(name, static_cast<int>(ids.size()) + 1);
        return it->second;
    }

    void Attribute(const Json& a) {
        AttributeDef d;
        std::string key = a.at("Key");
        // A given Id is lowered to match the lower-case form that NameGuid produces.
        d.Id = a.contains("Id") ? Lower(a["Id"].get<std::string>()) : DemoAttributeId(key);
        d.Name = a.at("Name");
        d.Type = a.at("Type");
        if (a.contains("Group")) {
            d.GroupName = a["Group"];
            d.GroupId = GroupId(FGroups, d.GroupName);
        }
        if (a.contains("Unit")) {
            d.UnitName = a["Unit"];
            d.UnitId = GroupId(FUnits, d.UnitName);
        }
        FAttributes[key] = d.Id;
        FAttributeTypes[d.Id] = d.Type;
        // Must grow in step with FDefs, since FlushAttributes pairs the two by index.
        FPendingConstraints.emplace_back(d.Id, a);
        FDefs.push_back(d);
        FIni["Attributes"].emplace_back(key, d.Id);
    }

    void Class(const Json& c) {
        ClassDef d;
        std::string key = c.at("Key");
        d.Id = c.contains("Id") ? Lower(c["Id"].get<std::string>()) : DemoClassId(key);
        d.Name = c.at("Name");
        d.Icon = c.value("Icon", "icon-folder");
        // a viewer names the attributes it shows by their GUIDs
        d.Viewers = c.value("Viewers", Json::array());
        // Changes the class's own copy of the viewers. An attribute key not yet registered raises
        // an error here.
        for (Json& v : d.Viewers)
            if (v.contains("Attributes"))
                for (Json& a : v["Attributes"]) a = AttributeId(a);
        if (c.contains("Parent")) {
            // A parent class has to stand before its children in the description, or ClassId does
            // not find it. The level is one more than the parent's.
            d.ParentId = ClassId(c["Parent"]);
            d.Level = FLevels.at(d.ParentId) + 1;
        }
        FClasses[key] = d.Id;
        FLevels[d.Id] = d.Level;
        FStore.AddClass(d);
        FIni["Classes"].emplace_back(key, d.Id);
    }

    // Runs after classes and objects are registered, as the constraints resolve keys of both. An
    // attribute without Entity or Root is stored with an empty array.
    void FlushAttributes() {
        for (size_t i = 0; i < FDefs.size(); ++i) {
            const Json& a = FPendingConstraints[i].second;
            Json constraints = Json::array();
            for (const auto& e : Member(a, "Entity")) constraints.push_back({{"Type", 1}, {"EntityId", ClassId(e)}});
            for (const auto& r : Member(a, "Root")) constraints.push_back({{"Type", 3}, {"ObjectRootId", ObjectId(r)}});
            FDefs[i].Constraints = constraints;
            FStore.AddAttribute(FDefs[i]);
        }
        FDefs.clear();
    }

    // Stores an object before its children, which receive its id as their parent; objects of the
    // top level get kZeroGuid.
    void CreateObjects(const Json& o, const std::string& parent) {
        std::string name = o.at("Name");
        std::string id;
        // Id wins over Key. With neither, the GUID comes from the parent's GUID and the name, so
        // it stays the same between runs, but two such siblings of one name would share it.
        if (o.contains("Id"))
            id = Lower(o["Id"].get<std::string>());
        else if (o.contains("Key"))
            id = DemoObjectId(o["Key"]);
        else
            id = NameGuid("object:" + parent + "/" + name);
        if (o.contains("Key")) {
            FObjects[o["Key"]] = id;
            FIni["Objects"].emplace_back(o["Key"], id);
        } else if (o.contains("Id")) {
            // generated objects without a key are named by their GUID (and stay out of the data scheme)
            FObjects[id] = id;
        }
        FStore.AddObject(id, name, ClassId(o.at("Class")), parent, FOwner);
        // The address of the JSON element identifies the object for FillObjects, which also has to
        // find objects without Key or Id. The document must not be copied or changed between the
        // two walks.
        FIds[&o] = id;
        for (const auto& c : Member(o, "Children")) CreateObjects(c, id);
    }

    void FillObjects(const Json& o) {
        std::string id = FIds.at(&o);
        for (const auto& [key, value] : Member(o, "Values").items()) SetValue(id, AttributeId(key), value);
        for (const auto& c : Member(o, "Children")) FillObjects(c);
    }

    // The type of the attribute decides how the value is read: a file, one link, a list of links,
    // a list of items to create, or a plain value stored as it is. Items call this method again
    // for their own values.
    void SetValue(const std::string& id, const std::string& att, const Json& value) {
        int type = FAttributeTypes.at(att);
        if (type == AttType::File) {
            std::string name, data;
            // "Generated" supplies just the file name; the content is the data scheme. FIni is
            // complete by then, because values are set after all classes, attributes and keyed
            // objects are registered.
            if (value.contains("Generated")) {
                name = value["Generated"];
                data = DataSchemeIni();
            } else {
                name = value.at("File");
                data = ReadFile(FDir / name);
                // The path is relative to the demo directory for reading, but the store gets its
                // last part: "docs/a.txt" is stored as "a.txt".
                name = std::filesystem::path(name).filename().string();
            }
            FStore.AttachFile(id, att, FStore.AddFile("", name, data));
        } else if (type == AttType::ObjectLink) {
            FStore.SetValue(id, att, {{"Id", ObjectId(value.at("Object"))}});
        } else if (type == AttType::LinkCollection) {
            for (const auto& key : value) FStore.AddCollectionLink(id, att, ObjectId(key));
        } else if (type == AttType::ObjectCollection) {
            for (const auto& item : value) {
                // The running count keeps items of equal name apart. It follows the order of the
                // walk, so an item inserted earlier changes the GUIDs of those after it.
                std::string itemId =
                    NameGuid("item:" + id + "/" + att + "/" + item.value("Name", "") + std::to_string(FItemCount++));
                // An item has no parent and is handed the object that holds it as the last
                // argument. It is not entered in FObjects, so no key can refer to it.
                FStore.AddObject(itemId, item.value("Name", ""), ClassId(item.at("Class")), "", FOwner, id);
                FStore.AddCollectionLink(id, att, itemId);
                for (const auto& [k, v] : Member(item, "Values").items()) SetValue(itemId, AttributeId(k), v);
            }
        } else {
            FStore.SetValue(id, att, value);
        }
    }

    void Model(const Json& m) {
        std::vector<std::string> files;
        for (const auto& f : m.at("Files")) {
            std::string path = f;
            files.push_back(FStore.AddFile("", std::filesystem::path(path).filename().string(), ReadFile(FDir / path)));
        }
        int64_t mid = m.at("Id");
        FStore.AddModel(mid, m.at("Name"), m.at("ContentType"), m.value("ContentTypeName", ""), files);
        // Each member maps an object's key to a list of integers, linked to that object within
        // this model. The objects must be registered before.
        for (const auto& [key, ids] : Member(m, "Objects").items())
            FStore.AddModelLink(ObjectId(key), mid, ids.get<std::vector<int64_t>>());
    }

    std::string DataSchemeIni() const {
        std::string ini;
        // Fixes the order of the sections; one without entries still gets its heading. Each entry
        // is a line of the form key=GUID.
        for (const char* section : {"Classes", "Attributes", "Objects"}) {
            ini += std::string("[") + section + "]\r\n";
            auto it = FIni.find(section);
            if (it != FIni.end())
                for (const auto& [key, id] : it->second) ini += key + "=" + id + "\r\n";
            ini += "\r\n";
        }
        return ini;
    }

    OstrandStore& FStore;
    std::filesystem::path FDir;
    UserRef FOwner;
    // From the key in the description to the GUID.
    std::map<std::string, std::string> FClasses, FAttributes, FObjects;
    // FLevels is keyed by class GUID and FAttributeTypes by attribute GUID, not by key; FGroups
    // and FUnits are keyed by name.
    std::map<std::string, int> FLevels, FGroups, FUnits, FAttributeTypes;
    std::vector<AttributeDef> FDefs;
    std::vector<std::pair<std::string, Json>> FPendingConstraints;
    // The entries of a section are a vector, so they keep the order of registration.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> FIni;
    std::map<const Json*, std::string> FIds;
    int FItemCount = 0;
};

}  // namespace

// The prefix keeps a class, an attribute and an object of the same key apart. Changing it changes
// every GUID derived this way.
std::string DemoClassId(const std::string& key) { return NameGuid("class:" + key); }
std::string DemoAttributeId(const std::string& key) { return NameGuid("attribute:" + key); }
std::string DemoObjectId(const std::string& key) { return NameGuid("object:" + key); }

void LoadDemo(OstrandStore& store, const std::filesystem::path& demoDir) {
    store.InTransaction([&] {
        try {
            // A missing member raises a Json::exception, while a failed `at` on one of the maps
            // raises std::out_of_range. Both are turned into runtime_error inside the function, so
            // InTransaction still sees it end with an exception.
            Loader(store, demoDir).Run();
        } catch (const Json::exception& e) {
            throw std::runtime_error(std::string("demo: malformed description: ") + e.what());
        } catch (const std::out_of_range& e) {
            throw std::runtime_error(std::string("demo: unknown key: ") + e.what());
        }
    });
}

}  // namespace cvp::standin
