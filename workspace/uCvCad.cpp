/*
 * Keeps two side tables keyed by drawing element, one giving its subtype and one its data object,
 * plus a bit filter that decides which subtypes can be selected. Init must run before any lookup,
 * since the tables do not exist before it or after Finalyze.
 */
#include "workspace/uCvCad.h"

#include "engine/elements/PLComplexElement.h"

namespace cvp {

void TVexaCad::Init() {
    TSingleton::Init();
    vexaSubTypeDict = std::make_unique<TPLElementDict<TVexaElementSubType>>(cstNotDefined);
    vexaQsObjectDict = std::make_unique<TPLElementDict<TQsObject*>>(nullptr);
    vexaSelectionFilter = DefaultSelectionFilter;
}

void TVexaCad::Finalyze() {
    vexaSubTypeDict.reset();
    vexaQsObjectDict.reset();
    TSingleton::Finalyze();
}

void TVexaCad::Restart() {
    Finalyze();
    Init();
}

// Bit n of the filter stands for subtype n: subtype 3 tests mask 8. The bound comes first, so
// values above 15, and negative ones turned unsigned, are refused without shifting.
bool TVexaCad::CustomSelect(const TPLElement* elem) const {
    const unsigned subtype = vexaSubTypeDict->GetItem(elem);
    return subtype <= 15 && (vexaSelectionFilter & (1u << subtype)) != 0;
}

// Goes down through nested complex elements, so that no part keeps an entry; ForgetObject handles
// just the elements it is given.
void TVexaCad::RemoveFromVexaDicts(const TPLElement* elem) {
    if (!elem) return;
    vexaSubTypeDict->Remove(elem);
    vexaQsObjectDict->Remove(elem);
    if (const auto* complex = dynamic_cast<const TPLComplexElement*>(elem))
        for (int i = 0; i < complex->Count(); ++i) RemoveFromVexaDicts(complex->GetSubElement(i));
}

void TVexaCad::ForgetObject(const TQsObject* obj, std::initializer_list<const TPLElement*> elements) {
    if (!TSingleton::HasInstance<TVexaCad>()) return;
    TVexaCad& cad = GetInstance();
    for (const TPLElement* e : elements) {
        if (!e) continue;
        cad.vexaSubTypeDict->Remove(e);
        cad.vexaQsObjectDict->Remove(e);
    }
    // Also drops entries of elements not in the list that still point to this object.
    if (obj) cad.vexaQsObjectDict->RemoveValue(const_cast<TQsObject*>(obj));
}

void TVexaCad::ForgetObjects() {
    if (!TSingleton::HasInstance<TVexaCad>()) return;
    // Only the object links go; the subtypes stay, so selection by filter keeps working.
    GetInstance().vexaQsObjectDict->Clear();
}

TVexaElementSubType GetElementSubType(const TPLElement* el) { return TVexaCad::GetInstance().SubTypes().GetItem(el); }
void SetElementSubType(const TPLElement* el, TVexaElementSubType subtype) {
    TVexaCad::GetInstance().SubTypes().AddOrSetValue(el, subtype);
}
TQsObject* GetElementObject(const TPLElement* el) { return TVexaCad::GetInstance().GetQsObject(el); }
void SetElementObject(const TPLElement* el, TQsObject* obj) {
    TVexaCad::GetInstance().Objects().AddOrSetValue(el, obj);
}

}  // namespace cvp
