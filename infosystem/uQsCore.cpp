/*
 * Turns loosely typed values into text, compares them, and implements the base entity that carries
 * such a value as its identity. Equality rests on the ordering function, which in turn reduces
 * mixed kinds to a double where it can. The entity creates its dictionary of application pointers
 * on first use and writes itself out as JSON.
 */
#include "infosystem/uQsCore.h"

#include "platform/FormatFloat.h"

#include <charconv>
#include <cmath>

namespace cvp {

std::string QsVariantToText(const TQsVariant& value) {
    struct TVisitor {
        std::string operator()(std::monostate) const { return std::string(); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const {
            char buf[64];
            // Without a precision argument to_chars writes the shortest text that reads back as
            // the same double, independent of the locale. That is far below 64 characters, so the
            // error code needs no check.
            auto res = std::to_chars(buf, buf + sizeof buf, d);
            return std::string(buf, res.ptr);
        }
        std::string operator()(const TQsDateTime& dt) const { return QsDateTimeToText(dt.Value); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(TVisitor{}, value);
}

std::string QsVariantShownText(const TQsVariant& value) {
    if (const auto* d = std::get_if<double>(&value)) return FloatToGeneral(*d);
    return QsVariantToText(value);
}

bool QsVariantNumber(const TQsVariant& value, double& number) {
    if (const auto* i = std::get_if<int64_t>(&value)) {
        number = static_cast<double>(*i);
        return true;
    }
    if (const auto* d = std::get_if<double>(&value)) {
        number = *d;
        return true;
    }
    if (const auto* t = std::get_if<TQsDateTime>(&value)) {
        number = t->Value;
        return true;
    }
    if (const auto* b = std::get_if<bool>(&value)) {
        // True counts as -1, so it compares equal to the integer -1 and not to 1.
        number = *b ? -1 : 0;
        return true;
    }
    return false;
}

int QsVariantCompare(const TQsVariant& a, const TQsVariant& b, bool& comparable) {
    comparable = true;
    // Two integers are compared as they are. As doubles, 9007199254740993 and 9007199254740992
    // would become the same number and count as equal.
    if (const auto* ia = std::get_if<int64_t>(&a))
        if (const auto* ib = std::get_if<int64_t>(&b)) return *ia < *ib ? -1 : (*ia > *ib ? 1 : 0);
    double na = 0, nb = 0;
    if (QsVariantNumber(a, na) && QsVariantNumber(b, nb)) return na < nb ? -1 : (na > nb ? 1 : 0);
    const auto* sa = std::get_if<std::string>(&a);
    const auto* sb = std::get_if<std::string>(&b);
    if (sa && sb) return *sa < *sb ? -1 : (*sa > *sb ? 1 : 0);
    // Mixed kinds such as the text "5" and the number 5 end here; the 0 returned means nothing
    // unless `comparable` is true.
    comparable = false;
    return 0;
}

bool QsVariantEquals(const TQsVariant& a, const TQsVariant& b) {
    // Null has no order, so without this step two Nulls would come out as not comparable and
    // therefore unequal.
    if (QsIsNull(a) || QsIsNull(b)) return QsIsNull(a) && QsIsNull(b);
    bool comparable = false;
    int order = QsVariantCompare(a, b, comparable);
    return comparable && order == 0;
}

TQsObj::TQsObj(TQsVariant aGuid, std::string aName) : fGuid(std::move(aGuid)), fName(std::move(aName)) {}

TQsObj::~TQsObj() = default;

void* TQsObj::GetData(const std::string& alias) const {
    // An unknown key and a stored null pointer give the same nullptr.
    if (!dataDict) return nullptr;
    auto it = dataDict->find(alias);
    return it == dataDict->end() ? nullptr : it->second;
}

void TQsObj::SetData(const std::string& alias, void* value) {
    if (!dataDict) dataDict = std::make_unique<std::map<std::string, void*>>();
    (*dataDict)[alias] = value;
}

TQsJson TQsObj::ReadAsSO() const {
    TQsJson so = TQsJson::object();
    so["guid"] = guidText();
    so["name"] = fName;
    so["internalType"] = fInternalType;
    if (!dataDict) {
        so["dataDict"] = nullptr;
    } else {
        // Pointers have no JSON form: one object per key, null for a null pointer.
        TQsJson entries = TQsJson::array();
        for (const auto& [key, pointer] : *dataDict) {
            TQsJson entry = TQsJson::object();
            entry[key] = pointer ? TQsJson(reinterpret_cast<std::uintptr_t>(pointer)) : TQsJson(nullptr);
            entries.push_back(entry);
        }
        so["dataDict"] = entries;
    }
    return so;
}

bool TQsObj::GetIsGuid(const std::string&) const { return false; }

}  // namespace cvp
