#pragma once
// What the solid commands share: the base of the placement commands that run on the parameter
// panel (slab, cone, sphere family, torus) and the registration of their definitions.
//
// A placement command builds its own panel with the element-type row and one row per parameter,
// each row read from its command variable (a stored value above 1e-7 comes back as a fixed row);
// a fixed row gives its value and the command asks the user only for a direction, an unfixed row
// is measured from the pointer and shown in the row while the pointer moves. A change on the panel
// goes to the preview element at once. When the command ends it stores each row (a fixed row's
// value, else the integer 0) and "3DElementType" (solid or surface, shared by every solid command).
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/solid/FormParams3DElement.h"
#include "engine/foundation/Types3D.h"

#include <memory>
#include <string>
#include <vector>

namespace cvp {

class IView;
class TCommandManager;
class TP3DElement;
class TPLElement;

namespace solid {

inline constexpr const char* PlaceCategory = "Создание 3D элементов";
inline constexpr const char* EditCategory = "Редактирование 3D элементов";
inline constexpr const char* ElementTypeVar = "3DElementType";
inline constexpr std::int32_t IdleCursor = 9;    // waiting for the first point
inline constexpr std::int32_t RubberCursor = 7;  // a rubber band follows the pointer

// A right-handed unit frame.
struct TFrame {
    TVector3D X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
};
// The frame of the drawing aid (the view's when the aid is not active) turned so that axis index
// (0 X, 1 Y, 2 Z) runs along v.
TFrame AidFrameAlong(IView* view, const TVector3D& v, int index);
// The frame f turned so that axis index runs along v.
TFrame TurnFrame(const TFrame& f, const TVector3D& v, int index);

// The drawing aid as the placement commands drive it (nothing when it does not run).
void AidRotateOnDP(bool on);
void AidFixCS(bool on);
void AidPlace(const TVector3D& origin, const TVector3D& x, const TVector3D& y, bool fixPlane);

// A command definition of that class in the category, with FileRequired and Only3DMode.
TCommandDef* RegisterSolidDef(TCommandManager& cm, const TPLCommandClass* cls, const std::string& key,
                              const std::string& category, const std::string& description);
template <class T>
TCommandDef* RegisterSolidCommand(TCommandManager& cm, const std::string& key, const std::string& category,
                                  const std::string& description) {
    return RegisterSolidDef(cm, CommandClassOf<T>(), key, category, description);
}

// --- profiles of extrusions and revolutions ---
// Why a picked profile cannot be used ("" when it can): of another drawing, of an application
// code not loaded, or not planar ("Элемент не плоский"); normal takes the plane's normal.
std::string ProfileRefusal(const TPLElement& e, TVector3F& normal);
// The element made from a profile registered in the active drawing as one undo operation of that
// name; the profile (by id) is deleted in the same operation unless keepProfile. The new id, 0
// without an active drawing.
std::int32_t RegisterFromProfile(const std::string& opName, std::int32_t profileId, bool keepProfile,
                                 std::unique_ptr<TPLElement> made);
// The view with that id, or null.
IView* ViewById(std::int32_t id);

// "3DElementType" and the rows' variables with their registered defaults (only those missing).
void AddElementTypeSetting(TCommandManager& cm);

}  // namespace solid

class TPlace3DCommand : public TPLCommand {
public:
    ~TPlace3DCommand() override;
    TParams3DElementForm& Panel() { return *FPanel; }
    bool IsSolidChosen() const { return IsSolid; }
    int PointsGiven() const { return PtsCount; }

protected:
    TPlace3DCommand(const std::string& caption, int minHeight);

    // A row of lengths read from its variable: fixed when the stored value is above 1e-7.
    void AddLengthRow(const std::string& caption, const std::string& var);
    // After the last row: the panel's events go to the command, and the command's events to its
    // handlers. Activation shows prompt; with preview the preview element goes into the rubber-band
    // list, with dynamic the rubber band is drawn from the start.
    void BindPanel(const std::string& prompt, bool preview, bool dynamic);
    // The first point of an element: the preview moves there and follows the pointer, the drawing
    // aid turns at each point, the prompt asks for the next one.
    void FirstPoint(const TVector3D& pt, const std::string& prompt);
    // After an element (made or abandoned): no point given, the drawing aid let go, the pointer
    // seen again, the prompt for the next first point; hide: the rubber band waits for it.
    void AfterElement(const std::string& prompt, bool hide);
    // The rubber-band cursor pushed once, and popped when pushed.
    void PushRubber();
    void PopRubber();
    bool Fixed(int i) const { return FPanel->par_fixes[static_cast<std::size_t>(i)]; }
    double Par(int i) const { return FPanel->params[static_cast<std::size_t>(i)]; }
    // Shows a measured value in an unfixed row.
    void ShowMeasured(int i, double v);
    // Every row shows its value again.
    void ShowParams();
    // Stores each row under its variable (a fixed row's value, else 0) and "3DElementType".
    virtual void StoreRows();
    // The preview's copy registered in the active drawing as one undo operation (with the active
    // graphic attributes when attributes is set).
    void CreateCopy(const std::string& opName, bool attributes);

    // The preview element and the row's setter on it.
    virtual TP3DElement& Preview() = 0;
    virtual void ParamChanged(int row) = 0;
    // The data point, the pointer's move and the reset (which ends the command by itself when
    // nothing is under way).
    virtual void DataPoint(IView* view, const TVector3D& pt) = 0;
    virtual void MouseMove(IView* view, const TVector3D& pt) = 0;
    virtual void Reset() = 0;
    // The reset with nothing under way: the command ends.
    void EndCommand();

    TParams3DElementForm* FPanel = nullptr;
    std::vector<std::string> FVars;  // the variable of each row
    bool IsSolid = true;
    int PtsCount = 0;

private:
    void Activate(const std::string& prompt, bool preview, bool dynamic);
    void Deactivate();
    bool FRubber = false;
    bool FActive = false;
    commands::TCursorStack FCursors;  // the cursors it pushed
};

}  // namespace cvp
