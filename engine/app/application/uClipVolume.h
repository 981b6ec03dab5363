#pragma once
// The clip volume of the application: an oriented box held as data (centre, sizes, three
// rotation angles and the six bounding planes handed to OpenGL as clip planes) and as the box
// element the auxiliary layer draws and the user edits with its grips (origin at the lowest
// corner, X and Z axes, sizes).
#include "engine/elements/PLSlab.h"
#include "engine/foundation/Types3D.h"

#include <array>
#include <memory>
#include <string>

namespace cvp {

class ISettingsStore;

// A named box in the settings: nine doubles below its key, the origin ("ox", "oy", "oz"), the
// sizes ("l", "w", "h") and the angles ("ax", "ay", "az").
inline constexpr std::array<const char*, 9> ClipVolumeValueNames = {"ox", "oy", "oz", "l", "w", "h", "ax", "ay", "az"};
// Reads the box below key into data. Empty on success; otherwise why the box was refused (which
// value, what is wrong with it), and data is left as it was.
std::string ReadClipVolumeSettings(const ISettingsStore& store, const std::string& key, TClipVolumeData& data);
void WriteClipVolumeSettings(ISettingsStore& store, const std::string& key, const TClipVolumeData& data);

class TClipVolume {
public:
    TClipVolume();
    TClipVolume(const TClipVolume&) = delete;
    TClipVolume& operator=(const TClipVolume&) = delete;

    const TClipVolumeData& Data() const { return FData; }
    // The box element (opaque yellow, dashed); after the user edited it SetDataFromSlab reads
    // it back.
    const TClipBox& ClipSlab() const { return *FSlab; }
    TClipBox& ClipSlab() { return *FSlab; }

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
    std::unique_ptr<TClipBox> FSlab;
};

}  // namespace cvp
