#pragma once
// What the 2D placement commands share: vector arithmetic in operator form, the active normal and
// axes of a click (the drawing aid's frame when it is active, else the view's), the drawing aid
// and the snapper as these commands use them, and the registration of new elements in the active
// drawing as one undo operation.
#include "engine/foundation/Types3D.h"
#include "engine/foundation/Variant.h"
#include "engine/foundation/VectorArithmetic.h"

#include <memory>
#include <string>
#include <vector>

namespace cvp {

class IView;
class TCADApplication;
class TCommandManager;
class TDrawAssistant;
class TPLElement;

namespace place2d {

inline TVector3D operator+(const TVector3D& a, const TVector3D& b) { return Vec3DAdd(a, b); }
inline TVector3D operator-(const TVector3D& a, const TVector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline TVector3D operator-(const TVector3D& a) { return Vec3DNegate(a); }
inline TVector3D operator*(const TVector3D& a, double s) { return Vec3DScale(a, s); }
inline double Dot(const TVector3D& a, const TVector3D& b) { return Vec3DDot(a, b); }
inline TVector3D Cross(const TVector3D& a, const TVector3D& b) { return Vec3DCross(a, b); }
inline double Len(const TVector3D& a) { return Vec3DLength(a); }
// The zero vector for a vector of length 1e-7 or less.
TVector3D Unit(const TVector3D& a);
// v projected onto the direction d (the zero vector for a zero d).
TVector3D Proj(const TVector3D& d, const TVector3D& v);
inline TVector3D V3(const TVector3F& v) { return Vector3FTo3D(v); }
inline TVector3F V3F(const TVector3D& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
// Every coordinate of a and b differs by less than tol.
bool SamePoint(const TVector3D& a, const TVector3D& b, double tol);

TCADApplication& App();
// The drawing aid when it runs and is active, else null.
TDrawAssistant* ActiveDrawAid();
// The drawing aid when it runs, active or not.
TDrawAssistant* DrawAid();
// Releases the snapper's snap point (nothing when no snapper runs).
void Unsnap();

// The frame a click works in: the drawing aid's axes when it is active, else the view's (the top
// view's axes for a view without any).
struct TClickFrame {
    TVector3D X{1, 0, 0}, Y{0, 1, 0}, N{0, 0, 1};
};
TClickFrame ViewFrame(IView* view);
TClickFrame ActiveFrame(IView* view);

// Registers the elements in the active drawing, in order, as one undo operation of that name:
// a record of a new element before and after each registration. Returns the new ids (empty
// without an active drawing or elements).
std::vector<std::int32_t> RegisterNewElements(const std::string& opName,
                                              std::vector<std::unique_ptr<TPLElement>> elems);
std::int32_t RegisterNewElement(const std::string& opName, std::unique_ptr<TPLElement> elem);

// The command manager's settings the commands keep between runs: added once with a default,
// read with a fallback when missing or not numeric, written back.
void AddSetting(TCommandManager& cm, const std::string& name, const TVariant& value);
double NumberSetting(const std::string& name, double fallback);
inline bool BoolSetting(const std::string& name, bool fallback) { return NumberSetting(name, fallback ? 1 : 0) != 0; }
void StoreSetting(const std::string& name, const TVariant& value);
// The prompt line of the active command.
void Prompt(const std::string& text);

}  // namespace place2d
}  // namespace cvp
