#pragma once
// `TVexaCad`: the process-wide maps from a drawing element to the workspace object it shows and to
// the kind of part of that object it is (its subtype), with the set of subtypes that may be picked;
// `TPLElementDict`, an element dictionary with a value for elements it does not hold.
//
// The maps are keyed by element objects. An element that its document deletes must leave them, or
// a later element at the same address would inherit a wrong object: the room workspace removes
// every deleted element (with its sub-elements) through `RemoveFromVexaDicts`.
#include "infrastructure/uSingletonTemplate.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cvp {

class TPLElement;
class TQsObject;

enum TVexaElementSubType : std::uint8_t {
    cstNotDefined,
    cstPointAlpha,
    cstPointBeta,
    cstPointGamma,
    cstPointProbe,
    cstPointBrush,
    cstElement,
    cstFragmentVolume,
    cstPhantom,
    cstPhantomCap
};
// Bit n for member n.
using TVexaElementSubTypeSet = std::uint16_t;

template <class T>
class TPLElementDict {
public:
    explicit TPLElementDict(T aNotExistsValue) : fNotExistsValue(aNotExistsValue) {}

    T GetItem(const TPLElement* el) const {
        auto it = fDict.find(el);
        return it == fDict.end() ? fNotExistsValue : it->second;
    }
    // False (and nothing changed) when the element is present.
    bool Add(const TPLElement* el, T value) { return fDict.emplace(el, value).second; }
    void AddOrSetValue(const TPLElement* el, T value) { fDict[el] = value; }
    void Remove(const TPLElement* el) { fDict.erase(el); }
    // Every element whose value is the value leaves the map (the elements are not touched).
    void RemoveValue(const T& value) {
        std::erase_if(fDict, [&](const auto& entry) { return entry.second == value; });
    }
    bool TryGetValue(const TPLElement* el, T& value) const {
        auto it = fDict.find(el);
        if (it == fDict.end()) return false;
        value = it->second;
        return true;
    }
    bool Contains(const TPLElement* el) const { return fDict.count(el) != 0; }
    std::size_t Count() const { return fDict.size(); }
    void Clear() { fDict.clear(); }
    // The elements held (the keys).
    std::vector<const TPLElement*> Keys() const {
        std::vector<const TPLElement*> keys;
        keys.reserve(fDict.size());
        for (const auto& [el, value] : fDict) keys.push_back(el);
        return keys;
    }

private:
    std::unordered_map<const TPLElement*, T> fDict;
    T fNotExistsValue;
};

class TVexaCad : public TSingletonOf<TVexaCad> {
public:
    // cstNotDefined ... cstElement: fragment volumes, phantoms and their caps are not picked.
    static constexpr TVexaElementSubTypeSet DefaultSelectionFilter = 127;

    TQsObject* GetQsObject(const TPLElement* elem) const { return vexaQsObjectDict->GetItem(elem); }
    // True when the element's subtype is at most 15 and its bit is in the filter.
    bool CustomSelect(const TPLElement* elem) const;
    // The element and every element below it leave both maps.
    void RemoveFromVexaDicts(const TPLElement* elem);
    // What an object that is going away leaves behind: its elements (which may be gone with their
    // document already, so they are not touched) and every element mapped to it leave the maps.
    // Nothing when the maps are gone already (the end of the process).
    static void ForgetObject(const TQsObject* obj, std::initializer_list<const TPLElement*> elements);
    // No element names an object any more (the objects are going); the subtypes stay.
    static void ForgetObjects();
    // Both maps emptied, the filter back to its default.
    void Restart();

    TPLElementDict<TVexaElementSubType>& SubTypes() { return *vexaSubTypeDict; }
    TPLElementDict<TQsObject*>& Objects() { return *vexaQsObjectDict; }

    TVexaElementSubTypeSet vexaSelectionFilter = DefaultSelectionFilter;

private:
    friend class cvp::TSingleton;
    TVexaCad() = default;
    void Init() override;
    void Finalyze() override;

    std::unique_ptr<TPLElementDict<TVexaElementSubType>> vexaSubTypeDict;
    std::unique_ptr<TPLElementDict<TQsObject*>> vexaQsObjectDict;
};

TVexaElementSubType GetElementSubType(const TPLElement* el);
void SetElementSubType(const TPLElement* el, TVexaElementSubType subtype);
TQsObject* GetElementObject(const TPLElement* el);
void SetElementObject(const TPLElement* el, TQsObject* obj);

}  // namespace cvp
