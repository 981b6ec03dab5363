#pragma once
// The commands of the application's clip volume: "Select ClipElement" (the box becomes the range of
// a picked element), "Define ClipVolume" (the box by two or four points, or edited through the grips
// of the drawn box: moved, turned, one face or one corner dragged) and the resident manager
// "ClipVolumeManager", which opens the panel and keeps the panel and the clip volume in step.
#include "engine/app/commands/PCommand.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/common/PickElementCommand.h"
#include "engine/foundation/Types3D.h"

#include <string>

namespace cvp {

class TClipVolumesForm;
class TCommandManager;
class TPLHandle;

// The one panel of the process: null until the manager first opens it.
TClipVolumesForm* ClipVolumesForm();
// Drops the panel (the application that owned its settings goes).
void FreeClipVolumesForm();

class TSelectVolumeElementCommand final : public TPickElementCommand {
public:
    TSelectVolumeElementCommand();
};

class TDefineClipVolumeCommand final : public TPLCommand {
public:
    TDefineClipVolumeCommand();

    // The mode words of the key-in: "FROM2POINTS" and "FROM4POINTS" set a mode, others none.
    void SetModeWord(const std::string& upperWord);
    // Starts an editing mode from a grip of the box.
    void StartFromHandle(const TPLHandle& h, const TVector3D& pickPoint);
    std::int32_t PointsTaken() const { return PtsCount; }
    bool AnyMode() const {
        return EditMode || MovePlaneMode || MoveMode || RotateMode || From2PointMode || From4PointMode;
    }

private:
    void Activate();
    void Deactivate();
    void DataPoint(const TVector3D& P, bool& handled);
    void MouseMove(const TVector3D& P);
    void Reset(bool& handled);
    void SetBox(const TVector3D& o, const TVector3D& z, const TVector3D& x, double l, double w, double h);
    void EndWithBox();
    void EndWithGrips(bool& handled);
    // The editing modes' change of the box for a point.
    void EditBox(const TVector3D& P);
    bool FourPointStep(const TVector3D& P, bool take);
    void ClearModes();
    commands::TCursorStack FCursors;  // the cursors it pushed, all popped when it ends
    bool EditMode = false, MovePlaneMode = false, MoveMode = false, RotateMode = false;
    bool From2PointMode = false, From4PointMode = false;
    std::int32_t PtsCount = 0;
    std::int32_t VIndex = 0;
    double sl = 0, sw = 0;
    TVector3D pt1, pt2;
    TVector3D sx{1, 0, 0}, sy{0, 1, 0}, sz{0, 0, 1};
    TVector3D slo, slx, sly, slz;
    TVector3D PickPoint;
    TClipVolumeData OData{};
};

class TClipVolumesManager final : public TPLCommand {
public:
    TClipVolumesManager();
    ~TClipVolumesManager() override;

private:
    void Activate();
    void ChangeParams();
    void ChangeDefinition(std::int32_t tag);
    void SetFromRange(const TRange3D& rng);
    void EndDefiningCommand();
};

// Registers "Select ClipElement", "Define ClipVolume" and "ClipVolumeManager".
void RegisterClipVolumeCommands(TCommandManager& cm);

}  // namespace cvp
