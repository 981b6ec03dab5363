#pragma once
// The construction axes of a room's model. An export of an object's 3D model takes, beside the
// object's own elements, the model elements of the axes of the building construction that holds
// the object (`TCvAxies`, the hook of the model-store binding). When the room workspace processes
// a room's model for the first time, `TCvAxiesHandler` keeps the axes' levels, drops the axes far
// outside the room's walls, cuts the others to the walls' extent plus a margin and marks each
// with a circle and its name at its start (`TTavAxises`, `TTavAxis`).
#include "engine/foundation/Types3D.h"
#include "workspace/uCvWorkspace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace cvp {

class Ipl_API;
class TKM3TCell;
class TPLCurve;
class TPLLine;
class TQsObject;
class TTavAxises;

// An axis object of the building and the model id of its first 3D model link.
struct TAxisObject {
    TQsObject* Object = nullptr;
    std::int32_t ModelId = 0;
};

// Straightness tolerance, shortest axis and the margin outside the walls (model units).
inline constexpr double AxisTolerance = 10;
inline constexpr double AxisMinLength = 5000;
inline constexpr double AxisOutsideMargin = 1000;
inline constexpr double AxisMarkSpacing = 1.9;
inline constexpr std::uint8_t AxisColorIndex = 2;

// The mark sizes for the walls' range: scale s = max(4, 14 * plan diagonal / 20000).
struct TAxisMarkSizes {
    double Scale = 4;
    double Overhang() const { return 125 * Scale; }
    double Radius() const { return 104 * Scale; }
    double TextWidth() const { return 80 * Scale; }
    double TextHeight() const { return 60 * Scale; }
};
TAxisMarkSizes AxisMarkSizesFor(const TRange3D& walls);

// The first line of a cell when the cell is an axis: along X (isX true) or Y, straight within the
// tolerance and longer than the shortest axis; null otherwise.
TPLLine* AxisLineOf(const TKM3TCell& cell, bool& isX);

class TTavAxis {
public:
    explicit TTavAxis(TTavAxises& owner) : FOwner(&owner) {}
    // Deletes the axis cell (the owner of Axis) from the workspace's model.
    void Remove();
    TKM3TCell* Cell() const;

    bool FIsX = false;
    TTavAxises* FOwner = nullptr;
    TPLLine* Axis = nullptr;
    TQsObject* Mark = nullptr;
};

class TTavAxises {
public:
    // The axis cells of the workspace's model: the cells on the levels of the axis objects'
    // elements that pass the axis test, each with the object of its model id as its mark.
    TTavAxises(TCvWorkspace& AOwner, std::vector<TAxisObject> axisObjects);
    ~TTavAxises();

    // Fits every axis to the walls' range Dim (see the file comment); saves the cells.
    void Adjust(const TRange3D& Dim);

    TCvWorkspace& Owner() const { return *FOwner; }
    const std::vector<std::unique_ptr<TTavAxis>>& Axises() const { return FAxises; }
    // The level numbers of the axis elements (keys; values 0).
    const std::map<std::int32_t, std::int32_t>& AxiesLayers() const { return FAxiesLayers; }

private:
    void ResolveOverlaps(const TPLCurve& circle, std::size_t position);
    static void ShiftMark(TKM3TCell& cell, double amount, bool isX);

    TCvWorkspace* FOwner;
    std::vector<TAxisObject> FObjects;
    std::vector<std::unique_ptr<TTavAxis>> FAxises;
    std::map<std::int32_t, std::int32_t> FAxiesLayers;
};

class TCvAxiesHandler : public ICvWorkspaceHandler {
public:
    void Execute(TCvWorkspace& AWorkspace) override;
    void Prepare(TCvWorkspace& AWorkspace) override;

private:
    std::unique_ptr<TTavAxises> FAxies;
    bool FHasAxisList = false;
};

class TCvAxies {
public:
    // Once: the hook of the model-store binding and the workspace handler.
    static void Init();
    // Sets the hook of the binding (again after the binding was made anew).
    TCvAxies();

    // The hook: the elements to export are the object's own model elements followed by the first
    // model element of each axis of its construction. Always true (the binding chooses nothing).
    bool FindK3mbByModelLinks(Ipl_API* k3mbApi, TQsObject* qsObj);

    // The axis objects found by the last export with their first 3D model ids; false when that
    // export found no construction.
    static bool AxisObjects(std::vector<TAxisObject>& out);
};

}  // namespace cvp
