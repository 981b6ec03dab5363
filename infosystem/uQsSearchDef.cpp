/*
 * Builds search definitions as JSON objects and checks texts against regular expressions. The
 * builders start from one empty template and push filter and condition items into its two lists;
 * those that return an optional first pass their GUIDs through `IsStrGuid` and give nothing when
 * no usable GUID is left. The patterns and the operator tables are function-local statics, made on
 * first use and read-only afterwards, so threads share them without a lock.
 */
#include "infosystem/uQsSearchDef.h"

#include "infosystem/uEntities.h"

// PCRE2 needs the code unit width before its header is included; 8 selects the functions that work
// on byte strings.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace cvp {

namespace {

// A compiled pattern shared by all threads; each match has its own match data.
class TPattern {
public:
    // Compiles once and throws when the pattern text itself is wrong. The throw comes before the
    // match context is made, so a failed construction leaves nothing to free.
    explicit TPattern(const char* pattern) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // Without PCRE2_DOLLAR_ENDONLY a `$` would also match before a final line feed, and a GUID
        // followed by "\n" would pass.
        fCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                              PCRE2_DOLLAR_ENDONLY | PCRE2_UTF, &error, &offset, nullptr);
        if (!fCode) throw std::logic_error(std::string("bad pattern: ") + pattern);
        pcre2_jit_compile(fCode, PCRE2_JIT_COMPLETE);  // without JIT support the interpreter matches
        fContext = pcre2_match_context_create(nullptr);
        // Bounds the backtracking of one match. The URL pattern nests one repetition inside
        // another, so a long text that fails near its end could otherwise take exponential time;
        // at the limit the match returns a negative code.
        pcre2_set_match_limit(fContext, 100000);
    }
    ~TPattern() {
        pcre2_match_context_free(fContext);
        pcre2_code_free(fCode);
    }
    // A copy would free the same code and context a second time.
    TPattern(const TPattern&) = delete;
    TPattern& operator=(const TPattern&) = delete;

    // True when the pattern matches (anchored by the pattern itself); a match limit
    // hit or invalid UTF-8 counts as no match.
    bool Matches(const std::string& text) const {
        // Only whether it matches counts: one pair of offsets is enough (rc 0 is a match too),
        // and one match block per thread serves every pattern.
        thread_local std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
            pcre2_match_data_create(1, nullptr), pcre2_match_data_free);
        int rc = pcre2_match(fCode, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, PCRE2_NOTEMPTY,
                             data.get(), fContext);
        return rc >= 0;
    }

private:
    pcre2_code* fCode = nullptr;
    pcre2_match_context* fContext = nullptr;
};

// Picks the JSON form by the alternative the variant holds, so an integer stays a JSON number
// while a date-time goes through `QsDateTimeToText`.
TQsJson ValueToJson(const TQsVariant& value) {
    struct Visitor {
        TQsJson operator()(std::monostate) const { return "null"; }
        TQsJson operator()(bool b) const { return b; }
        TQsJson operator()(int64_t i) const { return i; }
        TQsJson operator()(double d) const { return d; }
        TQsJson operator()(const TQsDateTime& dt) const { return QsDateTimeToText(dt.Value); }
        TQsJson operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace

// Both lists exist from the start, so a search without filters or without conditions still carries
// the empty list.
TQsJson TSearchDef::GetSearchCriteriaTemplate() {
    TQsJson def = TQsJson::object();
    def["Mode"] = 0;
    def["Filters"] = TQsJson::array();
    def["Conditions"] = TQsJson::array();
    return def;
}

TQsJson TSearchDef::GetFilterItem(TSearchFilterType type, const std::string& value) {
    TQsJson item = TQsJson::object();
    item["Type"] = type;
    item["Value"] = value;
    return item;
}

// `type` and `op` are plain integers already; `logic` is an enumeration and is cast so that it is
// stored as its number, for example 1 for `lOr`.
TQsJson TSearchDef::GetConditionItem(TSearchConditionType type, int32_t direction, TSearchConditionOperator op,
                                     TSearchLogicOperator logic, const TQsVariant& value) {
    TQsJson item = TQsJson::object();
    item["Type"] = type;
    item["Direction"] = direction;
    item["Operator"] = op;
    item["Logic"] = static_cast<int32_t>(logic);
    item["Value"] = ValueToJson(value);
    return item;
}

std::optional<TQsJson> TSearchDef::ByClassGuid(const std::string& classGuid) {
    if (!IsStrGuid(classGuid)) return std::nullopt;
    TQsJson def = GetSearchCriteriaTemplate();
    def["Filters"].push_back(GetFilterItem(QsFilterType::Class, classGuid));
    return def;
}

// Both GUIDs are checked before anything is built, so one bad argument never yields a search with
// only half of its filters.
std::optional<TQsJson> TSearchDef::ByRootObjAndClassGuids(const std::string& rootGuid, const std::string& classGuid) {
    if (!IsStrGuid(rootGuid) || !IsStrGuid(classGuid)) return std::nullopt;
    TQsJson def = GetSearchCriteriaTemplate();
    def["Filters"].push_back(GetFilterItem(QsFilterType::Class, classGuid));
    def["Filters"].push_back(GetFilterItem(QsFilterType::Root, rootGuid));
    return def;
}

std::optional<TQsJson> TSearchDef::ByObjectGuid(const std::string& objectGuid) {
    if (!IsStrGuid(objectGuid)) return std::nullopt;
    TQsJson def = GetSearchCriteriaTemplate();
    def["Conditions"].push_back(GetConditionItem(QsConditionType::Guid, 0, QsOperator::Equal, lNone, objectGuid));
    return def;
}

std::optional<TQsJson> TSearchDef::ByObjectGuids(const std::vector<std::string>& guids) {
    TQsJson def = GetSearchCriteriaTemplate();
    // Stays true until the first valid GUID, which must not be joined to anything before it. For
    // "x", A, B the text "x" is skipped, A gets `lNone` and B gets `lOr`. Duplicates get a
    // condition each.
    bool first = true;
    for (const auto& guid : guids) {
        if (!IsStrGuid(guid)) continue;
        def["Conditions"].push_back(
            GetConditionItem(QsConditionType::Guid, 0, QsOperator::Equal, first ? lNone : lOr, guid));
        first = false;
    }
    // Still true means no condition was added; returning the definition would give a search
    // without any restriction.
    if (first) return std::nullopt;
    return def;
}

TQsJson TSearchDef::ByObjectName(const std::string& name) {
    TQsJson def = GetSearchCriteriaTemplate();
    def["Conditions"].push_back(GetConditionItem(QsConditionType::Name, 0, QsOperator::Equal, lNone, name));
    return def;
}

// Puts its arguments in unchecked and always returns a definition, unlike the builders with an
// optional result, so the caller must pass valid GUIDs.
TQsJson TSearchDef::InObjectByClassAndAttribRef(const std::string& rootGuid, const std::string& classGuid,
                                                const std::string& attributeGuid, const std::string& refObjectGuid) {
    TQsJson def = GetSearchCriteriaTemplate();
    def["Filters"].push_back(GetFilterItem(QsFilterType::Root, rootGuid));
    def["Filters"].push_back(GetFilterItem(QsFilterType::Class, classGuid));
    TQsJson condition = GetConditionItem(QsConditionType::Attribute, 1, QsOperator::Equal, lNone, refObjectGuid);
    // An attribute condition needs one key more than `GetConditionItem` writes: the attribute
    // whose value is compared.
    condition["Attribute"] = attributeGuid;
    def["Conditions"].push_back(std::move(condition));
    return def;
}

// The middle group takes three blocks of four digits, each with its hyphen: 8 + 1 + 3 * 5 + 12 =
// 36 characters. Both ends are anchored, so braces or surrounding blanks fail.
bool TSearchDef::IsStrGuid(const std::string& text) {
    static const TPattern pattern("^[[:xdigit:]]{8}-([[:xdigit:]]{4}-){3}[[:xdigit:]]{12}$");
    return pattern.Matches(text);
}

// The scheme is optional and the host takes lower-case letters only: "a.bc/d" matches, "A.bc" does
// not, and "a.b" fails because the last part needs at least two characters. A '?' is in none of
// the character classes, so a text with a query fails.
bool TSearchDef::IsStrURL(const std::string& text) {
    static const TPattern pattern(R"(^(https?:\/\/)?([\da-z\.-]+)\.([a-z\.]{2,6})([\/\w \.-]*)*\/?$)");
    return pattern.Matches(text);
}

// Has no row for `Attribute`, whose operators depend on the attribute's type and stand in the
// other table, nor for `Class`. Look types up with `find` and expect a miss.
const TSearchOperatorTable& TSearchDef::OperatorsByConditionType() {
    static const TSearchOperatorTable table = {
        {QsConditionType::Name,
         {QsOperator::Equal, QsOperator::NotEqual, QsOperator::StartsWith, QsOperator::Contains,
          QsOperator::NotContains}},
        {QsConditionType::ModelLinks, {QsOperator::NotNull, QsOperator::Null}},
        {QsConditionType::Guid, {QsOperator::Equal}},
    };
    return table;
}

const TSearchOperatorTable& TSearchDef::OperatorsByAttributeType() {
    using namespace QsOperator;
    // The two shared sets are declared before the table because its rows copy them when it is
    // built. Ordered types add the size comparisons, textual ones the substring tests; a file can
    // only be tested for presence.
    static const std::set<TSearchConditionOperator> ordered = {Equal,          NotEqual,    Greater, Less,
                                                               GreaterOrEqual, LessOrEqual, NotNull, Null};
    static const std::set<TSearchConditionOperator> textual = {Equal,      NotEqual, NotNull,    Null,
                                                               StartsWith, Contains, NotContains};
    static const TSearchOperatorTable table = {
        {QsAttType::Number, ordered},       {QsAttType::Date, ordered},
        {QsAttType::Time, ordered},         {QsAttType::DateTime, ordered},
        {QsAttType::String, textual},       {QsAttType::Text, textual},
        {QsAttType::File, {NotNull, Null}}, {QsAttType::ObjectLink, {Equal, NotEqual, NotNull, Null}},
    };
    return table;
}

}  // namespace cvp
