/*
 * Every operation here ends in Abstract, which gets the operation's name and raises
 * EAbstractError, so a curve kind overrides just what it provides. The functions with a result
 * have no return statement and therefore depend on Abstract not returning.
 */
#include "engine/geometry/P_2DLinearGeometry.h"

namespace cvp {

TRange2D TP_2DLinearGeometry::GetRange2D() const { Abstract("GetRange"); }
std::unique_ptr<TP_Geometry> TP_2DLinearGeometry::ConvertTo3D() const { Abstract("ConvertTo3D"); }
TVector2D TP_2DLinearGeometry::PointAtParameter2D(double) const { Abstract("PointAtParameter"); }
TVector2D TP_2DLinearGeometry::TangentAtParameter2D(double) const { Abstract("TangentAtParameter"); }
TVector2D TP_2DLinearGeometry::CurvVectorAtParameter2D(double) const { Abstract("CurvVectorAtParameter"); }
double TP_2DLinearGeometry::ParameterAtPoint2D(const TVector2D&) const { Abstract("ParameterAtPoint"); }
bool TP_2DLinearGeometry::IsPointOn(const TVector2D&, double&, double) const { Abstract("IsPointOn"); }
void TP_2DLinearGeometry::Translate2D(const TVector2D&) { Abstract("Translate2D"); }

}  // namespace cvp
