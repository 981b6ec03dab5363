#pragma once
// The content layers of the application: what a view shows and what a user can point at. The
// element layer draws, locates, selects, deletes and recolours the elements of the open documents;
// the auxiliary layer draws and edits what belongs to no document (the editing grips of the
// selection, the fence, the local origin). Both pick through the view's region pick and are handed
// to the application object through the content seam; the point-cloud layer is the inert base.
#include "engine/app/application/ElementPlace.h"
#include "engine/app/seams/ContentSeam.h"
#include "engine/foundation/Types3D.h"

#include <optional>
#include <functional>

namespace cvp {

class IView;
class TCADApplication;
class TClipVolume;
class TPLElement;
class TPLHandle;

// What the layers ask of a view beyond the engine's view seam (the view windows offer it).
class IViewPicking {
public:
    virtual ~IViewPicking() = default;
    virtual TSelectionBuffer SelectRegion(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                          std::int32_t maxCount, bool constructionMode, bool nearest) = 0;
    virtual TFenceVolume CalcFenceVolume(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const = 0;
    virtual void SetClipping(const TFrustumVolume& planes, bool on) = 0;
    virtual void DrawFence(const TFence& F, std::uint16_t LinePattern, std::uint8_t linewidth) = 0;
    virtual void DrawLOrigin(const TVector3D& position) = 0;
    virtual void SetDepthTest(bool on) = 0;
};

// The point cp a plane-position grip is taken at, brought onto the grip: its origin when cp lies on
// the grip's axis, else cp moved along the view direction onto the grip's plane; seen along that
// plane, the foot of the perpendicular from the origin on the plane through cp that holds the view
// direction and the axis.
TVector3D PlanePositionPoint(const TPLHandle& h, const TVector3D& viewVector, const TVector3D& cp);

class TContentManager : public IContentLayer {
public:
    explicit TContentManager(TContentKind type = ctPoints) : FType(type) {}

    bool Active() const override { return FActive; }
    virtual void SetActive(bool Value);
    bool Enable() const { return FEnable; }
    bool UsesClip() const override { return FUseClip; }
    virtual void SetUseClip(bool Value) { FUseClip = Value; }
    TContentKind Type() const { return FType; }
    std::int32_t SelectionCount() const { return FSelectionCount; }
    const void* LObject() const override { return FLObject; }

    bool LocateByPoint(IView*, std::int32_t, std::int32_t) override { return false; }
    bool SelectContent(TSelectionMode, IView*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       const TVector3D&) override {
        return false;
    }
    bool SelectContent(TSelectionMode, const std::vector<TPLElement*>*) override { return false; }
    bool SnapContent(const void*, TSnapType, IView*, std::int32_t, std::int32_t, TVector3D&,
                     std::unique_ptr<TP_Geometry>&) override {
        return false;
    }
    // The layer's element filter. No filter here: the base refuses both (EAbstractError).
    virtual void SetFilterActive(bool value);
    virtual bool GetFilterActive() const;
    void DeleteSelectedContent() override {}
    void ApplyAppGAttributesToSelected(bool, bool, bool, bool, bool, bool, const TAppGraphicAttributes&) override {}
    bool GetRange(bool, TRange3D& rng) override {
        rng = {};
        return false;
    }
    void Draw(IView*) override {}
    void DrawDynamics(IView*) override {}

    // An element the function rejects is not selected by the list and all-element selection.
    std::function<bool(TPLElement*)> CustomElementFilterFunction;
    // Events for the users of a layer; no layer raises them.
    std::function<void()> OnSetFilterValue;
    std::function<void(bool& BreakExecuting)> UEvent;

protected:
    TContentKind FType;
    bool FEnable = false, FActive = false, FUseClip = false;
    std::int32_t FSelectionCount = 0;
    const void* FLObject = nullptr;
};

class TElementsContentManager final : public TContentManager {
public:
    explicit TElementsContentManager(TCADApplication& app);

    // The element kinds the layer selects: all but etNotDefined, etArc, etPIDPort and etPIDCell.
    TElementTypeSet SelectionFilter;
    // The element under the pointer, by its place: a drawing closed, the element deleted or rebuilt
    // by undo leaves nothing freed to highlight.
    std::optional<TElementPlace> Located;
    TPLElement* LocElement() const { return Located ? Located->Resolve() : nullptr; }
    // The located element as it is now: never one undo or a closed drawing freed.
    const void* LObject() const override { return LocElement(); }
    // Off, the layer lets the located element go.
    void SetActive(bool Value) override;
    // The clip volume the layer is drawn clipped by (none: no clipping).
    TClipVolume* ClipVolume = nullptr;
    // The auxiliary layer, made inactive while this one picks.
    TContentManager* AuxLayer = nullptr;

    // The element layer has no filter of its own: setting it changes nothing, and it reads false.
    void SetFilterActive(bool) override {}
    bool GetFilterActive() const override { return false; }

    void Draw(IView* view) override;
    void DrawDynamics(IView* view) override { HiliteContent(view); }
    void HiliteContent(IView* view);
    bool LocateByPoint(IView* view, std::int32_t x, std::int32_t y) override;
    bool SelectContent(TSelectionMode sel_mode, IView* view, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                       std::int32_t y2, const TVector3D& cp) override;
    // The listed elements (every element of every document without a list) of the kinds in
    // SelectionFilter that the custom filter accepts get the mode; always false.
    bool SelectContent(TSelectionMode sel_mode, const std::vector<TPLElement*>* objects) override;
    using TContentManager::SelectContent;
    void DeleteSelectedContent() override;
    void ApplyAppGAttributesToSelected(bool level, bool color, bool transparancy, bool line_weight, bool line_style,
                                       bool aspect, const TAppGraphicAttributes& ga) override;
    bool GetRange(bool selected, TRange3D& rng) override;

private:
    void Clipping(IView* view, bool on);
    TCADApplication& FApp;
};

class TAuxContentManager final : public TContentManager {
public:
    explicit TAuxContentManager(TCADApplication& app);

    TPLHandle* LocHandle = nullptr;
    // The layers made inactive while this one picks.
    TContentManager* ElementsLayer = nullptr;
    TContentManager* CloudLayer = nullptr;

    void Draw(IView* view) override;
    void DrawDynamics(IView* view) override;
    bool LocateByPoint(IView* view, std::int32_t x, std::int32_t y) override;
    bool SelectContent(TSelectionMode sel_mode, IView* view, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                       std::int32_t y2, const TVector3D& cp) override;

private:
    void DrawLocated(IView* view);
    TPLHandle* PickAt(IView* view, std::int32_t x, std::int32_t y);
    TCADApplication& FApp;
};

}  // namespace cvp
