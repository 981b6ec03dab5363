/*
 * Supplies the fallback behaviour shared by the geometry kinds. Operations with no usable default
 * throw through Abstract, while the default render mesh is null and the default bounding object
 * empty. The constructor points the selection record back at its object, and the name functions
 * carry a record's address through OpenGL's 32-bit names and back.
 */
#include "engine/geometry/P_Geometry.h"

#include <typeinfo>

#include "platform/gl/GLApi.h"

namespace cvp {

TP_Geometry::TP_Geometry() { CData.Obj = this; }

TP_Geometry::~TP_Geometry() = default;

void TP_Geometry::Abstract(const char* operation) const {
    // Through a reference to a polymorphic object typeid gives the dynamic type, so the message
    // names the derived kind that lacks the override.
    throw EAbstractError(std::string("Abstract call: ") + operation + " of " + typeid(*this).name());
}

std::unique_ptr<TP_Geometry> TP_Geometry::Clone() const { Abstract("Clone"); }
TRange3D TP_Geometry::GetRange() const { Abstract("GetRange"); }
TRange3D TP_Geometry::CalcRealRange(const TMatrix4x4D&) const { Abstract("CalcRealRange"); }
void TP_Geometry::Translate(const TVector3D&, bool) { Abstract("Translate"); }
void TP_Geometry::Rotate(double, const TVector3F&, const TVector3D&, bool) { Abstract("Rotate"); }
void TP_Geometry::Scale(double, double, double, const TVector3D&) { Abstract("Scale"); }
void TP_Geometry::ScaleUniform(double, const TVector3D&) { Abstract("ScaleUniform"); }
void TP_Geometry::Transform(const TMatrix4x4D&) { Abstract("Transform"); }
void TP_Geometry::Mirror(const TVector3D&, const TVector3D&) { Abstract("Mirror"); }
void TP_Geometry::Draw(bool, bool, bool, double, bool) const { Abstract("Draw"); }
void TP_Geometry::Draw2(bool, bool, bool, double, double, double, double, double, bool) const { Abstract("Draw2"); }
std::unique_ptr<TP_Geometry> TP_Geometry::NewInstance() const { Abstract("Create"); }

std::shared_ptr<TP_RenderMesh> TP_Geometry::PrepareRenderMesh(TVOManager&, int, double, double, double, bool) {
    return nullptr;
}

std::unique_ptr<TBoundingObject> TP_Geometry::GetBoundingObject() const {
    return std::make_unique<TBoundingObject>(TBoundingObject::Empty());
}

void TP_Geometry::SetOwner(TGeometryOwner* owner) {
    if (!FOwner) FOwner = owner;
}

std::shared_ptr<TP_RenderMesh> TP_Geometry::AcquireRenderMesh(bool external_store) {
    if (external_store) return std::make_shared<TP_RenderMesh>();
    // Only the primitives are emptied. The placement matrix and the closed flag keep their last
    // values, and whoever still holds the shared mesh sees it change.
    if (rm)
        rm->rpa.clear();
    else
        rm = std::make_shared<TP_RenderMesh>();
    return rm.Shared();
}

void TP_Geometry::LoadName(std::uint64_t p) {
    GLApi& gl = CurrentGL();
    // LoadName replaces the top of the name stack, so the stack must already hold an entry.
    // PushName then adds one, which is why a single PopName balances the pair. The value
    // 0x0000000500000010 gives the names 5 and 16.
    gl.LoadName(static_cast<GLuint>(p >> 32));
    gl.PushName(static_cast<GLuint>(p & 0xFFFFFFFFu));
}

void TP_Geometry::PopName() { CurrentGL().PopName(); }

std::uint64_t TP_Geometry::NameOf(const TConstructData* record) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record));
}

const TConstructData* TP_Geometry::RecordOfName(std::uint32_t high, std::uint32_t low) {
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    const std::uint64_t p = (static_cast<std::uint64_t>(high) << 32) | low;
    return reinterpret_cast<const TConstructData*>(static_cast<std::uintptr_t>(p));
}

}  // namespace cvp
