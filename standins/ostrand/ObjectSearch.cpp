#include "standins/ostrand/ObjectSearch.h"

#include "standins/ostrand/Crypto.h"
#include "standins/ostrand/Protocol.h"

#include <algorithm>
#include <optional>
#include <set>

namespace cvp::standin {

namespace {

[[noreturn]] void BadSearch(const std::string& what) { throw RequestError(400, "Неверный поисковый запрос: " + what); }

int IntMember(const Json& j, const char* key, int fallback) {
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    if (!v.is_number_integer()) BadSearch(std::string("\"") + key + "\" не целое число");
    return v.get<int>();
}

// A condition's "Value" as text; a JSON null and the string "null" are no value.
std::optional<std::string> ValueText(const Json& cond) {
    if (!cond.contains("Value") || cond["Value"].is_null()) return std::nullopt;
    const Json& v = cond["Value"];
    if (v.is_string()) {
        if (v.get<std::string>() == "null") return std::nullopt;
        return v.get<std::string>();
    }
    if (v.is_object() && v.contains("Id") && v["Id"].is_string()) return v["Id"].get<std::string>();
    return v.dump();
}

std::optional<double> Number(const std::string& text) {
    try {
        size_t used = 0;
        double d = std::stod(text, &used);
        if (used == text.size()) return d;
    } catch (...) {}
    return std::nullopt;
}

// Compares a stored value with a condition value by the attribute type: <0, 0, >0, or nullopt when incomparable.
std::optional<int> Compare(int type, const std::string& stored, const std::string& wanted) {
    switch (type) {
        case AttType::Number: {
            auto a = Number(stored), b = Number(wanted);
            if (!a || !b) return std::nullopt;
            return *a < *b ? -1 : *a > *b ? 1 : 0;
        }
        case AttType::Date:
        case AttType::Time:
        case AttType::DateTime: {
            auto b = NormaliseDate(wanted);
            if (!b) return std::nullopt;
            return stored.compare(*b) < 0 ? -1 : stored.compare(*b) > 0 ? 1 : 0;
        }
        case AttType::File:
        case AttType::ObjectLink:
        case AttType::ObjectCollection:
        case AttType::LinkCollection: {
            std::string w = Lower(wanted);
            return stored == w ? 0 : stored < w ? -1 : 1;
        }
        default: return stored.compare(wanted) < 0 ? -1 : stored.compare(wanted) > 0 ? 1 : 0;
    }
}

bool TextOperator(int op, const std::string& v, const std::string& c) {
    switch (op) {
        case Operator::StartsWith: return v.rfind(c, 0) == 0;
        case Operator::Contains: return v.find(c) != std::string::npos;
        case Operator::NotContains: return v.find(c) == std::string::npos;
        default: return false;
    }
}

// The comparisons (Equal to LessOrEqual) and the text operators applied to one value.
bool ApplyOperator(int op, int type, const std::string& v, const std::string& c) {
    if (op >= Operator::StartsWith && op <= Operator::NotContains) return TextOperator(op, v, c);
    auto cmp = Compare(type, v, c);
    if (!cmp) return op == Operator::NotEqual;
    switch (op) {
        case Operator::Equal: return *cmp == 0;
        case Operator::NotEqual: return *cmp != 0;
        case Operator::Greater: return *cmp > 0;
        case Operator::Less: return *cmp < 0;
        case Operator::GreaterOrEqual: return *cmp >= 0;
        case Operator::LessOrEqual: return *cmp <= 0;
        default: BadSearch("оператор " + std::to_string(op) + " не поддерживается");
    }
}

}  // namespace

const ObjectSearch::Node* ObjectSearch::Find(const std::string& id) const {
    auto it = FTree->Index.find(id);
    return it == FTree->Index.end() ? nullptr : &FTree->Nodes[it->second];
}

bool ObjectSearch::BelowRoot(const Node& node, const std::string& root) const {
    if (root == kZeroGuid) return true;
    std::set<std::string> seen;
    for (const Node* p = Find(*node.ParentId); p && seen.insert(p->Id).second; p = Find(*p->ParentId))
        if (p->Id == root) return true;
    return false;
}

template <class Fn>
void ObjectSearch::ForEachCandidate(const std::vector<const std::vector<size_t>*>& classes, bool all, Fn&& fn) const {
    if (all) {
        for (size_t i = 0; i < FTree->Nodes.size(); ++i)
            if (!fn(i)) return;
        return;
    }
    // the classes' lists, each ascending, merged
    std::vector<size_t> at(classes.size(), 0);
    for (;;) {
        size_t best = classes.size();
        for (size_t k = 0; k < classes.size(); ++k)
            if (at[k] < classes[k]->size() &&
                (best == classes.size() || (*classes[k])[at[k]] < (*classes[best])[at[best]]))
                best = k;
        if (best == classes.size() || !fn((*classes[best])[at[best]++])) return;
    }
}

SearchResult ObjectSearch::Run(const Json& definition, const Page& page) {
    if (!definition.is_object()) BadSearch("ожидается объект");
    FTree = FStore.Tree();

    std::set<std::string> classes, roots;
    if (definition.contains("Filters")) {
        if (!definition["Filters"].is_array()) BadSearch("\"Filters\" не массив");
        for (const auto& f : definition["Filters"]) {
            if (!f.is_object() || !f.contains("Value") || !f["Value"].is_string()) BadSearch("фильтр без значения");
            std::string value = f["Value"].get<std::string>();
            if (!IsGuid(value)) BadSearch("значение фильтра не GUID: " + value);
            switch (IntMember(f, "Type", -1)) {
                case FilterType::Root: roots.insert(Lower(value)); break;
                case FilterType::Class: classes.insert(Lower(value)); break;
                default: BadSearch("тип фильтра не поддерживается");
            }
        }
    }
    Json conditions = definition.contains("Conditions") ? definition["Conditions"] : Json::array();
    if (!conditions.is_array()) BadSearch("\"Conditions\" не массив");

    const size_t skip = static_cast<size_t>(std::max<int64_t>(page.Skip, 0));
    const size_t take = static_cast<size_t>(std::max<int64_t>(page.Take, 0));
    SearchResult result;
    auto onPage = [&](size_t index) {
        if (result.Total >= skip && result.Total - skip < take) result.Page.push_back(FTree->Nodes[index].Id);
        ++result.Total;
    };

    // objects asked for by their GUIDs alone (what a client does to read the objects of an id
    // list): looked up by id, in creation order, instead of testing every object against each id
    if (classes.empty() && roots.empty()) {
        if (std::optional<std::vector<size_t>> found = GuidsAlone(conditions)) {
            for (size_t i : *found) onPage(i);
            return result;
        }
    }

    std::vector<const std::vector<size_t>*> lists;
    for (const auto& c : classes)
        if (auto it = FTree->ByClass.find(c); it != FTree->ByClass.end()) lists.push_back(&it->second);
    const bool all = classes.empty();
    if (roots.empty() && conditions.empty()) {
        // every candidate matches: the total is known, and only the page is walked to
        result.Total = all ? FTree->Nodes.size() : 0;
        for (const auto* list : lists) result.Total += list->size();
        if (skip >= result.Total) return result;
        if (all || lists.size() == 1) {
            const size_t end = std::min(result.Total, skip + std::min(take, result.Total - skip));
            for (size_t i = skip; i < end; ++i) result.Page.push_back(FTree->Nodes[all ? i : (*lists[0])[i]].Id);
            return result;
        }
        size_t seen = 0;
        ForEachCandidate(lists, false, [&](size_t index) {
            if (seen++ >= skip) result.Page.push_back(FTree->Nodes[index].Id);
            return result.Page.size() < take;
        });
        return result;
    }
    ForEachCandidate(lists, all, [&](size_t index) {
        const Node& n = FTree->Nodes[index];
        if ((roots.empty() ||
             std::any_of(roots.begin(), roots.end(), [&](const std::string& r) { return BelowRoot(n, r); })) &&
            Matches(conditions, n, 0))
            onPage(index);
        return true;
    });
    return result;
}

std::optional<std::vector<size_t>> ObjectSearch::GuidsAlone(const Json& conditions) const {
    if (conditions.empty()) return std::nullopt;
    std::vector<size_t> found;
    bool first = true;
    for (const auto& cond : conditions) {
        if (!cond.is_object() || cond.contains("Conditions")) return std::nullopt;
        if (IntMember(cond, "Type", -1) != ConditionType::Guid) return std::nullopt;
        if (IntMember(cond, "Operator", Operator::Equal) != Operator::Equal) return std::nullopt;
        if (!first && IntMember(cond, "Logic", 0) != 1) return std::nullopt;  // or
        first = false;
        std::optional<std::string> value = ValueText(cond);
        if (!value) return std::nullopt;
        if (auto it = FTree->Index.find(Lower(*value)); it != FTree->Index.end()) found.push_back(it->second);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

bool ObjectSearch::Matches(const Json& conditions, const Node& node, int depth) {
    if (depth > 8) BadSearch("слишком глубокая вложенность условий");
    bool result = true;
    bool first = true;
    for (const auto& cond : conditions) {
        if (!cond.is_object()) BadSearch("условие не объект");
        int logic = IntMember(cond, "Logic", 0);
        if (logic < 0 || logic > 2) BadSearch("\"Logic\" вне 0..2");
        bool value = Condition(cond, node, depth);
        if (first)
            result = value;
        else if (logic == 1)
            result = result || value;
        else
            result = result && value;
        first = false;
    }
    return result;
}

bool ObjectSearch::Condition(const Json& cond, const Node& node, int depth) {
    int type = IntMember(cond, "Type", -1);
    int op = IntMember(cond, "Operator", Operator::Equal);
    std::optional<std::string> value = ValueText(cond);
    switch (type) {
        case ConditionType::Attribute: return AttributeCondition(cond, node, depth);
        case ConditionType::Name:
            if (op == Operator::NotNull || op == Operator::Null) return op == Operator::NotNull;
            return ApplyOperator(op, AttType::String, node.Name, value.value_or(""));
        case ConditionType::Class: {
            std::string cls = cond.contains("Attribute") && cond["Attribute"].is_string()
                                  ? cond["Attribute"].get<std::string>()
                                  : value.value_or("");
            if (op != Operator::Equal && op != Operator::NotEqual) BadSearch("оператор условия по классу");
            return (*node.ClassId == Lower(cls)) == (op == Operator::Equal);
        }
        case ConditionType::ModelLinks: {
            Statement st(FStore.Db(), "SELECT 1 FROM object_models WHERE object_id = ?1 LIMIT 1");
            st.Bind(1, node.Id);
            bool has = st.Step();
            if (op != Operator::NotNull && op != Operator::Null) BadSearch("оператор условия по моделям");
            return has == (op == Operator::NotNull);
        }
        case ConditionType::Guid:
            if (op != Operator::Equal && op != Operator::NotEqual) BadSearch("оператор условия по GUID");
            return (node.Id == Lower(value.value_or(""))) == (op == Operator::Equal);
        default: BadSearch("тип условия " + std::to_string(type) + " не поддерживается");
    }
}

bool ObjectSearch::AttributeCondition(const Json& cond, const Node& node, int depth) {
    if (!cond.contains("Attribute") || !cond["Attribute"].is_string() || !IsGuid(cond["Attribute"].get<std::string>()))
        BadSearch("условие по атрибуту без GUID атрибута");
    std::string aid = Lower(cond["Attribute"].get<std::string>());
    auto att = FStore.FindAttributeLocked(aid);
    if (!att) BadSearch("атрибут не найден: " + aid);
    int op = IntMember(cond, "Operator", Operator::Equal);
    std::optional<std::string> wanted = ValueText(cond);

    // the values the object holds for the attribute: one scalar, or the items of a collection
    std::vector<std::string> values;
    if (att->Type == AttType::ObjectCollection || att->Type == AttType::LinkCollection) {
        for (const auto& [link, item] : FStore.CollectionItems(node.Id, aid)) values.push_back(item);
    } else if (auto stored = FStore.StoredValue(node.Id, aid)) {
        Json v = Json::parse(*stored);
        values.push_back(v.is_string() ? v.get<std::string>() : v.dump());
    }

    if (!wanted && (op == Operator::Equal || op == Operator::NotEqual))
        op = op == Operator::Equal
                 ? Operator::Null
                 : Operator::NotNull;  // "= null" asks for an empty attribute, "<> null" for a set one
    switch (op) {
        case Operator::NotNull: return !values.empty();
        case Operator::Null: return values.empty();
        case Operator::Nested: {
            if (!cond.contains("Conditions") || !cond["Conditions"].is_array())
                BadSearch("оператор 12 без вложенных условий");
            for (const auto& v : values)
                if (const Node* target = Find(v); target && Matches(cond["Conditions"], *target, depth + 1))
                    return true;
            return false;
        }
        default:
            if (!wanted) BadSearch("условие по атрибуту без значения");
            if (op == Operator::NotEqual || op == Operator::NotContains)
                return std::all_of(values.begin(), values.end(),
                                   [&](const std::string& v) { return ApplyOperator(op, att->Type, v, *wanted); });
            return std::any_of(values.begin(), values.end(),
                               [&](const std::string& v) { return ApplyOperator(op, att->Type, v, *wanted); });
    }
}

}  // namespace cvp::standin
