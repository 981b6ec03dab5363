/*
 * Ties a facility object of the information system to the model cells that show it and forwards
 * selection, focus, colour and opacity to them. `Load` comes first: it fills the cell and leaf
 * lists, the common box and the fragment list, and the selection, focus, colour and opacity
 * setters do nothing until it has finished. Selection reaches the shared `WorkspaceSelection()` in
 * two forms, the cells as drawing elements and the object itself. Fragments live in a facade
 * search list found by alias, which the collision check and the active-fragment test walk.
 */
#include "workspace/uFacilityElement.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/KM3TCell.h"
#include "engine/elements/PLComplexElement.h"
#include "infosystem/uOstrand.h"
#include "infosystem/uQsObjectList.h"
#include "infosystem/uQsSearchDef.h"
#include "infrastructure/CvLogs.h"
#include "platform/Format.h"
#include "workspace/CollisionFunctions.h"
#include "workspace/FacilityElementClasses.h"
#include "workspace/uCvCad.h"
#include "workspace/uCvSearchClasses.h"
#include "workspace/uCvWorkspaceSelection.h"
#include "workspace/uFacilityFragment.h"
#include "workspace/uFacilitySolidWasteCategory.h"
#include "workspace/uSearchStrings.h"

#include <algorithm>

namespace cvp {

namespace {

const char* BoolText(bool v) { return v ? "-1" : "0"; }

// Compares pointers, not contents, and keeps the order of first insertion; the search is linear.
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

std::optional<TQsJson> LinkedPhantomsSearch(const std::string& radioSituation, const std::string& phantomCls,
                                            const std::string& linkAtt, const std::string& objectGuid) {
    for (const std::string* g : {&radioSituation, &phantomCls, &linkAtt, &objectGuid})
        if (!TSearchDef::IsStrGuid(*g)) return std::nullopt;
    std::optional<TQsJson> def = TSearchDef::ByRootObjAndClassGuids(radioSituation, phantomCls);
    if (!def) return std::nullopt;
    TQsJson link = TSearchDef::GetConditionItem(QsConditionType::Attribute, 1, QsOperator::Nested, lNone, TQsVariant());
    // The nested condition carries its own `Conditions` array, so the `Value` key made from the
    // empty variant is taken out.
    link.erase("Value");
    link["Attribute"] = linkAtt;
    link["Conditions"] =
        TQsJson::array({TSearchDef::GetConditionItem(QsConditionType::Guid, 0, QsOperator::Equal, lNone, objectGuid)});
    (*def)["Conditions"].push_back(std::move(link));
    return def;
}

std::vector<TQsObject*> FindLinkedPhantoms(const std::string& objectGuid) {
    TOstrandGuard guard;
    TQsObject* radio = Ostrand().GetQsObject("RadioSituation");
    TQsCls* phantom = Ostrand().GetCls("phantom");
    TQsAtt* link = Ostrand().GetAtt("elementsOrFragmentsOIAE");
    if (!radio || !phantom || !link) throw Exception("Нет ключей схемы данных для поиска фантомов");
    std::optional<TQsJson> def =
        LinkedPhantomsSearch(radio->guidText(), phantom->guidText(), link->guidText(), objectGuid);
    if (!def) throw Exception("Не GUID в определении поиска фантомов");
    std::vector<TQsObject*> out;
    // The result list is freed on return and only its object pointers are copied out; a null
    // result gives an empty vector, not an error.
    std::unique_ptr<TQsObjSearchList> found = Ostrand().QsGetQsObjectListBySearch(*def, false);
    if (found)
        for (TQsObject* o : *found) out.push_back(o);
    return out;
}

void RegisterFacilityElementClasses() {
    for (const std::string& key : ElementClassKeys())
        Ostrand().RegisterCustomQsObjectClass(TQsObjectClass::Of<TFacilityElement>(), key, {}, {});
}

TFacilityElement::TFacilityElement(const TQsObjectArgs& args) : TWorkspaceObject(args) {
    FLoaded = false;
    LinkedPointsHighlightingEnabled = false;
}

TFacilityElement::~TFacilityElement() = default;

// The GUID keeps the alias unique per element; `Load` uses the same text to look the list up and
// to register it.
std::string TFacilityElement::FragmentsAlias() const { return "Поиск фрагментов " + guidText(); }

// Descends to the drawing elements that have no children: a cell holding A and a complex of B and
// C adds A, B, C. A complex element with no children counts as a leaf itself.
void TFacilityElement::CollectLeaves(TPLElement* element) {
    auto* complex = dynamic_cast<TPLComplexElement*>(element);
    if (complex && complex->Count() > 0) {
        for (int i = 0; i < complex->Count(); ++i) CollectLeaves(complex->GetSubElement(i));
        return;
    }
    AddOnce(FSubelements, element);
}

void TFacilityElement::Load(TPLFile* aOwner, TPLFile* aFragmentsOwner, const std::vector<TKM3TCell*>& aCells) {
    FModel = aOwner;
    FFragmentsOwner = aFragmentsOwner;
    FCells = aCells;
    // inverted: each minimum at the document's maximum, each maximum at its minimum
    const TRange3D doc = aOwner ? aOwner->GetRange() : TRange3D{};
    // Starting inverted lets the first cell replace every bound. With a document X range of 0..100
    // and cells at 10..20 and 15..40, Xmin goes 100, 10, 10 and Xmax goes 0, 20, 40. Without cells
    // the box stays inverted.
    FRange = {doc.Xmax, doc.Ymax, doc.Zmax, doc.Xmin, doc.Ymin, doc.Zmin};
    for (TKM3TCell* cell : FCells) {
        SetElementObject(cell, this);
        SetElementSubType(cell, cstElement);
        CollectLeaves(cell);
        const TRange3D& r = cell->Range();
        FRange.Xmin = std::min(FRange.Xmin, r.Xmin);
        FRange.Ymin = std::min(FRange.Ymin, r.Ymin);
        FRange.Zmin = std::min(FRange.Zmin, r.Zmin);
        FRange.Xmax = std::max(FRange.Xmax, r.Xmax);
        FRange.Ymax = std::max(FRange.Ymax, r.Ymax);
        FRange.Zmax = std::max(FRange.Zmax, r.Zmax);
    }
    {
        TOstrandGuard guard;
        const std::string alias = FragmentsAlias();
        // The list is looked up before anything is registered, so a later `Load` of the same
        // element reuses its search class; after a registration the same lookup is repeated to get
        // the list.
        FFragments = dynamic_cast<TQsObjSearchList*>(Ostrand().GetQsObjectList(alias));
        if (!FFragments) {
            TQsCls* cls = Ostrand().GetCls("FragmentOfNFElement");
            if (!cls) throw Exception("Не найден класс схемы данных \"FragmentOfNFElement\"");
            std::optional<TQsJson> def = TSearchDef::ByRootObjAndClassGuids(guidText(), cls->guidText());
            if (!def) throw Exception("Не GUID: \"" + guidText() + "\"");
            Ostrand().RegisterCustomQsObjectSearchClass(TQsObjSearchClass::Of<TSearchFragments>(), alias, def->dump(),
                                                        "");
            FFragments = dynamic_cast<TQsObjSearchList*>(Ostrand().GetQsObjectList(alias));
        }
    }
    // Done for a list found ready as well as for a new one, so that it works with the fragments
    // document of this call.
    if (auto* fragments = dynamic_cast<TSearchFragments*>(FFragments)) fragments->Init(FFragmentsOwner);
    if (!FSubelements.empty()) {
        // The first leaf stands for the whole element; with no leaves the colour and opacity keep
        // their earlier values.
        FColor = FSubelements.front()->ColorValue();
        FAlpha = FSubelements.front()->AlphaValue();
    }
    FLoaded = true;
}

// A fragment counts as active when it is highlighted, selected or focused. The focused object is
// matched by pointer against this element's own list, so focus on another element's fragment does
// not count.
bool TFacilityElement::HasActiveFragment() const {
    if (FHighlightedFragment || !FSelectedFragments.empty()) return true;
    TCvWorkspaceSelection* selection = WorkspaceSelection();
    if (!selection || !selection->FocusedObject() || !FFragments) return false;
    for (TQsObject* f : *FFragments)
        if (f == selection->FocusedObject()) return true;
    return false;
}

void TFacilityElement::RefreshFragments() {
    if (FFragments) FFragments->QsRefresh();
}

void TFacilityElement::QsRefresh() {
    TTraceRec trace = Log::TraceMethod("TFacilityElement.QsRefresh(" + guidText() + ")");
    TWorkspaceObject::QsRefresh();
    RefreshFragments();
}

// Passes on the cells alone; the object lists of the selection are changed by the callers,
// `SetSelected` and `SetFocused`.
void TFacilityElement::Select(bool aSelect) {
    TCvWorkspaceSelection* selection = WorkspaceSelection();
    if (!selection) return;
    for (TKM3TCell* cell : FCells) selection->SelectElement(cell, aSelect);
}

void TFacilityElement::SetSelected(bool Value) {
    if (!FLoaded) return;
    TTraceRec trace = Log::TraceMethod("TFacilityElement.SetSelected(" + guidText() + ", " + BoolText(Value) + ")");
    Select(Value);
    if (TCvWorkspaceSelection* selection = WorkspaceSelection()) selection->SelectObject(this, Value);
    TWorkspaceObject::SetSelected(Value);
}

void TFacilityElement::SetFocused(bool Value) {
    if (!FLoaded) return;
    TTraceRec trace = Log::TraceMethod("TFacilityElement.SetFocused(" + guidText() + ", " + BoolText(Value) + ")");
    TCvWorkspaceSelection* selection = WorkspaceSelection();
    if (Value) {
        // Gaining focus also selects the element, but losing it below leaves the cells and the
        // object selected.
        Select(true);
        if (selection) {
            selection->SetFocusedObject(this);
            selection->SelectObject(this, true);
        }
    } else if (selection) {
        selection->SetFocusedObject(nullptr);
    }
    TWorkspaceObject::SetFocused(Value);
    // The grips are collected after the base call because the base clears them.
    if (Value)
        if (TCADApplication* app = CADApplication())
            for (TKM3TCell* cell : FCells) cell->GetHandles(app->Handles);
}

void TFacilityElement::Draw(IView* aView, const TVector4F& aColor) {
    for (TPLElement* sub : FSubelements) DrawElementInColor(aView, sub, aColor);
}

void TFacilityElement::SetColor(const TVector4F& value) {
    if (!FLoaded) return;
    TTraceRec trace = Log::TraceMethod("TFacilityElement.SetColor(" + guidText() + ")");
    FColor = value;
    for (TPLElement* sub : FSubelements) sub->SetColorValue(value);
}

// The value is kept beside the leaves' own because fragments read it back through `Alpha()` to dim
// the element and restore it later.
void TFacilityElement::SetAlpha(float value) {
    if (!FLoaded) return;
    FAlpha = value;
    for (TPLElement* sub : FSubelements) sub->SetAlphaValue(value);
}

void TFacilityElement::GetPhantoms(std::vector<TQsObject*>& aList) {
    TTraceRec trace = Log::TraceMethod("TFacilityElement.GetPhantoms");
    // Cleared before the search, so the caller is left with an empty list when it raises.
    aList.clear();
    try {
        aList = FindLinkedPhantoms(guidText());
    } catch (const std::exception& e) {
        Log::Exception("TFacilityElement.GetPhantoms", &e);
        throw Exception(Format("Ошибка. Не удалось загрузить фантомы для элемента \"%s\"", name()));
    }
}

void TFacilityElement::CheckCollisions(std::vector<TFacilityFragment*>* aCollidingFragments) {
    if (!aCollidingFragments) return;
    TTraceRec trace = Log::TraceMethod("TFacilityElement.CheckCollisions");
    aCollidingFragments->clear();
    if (!FFragments) return;
    // Every object is cast before any pair is compared, so a foreign object in the list raises
    // while the result is still empty.
    std::vector<TFacilityFragment*> fragments;
    for (TQsObject* o : *FFragments) {
        auto* f = dynamic_cast<TFacilityFragment*>(o);
        if (!f)
            throw Exception(Format("Объект \"%s\" в списке фрагментов элемента \"%s\" не является фрагментом",
                                   o ? o->name() : std::string("[nil]"), name()));
        fragments.push_back(f);
    }
    auto slab = [](TFacilityFragment* f) {
        return TCollisionSlab{f->XVertex(), f->YVertex(), f->ZVertex(), f->Origin()};
    };
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        // A fragment without a box is left out, since its missing points would read as zero
        // vectors and give a false slab.
        if (!fragments[i]->HasGeometry()) continue;
        // Starting at i + 1 tests each pair once: four fragments give six tests. If the first
        // crosses the second and the third, `AddOnce` still lists the first a single time.
        for (std::size_t j = i + 1; j < fragments.size(); ++j) {
            if (!fragments[j]->HasGeometry()) continue;
            if (SlabsIntersect(slab(fragments[i]), slab(fragments[j]))) {
                AddOnce(*aCollidingFragments, fragments[i]);
                AddOnce(*aCollidingFragments, fragments[j]);
            }
        }
    }
}

void TFacilityElement::UpdateSolidWasteCategory() {
    TQsObject* category = nullptr;
    TQsObject* nuclide = nullptr;
    // Runs before `BeginUpdate`, so an exception here leaves no update open. Pointers that it
    // leaves null are written to the links as null.
    TSolidWasteCategoryFinder::Calculate(this, category, nuclide);
    BeginUpdate();
    try {
        SetQsObjectLink("estimatedPrimaryWasteCategory", category);
        SetQsObjectLink("calculatedCategoryNuclide", nuclide);
    } catch (...) {
        // Drops the open update, so that the category is not stored without its nuclide, and then
        // passes the exception on.
        AbortUpdate();
        throw;
    }
    EndUpdate();
}

// Holds bare pointers without owning them; adding a phantom twice or removing an absent one
// changes nothing.
void TFacilityElement::LinkedPhantomsAdd(TQsObject* aPhantom) { AddOnce(FLinkedPhantoms, aPhantom); }

void TFacilityElement::LinkedPhantomsRemove(TQsObject* aPhantom) {
    FLinkedPhantoms.erase(std::remove(FLinkedPhantoms.begin(), FLinkedPhantoms.end(), aPhantom), FLinkedPhantoms.end());
}

}  // namespace cvp
