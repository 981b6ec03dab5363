#pragma once
// The facade of the information-system client. So far: `TEntityHelper`, the store
// of one kind of entity (classes, attributes, objects, models, ...) with lookups
// by alias and the binding of required data-scheme constants.
#include "infosystem/QsText.h"
#include "infosystem/uAdditionalGenerics.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace cvp {

// A default alias (GUID text) that another entity of the same store holds already.
CVP_DECLARE_EXCEPTION(EEntityAliasError, Exception);

// How the stores of one entity kind differ. Each entity type specialises it:
//   GuidAlias, NameAlias  default aliases that AddEntity registers;
//   Removable             RemoveEntity allowed;
//   RequiredConsts        ResolveRequiredConst and SetRequiredConstValues allowed;
//   GuidText(e), Name(e)  the entity's identity and name as texts.
template <typename T>
struct TEntityKindTraits;

// The required-constant names compare without regard to case.
using TRequiredConstsDict = std::map<std::string, std::string, TQsCaseInsensitiveLess>;

template <typename T>
class TEntityHelper {
public:
    using Traits = TEntityKindTraits<T>;

    // The entity registered under exactly this alias (case-sensitive), or nullptr.
    T* GetEntity(const std::string& alias) const {
        auto it = fAliases.find(alias);
        return it == fAliases.end() ? nullptr : it->second;
    }

    // Takes ownership and registers the default aliases.
    T* AddEntity(std::unique_ptr<T> entity) {
        T* raw = entity.get();
        fEntities.push_back(std::move(entity));
        AddAlias(raw, std::string());
        return raw;
    }

    // A non-empty alias points to the entity, whichever entity held it before;
    // an empty one registers the default aliases. A GUID alias held by another
    // entity is an error; a name alias held by another entity stays with the first
    // one, so that two entities of one name do not break the store.
    void AddAlias(T* entity, const std::string& alias) {
        if (!alias.empty()) {
            fAliases[alias] = entity;
            fAliasDict.AddValue(entity, alias);
            return;
        }
        if constexpr (Traits::GuidAlias) {
            std::string guid = Traits::GuidText(*entity);
            auto [it, added] = fAliases.emplace(guid, entity);
            if (!added && it->second != entity)
                throw EEntityAliasError("Duplicates not allowed: " + guid);
            if (added)
                fAliasDict.AddValue(entity, guid);
        }
        if constexpr (Traits::NameAlias) {
            std::string name = Traits::Name(*entity);
            if (fAliases.emplace(name, entity).second)
                fAliasDict.AddValue(entity, name);
        }
    }

    // Drops every alias registered for the entity, also those later given to
    // another entity, and frees the entity.
    void RemoveEntity(T* entity) {
        static_assert(Traits::Removable, "entities of this kind are not removed one by one");
        if (const auto* aliases = fAliasDict.TryGetValue(entity)) {
            for (const auto& alias : *aliases)
                fAliases.erase(alias);
            fAliasDict.Remove(entity);
        }
        auto it = std::find_if(fEntities.begin(), fEntities.end(),
                               [entity](const std::unique_ptr<T>& e) { return e.get() == entity; });
        if (it != fEntities.end())
            fEntities.erase(it);
    }

    // Binds a constant to the entity its value names: the whole value, or the
    // first of its "|"-separated alternatives that names an entity.
    bool ResolveRequiredConst(const std::string& constName, const std::string& value) {
        static_assert(Traits::RequiredConsts, "this store has no required constants");
        if (T* entity = GetEntity(value)) {
            AddAlias(entity, constName);
            return true;
        }
        std::size_t start = 0;
        while (start <= value.size()) {
            std::size_t bar = value.find('|', start);
            std::string alternative =
                value.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (T* entity = GetEntity(alternative)) {
                AddAlias(entity, value);
                AddAlias(entity, constName);
                return true;
            }
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return false;
    }

    // One value per required name, in the order of the names list.
    void SetRequiredConstValues(const std::vector<std::string>& values) {
        static_assert(Traits::RequiredConsts, "this store has no required constants");
        if (values.size() < fRequiredConstsKeysList.size())
            throw Exception("SetRequiredConstValues: " + std::to_string(values.size()) + " values for " +
                            std::to_string(fRequiredConstsKeysList.size()) + " names");
        for (std::size_t i = 0; i < fRequiredConstsKeysList.size(); ++i)
            fRequiredConstsDict[fRequiredConstsKeysList[i]] = values[i];
    }

    // Declares a required constant; a name already declared (in any case) is kept once.
    void AddRequiredConstName(const std::string& name) {
        for (const auto& known : fRequiredConstsKeysList)
            if (utf8::SameText(known, name))
                return;
        fRequiredConstsKeysList.push_back(name);
    }
    const std::vector<std::string>& RequiredConstsKeysList() const { return fRequiredConstsKeysList; }
    const TRequiredConstsDict& RequiredConstsDict() const { return fRequiredConstsDict; }

    // The aliases registered for an entity, in the order of registration.
    std::vector<std::string> AliasesOf(T* entity) const {
        const auto* aliases = fAliasDict.TryGetValue(entity);
        return aliases ? *aliases : std::vector<std::string>();
    }

    const std::vector<std::unique_ptr<T>>& Entities() const { return fEntities; }

    // Frees every entity and forgets the aliases and the constant values; the
    // names of required constants stay.
    void Clear() {
        fAliases.clear();
        fAliasDict.Clear();
        fEntities.clear();
        fRequiredConstsDict.clear();
    }

private:
    std::vector<std::unique_ptr<T>> fEntities;
    std::unordered_map<std::string, T*> fAliases;
    TRequiredConstsDict fRequiredConstsDict;
    std::vector<std::string> fRequiredConstsKeysList;
    TDictionaryTListOfValues<T*, std::string> fAliasDict;
};

} // namespace cvp
