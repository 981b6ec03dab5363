#pragma once
// Search definitions of `Ostrand`: the JSON body of an object search, with builders
// for the searches the client needs most, the GUID and URL checks, and the tables
// of condition operators allowed per condition type and per attribute type.
#include "infosystem/QsJson.h"
#include "infosystem/QsVariant.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cvp {

using TSearchConditionType = int32_t;      // QsConditionType
using TSearchConditionOperator = int32_t;  // QsOperator
using TSearchFilterType = int32_t;         // QsFilterType

// What a search condition tests.
namespace QsConditionType {
constexpr TSearchConditionType Attribute = 1;    // an attribute's value
constexpr TSearchConditionType Name = 2;         // the object's name
constexpr TSearchConditionType Class = 5;        // the object's class
constexpr TSearchConditionType ModelLinks = 11;  // whether the object has 3D models
constexpr TSearchConditionType Guid = 15;        // the object's GUID
}  // namespace QsConditionType

// How a condition compares; Null and NotNull test whether a value is there at all.
namespace QsOperator {
constexpr TSearchConditionOperator Equal = 1;
constexpr TSearchConditionOperator NotEqual = 2;
constexpr TSearchConditionOperator Greater = 3;
constexpr TSearchConditionOperator Less = 4;
constexpr TSearchConditionOperator GreaterOrEqual = 5;
constexpr TSearchConditionOperator LessOrEqual = 6;
constexpr TSearchConditionOperator NotNull = 7;
constexpr TSearchConditionOperator Null = 8;
constexpr TSearchConditionOperator StartsWith = 9;
constexpr TSearchConditionOperator Contains = 10;
constexpr TSearchConditionOperator NotContains = 11;
constexpr TSearchConditionOperator Nested = 12;  // the linked objects meet nested conditions
constexpr TSearchConditionOperator Last = 15;    // the highest code of the protocol
}  // namespace QsOperator

// What a search filter keeps.
namespace QsFilterType {
constexpr TSearchFilterType Root = 4;   // objects below a root object
constexpr TSearchFilterType Class = 5;  // objects of a class
}  // namespace QsFilterType

// How a condition joins the ones before it.
enum TSearchLogicOperator : int32_t { lNone = 0, lOr = 1, lAnd = 2 };

using TSearchOperatorTable = std::map<int32_t, std::set<TSearchConditionOperator>>;

class TSearchDef {
public:
    // {"Mode": 0, "Filters": [], "Conditions": []}
    static TQsJson GetSearchCriteriaTemplate();
    static TQsJson GetFilterItem(TSearchFilterType type, const std::string& value);
    // "Value" by the kind of the value: null as the text "null", numbers and Booleans
    // as JSON, a date-time as its text, texts as they stand.
    static TQsJson GetConditionItem(TSearchConditionType type, int32_t direction, TSearchConditionOperator op,
                                    TSearchLogicOperator logic, const TQsVariant& value);

    // Builders: absent when a GUID argument is not a GUID.
    static std::optional<TQsJson> ByClassGuid(const std::string& classGuid);
    static std::optional<TQsJson> ByRootObjAndClassGuids(const std::string& rootGuid, const std::string& classGuid);
    static std::optional<TQsJson> ByObjectGuid(const std::string& objectGuid);
    // One condition per text that is a GUID, joined by "or"; absent when none is.
    static std::optional<TQsJson> ByObjectGuids(const std::vector<std::string>& guids);
    static TQsJson ByObjectName(const std::string& name);
    static TQsJson InObjectByClassAndAttribRef(const std::string& rootGuid, const std::string& classGuid,
                                               const std::string& attributeGuid, const std::string& refObjectGuid);

    // A GUID without braces, 8-4-4-4-12 hexadecimal digits of either case.
    static bool IsStrGuid(const std::string& text);
    static bool IsStrURL(const std::string& text);

    static const TSearchOperatorTable& OperatorsByConditionType();
    static const TSearchOperatorTable& OperatorsByAttributeType();
};

}  // namespace cvp
