/*
 * Changes a table by dragging one of its grips. LaunchFromHandle records the grip and the pick
 * point, Activate puts a copy of the table up as the preview, and each mouse move runs Apply on
 * that copy. The confirming click runs the same Apply on the table itself. FTable is the table
 * being edited and dt the copy: with dt null no drag is under way, and with FTable null Apply and
 * DataPoint do nothing. That click, a reset or a change of the active file passes through
 * Deactivate before the command is removed.
 */
#include "engine/commands/annotate/EditTableCommand.h"

#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/TablePropertiesCommand.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLineString.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLApi.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/uloc.h"

#include <cmath>

namespace cvp {

TEditTableCommand::TEditTableCommand() {
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        if (dt) Apply(*dt, pt, true);
    };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    // Cancelling needs no rollback, as only the copy has changed so far. RemoveCommand comes last
    // here and in the other handlers, so no member is used after the listener lets go of the
    // command.
    ev.OnReset = [this](bool& handled) {
        handled = true;
        Deactivate();
        FTable = nullptr;
        commands::App().Listener().RemoveCommand(CommandId());
    };
    ev.OnDrawDynamics = [this](IView*, bool&) { DrawDynamics(); };
    ev.OnChangeActiveFile = [this](bool&) {
        // The table belongs to the drawing that was active: the drag is abandoned.
        Deactivate();
        FTable = nullptr;
        commands::App().Listener().RemoveCommand(CommandId());
    };
}

TEditTableCommand::~TEditTableCommand() {
    // The listener may be gone already (the program ends): only what the command holds.
    br_rect.reset();
    // dt is borrowed: the copy belongs to the command manager, so it is released there and not
    // deleted here. After Deactivate it is null and the dynamic list is left alone.
    if (dt) commands::App().CommandManager().ClearDListAndFreeElements();
    FCursors.PopAll();
}

void TEditTableCommand::LaunchFromHandle(TCommandDef& cd, TPLHandle* handle, TSelectionMode, const TVector3D& pt) {
    TCADApplication& app = *CADApplication();
    TPLCommand* running = nullptr;
    if (!handle || app.Listener().isCommandExist(cd.Name, running)) return;
    auto cmd = TPLCommand::CreateFromDef(cd, "");
    auto* c = dynamic_cast<TEditTableCommand*>(cmd.get());
    if (!c) return;
    c->SetPickedElement(handle->Element());
    const THandleType h = handle->HandleType();
    // A border can be grabbed anywhere along its length, so the picked point is projected onto the
    // border's line; other grips use a fixed point of the handle. PickPoint is the zero of the
    // drag: corner offsets are measured from it, and a click on it confirms nothing.
    if (h == htTableCellBorderH || h == htTableCellBorderV)
        c->PickPoint = ProjectPointOnLine3D(handle->Origin(),
                                            Vec3DNormalize(Vector3DFromTo(handle->Origin(), handle->Apoint())), pt);
    else if (h == htTablePartsPlacement)
        c->PickPoint = handle->Apoint();
    else
        c->PickPoint = handle->Origin();
    c->PickView = app.Listener().LastView ? app.Listener().LastView->ViewId() : 0;
    // Filled in before the hand-over, because Activate reads htype and cmd is empty once moved.
    c->VIndex = handle->HIndex();
    c->htype = h;
    app.Listener().AddCommand(std::move(cmd), &cd);
}

void TEditTableCommand::Activate() {
    TCADApplication& app = commands::App();
    auto* table = dynamic_cast<TPLTable*>(PickedElement);
    // A repeated activation during a drag keeps the present copy; making another would lose track
    // of the first.
    if (dt) return;
    if (!table) {
        // Typed in: the change comes from a table's grip, which the prompt asks for.
        commands::Prompt("Выделите таблицу и потяните её ручку");
        return;
    }
    // Only a table of the active drawing is changed.
    if (!InActiveFile(app, *table)) {
        app.Listener().RemoveCommand(CommandId());
        return;
    }
    FTable = table;
    tx = Vector3FTo3D(table->X_Axe());
    // ty points up the table. The origin is the top left corner, columns run along tx and rows
    // along -ty; the sign tests in Apply rest on this.
    ty = Vec3DCross(Vector3FTo3D(table->Normal()), tx);
    TCommandManager& cm = app.CommandManager();
    auto copy = table->CopyElement();
    dt = static_cast<TPLTable*>(copy.get());
    cm.AddDynamicElement(std::move(copy), true);
    if (htype == htTableBreak) {
        const TVector3D o = table->Origin();
        // A table with no break height yet starts with an outline of its full height. The corner
        // order matters: vertices 1 and 2 are the lower corners, which Apply moves.
        const double h = table->BreakHeight() > LengthTolerance ? table->BreakHeight() : table->Height();
        const TVector3D down = Vec3DScale(ty, -h), across = Vec3DScale(tx, table->Width());
        br_rect = TPG_Polyline::Polygon(
            {o, Vec3DAdd(o, down), Vec3DAdd(Vec3DAdd(o, down), across), Vec3DAdd(o, across)}, false);
    }
    if (auto* da = commands::DrawAid()) {
        da->SetOrigin(PickPoint);
        da->Orient(tx, ty);
        da->Start();
    }
    cm.CommandMessage("Подтвердить");
    FCursors.Push(commands::RubberBandCursor);
    app.Listener().DynamicDraw = true;
}

// Leaves FTable as it is, so the callers clear it. The copy goes with the dynamic list, hence dt
// is nulled at once; the test on dt lets a second call pass without clearing the list again.
void TEditTableCommand::Deactivate() {
    TCADApplication& app = commands::App();
    br_rect.reset();
    if (dt) {
        app.CommandManager().ClearDListAndFreeElements();
        dt = nullptr;
    }
    FCursors.PopAll();
    app.Listener().DynamicDraw = false;
    app.CommandManager().DrawAll();
}

// Works from the source sizes and the whole drag, not from the previous move, so rounding does not
// build up. On the confirming click t and src are the same table, so each old size must be read
// before it is overwritten.
void TEditTableCommand::Apply(TPLTable& t, const TVector3D& P, bool preview) {
    if (!FTable) return;
    const TPLTable& src = *FTable;
    const TVector3D o = src.Origin();
    const int cols = src.ColumnsNumber(), rows = src.RowsNumber();
    const auto reset = [&] {
        // The preview starts again from the table's own sizes.
        for (int c = 0; c < cols && c < t.ColumnsNumber(); ++c) t.SetColumnWidth(c, src.GetColumnWidth(c));
        for (int r = 0; r < rows && r < t.RowsNumber(); ++r) t.SetRowHeight(r, src.GetRowHeight(r));
        t.SetOrigin(o);
    };
    t.BeginUpdate();
    // Some cases below break without writing, for instance when the pointer is back on an edge;
    // without the reset the copy would keep the sizes of the last move.
    if (preview) reset();
    const TVector3D d = Vector3DFromTo(PickPoint, P);
    switch (htype) {
        // Grips 1, 2, 3 lie along the top from left to right, 4 and 5 are the left and right
        // middles, 6, 7, 8 lie along the bottom.
        case htVertex: {
            const int g = VIndex;
            TVector3D s{};
            if (g != 2 && g != 7) {
                TVector3D G = Vec3DProjection(tx, d);
                // Turned round for the right-hand grips, so that G along +tx means a narrower
                // table on either side.
                if (g == 3 || g == 5 || g == 8) G = Vec3DNegate(G);
                const double W = src.Width();
                const bool shrink = Vec3DDot(G, tx) > PointTolerance;
                // One factor keeps the columns' proportions. With W = 100, the left grip pulled 20
                // to the right gives f = 0.8; pulled 150, f stops at RelativeTolerance instead of
                // going negative.
                const double f = W > LengthTolerance ? (shrink ? std::max((W - Vec3DLength(G)) / W, RelativeTolerance)
                                                               : (W + Vec3DLength(G)) / W)
                                                     : 1;
                for (int c = 0; c < cols; ++c) t.SetColumnWidth(c, src.GetColumnWidth(c) * f);
                if (g == 1 || g == 4 || g == 6) {
                    s = G;
                    const double reduction = W - W * f;
                    // Past the opposite edge the origin moves only by the width lost (about 100 in
                    // a pull of 150), so the right edge stays put.
                    if (shrink && Vec3DLength(G) - reduction > LengthTolerance) s = Vec3DScale(tx, reduction);
                }
            }
            if (g != 4 && g != 5) {
                TVector3D F = Vec3DProjection(ty, d);
                if (g == 6 || g == 7 || g == 8) F = Vec3DNegate(F);
                const double H = src.Height();
                // The sign is opposite to the width's because ty points up: F along -ty means a
                // lower table.
                const bool shrink = Vec3DDot(F, ty) < -PointTolerance;
                const double f = H > LengthTolerance ? (shrink ? std::max((H - Vec3DLength(F)) / H, RelativeTolerance)
                                                               : (H + Vec3DLength(F)) / H)
                                                     : 1;
                for (int r = 0; r < rows; ++r) t.SetRowHeight(r, src.GetRowHeight(r) * f);
                if (g == 1 || g == 2 || g == 3) {
                    const double reduction = H - H * f;
                    s = Vec3DAdd(
                        s, shrink && Vec3DLength(F) - reduction > LengthTolerance ? Vec3DScale(ty, -reduction) : F);
                }
            }
            if (g != 5 && g != 7 && g != 8) t.SetOrigin(Vec3DAdd(o, s));
            break;
        }
        // A negative VIndex is the table's top border, otherwise the lower border of row k. With
        // rows of 10 and 20, VIndex 1 and the pointer 35 below the origin, row 1 becomes 35 - 10 =
        // 25; the rows after it keep their heights.
        case htTableCellBorderH: {
            const int k = VIndex < 0 ? 0 : std::min(VIndex, rows - 1);
            double above = 0;
            for (int r = 0; r < k; ++r) above += src.GetRowHeight(r);
            const TVector3D top = Vec3DAdd(o, Vec3DScale(ty, -above));
            const TVector3D q = Vec3DProjection(ty, Vector3DFromTo(top, P));
            if (Vec3DLength(q) < PointTolerance) break;
            const double h0 = src.GetRowHeight(k);
            if (VIndex < 0) {
                if (Vec3DDot(q, ty) < -PointTolerance) {
                    t.SetRowHeight(0, h0 - Vec3DLength(q));
                    // The update is closed before the height is read back, so the origin moves by
                    // what the row has actually lost, even if the table did not take the requested
                    // height.
                    t.EndUpdate();
                    t.BeginUpdate();
                    t.SetOrigin(Vec3DAdd(o, Vec3DScale(ty, -(h0 - t.GetRowHeight(0)))));
                } else {
                    t.SetRowHeight(0, h0 + Vec3DLength(q));
                    t.SetOrigin(Vec3DAdd(o, q));
                }
            } else if (Vec3DDot(q, ty) < -PointTolerance) {
                t.SetRowHeight(k, Vec3DLength(q));
            }
            break;
        }
        // The same scheme across the table: a negative VIndex is the left border, which moves the
        // origin too, otherwise the right border of column k.
        case htTableCellBorderV: {
            const int k = VIndex < 0 ? 0 : std::min(VIndex, cols - 1);
            double left = 0;
            for (int c = 0; c < k; ++c) left += src.GetColumnWidth(c);
            const TVector3D edge = Vec3DAdd(o, Vec3DScale(tx, left));
            const TVector3D p = Vec3DProjection(tx, Vector3DFromTo(edge, P));
            if (Vec3DLength(p) < PointTolerance) break;
            const double w0 = src.GetColumnWidth(k);
            if (VIndex < 0) {
                if (Vec3DDot(p, tx) > PointTolerance) {
                    t.SetColumnWidth(0, w0 - Vec3DLength(p));
                    t.EndUpdate();
                    t.BeginUpdate();
                    t.SetOrigin(Vec3DAdd(o, Vec3DScale(tx, w0 - t.GetColumnWidth(0))));
                } else {
                    t.SetColumnWidth(0, w0 + Vec3DLength(p));
                    t.SetOrigin(Vec3DAdd(o, p));
                }
            } else if (Vec3DDot(p, tx) > PointTolerance) {
                t.SetColumnWidth(k, Vec3DLength(p));
            }
            break;
        }
        // Measured from the origin, not from PickPoint; the longer component picks the side, and a
        // tie goes to top or bottom. With a width of 100 and the pointer 130 right and 20 down,
        // the parts go right with an offset of 30. An offset that would not be positive becomes 1.
        case htTablePartsPlacement: {
            const TVector3D dd = Vector3DFromTo(o, P);
            const TVector3D ax = Vec3DProjection(tx, dd), ay = Vec3DProjection(ty, dd);
            const double a = Vec3DLength(ax), b = Vec3DLength(ay);
            if (a - b > LengthTolerance) {
                t.SetPartsPlacement(Vec3DDot(ax, tx) > -LengthTolerance ? tppRight : tppLeft);
                t.SetPartsOffset(a - src.Width() > LengthTolerance ? a - src.Width() : 1);
            } else if (Vec3DDot(ay, ty) > -LengthTolerance) {
                t.SetPartsPlacement(tppTop);
                t.SetPartsOffset(b > LengthTolerance ? b : 1);
            } else {
                t.SetPartsPlacement(tppBottom);
                t.SetPartsOffset(b - src.BreakHeight() > LengthTolerance ? b - src.BreakHeight() : 1);
            }
            break;
        }
        case htTableBreak: {
            const TVector3D F = Vec3DProjection(ty, Vector3DFromTo(o, P));
            if (Vec3DDot(F, ty) >= -PointTolerance) break;
            if (preview && br_rect && br_rect->VertsCount() >= 3) {
                const TVector3D v1 = Vec3DAdd(o, Vec3DScale(ty, -Vec3DLength(F)));
                br_rect->SetVertex(1, v1);
                br_rect->SetVertex(2, Vec3DAdd(v1, Vec3DScale(tx, src.Width())));
            }
            // The preview shows the new height in any case, but the table itself takes it only if
            // it is already broken into parts.
            if (!preview || src.BreakToParts()) t.SetBreakHeight(Vec3DLength(F));
            break;
        }
        default: break;
    }
    t.EndUpdate();
}

void TEditTableCommand::DataPoint(const TVector3D& P, bool& Handled) {
    if (!FTable || Vec3DEqualTol(P, PickPoint, PointTolerance)) return;
    Handled = true;
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    TPLTable* table = FTable;
    if (file)
        ChangeElement(*file, "Редактирование таблицы", *table, otFullModElement, true,
                      [&] { Apply(*table, P, false); });
    // Only now, since Apply reads FTable while the change is being made.
    Deactivate();
    FTable = nullptr;
    app.CommandManager().DrawAll();
    app.Listener().RemoveCommand(CommandId());
}

void TEditTableCommand::DrawDynamics() {
    if (htype != htTableBreak || !br_rect) return;
    GLApi& gl = CurrentGL();
    GLCapsOff overlay(gl, {GL_DEPTH_TEST, GL_LIGHTING});
    gl.Enable(GL_LINE_STIPPLE);
    // Bits are used from the lowest up, two pixels each: a gap of 2, then a dash of 6.
    gl.LineStipple(2, 0xEEEE);
    gl.Color3f(1, 0, 0);
    br_rect->Draw(true, false, false, 0, false);
    gl.Disable(GL_LINE_STIPPLE);
}

}  // namespace cvp
