#pragma once
// Table-allocation rules: which element table an element belongs to, and which element classes a
// table holds, read from the rules kept under the information-system object "OIAETablesRules".
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TQsObject;
class TQsCls;

class TOIAETablesRules {
public:
    // One row of a rule: an element whose link through Attr is Value goes to Table.
    class TTableProperties {
    public:
        std::string Attr;
        TQsObject* Value = nullptr;
        TQsObject* Table = nullptr;
    };

    // One rule, named after the element class (or equipment class) it governs.
    class TTable {
    public:
        explicit TTable(TQsObject* ARule);
        TQsObject* Rule = nullptr;
        TQsObject* Unallocated = nullptr;
        std::vector<std::unique_ptr<TTableProperties>> Properties;
    };

    // Reads every rule below "OIAETablesRules". Two rules of one name raise std::invalid_argument.
    TOIAETablesRules();

    // The table object the element belongs to; null when no rule governs its class.
    TQsObject* GetTable(TQsObject* AObj) const;
    // The element classes assigned to the table.
    std::vector<TQsCls*> GetObjectClasses(TQsObject* ATable) const;
    // The name of the rule that governs the element.
    static std::string RuleNameOf(TQsObject* AObj);

    const std::map<std::string, std::unique_ptr<TTable>>& Tables() const { return FTables; }

private:
    std::map<std::string, std::unique_ptr<TTable>> FTables;
    std::vector<TTable*> fOrder;  // rules in the order of the children
};

// The process's rules, read on first use. Dropped at every disconnection and after every new
// connection, since the information-system objects they point to are freed then.
TOIAETablesRules& GetOIAETablesRules();

}  // namespace cvp
