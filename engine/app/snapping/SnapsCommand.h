#pragma once
// `TSnapCommand`, the engine's element snap: a resident command beside the active one that finds a
// characteristic point of the element under the cursor (key point, middle, centre, nearest point,
// intersection, port, cell axis), shows a marker there and gives that point to the command in
// place of the raw cursor point. It works for a tentative click (the point is held until the next
// data click or reset) and, in auto mode, on every mouse move. A repeated tentative click over the
// same candidates cycles to the next one. The key-in "Snap" creates it and sets its modes.
#include "engine/app/commands/CommandHost.h"
#include "engine/app/commands/PCommand.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/foundation/Types3D.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

class TCommandManager;
class TP_Geometry;
class TP_LinearGeometry;
class TPLElement;
class TPLPort;
class TPSPort;
class TPG_Conic3D;
class TPG_Sphere;

// The pick region of the search (pixels), its hit limit and the tolerance (pixels).
inline constexpr std::int32_t SnapPickSize = 28;
inline constexpr std::int32_t SnapPickLimit = 5000;
inline constexpr double SnapTolerancePixels = 50;

// The marker colours (RGB) by snap type, and the grey of a point that is only located.
TVector3F SnapMarkerColor(TSnapType st);
inline constexpr TVector3F SnapLocatedColor{0.8f, 0.8f, 0.8f};

// A port found in port or axis mode: a plant cell's or port element's port, or a section cell's
// port, and its point in global coordinates.
struct TSnapPortHit {
    TVector3D Point;
    TPLPort* Port = nullptr;   // not owned
    TPSPort* SPort = nullptr;  // not owned
};

class TSnapCommand final : public TPLCommand, public ISnapAid {
public:
    struct TSnapMode {
        bool Active = false;
        TSnapType SnapType = stKeyPoint;
    };

    TSnapCommand();
    ~TSnapCommand() override;

    // Exclusive (add_mode false) or toggled (the last active mode stays on) mode change.
    void SetSnapMode(TSnapType st, bool add_mode);
    void SetAutoMode(bool Value);
    bool AutoMode() const { return FAuto; }
    bool IsSnapActive(TSnapType st) const;
    void SetIgnoreASMode(bool Value) { FIgnoreASMode = Value; }
    bool IgnoreASMode() const { return FIgnoreASMode; }
    void Unsnap();

    // ISnapAid
    void TentativePoint(IView* Sender, TShiftState Shift, std::int32_t vp_x, std::int32_t vp_y,
                        const TVector3D& pt) override;
    bool ActiveSnapPoint(TVector3D& pt) const override;

    TSnapType SnapType() const { return FSnapType; }
    bool SnapPointActive() const { return FSnapPointActive; }
    bool Located() const { return FLocated; }
    bool PickedFirst() const { return FPickedFirst; }
    bool Snapped() const { return FSnapped; }
    const TVector3D& SnapPoint() const { return FSnapPoint; }
    TP_Geometry* SGeometry() const { return SnappedGeometry; }
    TPLElement* SElement() const { return SnappedElement; }
    TPLPort* ActivePort() const { return FSnapPointActive ? SnappedPort : nullptr; }
    // The section cell's port of an active port snap.
    TPSPort* ActiveSPort() const { return FSnapPointActive ? CSPort : nullptr; }
    const std::array<TSnapMode, 9>& SnapModes() const { return FSnapModes; }
    std::int32_t LocatedCount() const { return FLocatedCount; }
    std::int32_t LocatedIndex() const { return FLocatedIndex; }
    // The segment of the snapped polyline or hatch boundary, -1 for none.
    std::int32_t SegmentIndex() const { return ind; }

private:
    void LocateSnapPoint(IView* view, std::int32_t vp_x, std::int32_t vp_y);
    // The point-cloud layer's answer for the candidate in the active cloud modes, the axis
    // first; true when it gave a point (the search ends).
    bool SnapToCloud(const TSnapCandidate& c, IView* view, std::int32_t vp_x, std::int32_t vp_y);
    void DropFirstOperand();
    void DrawDynamics(IView* view);
    void DrawMarker(IView* view);
    void DrawPortMarker(double s);
    void OnSnapPointEvent(bool State, TVector3D& SPoint, bool& BreakExecuting);
    void OnDataDown(TVector3D& pt);
    void OnDataUp();
    void OnMouseMove(IView* Sender, std::int32_t vp_x, std::int32_t vp_y, TVector3D& pt);
    void OnResetEvent(bool& BreakExecuting);

    TSnapType FSnapType = stKeyPoint;
    std::array<TSnapMode, 9> FSnapModes{};
    bool FSnapPointActive = false;
    bool FAuto = false;
    bool FLocated = false;
    bool FPickedFirst = false;
    bool FSnapped = false;
    bool ClickMode = false;
    bool FIgnoreASMode = false;
    bool ResetLocate = false;
    std::int32_t FLocatedCount = 0;
    std::int32_t FLocatedIndex = 0;
    std::int32_t ind = -1;
    double fsize = 0;
    double th = 0;
    TVector3D FSnapPoint;
    TP_Geometry* SnappedGeometry = nullptr;   // not owned
    TP_Geometry* SnappedGeometry2 = nullptr;  // not owned
    std::unique_ptr<TP_Geometry> is_geometry2;
    TPLElement* SnappedElement = nullptr;  // not owned
    std::vector<TSnapCandidate> LocatedElements;
    TPLPort* SnappedPort = nullptr;  // not owned
    TPSPort* CSPort = nullptr;       // not owned
    // The port marker's unit solids: a cone, a cylinder and a sphere.
    std::unique_ptr<TPG_Conic3D> FConic1, FConic2;
    std::unique_ptr<TPG_Sphere> FSphere;
};

// The key-in "Snap": creates the snap command or unsnaps the running one, then applies the words
// ("Auto" [On|Off], or a mode word [On]).
void LaunchSnapCommand(const TStringArray& pars, TCommandDef& cd);
// Registers the definition "Snap" with its parameters and default shortcuts.
void RegisterSnapCommands(TCommandManager& cm);

}  // namespace cvp
