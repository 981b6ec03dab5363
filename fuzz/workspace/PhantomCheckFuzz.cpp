// The phantoms' geometry check over values as the server hands them back: the input holds the kind,
// the type and, line by line, the texts of a phantom's attributes (a line "-" is Null). Every text
// must be checked without a crash; the check must report a problem exactly when its hint is not
// empty, and checking the same phantom again must neither change the hint nor succeed.
#include "workspace/uPhantomGeometryErrors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

using namespace cvp;

namespace {

const char* const Keys[] = {"phantomWallThickness",         "phantomRadius",
                            "phantomStartPointCoordinates", "phantomEndPointCoordinates",
                            "phantomVertexCoordinates",     "phantomXCoordinateFromVertex",
                            "phantomYCoordinateFromVertex", "phantomZCoordinateFromVertex"};
const char* const Types[] = {"phantomFullBodied", "phantomHollow11", "phantomHollow00", "phantomHollow01",
                             "phantomHollow10"};

// Stand-in objects: the phantom at 1, its shape at 2, the type objects from 10 on.
TQsObject* Handle(std::uintptr_t n) { return reinterpret_cast<TQsObject*>(n); }

class TBytesPhantom final : public IPhantomValues {
public:
    TPhantomKind Kind(TQsObject*) override { return FKind; }
    std::string Name(TQsObject*) override { return "Ф"; }
    std::optional<std::string> Text(TQsObject*, const char* key) override {
        const auto it = FTexts.find(key);
        if (it == FTexts.end()) return std::nullopt;
        return it->second;
    }
    TQsObject* Link(TQsObject*, const char* key) override {
        if (std::string(key) == "phantomShape") return FShape ? Handle(2) : nullptr;
        return FType >= 0 ? Handle(10 + static_cast<std::uintptr_t>(FType)) : nullptr;
    }
    bool IsObject(TQsObject* obj, const char* key) override {
        return FType >= 0 && obj == Handle(10 + static_cast<std::uintptr_t>(FType)) && std::string(key) == Types[FType];
    }
    std::string AttributeName(const char* key) override { return key; }

    TPhantomKind FKind = TPhantomKind::Other;
    bool FShape = false;
    int FType = -1;
    std::map<std::string, std::string> FTexts;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    TBytesPhantom values;
    values.FKind = static_cast<TPhantomKind>(data[0] % 3);
    values.FShape = data[0] & 4;
    values.FType = static_cast<int>((data[0] >> 3) % 6) - 1;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t at = 0;
    for (const char* key : Keys) {
        if (at > rest.size()) break;
        const std::size_t end = std::min(rest.find('\n', at), rest.size());
        const std::string line = rest.substr(at, end - at);
        if (line != "-") values.FTexts[key] = line;
        at = end + 1;
    }
    TPhantomGeometryErrors check;
    const bool ok = check.CheckGeometry(values, Handle(1));
    const std::string hint = check.GetHintByObj(Handle(1));
    if (ok != hint.empty()) std::abort();
    if (check.CheckGeometry(values, Handle(1)) != ok) std::abort();
    if (check.GetHintByObj(Handle(1)) != hint) std::abort();
    std::string message;
    check.PhantomsListCheckingEnd(message);
    if (ok != message.empty()) std::abort();
    return 0;
}
