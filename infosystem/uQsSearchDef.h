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

using TSearchConditionType = int32_t;      // 1 attribute, 2 object name, 15 object GUID, ...
using TSearchConditionOperator = int32_t;  // 1 equality, ...
using TSearchFilterType = int32_t;         // 4 below a root object, 5 of a class

// How a condition joins the ones before it.
enum TSearchLogicOperator : int32_t { lNone = 0, lOr = 1, lAnd = 2 };

using TSearchOperatorTable = std::map<int32_t, std::set<TSearchConditionOperator>>;

class TSearchDef {
public:
    static constexpr TSearchFilterType kFilterRoot = 4;
    static constexpr TSearchFilterType kFilterClass = 5;
    static constexpr TSearchConditionType kConditionAttribute = 1;
    static constexpr TSearchConditionType kConditionName = 2;
    static constexpr TSearchConditionType kConditionGuid = 15;
    static constexpr TSearchConditionOperator kOperatorEqual = 1;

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
