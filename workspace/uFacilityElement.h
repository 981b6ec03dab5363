#pragma once
// `TFacilityElement`: a dismantlable element of the facility (equipment, pipelines, cables,
// building structures) as an `Ostrand` object, bound to the plant cells of the room's 3D model
// that show it: its cells and their leaf drawing elements, their common box, its colour and
// opacity, its fragments and the phantoms linked to it, and its primary solid-waste category.
// The client's facade creates one instance per object; the room's element search binds it to
// the model (`LoadCells`).
#include "engine/foundation/Types3D.h"
#include "workspace/uWorkspaceObject.h"

#include <optional>
#include <string>
#include <vector>

namespace cvp {

class TFacilityFragment;
class TKM3TCell;
class TPLElement;
class TPLFile;
class TQsObjSearchList;

class TFacilityElement : public TWorkspaceObject, public IFacilityElementLink {
public:
    explicit TFacilityElement(const TQsObjectArgs& args);
    ~TFacilityElement() override;

    TWorkspaceObjectKind Kind() const override { return TWorkspaceObjectKind::FacilityElement; }

    // The model document holding the cells (the base's document stays null for elements).
    TPLFile* ModelOwner() const { return FModel; }
    TPLFile* FragmentsOwner() const { return FFragmentsOwner; }
    const std::vector<TKM3TCell*>& Cells() const { return FCells; }
    const std::vector<TPLElement*>& Subelements() const { return FSubelements; }
    const TRange3D& Range() const { return FRange; }
    // The element's fragment search list (the facade's); null before `Load`.
    TQsObjSearchList* Fragments() const { return FFragments; }
    const TVector4F& Color() const { return FColor; }
    void SetColor(const TVector4F& value);
    float Alpha() const { return FAlpha; }
    void SetAlpha(float value) override;
    TWorkspaceObject* HighlightedFragment() const { return FHighlightedFragment; }
    TWorkspaceObject* EditingFragment() const { return FEditingFragment; }
    // Kept by the fragments.
    void SetHighlightedFragment(TWorkspaceObject* value) { FHighlightedFragment = value; }
    void SetEditingFragment(TWorkspaceObject* value) { FEditingFragment = value; }
    std::vector<TWorkspaceObject*>& SelectedFragments() { return FSelectedFragments; }
    const std::vector<TQsObject*>& LinkedPhantoms() const { return FLinkedPhantoms; }
    bool LinkedPointsHighlightingEnabled = false;

    // Binds the element to its cells in aOwner; fragments go to aFragmentsOwner. The caller
    // keeps the list.
    void Load(TPLFile* aOwner, TPLFile* aFragmentsOwner, const std::vector<TKM3TCell*>& aCells);
    using TWorkspaceObject::Load;
    void LoadCells(TPLFile* aOwner, TPLFile* aFragmentsOwner, const std::vector<TKM3TCell*>& aCells) override {
        Load(aOwner, aFragmentsOwner, aCells);
    }
    bool HasActiveFragment() const override;
    void RefreshFragments() override;
    // "Поиск фрагментов " and the element's GUID.
    std::string FragmentsAlias() const;

    void QsRefresh() override;
    void Select(bool aSelect) override;
    void SetSelected(bool Value) override;
    void SetFocused(bool Value) override;
    void Draw(IView* aView, const TVector4F& aColor) override;

    // The phantoms below the radiation-situation object that are linked to this element.
    void GetPhantoms(std::vector<TQsObject*>& aList);
    // The element's fragments whose boxes cross another fragment's box, each once.
    void CheckCollisions(std::vector<TFacilityFragment*>* aCollidingFragments);
    // Works out the primary solid-waste category and writes it with its nuclide kind.
    void UpdateSolidWasteCategory();
    void LinkedPhantomsAdd(TQsObject* aPhantom);
    void LinkedPhantomsRemove(TQsObject* aPhantom);

private:
    void CollectLeaves(TPLElement* element);

    TWorkspaceObject* FHighlightedFragment = nullptr;
    TWorkspaceObject* FEditingFragment = nullptr;
    std::vector<TWorkspaceObject*> FSelectedFragments;
    TPLFile* FModel = nullptr;
    TPLFile* FFragmentsOwner = nullptr;
    std::vector<TKM3TCell*> FCells;
    std::vector<TPLElement*> FSubelements;
    TRange3D FRange;
    TQsObjSearchList* FFragments = nullptr;  // the facade's
    TVector4F FColor{1, 1, 1, 0};
    float FAlpha = 1;
    std::vector<TQsObject*> FLinkedPhantoms;
};

// The search definition of the phantoms linked to an object: below the radiation-situation
// object, of the class phantom, whose link attribute points at the object; absent when a GUID
// text is not a GUID.
std::optional<TQsJson> LinkedPhantomsSearch(const std::string& radioSituation, const std::string& phantomCls,
                                            const std::string& linkAtt, const std::string& objectGuid);
// Runs that search for the object (an element or a fragment) through the facade; raises on failure.
std::vector<TQsObject*> FindLinkedPhantoms(const std::string& objectGuid);

}  // namespace cvp
