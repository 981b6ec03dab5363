// Request bodies as the stand-in handles them, against a small store in memory: the first byte
// picks the route (search, attribute values, new object, collection item, token form, upload),
// the rest is the body. A refusal is a RequestError (400/404, 413 for a tree over its
// allowance); anything else escaping, a crash or a hang is a fault. JSON bodies are parsed
// within a budget, which must be whole again after each input, and the tree must equal the
// library's own parse of the same text. An upload's name is taken only when it is UTF-8, as the
// JSON library writes it. Changes are undone and uploads only named, so the store stays small.
#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/OstrandStore.h"
#include "standins/ostrand/RequestBody.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

using namespace cvp::standin;

namespace {

const std::string kRoom = NameGuid("fuzz:class:Room");
const std::string kItem = NameGuid("fuzz:class:Item");
const std::string kRoomObject = NameGuid("fuzz:object:room");
const std::string kOther = NameGuid("fuzz:object:other");
constexpr int kDepth = 64;

std::string Att(int type) { return NameGuid("fuzz:att:" + std::to_string(type)); }

OstrandStore& Store() {
    static OstrandStore* store = [] {
        auto* s = new OstrandStore(":memory:");
        const UserRef admin{1, "admin"};
        s->AddClass({kRoom, "Room", "icon-room", "", 1, Json::array()});
        s->AddClass({kItem, "Item", "icon-item", kRoom, 2, Json::array()});
        for (int type = 1; type <= 10; ++type) {
            AttributeDef a;
            a.Id = Att(type);
            a.Name = "a" + std::to_string(type);
            a.Type = type;
            s->AddAttribute(a);
            s->AddClassAttribute(kRoom, a.Id);
        }
        s->AddObject(kRoomObject, "101", kRoom, "", admin);
        s->AddObject(kOther, "102", kItem, kRoomObject, admin);
        s->SetValue(kRoomObject, Att(1), 12.5);
        s->SetValue(kRoomObject, Att(2), "steel");
        s->SetValue(kRoomObject, Att(3), "2020-01-02T03:04:05");
        s->SetValue(kRoomObject, Att(8), Json{{"Id", kOther}});
        s->AddCollectionLink(kRoomObject, Att(10), kOther);
        std::string file = s->AddFile("", "plan.k3mb", "data");
        s->AttachFile(kRoomObject, Att(7), file);
        return s;
    }();
    return *store;
}

BodyBudget& Budget() {
    static BodyBudget budget(64u << 20);
    return budget;
}

// The body's tree, built as the server builds it, checked against the library's own parse.
Json Parsed(const std::string& body) {
    BodyLease lease(&Budget());
    lease.Reserve(JsonParseNeed(body.size()));
    Json tree = ParseJsonBody(body, kDepth, &lease);
    if (tree != Json::parse(body)) std::abort();
    return tree;
}

void Route(int route, const std::string& body) {
    OstrandStore& store = Store();
    const UserRef user{2, "fuzz"};
    switch (route) {
        case 0: store.SearchPage(Parsed(body), {0, 10}); break;
        case 1: store.PutAttributes(kRoomObject, Parsed(body)); break;
        case 2: {
            Json created = store.CreateObject(kRoomObject, Parsed(body), user);
            store.Delete(created.at("Id").get<std::string>());
            break;
        }
        case 3: {
            Json added = store.AddCollectionItem(kRoomObject, Att(9), Parsed(body), user);
            store.RemoveCollectionLink(kRoomObject, added.at("Id").get<std::string>());
            break;
        }
        case 4: {
            std::map<std::string, std::string> form;
            ParseForm(body, form);
            break;
        }
        default: {
            // "boundary line" then the multipart body
            size_t eol = body.find('\n');
            std::string type = body.substr(0, eol);
            std::string boundary = HeaderParam(type, "boundary");
            if (boundary.empty() || eol == std::string::npos) return;
            const std::string multipart = body.substr(eol + 1);
            if (auto part = ParseMultipart(multipart, boundary)) {
                // the file's bytes lie within the body, just before a delimiter
                const char* end = part->Data.data() + part->Data.size();
                if (part->Data.data() < multipart.data() || end > multipart.data() + multipart.size() ||
                    std::string_view(end, multipart.data() + multipart.size() - end).rfind("\r\n--" + boundary, 0) != 0)
                    std::abort();
                // a name is refused unless it is UTF-8, as the answer that carries it must be
                bool writable = true;
                try {
                    (void)Json(part->Name).dump();
                } catch (const Json::exception&) {
                    writable = false;
                }
                if (IsUtf8(part->Name) != writable) std::abort();
                const std::string name = UploadFileName(part->Name);
                if (!IsUtf8(name)) std::abort();
            }
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        Route(data[0] % 6, body);
    } catch (const RequestError& e) {
        if (e.Status() != 400 && e.Status() != 404 && e.Status() != 413) std::abort();
    } catch (const Json::exception&) {
        // the server answers these with 400 as well
    }
    if (Budget().InUse() != 0) std::abort();
    return 0;
}
