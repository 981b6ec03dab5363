// TP_Geometry: the abstract geometry object that every drawing element owns. Elements,
// views, snapping and commands work with shape through its virtual operations: copy,
// ranges, area, volume, inside test, render mesh, bounding object, transforms, rebuild,
// projection to the XY plane and OpenGL drawing. An operation a kind does not provide
// raises EAbstractError.
//
// Selection names: a geometry drawing for picking loads the address of a
// TConstructData record (Obj the geometry, Data the piece drawn) as two GL names, the
// high 32 bits with LoadName and the low 32 bits with PushName, and removes them with
// one PopName. RecordOfName turns the two names of a hit back into the record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/foundation/ObjectPool.h"
#include "engine/foundation/Types3D.h"
#include "engine/geometry/BoundingObject.h"
#include "engine/geometry/GeometryOwner.h"
#include "engine/geometry/P_RenderMesh.h"
#include "engine/geometry/VOManager.h"
#include "platform/Exception.h"

namespace cvp {

CVP_DECLARE_EXCEPTION(EAbstractError, Exception);

// An event of a geometry: empty or a function, held out of line (one pointer in the object,
// as most geometries never have one). Copies copy the function.
template <class R>
class TGeometryEvent {
public:
    TGeometryEvent() = default;
    TGeometryEvent(std::nullptr_t) {}
    TGeometryEvent(const TGeometryEvent& o) : FFn(o.FFn ? std::make_unique<std::function<R()>>(*o.FFn) : nullptr) {}
    TGeometryEvent(TGeometryEvent&&) noexcept = default;
    TGeometryEvent& operator=(const TGeometryEvent& o) {
        if (this != &o) FFn = o.FFn ? std::make_unique<std::function<R()>>(*o.FFn) : nullptr;
        return *this;
    }
    TGeometryEvent& operator=(TGeometryEvent&&) noexcept = default;
    TGeometryEvent& operator=(std::nullptr_t) {
        FFn.reset();
        return *this;
    }
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, TGeometryEvent> && std::is_invocable_r_v<R, F&>) TGeometryEvent&
    operator=(F&& f) {
        std::function<R()> fn(std::forward<F>(f));
        FFn = fn ? std::make_unique<std::function<R()>>(std::move(fn)) : nullptr;
        return *this;
    }

    explicit operator bool() const { return FFn != nullptr; }
    R operator()() const { return (*FFn)(); }

private:
    std::unique_ptr<std::function<R()>> FFn;
};

// The model-matrix event: a function, or the GetModelTM of an owner it follows (how an element
// wires its own geometry, with nothing stored but the owner). One word in the object: the owner
// with its low bit set, or the function held out of line.
class TPGetModelTMEvent {
public:
    TPGetModelTMEvent() = default;
    TPGetModelTMEvent(std::nullptr_t) {}
    TPGetModelTMEvent(const TPGetModelTMEvent& o) { CopyFrom(o); }
    TPGetModelTMEvent(TPGetModelTMEvent&& o) noexcept : FWord(std::exchange(o.FWord, 0)) {}
    ~TPGetModelTMEvent() { Reset(); }
    TPGetModelTMEvent& operator=(const TPGetModelTMEvent& o) {
        if (this != &o) {
            Reset();
            CopyFrom(o);
        }
        return *this;
    }
    TPGetModelTMEvent& operator=(TPGetModelTMEvent&& o) noexcept {
        if (this != &o) {
            Reset();
            FWord = std::exchange(o.FWord, 0);
        }
        return *this;
    }
    TPGetModelTMEvent& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, TPGetModelTMEvent> &&
             std::is_invocable_r_v<TMatrix4x4D, F&>) TPGetModelTMEvent&
    operator=(F&& f) {
        std::function<TMatrix4x4D()> fn(std::forward<F>(f));
        Reset();
        if (fn) FWord = reinterpret_cast<std::uintptr_t>(new TFunction(std::move(fn)));
        return *this;
    }
    // From now on the event answers owner.GetModelTM().
    void Follow(const TGeometryOwner& owner) {
        Reset();
        FWord = reinterpret_cast<std::uintptr_t>(&owner) | OwnerBit;
    }

    explicit operator bool() const { return FWord != 0; }
    TMatrix4x4D operator()() const {
        if (FWord & OwnerBit) return reinterpret_cast<const TGeometryOwner*>(FWord & ~OwnerBit)->GetModelTM();
        return (*reinterpret_cast<const TFunction*>(FWord))();
    }

private:
    using TFunction = std::function<TMatrix4x4D()>;
    static constexpr std::uintptr_t OwnerBit = 1;
    static_assert(alignof(TGeometryOwner) > 1 && alignof(TFunction) > 1);

    void Reset() {
        if (FWord && !(FWord & OwnerBit)) delete reinterpret_cast<TFunction*>(FWord);
        FWord = 0;
    }
    void CopyFrom(const TPGetModelTMEvent& o) {
        FWord = o.FWord && !(o.FWord & OwnerBit)
                    ? reinterpret_cast<std::uintptr_t>(new TFunction(*reinterpret_cast<const TFunction*>(o.FWord)))
                    : o.FWord;
    }

    std::uintptr_t FWord = 0;  // the owner (not owned) | OwnerBit, or the function (owned), or 0
};

// The render mesh a geometry keeps for reuse: one word in the object, as most geometries (curves,
// points) never make one; the shared mesh itself is held out of line.
class TKeptRenderMesh {
public:
    explicit operator bool() const { return FMesh && *FMesh; }
    TP_RenderMesh* operator->() const { return FMesh->get(); }
    const std::shared_ptr<TP_RenderMesh>& Shared() const { return FMesh ? *FMesh : None(); }
    TKeptRenderMesh& operator=(std::shared_ptr<TP_RenderMesh> mesh) {
        if (!mesh)
            FMesh.reset();
        else if (FMesh)
            *FMesh = std::move(mesh);
        else
            FMesh = std::make_unique<std::shared_ptr<TP_RenderMesh>>(std::move(mesh));
        return *this;
    }
    void reset() { FMesh.reset(); }

private:
    static const std::shared_ptr<TP_RenderMesh>& None() {
        static const std::shared_ptr<TP_RenderMesh> none;
        return none;
    }
    std::unique_ptr<std::shared_ptr<TP_RenderMesh>> FMesh;
};

using TPGetGeometryOriginEvent = TGeometryEvent<TVector3D>;

class TP_Geometry : public TPooledObject {
public:
    TP_Geometry();
    virtual ~TP_Geometry();
    TP_Geometry(const TP_Geometry&) = delete;
    TP_Geometry& operator=(const TP_Geometry&) = delete;

    TGeometryOwner* Owner() const { return FOwner; }
    bool IsInvalid() const { return FInvalid; }
    const TConstructData& ConstructData() const { return CData; }
    // The render mesh kept for reuse, or null.
    const std::shared_ptr<TP_RenderMesh>& RenderMesh() const { return rm.Shared(); }

    // The matrix from the geometry's coordinates to model coordinates (wired by the element).
    TPGetModelTMEvent OnGetModelTM;
    // The geometry's origin in model coordinates; optional.
    TPGetGeometryOriginEvent OnGetOrigin;

    virtual void Validate() {}
    virtual void Tessellate() {}
    virtual void ShiftTopology(bool /*back*/) {}
    // A new, independent object of the same kind and shape, without owner.
    virtual std::unique_ptr<TP_Geometry> Clone() const;
    virtual TRange3D GetRange() const;
    virtual TRange3D CalcRealRange(const TMatrix4x4D& tm) const;
    virtual double GetArea(bool /*only_lateral*/) const { return 0; }
    virtual double CalcVolume(double /*shell_thickness*/, bool /*only_lateral*/) const { return 0; }
    // Solids may place themselves in model coordinates for the test, so it is not const.
    virtual bool IsPointInside(const TVector3D& /*p*/) { return false; }
    // With external_store a new mesh for the caller; otherwise the kept mesh, emptied
    // and refilled. Null for kinds without render mesh.
    virtual std::shared_ptr<TP_RenderMesh> PrepareRenderMesh(TVOManager& rdm, int SLOD, double tlr, double min_da,
                                                             double max_da, bool external_store);
    virtual std::unique_ptr<TBoundingObject> GetBoundingObject() const;
    // Stores the owner while none is set; later calls are ignored.
    virtual void SetOwner(TGeometryOwner* owner);
    virtual void Translate(const TVector3D& value, bool Unconditional);
    virtual void Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool Unconditional);
    virtual void Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point);
    virtual void ScaleUniform(double value, const TVector3D& point);
    virtual void Transform(const TMatrix4x4D& mat);
    virtual void SetTransformation(const TVector3D& /*orgn*/, const TVector3F& /*z*/, const TVector3F& /*x*/) {}
    virtual void OrientZAxe(const TVector3F& /*axe*/) {}
    // Reflects in the plane through point with normal direction.
    virtual void Mirror(const TVector3D& point, const TVector3D& direction);
    virtual void Rebuild() {}
    virtual void ProjectToXYPlane() {}
    // Emits the OpenGL primitives of the shape on CurrentGL(); Construction brackets them
    // with selection names.
    virtual void Draw(bool Wireframe, bool FillMode, bool Construction, double tlr, bool DynLOD) const;
    virtual void Draw2(bool Wireframe, bool FillMode, bool Construction, double tlr, double cdx, double cdy, double cdz,
                       double rscale, bool DynLOD) const;
    // The virtual constructor: a new default object of the same kind.
    virtual std::unique_ptr<TP_Geometry> NewInstance() const;

    // Loads p as two selection names: the high 32 bits with LoadName, the low with PushName.
    static void LoadName(std::uint64_t p);
    static void PopName();
    // The selection-name value of a record, and the record behind the two names of a hit.
    static std::uint64_t NameOf(const TConstructData* record);
    static const TConstructData* RecordOfName(std::uint32_t high, std::uint32_t low);

protected:
    [[noreturn]] void Abstract(const char* operation) const;
    // The render-mesh contract of PrepareRenderMesh for kinds that build meshes.
    std::shared_ptr<TP_RenderMesh> AcquireRenderMesh(bool external_store);

    TConstructData CData;
    TKeptRenderMesh rm;

private:
    TGeometryOwner* FOwner = nullptr;  // not owned

protected:
    // Last, so that the derived kinds' small fields share its word.
    bool FInvalid = true;
};

}  // namespace cvp
