#pragma once
// The editing of solids of the active drawing:
// - "Edit 3DElement" (`TEdit3DElementCommand`): a picked sphere, slab, cone, torus, extrusion,
//   revolution, ring, prism, pyramid or transition element shows its dimensions and its type
//   (solid or surface) on the parameter panel; "Применить" writes what changed (by more than
//   0.001, or the type) as one undo operation "Модифицирование 3Д элемента", "Отмена" leaves the
//   element; either goes back to picking. The element keeps its place and axes.
// - "Modify 3DElement" (`TModify3DElementCommand`), started from a grip of a selected sphere,
//   slab, cone, torus, extrusion or revolution: a copy follows the pointer and the next data
//   click changes the element as one undo operation and ends the command. The centre grip moves
//   the element, the rotation grips turn it about one of its axes, the vertex, radius, point and
//   angle grips reshape it.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/elements/GripReshape.h"
#include "engine/foundation/Types3D.h"

#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TCommandManager;
class TParams3DElementForm;
class TPLElement;

class TEdit3DElementCommand final : public TPickElementCommand {
public:
    TEdit3DElementCommand();
    ~TEdit3DElementCommand() override;
    TParams3DElementForm& Panel() { return *FPanel; }
    // The element on the panel, or null while picking.
    TPLElement* Edited() const;

private:
    void StartPicking();
    void Picked();
    void ApplyParams(int tag);
    // Empties the panel and picks again.
    void Close();

    TParams3DElementForm* FPanel = nullptr;
    std::int32_t FFile = -1, FId = 0;  // the element edited, by drawing and id
    bool IsSolid = true;
    std::vector<double> pars;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

// What the grip "Modify 3DElement" was started from changes: the element's shape (a vertex, key
// point or angle grip), its place (the origin grip) or its turn (the rotation grip).
enum class TModify3DMode { None, Edit, Move, Rotate };

class TModify3DElementCommand final : public TPLCommand {
public:
    TModify3DElementCommand();
    ~TModify3DElementCommand() override;

    // The launch from a grip: nothing when the command runs already.
    static void LaunchModify3DElement(TCommandDef& cd, TPLHandle* handle, TSelectionMode sm, const TVector3D& pt);
    const TPLElement* Preview() const { return aelement.get(); }
    TModify3DMode Mode() const { return FMode; }

private:
    void TakeGrip(const TPLHandle& h);
    // The turn about the grip's axis from its X direction towards pt, in [0, 2 pi).
    double AngleAt(const TVector3D& pt) const;
    void BeginModify();
    void MouseMove(const TVector3D& pt);
    void ApplyModify(const TVector3D& pt);
    void Deactivate();
    void Reset();
    // The grip taken, as the kinds reshape themselves through it.
    TGripDrag Drag() const { return {VIndex, pt1, pt2, sx, sy, sz}; }
    TPLElement* Element() const;

    std::int32_t FFile = -1, FId = 0;  // the grip's element, by drawing and id
    std::unique_ptr<TPLElement> aelement;
    TModify3DMode FMode = TModify3DMode::None;
    bool FStarted = false;
    std::int32_t VIndex = 0;
    TVector3D pt1, pt2, sx{1, 0, 0}, sy{0, 1, 0}, sz{0, 0, 1};
    commands::TCursorStack FCursors;  // the cursors it pushed
};

// "Edit 3DElement", then "Modify 3DElement" with its grip launch.
void RegisterEdit3DElementCommands(TCommandManager& cm);

}  // namespace cvp
