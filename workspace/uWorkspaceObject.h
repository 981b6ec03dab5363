#pragma once
// `TWorkspaceObject`: the base of every `Ostrand` object that the room workspace shows through
// drawing elements (facility elements, fragments, phantoms, measurement points). It adds the
// document holding the object's elements, the loaded, focused and selected flags, the link to the
// room, and six operations through which the workspace and its commands select, load, remove,
// relayer, label and draw an object without knowing its kind. Deleting such an object from the
// information system first announces it on the bus (message type `TWorkspaceObject`, the object
// itself), so that the workspace selection can drop it.
//
// `IFacilityElementLink` and `IFacilityFragmentLink`: what the room's searches and the workspace
// need of a facility element and of a fragment; those classes implement them.
#include "engine/foundation/Types3D.h"
#include "engine/geometry/P_Geometry.h"
#include "infosystem/uQsObject.h"

#include <functional>
#include <string>
#include <vector>

namespace cvp {

class IView;
class TKM3TCell;
class TPLElement;
class TPLFile;

// An operation a workspace class must supply and did not.
// A workspace kind that leaves out an operation raises EAbstractError (engine/geometry/P_Geometry.h).

enum class TWorkspaceObjectKind { Other, FacilityElement, Fragment, MeasurePoint, Phantom };

class TWorkspaceObject : public TQsObject {
public:
    explicit TWorkspaceObject(const TQsObjectArgs& args) : TQsObject(args) {}

    // The kind the workspace selection files the object under.
    virtual TWorkspaceObjectKind Kind() const { return TWorkspaceObjectKind::Other; }

    TPLFile* Owner() const { return FOwner; }
    bool Loaded() const { return FLoaded; }
    bool Selected() const { return FSelected; }
    bool Focused() const { return FFocused; }
    // The object linked through "site"; null without a link.
    TQsObject* Room();
    void SetRoom(TQsObject* room);

    // Stores the flag; derived classes (de)select their elements first and call this last.
    virtual void SetSelected(bool Value) { FSelected = Value; }
    // Stores the flag (true also selects), then clears the engine's element handles.
    virtual void SetFocused(bool Value);
    // Sets the selected flag without anything else (the selection command's pick reading).
    void MarkSelected(bool Value) { FSelected = Value; }

    // The operations each kind supplies; the base raises EAbstractError.
    virtual void Select(bool aSelect);
    virtual void Load(TPLFile* aOwner);
    virtual void RemoveFromFile();
    virtual void SetLayers();
    virtual void FitCallout(IView* aView, TPLFile* aWorkSpace);
    virtual void Draw(IView* aView, const TVector4F& aColor);

    // Announces the object on the bus, then deletes it in the information system.
    void DeleteFromQS() override;

    // baseUrl + "/objects?id=" + the GUID (percent-encoded); empty for an object named
    // "Collection Item" or when the base URL is not an http or https address.
    std::string WebPageUrl() const;
    // Opens WebPageUrl in the browser; false when there is none or the browser did not start.
    bool GoToWebPage() const;
    // Replaces how a web page is opened (unset: "xdg-open" with the address as its one argument).
    static void SetWebPageOpener(std::function<bool(const std::string& url)> opener);

protected:
    // Selection and focus of an object shown by one drawing element (a phantom's body, a point's
    // symbol), nothing while it is not loaded: traced under the class name, `Select`, reported to
    // the workspace selection, then the flag; focus also makes the object the selection's focused
    // one and puts the element's grips into the application's handles.
    void SetSelectedShownBy(const char* cls, bool Value);
    void SetFocusedShownBy(const char* cls, TPLElement* element, bool Value);
    // Sets the value or link and, outside an update batch, sends it at once.
    void WriteValue(const std::string& alias, const TQsVariant& value);
    void WriteLink(const std::string& alias, TQsObject* value);

    TPLFile* FOwner = nullptr;  // not owned
    bool FLoaded = false;
    bool FFocused = false;
    bool FSelected = false;
};

class IFacilityElementLink {
public:
    virtual ~IFacilityElementLink() = default;
    // Binds the element to the model cells that show it (the caller keeps the list).
    virtual void LoadCells(TPLFile* aOwner, TPLFile* aFragmentsOwner, const std::vector<TKM3TCell*>& aCells) = 0;
    virtual void SetAlpha(float aAlpha) = 0;
    // The element has a highlighted fragment, or one that is focused or selected, or the selection's
    // focused object: it is drawn transparent while fragments are shown.
    virtual bool HasActiveFragment() const = 0;
    // Reruns the search of the element's fragments.
    virtual void RefreshFragments() = 0;
};

// What a fragment's search list needs of a facility fragment; the fragment class implements it.
class IFacilityFragmentLink {
public:
    virtual ~IFacilityFragmentLink() = default;
    virtual std::string FragmentName() const = 0;
    // The facility element the fragment belongs to; null when unknown.
    virtual TWorkspaceObject* ParentObj() const = 0;
    // The fragment's own colour, in which the selection draws it.
    virtual const TVector4F& HighlightColor() const = 0;
    virtual bool InEdit() const = 0;
    virtual void SetInEdit(bool Value) = 0;
};

// Draws the element once into the view in the colour, opaque, and restores its colour and alpha.
// Nothing without an element or a view.
void DrawElementInColor(IView* aView, TPLElement* aElement, const TVector4F& aColor);

}  // namespace cvp
