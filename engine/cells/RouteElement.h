// Routing of plant cells: while a plant cell is dragged, every plant cell connected to it
// through paired ports (a port whose Pair is a port of another cell) is wrapped by a route
// element that keeps the connections. TRouteElement wraps a rigid cell, which moves as a whole;
// TLinearElement wraps a run (a linear cell whose axis is the polyline through its ports),
// whose ports move each by its own displacement, keeping segment directions and a minimum
// length when asked.
//
// A drag: ResetFlag on every element, one MovePort on the grabbed element (propagating the move
// through the pairs and collecting displacements in dv), Rebuild(true) on every element for
// the preview copies, and Rebuild(false) at the end, which changes the real cells between
// OnBeforeModify and OnAfterModify. A route element sets its cell's RE while it lives; that
// back pointer also stops the propagation from visiting a cell twice.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/cells/KM3TCell.h"

namespace cvp {

class TPLPort;
class TRouteElement;

using TRouteList = std::vector<std::unique_ptr<TRouteElement>>;

class TRouteElement {
public:
    // A cell reached through its port sp (the top-most plant or equipment cell above it).
    explicit TRouteElement(TPLPort* sp);
    // The grabbed cell: orgn and x come in as a point of the view ray and its direction; on
    // return orgn is the grabbed point and x, y span the drag plane.
    TRouteElement(TKM3TCell* e, TVector3D& orgn, TVector3D& x, TVector3D& y);
    virtual ~TRouteElement();
    TRouteElement(const TRouteElement&) = delete;
    TRouteElement& operator=(const TRouteElement&) = delete;

    // The route element of the cell of port sp: a run's or a rigid cell's.
    static std::unique_ptr<TRouteElement> ForPort(TPLPort* sp);

    virtual void Rebuild(bool dynam);
    // Appends the route elements of every cell connected to this one, depth first (this
    // element itself is the caller's to list first).
    virtual void CollectConnected(TRouteList& elems);
    virtual void ResetFlag();
    virtual void MovePort(bool preserve_dir, TPLPort* st_prt, const TVector3D& psv, TVector3D& ssmv, TVector3D& semv,
                          bool& rm);
    virtual bool IsSegmentMove() const { return false; }

    TKM3TCell* CElement = nullptr;        // not owned
    std::unique_ptr<TKM3TCell> DElement;  // the preview copy
    bool Processed = false;
    bool Modified = false;
    std::function<void(TRouteElement*)> OnBeforeModify;
    std::function<void(TRouteElement*)> OnAfterModify;
    TVector3DArray dv;

protected:
    TRouteElement() = default;
    void Attach(TKM3TCell* e);
    // The route element of the cell behind port p's pair, when it exists and is not processed.
    static TRouteElement* Neighbour(const TPLPort* p);
};

class TLinearElement : public TRouteElement {
public:
    explicit TLinearElement(TPLPort* sp);
    TLinearElement(TKM3TCell* e, TVector3D& orgn, TVector3D& x, TVector3D& y);

    int StartPort() const { return SPort; }

    void Rebuild(bool dynam) override;
    void CollectConnected(TRouteList& elems) override;
    void ResetFlag() override;
    void MovePort(bool preserve_dir, TPLPort* st_prt, const TVector3D& psv, TVector3D& ssmv, TVector3D& semv,
                  bool& rm) override;
    bool IsSegmentMove() const override { return SegmentMove; }
    // The move ssmv has reached port k along a segment whose reserve vector is psv.
    void MovePortAt(bool preserve_dir, int k, const TVector3D& psv, TVector3D& ssmv, TVector3D& semv, bool& rm);

    bool SegmentMove = false;
    bool Bidirectional = false;
    int SPort = 0;
    int PStep = 1;
    int PCount = 0;
    TVector3D SlVector;
    TBooleanArray proc_flag;
    void* EScript = nullptr;  // the caller's
    double MinLen = 0;
    std::function<void(TRouteElement* re, TKM3TCell* ce)> OnModify;

private:
    TVector3D Origin(int i) const;
    bool Valid(int i) const { return i >= 0 && i < CElement->PortsCount(); }
    // unit(origin(b) - origin(a)) * max(MinLen, |origin(b) - origin(a)| - MinLen).
    TVector3D Reserve(int a, int b) const;
    void Size();
};

}  // namespace cvp
