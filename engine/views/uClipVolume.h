#pragma once
// The clip volume of the application: an oriented box held as data (centre, sizes, three
// rotation angles and the six bounding planes handed to OpenGL as clip planes) and as the box
// the auxiliary layer draws and the user edits (origin at the lowest corner, X and Z axes, sizes).
#include "engine/foundation/Types3D.h"

#include <string>

namespace cvp {

// The parameters of the box element: lowest corner, unit X and Z axes, extents.
struct TClipBoxParams {
    TVector3D Origin;
    TVector3F XAxis{1, 0, 0}, ZAxis{0, 0, 1};
    double Length = 0, Width = 0, Height = 0;
    TVector4F Color{1, 1, 0, 1};
    std::uint16_t LineStyle = 0xEEEE;
};

class TClipVolume {
public:
    TClipVolume();

    const TClipVolumeData& Data() const { return FData; }
    const TClipBoxParams& ClipSlab() const { return FSlab; }
    // The box after the user edited it (the next SetDataFromSlab reads it back).
    TClipBoxParams& EditSlab() { return FSlab; }

    void SetData(const TClipVolumeData& vdata, bool send_event);
    void SetDataFromRange(const TRange3D& rng, bool send_event);
    void UpdateSlabFromData();
    void SetDataFromSlab(bool send_event);
    // True when the point lies inside all six planes.
    bool Contains(const TVector3D& p) const;

    std::string FName;
    bool Active = true;
    bool ClipElements = false;
    bool ClipPointsClouds = false;
    bool Defined = false;
    bool DrawBox = false;
    bool Applied = false;
    TNotifyEvent OnStartEdit, OnFinishEdit, OnChangeData, OnFitClouds;

private:
    void PlanesThrough(const TVector3D& lowest, const TVector3D& highest, const TVector3D& X, const TVector3D& Y,
                       const TVector3D& Z);
    TClipVolumeData FData;
    TClipBoxParams FSlab;
};

}  // namespace cvp
