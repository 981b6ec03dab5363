#pragma once
// A fake view with a plain top-view camera for the snap search: pixel (x, y) is model (x, y)
// times Upp, window depth d is model z = -100 d. What its region pick answers is the deriving
// class's. Used by the snapping tests and the snap benchmark; the command harness's view shares
// its camera (TTopViewCamera).
#include "tests/engine/app/AppFakes.h"
#include "engine/app/snapping/SnapView.h"

namespace cvp::test {

// The camera half of a top view for the snap search: it looks along z without perspective and
// sees every point. How pixels map to model points, the scale and the grid are the deriving view's.
class TTopViewCamera : public ISnapView {
public:
    TVector3D ViewVector() const override { return {0, 0, 1}; }
    TVector3D ViewXVector() const override { return {1, 0, 0}; }
    TVector3D ViewYVector() const override { return {0, 1, 0}; }
    bool Perspective() const override { return false; }
    double NearDistance() const override { return 1; }
    double CenterDistance() const override { return -100; }
    bool PointInFrustum(const TVector3D&, double& depth) const override {
        depth = 0;
        return true;
    }
};

class TTopSnapView : public TFakeView, public TTopViewCamera {
public:
    TTopSnapView() : TFakeView(0) {}
    TVector3D PixelToModel(std::int32_t x, std::int32_t y, double depth) const override {
        return {x * Upp, y * Upp, -100 * depth};
    }
    double UnitsPerPixel() const override { return Upp; }
    bool SnapToGrid() const override { return Grid; }

    double Upp = 0.01;  // 50 pixels of tolerance are half a unit
    bool Grid = false;
};

}  // namespace cvp::test
