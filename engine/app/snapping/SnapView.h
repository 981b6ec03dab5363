#pragma once
// What snapping and the drawing aid ask of a view beyond the engine's view seam: the region pick
// in construction mode with its hits decoded into candidates, the pixel-to-model conversion at a
// window depth, the view's axes and scale, the frustum test of the snap marker and the view's
// snap-to-grid flag. The OpenGL view window implements it beside `IView`; tests use a fake with a
// plain parallel camera.
#include "engine/app/seams/ViewSeam.h"
#include "engine/foundation/Types3D.h"

#include <cstdint>
#include <vector>

namespace cvp {

class TP_Geometry;

// One hit of the region pick: the picked object (null for a hit that carries none), the object
// as a geometry (null when it is an item of a content layer), the segment index of a polyline or
// hatch boundary (-1 for none), the window depth (0..1) of the hit, and the pick record the hit
// named (its object and the piece drawn; null for a hit without one).
struct TSnapCandidate {
    const void* Object = nullptr;
    TP_Geometry* Geometry = nullptr;
    std::int32_t Segment = -1;
    float Depth = 0;
    const TConstructData* Record = nullptr;
    bool operator==(const TSnapCandidate&) const = default;
};

class ISnapView {
public:
    virtual ~ISnapView() = default;
    // The hits of a w x h pick centred on the pixel, construction mode, at most maxCount, in the
    // order of the selection buffer.
    virtual std::vector<TSnapCandidate> SnapPick(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                                 std::int32_t maxCount) = 0;
    // The model point of a pixel at a window depth, without reading the depth buffer.
    virtual TVector3D PixelToModel(std::int32_t x, std::int32_t y, double depth) const = 0;
    // Unit vectors in model space: from the scene towards the viewer (model Z in the top view),
    // the screen's right and its up direction.
    virtual TVector3D ViewVector() const = 0;
    virtual TVector3D ViewXVector() const = 0;
    virtual TVector3D ViewYVector() const = 0;
    // Model units per pixel at the target's depth.
    virtual double UnitsPerPixel() const = 0;
    virtual bool Perspective() const = 0;
    // The near distance of the perspective frustum and the camera's centre distance.
    virtual double NearDistance() const = 0;
    virtual double CenterDistance() const = 0;
    // Whether the point lies in the view frustum, and its depth there (distance beyond the near
    // plane).
    virtual bool PointInFrustum(const TVector3D& pt, double& depth) const = 0;
    virtual bool SnapToGrid() const = 0;
};

// The snapping side of a view; null for a view without one.
inline ISnapView* SnapViewOf(IView* view) { return dynamic_cast<ISnapView*>(view); }

}  // namespace cvp
