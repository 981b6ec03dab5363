/*
 * Finds the element table an element belongs to and, in reverse, the element classes a table
 * holds, from rules kept as information-system objects. Every child of the rules root becomes one
 * rule, whose rows pair a link attribute and its required value with a table. A lookup turns the
 * element into a rule name, then tries that rule's rows in order. The rules point straight at
 * information-system objects, so a holder listening on the message bus drops them when those
 * objects go away, and the next request reads them again.
 */
#include "planner/model/CvP.APP.OIAETablesRules.h"

#include "infosystem/uEntities.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsCustomTypes.h"
#include "infosystem/uQsDataScheme.h"
#include "infosystem/uQsObject.h"
#include "infosystem/uQsObjectList.h"
#include "infrastructure/MessageBus2.h"

#include <mutex>
#include <stdexcept>

namespace cvp {

namespace {

// The GUID of attribute `anAllocationTable`, found on the first rule read.
std::string& AllocationTableAttr() {
    static std::string guid;
    return guid;
}

class TRulesHolder {
public:
    TRulesHolder() {
        MessageBus().Subscribe<TQsAuthDisconnectNotify>(this, &TRulesHolder::OnDisconnect);
        MessageBus().Subscribe<TOstrandConstInitNotify>(this, &TRulesHolder::OnConstInit);
    }
    ~TRulesHolder() { MessageBus().Unsubscribe(this); }

    TOIAETablesRules& Get() {
        TOstrandGuard guard;  // the facade's lock first, as for a drop during a disconnection
        std::lock_guard<std::recursive_mutex> lock(fLock);
        if (!fRules) fRules = std::make_unique<TOIAETablesRules>();
        return *fRules;
    }

private:
    // The attribute GUID goes together with the rules, so the next read resolves both against the
    // same connection.
    void Drop() {
        std::lock_guard<std::recursive_mutex> lock(fLock);
        fRules.reset();
        AllocationTableAttr().clear();
    }
    void OnDisconnect(TMessageBus2&, const TQsAuthDisconnectNotify&) { Drop(); }
    void OnConstInit(TMessageBus2&, const TOstrandConstInitNotify&) { Drop(); }

    std::recursive_mutex fLock;
    std::unique_ptr<TOIAETablesRules> fRules;
};

// Tries the lookup by constant name first and resolves the GUID from the data scheme only when
// that finds nothing; the result is never null, since a missing root raises.
TQsObject* RulesRoot() {
    if (TQsObject* root = Ostrand().GetQsObject("OIAETablesRules")) return root;
    // Raises the data-scheme error when the constant is unknown.
    std::string guid = DataSchemeObjects()["OIAETablesRules"];
    TQsObject* root = Ostrand().QsGetQsObject(guid);
    if (!root) throw std::runtime_error("Объект \"OIAETablesRules\" не найден");
    return root;
}

}  // namespace

TOIAETablesRules::TTable::TTable(TQsObject* ARule) : Rule(ARule) {
    std::string& allocationAttr = AllocationTableAttr();
    if (allocationAttr.empty()) {
        TQsAtt* att = Ostrand().GetAtt("anAllocationTable");
        if (!att) (void)DataSchemeAttributes()["anAllocationTable"];  // the data-scheme error
        if (att) allocationAttr = att->guidText();
    }
    Unallocated = ARule->GetQsObjectLink("anOIAEUnallocated");
    TQsObjCollectionObjects* rows = ARule->GetObjectsCollection("anOIAERules");
    if (!rows) return;
    for (TQsObject* item : rows->list()) {
        // The condition of a row is the first attribute, other than the allocation one, whose link
        // is filled; the break ignores further links, and an item without such a link gives no
        // row.
        for (const std::string& attr : item->GetAttValueAliases()) {
            if (attr == allocationAttr) continue;
            TQsObject* value = item->GetQsObjectLink(attr);
            if (!value) continue;
            auto row = std::make_unique<TTableProperties>();
            row->Attr = attr;
            row->Value = value;
            row->Table = allocationAttr.empty() ? nullptr : item->GetQsObjectLink(allocationAttr);
            Properties.push_back(std::move(row));
            break;
        }
    }
}

TOIAETablesRules::TOIAETablesRules() {
    TOstrandGuard guard;
    TQsObject* root = RulesRoot();
    for (TQsObject* rule : root->childrens()) {
        auto table = std::make_unique<TTable>(rule);
        TTable* raw = table.get();
        // The map owns the table on the heap, so the raw pointer kept in fOrder stays valid as
        // more rules are inserted.
        if (!FTables.emplace(rule->name(), std::move(table)).second)
            throw std::invalid_argument("Правило распределения \"" + rule->name() + "\" задано дважды");
        fOrder.push_back(raw);
    }
}

std::string TOIAETablesRules::RuleNameOf(TQsObject* AObj) {
    TQsCls* cls = AObj->cls();
    TQsCls* equipment = Ostrand().GetCls("Equipment");
    // Equipment is governed by the name of its linked equipment class; without that attribute or
    // link it falls back to the name of its own class.
    if (cls && equipment && cls == equipment) {
        if (AObj->GetAtt("equipmentClass"))
            if (TQsObject* equipmentClass = AObj->GetQsObjectLink("equipmentClass")) return equipmentClass->name();
    }
    return cls ? cls->name() : std::string();
}

TQsObject* TOIAETablesRules::GetTable(TQsObject* AObj) const {
    if (!AObj) return nullptr;
    TOstrandGuard guard;
    auto found = FTables.find(RuleNameOf(AObj));
    if (found == FTables.end()) return nullptr;
    const TTable& rule = *found->second;
    // The first matching row wins, so row order matters. GetAtt is asked first because elements
    // under one rule need not have each row's attribute. When no row matches, the rule's
    // unallocated table is the answer.
    for (const auto& row : rule.Properties)
        if (AObj->GetAtt(row->Attr) && AObj->GetQsObjectLink(row->Attr) == row->Value) return row->Table;
    return rule.Unallocated;
}

std::vector<TQsCls*> TOIAETablesRules::GetObjectClasses(TQsObject* ATable) const {
    std::vector<TQsCls*> result;
    if (!ATable) return result;
    TOstrandGuard guard;
    for (const TTable* rule : fOrder) {
        const TTableProperties* match = nullptr;
        for (const auto& row : rule->Properties)
            if (row->Table == ATable) {
                match = row.get();
                break;
            }
        // A rule with a row for this table adds the class of that row's value object, and its
        // unallocated table is then not looked at.
        if (match) {
            if (match->Value && match->Value->cls()) result.push_back(match->Value->cls());
            continue;
        }
        if (rule->Unallocated == ATable) {
            for (const auto& cls : Ostrand().clss())
                if (cls->name() == ATable->name()) {
                    result.push_back(cls.get());
                    return result;
                }
        }
    }
    return result;
}

TOIAETablesRules& GetOIAETablesRules() {
    static TRulesHolder holder;
    return holder.Get();
}

}  // namespace cvp
