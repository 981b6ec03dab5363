#pragma once
// `TPickElementCommand`, the base of every command that first lets the user point at an element, or
// at a piece of an element's geometry, in a view. It adds a pick phase to the command base: while it
// runs, the command's own event table is put aside and the pick handlers take its place. Data clicks
// gather candidates from the view's region pick, several candidates are offered in the process-wide
// pick list, a single one may wait for a confirming click, a reset click steps back, the element
// under the cursor is described in a hint after half a second, and the candidates are drawn
// highlighted after every repaint. An accepted pick reaches the command's own OnPickElement with the
// result in the protected fields; the command ends the pick phase itself (EndPick).
//
// Temporary straight lines made for a polyline segment or a mesh edge are in model coordinates and
// owned by the command; they live while a row, the candidate or a highlight still refers to them.
//
// The candidate, the highlights and the hovered element are held with their places: the drawing can
// free them while they are held (undo, a delete, an operation that fails half-way), and what was
// freed is dropped before the next click, paint, hover hint or closing drawing reaches it.
#include "engine/app/application/ElementPlace.h"
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/FormPickList.h"
#include "engine/elements/PLElement.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cvp {

class ITimer;
class TCADApplication;

enum TSelectionType : std::uint8_t { stAll, stSubElements, st2DGeometry, stConicCurve, stLinearSegment };

// The cursor ids of picking: over an element that may be picked, and over one of another file.
inline constexpr std::int32_t PickCursor = 6;
inline constexpr std::int32_t PickOtherFileCursor = 16;
// The region a click picks in (pixels), its hit limit and the hover delay.
inline constexpr std::int32_t PickRegionSize = 8;
inline constexpr std::int32_t PickHitLimit = 50;
inline constexpr std::uint32_t PickHoverDelayMs = 500;

// The highlighted elements, each with the geometry piece drawn (null: the whole element) and the
// element's place, so that one freed by the drawing is known without touching it.
class TPickHighlights {
public:
    void Add(TPLElement* e, TP_Geometry* g);
    int Count() const { return static_cast<int>(FItems.size()); }
    TPLElement* GetElement(int i) const { return FItems.at(static_cast<std::size_t>(i)).Element; }
    TP_Geometry* Geometry(int i) const { return FItems.at(static_cast<std::size_t>(i)).Geometry; }
    bool HoldsGeometry(const TP_Geometry* g) const;
    bool HoldsOf(std::int32_t fileId) const;
    void Delete(int i);
    void Clear() { FItems.clear(); }
    // Drops the entries whose place no longer holds their element.
    void DropFreed();

private:
    struct TItem {
        TPLElement* Element;
        TP_Geometry* Geometry;
        TElementPlace Place;
    };
    std::vector<TItem> FItems;
};

class TPickElementCommand : public TPLCommand {
public:
    TPickElementCommand();
    ~TPickElementCommand() override;

    void StartPick(bool NeedConfirm, const std::string& Prompt, bool ActFileOnly);
    void EndPick();
    // The data click of the pick phase.
    virtual void PickDataPoint(IView* Sender, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y, TVector3D& pt,
                               bool& Handled);
    // Draws the highlighted elements or geometry pieces into the view just painted.
    virtual void DrawHighlighted(IView* Sender, bool& Handled);

    // What hosts and tests read.
    const TPickHint& Hint() const { return FHint; }
    TPickHint& Hint() { return FHint; }
    const std::string& PickPrompt() const { return pmes; }
    bool IsReadyToConfirm() const { return ReadyToConfirm; }
    const TPickHighlights& Highlighted() const { return HLElements; }
    ITimer* HoverTimer() const { return LocateTimer.get(); }

protected:
    TCADApplication& App() const;
    // Whether the geometry is one of the command's temporary lines (model coordinates).
    bool IsTempGeometry(const TP_Geometry* g) const;

    TPickHighlights HLElements;  // not owned
    TSelectionType stype = stAll;
    TElementTypeSet FPickFilter;   // empty: any kind
    TElementTypeSet ParentFilter;  // stSubElements only; empty: no parent test
    TPLElement* PickedElement = nullptr;
    TP_Geometry* PickedGeometry = nullptr;
    TVector3D PickPoint;
    std::int32_t PickView = 0;
    std::int32_t SegmentIndex = 0;
    bool AccumulateHL = false;
    bool ActFileOnly = false;
    bool NeedConfirm = false;
    // A single candidate waits for its confirming click.
    bool ReadyToConfirm = false;
    std::string pmes;
    TPLEvents OEvents;  // the command's own table during the pick phase

    // Sets the candidate from outside the pick phase (a command launched from a handle).
    void SetPickedElement(TPLElement* e);

private:
    // One hit of the click's region pick.
    struct THit {
        TPLElement* Element = nullptr;
        TP_Geometry* Geometry = nullptr;
        std::int32_t Segment = -1;
        float Depth = 0;
    };
    std::vector<THit> Hits(IView* view, std::int32_t x, std::int32_t y) const;
    TVector3D ModelPointAt(IView* view, std::int32_t x, std::int32_t y, float depth) const;
    // The element of a sub-element pick: the nearest of the chain whose kind is in FPickFilter (the
    // top-most owner when it is empty); null when none.
    TPLElement* SubElementOf(TPLElement* e) const;
    bool TryConfirm(const std::vector<THit>& hits, IView* view, std::int32_t x, std::int32_t y);
    void CollectCandidates(const std::vector<THit>& hits, IView* view, std::int32_t x, std::int32_t y,
                           TPickListForm& list);
    TP_Geometry* MakeTempLine(const TVector3D& s, const TVector3D& e);
    // Frees the temporary lines no row, candidate or highlight refers to any more.
    void ReleaseTempGeometries();
    void AddHighlight(TPLElement* e, TP_Geometry* g);
    void RemoveHighlight(TPLElement* e, TP_Geometry* g);
    void ClearHighlights();
    // No candidate, none waiting for confirmation, and the temporary lines nothing refers to freed.
    void DropCandidate();
    // Drops the candidate, the highlights and the hovered element when one of them is of the
    // drawing that closes.
    void DropPicksOf(std::int32_t fileId);
    // Records the candidate's place; called wherever the candidate is set.
    void HoldCandidate();
    // Whether the candidate's place still holds it (a candidate set directly counts as held).
    bool CandidateLive() const;
    // Drops the highlights, the candidate and the hovered element the drawing has freed.
    void ForgetFreed();
    void CloseList();
    void AcceptPick();
    void OnListTrack();
    void OnListSelect();
    void PickReset(bool& Handled);
    void PickMouseMove(IView* Sender, std::int32_t vp_x, std::int32_t vp_y);
    void PickMouseLeave();
    void LocateTimerTick();
    void SnapPickPoint();
    bool NearestPointOnSegmentLine(const TVector3D& S, const TVector3D& E, TVector3D& out) const;
    TVector3D ModelVertex(const TP_Geometry* g, const TVector3D& v) const;
    void SnapPoints(const TP_Geometry* g, bool allSegments, std::vector<TVector3D>& out) const;

    struct TRowSource {
        TP_Geometry* Geometry = nullptr;
        std::int32_t Segment = -1;
    };
    std::vector<std::unique_ptr<TP_Geometry>> TempGeoms;
    std::vector<TRowSource> FRowSources;  // the hit each row of the pick list came from
    TP_Geometry* PickedSource = nullptr;  // the hit piece the candidate came from
    std::int32_t PickedSegment = -1;
    std::unique_ptr<ITimer> LocateTimer;
    std::optional<TElementPlace> FLocated;  // the element under the pointer
    TElementPlace FPickedPlace;             // the candidate's, while FPickedHeld is the candidate
    const TPLElement* FPickedHeld = nullptr;
    TPickHint FHint;
    commands::TCursorStack FPickCursor;  // the pick phase's cursor
};

}  // namespace cvp
