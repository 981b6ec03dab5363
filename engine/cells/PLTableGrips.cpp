// The table as a drawing element: its frame in the owner chain, range for a view, grips,
// drawing and transforms.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/cells/PLTable.h"
#include "engine/elements/PLHandle.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLApi.h"

namespace cvp {

namespace {

// The column loops advance by this amount, so a stored span of 0 must count as 1 or they would
// never end.
std::int32_t Span(std::uint16_t n) { return std::max<std::int32_t>(1, n); }

// Replaces the translation of the matrix and leaves its other elements alone. The table keeps its
// position in FOrigin and its orientation and scale in Mod_Mat, and they are joined here when a
// full matrix is needed.
TMatrix4x4D Placed(const TMatrix4x4D& m, const TVector3D& o) {
    TMatrix4x4D p = m;
    p[12] = o.x;
    p[13] = o.y;
    p[14] = o.z;
    return p;
}

}  // namespace

// --- owner chain and range ------------------------------------------------------------

TMatrix4x4D TPLTable::GetModelMatrix() const {
    const TMatrix4x4D own = Placed(Mod_Mat, FOrigin);
    return FOwner ? MatMultiply(FOwner->GetModelMatrix(), own) : own;
}

TVector3D TPLTable::OwnPointToModel(const TVector3D& v, const TP_Geometry* /*g*/) const {
    // A point receives the origin after the matrix; an axis, in OwnAxeToModel, must not, because a
    // direction has no position.
    return Vec3DAdd(FOrigin, MatTransformVector(Mod_Mat, v));
}

TVector3D TPLTable::OwnAxeToModel(const TVector3D& v) const { return MatTransformVector(Mod_Mat, v); }

// The placement is the left factor here, whereas in GetModelMatrix it stands to the right of the
// owner's matrix.
TMatrix4x4D TPLTable::OwnRealMatrix(const TMatrix4x4D& m) const { return MatMultiply(Placed(Mod_Mat, FOrigin), m); }

// The eight corners of the local box of every part, carried through tm and the placement.
bool TPLTable::CalcElementRange(const TMatrix4x4D& tm, std::uint16_t aspects, TRange3D& rng) const {
    // A hidden table, one sharing no aspect bit with the view, or one without elements reports
    // false and leaves rng untouched.
    if (!FVisible || (aspects & FElementHeader.Aspect) == 0 || FElements.empty()) return false;
    rng = Range3DOfPointsTransformed(Range3DCorners(FLocalRange), MatMultiply(tm, Placed(Mod_Mat, FOrigin)));
    return true;
}

// --- grips ----------------------------------------------------------------------------

void TPLTable::GetHandles(std::vector<std::unique_ptr<TPLHandle>>& hl) {
    // Builds the grips in table coordinates and carries them through world, which adds the origin
    // and the table's axes. The order is the whole table, rows with their cells and texts, parts,
    // columns and borders. It relies on the row tops and cell origins of a finished layout.
    const int n = FPartsCount, rows = RowsNumber(), cols = ColumnsNumber();
    // Y is the cross product of the normal and X: with X = (1, 0, 0) and Z = (0, 0, 1) it is (0,
    // 1, 0). Rows lie below one another, so v is normally negative inside the table.
    const TVector3D X = Vector3FTo3D(FX_Axe), Z = Vector3FTo3D(FNormal), Y = Vec3DCross(Z, X);
    auto world = [&](double u, double v) { return Vec3DAdd(FOrigin, Vec3DAdd(Vec3DScale(X, u), Vec3DScale(Y, v))); };
    auto add = [&](THandleType t, THandleShape s, const char* name, const TVector3D& o, const TVector3D& ap,
                   TPLElement* e, int index, bool rowAxes = false) {
        // Row grips get X and Y swapped, so their first axis points across the row.
        hl.push_back(std::make_unique<TPLHandle>(t, s, name, "", o, ap, rowAxes ? Y : X, rowAxes ? X : Y, Z, e, index));
    };
    add(htTable, hsSpecial, "Все ячейки", FOrigin, FOrigin, this, 0);
    for (int r = 0; r < rows; ++r) {
        const TCellsCollectionType kind = FRows[static_cast<std::size_t>(r)]->FType;
        const bool header = kind == cctHeaderRow && FRepeatHeaders, footer = kind == cctFooterRow && FRepeatFooters;
        // A repeated header or footer is visible in every part and gets grips in each; other rows
        // have one set.
        const int copies = FBreakToParts && (header || footer) ? n : 1;
        for (int k = 0; k < copies; ++k) {
            // Footer offsets are requested from the last part backwards: with three parts, k = 0,
            // 1, 2 asks for 2, 1, 0.
            const TVector2D o = header ? HeaderOffset(k) : footer ? FooterOffset(n - 1 - k) : TVector2D{0, 0};
            const TPLTableCell* first = GetCell(r, 0);
            const TVector3D rp = world(first->Origin().x + o.x, topOfRow(r) - GetRowHeight(r) / 2 + o.y);
            add(htTableRow, hsSpecial, "Строка", rp, rp, this, r, true);
            for (int c = 0; c < cols; c += Span(GetCell(r, c)->ColumnsNumber())) {
                if (!IsNewCell(r, c)) continue;
                TPLTableCell* x = GetCell(r, c);
                // Row and column are packed into one number: row 2, column 1 of a table with 4
                // columns gives 9. Repeated copies share the index, so a grip on any copy leads to
                // the same cell.
                const int index = r * cols + c;
                add(htTableCell, hsSpecial, "Ячейка", world(x->Origin().x + o.x, x->Origin().y + o.y),
                    world(x->Origin().x + x->Width() + o.x, x->Origin().y - x->Height() + o.y), this, index);
                if (TPLText* t = x->Text()) {
                    // The text's range is in the table's frame, so the copy's offset is added
                    // before RecalcVertex3D converts the corners. This grip refers to the text
                    // element itself, not to the table.
                    const TRange3D tr = t->Range();
                    add(htTableCellText, hsSpecial, "Текст ячейки",
                        RecalcVertex3D({tr.Xmin + o.x, tr.Ymin + o.y, tr.Zmin}, nullptr),
                        RecalcVertex3D({tr.Xmax + o.x, tr.Ymax + o.y, tr.Zmax}, nullptr), t, index);
                }
            }
        }
    }
    // Part sizes: eight grips per part, and the placement grip at the end of the second part.
    double Hmet = 0, s = 0;
    int part = 0;
    TVector3D g = FOrigin;
    for (int r = 0; r < rows; ++r) {
        const TPLTableCellsCollection& row = *FRows[static_cast<std::size_t>(r)];
        const bool begins = r == 0 || row.FBreakRow;
        // Header heights add up over the whole table and are not reset between parts, because
        // later parts repeat those headers.
        if (row.FType == cctHeaderRow) Hmet += row.FSize;
        if (begins) {
            // A part opened by a break row has the repeated headers above that row. Its corner
            // moves up by their height and the part grows by it: headers of 10 and two rows of 8
            // count as 26.
            const double Hp = FRepeatHeaders && row.FBreakRow ? Hmet : 0;
            g = world(GetCell(r, 0)->Origin().x, topOfRow(r) + Hp);
            s += Hp;
        }
        s += row.FSize;
        // The test for the final row comes first and keeps the look at the next row inside the
        // list.
        const bool lastOfPart = r == rows - 1 || FRows[static_cast<std::size_t>(r + 1)]->FBreakRow;
        if (!lastOfPart) continue;
        if (row.FType == cctDataRow) s += fh;
        const double W = FWidth, i = part;
        auto at = [&](double u, double v) { return Vec3DAdd(g, Vec3DAdd(Vec3DScale(X, u), Vec3DScale(Y, v))); };
        // The last argument numbers the grips: 1 to 3 along the top, 4 and 5 at the middle of the
        // sides, 6 to 8 along the bottom. Grips 2 to 7 carry the opposite point of the same part,
        // while 1 and 8 refer to points across the whole set of parts.
        add(htVertex, hsSquare2D, "Размер таблицы", g, at(W + i * pdx, i * pdy - s), this, 1);
        add(htVertex, hsSquare2D, "Размер таблицы", at(W / 2, 0), at(W / 2, -s), this, 2);
        add(htVertex, hsSquare2D, "Размер таблицы", at(W, 0), at(0, -s), this, 3);
        add(htVertex, hsSquare2D, "Размер таблицы", at(0, -s / 2), at(W, -s / 2), this, 4);
        add(htVertex, hsSquare2D, "Размер таблицы", at(W, -s / 2), at(0, -s / 2), this, 5);
        add(htVertex, hsSquare2D, "Размер таблицы", at(0, -s), at(W, 0), this, 6);
        add(htVertex, hsSquare2D, "Размер таблицы", at(W / 2, -s), at(W / 2, 0), this, 7);
        add(htVertex, hsSquare2D, "Размер таблицы", at(W, -s), FOrigin, this, 8);
        if (part == 1 && n > 1) {
            // The grip stands to the right of and above the part's top-left corner, by half the
            // height of the part's last row.
            const double h = row.FSize / 2;
            add(htTablePartsPlacement, hsRhomb2D, "Размещение частей", at(h, h), FOrigin, this, 0);
        }
        ++part;
        s = 0;
    }
    const double firstWidth = cols > 0 ? GetColumnWidth(0) : 0;
    const TVector3D props = world(firstWidth / 4, 0);
    add(htElementProperties, hsSquare2D, "Свойства таблицы", props, props, this, 0);
    // A break height within the tolerance counts as not set, and the grip then spans the full
    // table height.
    add(htTableBreak, hsSpecial, "Разрыв таблицы", FOrigin,
        world(FWidth, -(FBreakHeight > LengthTolerance ? FBreakHeight : FHeight)), this, 0);
    double left = 0;
    for (int c = 0; c < cols; ++c) {
        const double w = GetColumnWidth(c);
        for (int k = 0; k < n; ++k) {
            // Each column gets one grip per part, at the middle of its width on the part's top
            // edge.
            const TVector3D o = world(left + w / 2 + k * pdx, partTop(k));
            add(htTableColumn, hsSpecial, "Столбец", o, o, this, c);
        }
        left += w;
    }
    for (TPLLine* l : FBorders) {
        if (!l) continue;
        const TVector3D a = l->LineGeometry()->GetVertex(0), b = l->LineGeometry()->GetVertex(1);
        // The sign matters: a horizontal border is expected to run from left to right. From x = 10
        // to x = 30 it is horizontal; with equal x it is vertical.
        const bool horizontal = b.x - a.x > LengthTolerance;
        add(horizontal ? htTableCellBorderH : htTableCellBorderV, hsSpecial,
            horizontal ? "Высота строки" : "Ширина столбца", world(a.x, a.y), world(b.x, b.y), this,
            static_cast<int>(l->Tag()));
    }
    // Asking for grips also switches the table to edit mode, so the call is not a plain query.
    FEditMode = true;
}

double TPLTable::topOfRow(int r) const {
    // Before the layout has filled FRowTop, a row's top is taken as 0 instead of reading past the
    // list.
    return r < static_cast<int>(FRowTop.size()) ? FRowTop[static_cast<std::size_t>(r)] : 0;
}

// Finds the first row of the part and goes up by the repeated headers, which stand above it. A
// first row at -40 with headers of 10 gives a part top of -30; part 0 starts at 0.
double TPLTable::partTop(int part) const {
    if (part <= 0) return 0;
    double H = 0;
    for (const auto& row : FRows)
        if (row->FType == cctHeaderRow && FRepeatHeaders) H += row->FSize;
    for (int r = 0; r < RowsNumber() && r < static_cast<int>(FRowPart.size()); ++r)
        if (FRowPart[static_cast<std::size_t>(r)] == part) return topOfRow(r) + H;
    // Reached when no row is assigned to the part; the regular step between parts then gives the
    // position.
    return part * pdy;
}

// --- drawing --------------------------------------------------------------------------

void TPLTable::DrawParts(const TRenderSettings& rs, TViewOptions& VO, bool flag, int mode) {
    // Null elements are accepted because cells may have no text or background. The parts are drawn
    // without their own visibility test, as the callers have dealt with the table as a whole.
    auto draw = [&](TPLElement* e) {
        if (!e) return;
        if (mode == 0)
            e->Draw(rs, VO, flag, false);
        else if (mode == 1)
            e->DrawStandard(rs, VO, flag, false);
        else
            e->DrawConstruction(rs, VO, flag, false);
    };
    GLApi& gl = CurrentGL();
    gl.PushMatrix();
    // The shift is issued before the matrix, so OpenGL applies Mod_Mat to the vertices first and
    // the origin after it. The parts can therefore be drawn in table coordinates.
    gl.Translated(FOrigin.x, FOrigin.y, FOrigin.z);
    gl.MultMatrixd(Mod_Mat.data());
    auto forNewCells = [&](auto f) {
        for (int r = 0; r < RowsNumber(); ++r)
            for (int c = 0; c < ColumnsNumber(); c += Span(GetCell(r, c)->ColumnsNumber()))
                if (IsNewCell(r, c)) f(*GetCell(r, c));
    };
    if (VO.Fill) {
        // Fills lie in the same plane as texts and borders. The positive offset pushes their depth
        // back, so the lines and letters drawn afterwards are not lost in them.
        gl.Enable(GL_POLYGON_OFFSET_FILL);
        gl.PolygonOffset(1, 1);
        forNewCells([&](TPLTableCell& x) {
            if (x.CellStyle() && x.Filled()) draw(x.Background());
        });
        for (TPLShape* b : FRepeatBG) draw(b);
        gl.Disable(GL_POLYGON_OFFSET_FILL);
    }
    forNewCells([&](TPLTableCell& x) { draw(x.Text()); });
    for (TPLText* t : FRepeatTxt) draw(t);
    // Borders come last, over fills and texts, and the matrix pushed at the start is restored
    // afterwards.
    for (TPLLine* l : FBorders) draw(l);
    gl.PopMatrix();
}

void TPLTable::Draw(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    // The aspect mask is the cheaper test and comes first. The frustum test is skipped when the
    // caller passes CheckVisibility as false.
    if ((rs.Aspects & FElementHeader.Aspect) == 0) return;
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    DrawParts(rs, VO, isSelected, 0);
}

void TPLTable::DrawStandard(const TRenderSettings& rs, TViewOptions& VO, bool isSelected, bool CheckVisibility) {
    if ((rs.Aspects & FElementHeader.Aspect) == 0) return;
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    DrawParts(rs, VO, isSelected, 1);
}

void TPLTable::DrawConstruction(const TRenderSettings& rs, TViewOptions& VO, bool Hilite, bool CheckVisibility) {
    if ((rs.Aspects & FElementHeader.Aspect) == 0) return;
    if (CheckVisibility && !Range3DInFrustum(FElementHeader.Range, dist, VO.Frustum)) return;
    DrawParts(rs, VO, Hilite, 2);
}

// --- transforms -----------------------------------------------------------------------

void TPLTable::Translate(const TVector3D& value, bool OwnerCall) {
    // An owner's call is carried out even for a tiny move and sends no notice back, since the
    // owner is the one making the change.
    if (!OwnerCall && Vec3DLength(value) < LengthTolerance) return;
    // A shift does not alter the shape of the range, so it is moved along instead of being
    // computed anew.
    Range3DTranslate(FElementHeader.Range, value);
    FOrigin = Vec3DAdd(FOrigin, value);
    SetIsModified(true);
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLTable::Rotate(double angle, const TVector3F& axe, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(angle) < LengthTolerance) return;
    const TVector3F k = Vec3FNormalize(axe);
    // The matrix turns about zero so that it gains no translation, while the origin turns about
    // the given point. A half turn about Z at (5, 0, 0) takes the origin (8, 0, 0) to (2, 0, 0).
    Mod_Mat = MatMultiply(MatRotationAtPoint(k, ZeroVector3D, angle), Mod_Mat);
    const TMatrix4x4D R = MatRotationAtPoint(k, point, angle);
    FOrigin = MatTransformPoint(R, FOrigin);
    // The normal and X axis are kept apart from Mod_Mat and are what GetHandles uses, so they must
    // turn with it or the grips would leave the drawing.
    FNormal = MatTransformVector3F(R, FNormal);
    FX_Axe = MatTransformVector3F(R, FX_Axe);
    UpdateRange();
    SetIsModified(true);
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLTable::Transform(const TMatrix4x4D& mat, bool OwnerCall) {
    // The translation in mat reaches FOrigin through MatTransformPoint; it is cleared from the
    // product, otherwise the table would be shifted twice.
    Mod_Mat = Placed(MatMultiply(mat, Mod_Mat), ZeroVector3D);
    FOrigin = MatTransformPoint(mat, FOrigin);
    FNormal = MatTransformVector3F(mat, FNormal);
    FX_Axe = MatTransformVector3F(mat, FX_Axe);
    UpdateRange();
    SetIsModified(true);
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

// Texts keep reading left to right: the new X axis is the mirror image of -X.
void TPLTable::Mirror(const TVector3D& point, const TVector3D& direction, bool OwnerCall) {
    const TMatrix4x4D M = MatMirror(point, direction);
    FOrigin = MatTransformPoint(M, FOrigin);
    // If the mirror flips X, the negation cancels it: (1, 0, 0) becomes (-1, 0, 0) and is
    // reflected back to (1, 0, 0).
    const TVector3D X = MatTransformVector(M, Vec3DNegate(TVector3D{Mod_Mat[0], Mod_Mat[1], Mod_Mat[2]}));
    const TVector3D Z = MatTransformVector(M, TVector3D{Mod_Mat[8], Mod_Mat[9], Mod_Mat[10]});
    // The matrix is rebuilt from the two axes, because multiplying it by the mirror would leave a
    // reflection in it and reverse the letters.
    Mod_Mat = MatFromXZ(X, Z);
    FX_Axe = Vector3DTo3F(X);
    FNormal = Vector3DTo3F(Z);
    UpdateRange();
    SetIsModified(true);
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

void TPLTable::Scale(double x_scale, double y_scale, double z_scale, const TVector3D& point, bool OwnerCall) {
    Mod_Mat = MatScaleAxes(Mod_Mat, x_scale, y_scale, z_scale);
    // The distance of the origin from the fixed point is scaled too: with factor 2 about (1, 0,
    // 0), an origin at (4, 0, 0) moves to (7, 0, 0).
    FOrigin = ScalePoint3D(FOrigin, point, x_scale, y_scale, z_scale);
    UpdateRange();
    SetIsModified(true);
    if (!OwnerCall && FOwner) FOwner->OnChange(this);
}

// As Scale with one factor: the parts lie in the table's frame, which the factor scales.
void TPLTable::ScaleUniform(double value, const TVector3D& point, bool OwnerCall) {
    if (!OwnerCall && std::fabs(value - 1) < LengthTolerance) return;
    Scale(value, value, value, point, OwnerCall);
}

void TPLTable::ProjectToXYPlane(bool OwnerCall) {
    // A table tilted against the XY plane is left as it is; a parallel one is lowered or raised by
    // its own z, and Translate does the range update and the notice to the owner.
    if (Vec3FParallel(FNormal, ZAxis3F, PointTolerance)) Translate({0, 0, -FOrigin.z}, OwnerCall);
}

}  // namespace cvp
