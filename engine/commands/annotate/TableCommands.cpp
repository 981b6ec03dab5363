#include "engine/commands/annotate/TableCommands.h"

#include "engine/annotation/StylesManager.h"
#include "engine/annotation/TableCellStyle.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/cells/PLTableCell.h"
#include "engine/commands/annotate/CommandSupport.h"
#include "engine/commands/annotate/FormPlaceTable.h"
#include "engine/commands/annotate/TablePropertiesCommand.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/elements/PLHandle.h"
#include "engine/elements/PLLineString.h"
#include "engine/geometry/PG_Polyline.h"
#include "platform/gl/GLApi.h"
#include "engine/forms/styles/FormTableStyles.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "engine/views/CalcEdit.h"
#include "infrastructure/uloc.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

namespace cvp {
namespace {

TTableStylesForm* TableStylesWindow(TCADApplication& app, bool create) {
    return dynamic_cast<TTableStylesForm*>(app.GetDialogForm("TTableStylesForm", create));
}

TCellsCollectionType Kind(double v) { return static_cast<TCellsCollectionType>(std::clamp(static_cast<int>(v), 0, 3)); }

const char* RowStyleOf(const TTableStyle& s, TCellsCollectionType k) {
    switch (k) {
        case cctTitleRow: return s.TitleStyle().c_str();
        case cctHeaderRow: return s.HeaderStyle().c_str();
        case cctFooterRow: return s.FooterStyle().c_str();
        default: return s.DataStyle().c_str();
    }
}

}  // namespace

TPlaceTableCommand::TPlaceTableCommand() {
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    if (auto* w = TableStylesWindow(app, true)) w->OnEdit = [this](QObject* sender) { StylesWindowEdit(sender); };
    app.GetDialogForm("TTableCellStylesForm", true);
    FActiveStyle = std::make_shared<TTableStyle>();
    by_region = commands::NumberSetting("TableSizeByRegion", 0) != 0;
    rcount = std::max(1, static_cast<int>(commands::NumberSetting("TableRowsCount", 3)));
    ccount = std::max(1, static_cast<int>(commands::NumberSetting("TableColumnsCount", 3)));
    rows_height = std::max(1, static_cast<int>(commands::NumberSetting("TableRowsHeight", 1)));
    columns_width = commands::NumberSetting("TableColumnsWidth", 100);
    r1_type = Kind(commands::NumberSetting("TableFirstRowType", 0));
    r2_type = Kind(commands::NumberSetting("TableSecondRowType", 1));
    r3_type = Kind(commands::NumberSetting("TableOtherRowsType", 2));
    if (TPLVariable* v = cm.CommandsSettings.VarByName("TableName")) FTableName = VarToStr(v->Value());

    auto panel = std::make_unique<TPlaceTableForm>();
    FPanel = panel.get();
    FPanel->OnChangeSettings = [this](int tag) { ChangeSettings(tag); };
    FPanel->OnShowTableStyles = [&app] {
        if (auto* w = TableStylesWindow(app, true)) w->Show();
    };
    FPanel->OnShowTableCellStyles = [&app] {
        if (IToolWindow* w = app.GetDialogForm("TTableCellStylesForm", true)) w->Show();
    };
    SetUserForm(std::move(panel));

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] {
        commands::App().Listener().DynamicDraw = false;
        commands::App().CommandManager().ClearDList();
        FCursors.PopAll();
    };
    ev.OnChangeCS = [this] {
        auto* da = commands::DrawAid();
        if (!da) return;
        RotMat = da->RotMat();
        TVector3F z;
        MatGetAxes3F(RotMat, X_Axe, Y_Axe, z);
        normal = z;
        if (FTable) FTable->SetRotateMatrix(RotMat);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool& handled) {
        DataPoint(pt, handled);
    };
    ev.OnReset = [this](bool& handled) { Reset(handled); };
    ev.OnChangeActiveFile = [this](bool&) {
        RefillStyles();
        if (FTable) FTable->GenerateGraphics();
    };
    ev.OnChangeTableStylesList = [this] { RefillStyles(); };
}

TPlaceTableCommand::~TPlaceTableCommand() {
    TCADApplication& app = commands::App();
    app.CommandManager().ClearDList();
    FCursors.PopAll();
    if (auto* w = TableStylesWindow(app, false)) {
        w->OnEdit = nullptr;
        w->OnRename = nullptr;
    }
}

void TPlaceTableCommand::RefillStyles() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    if (!sm) return;
    FillStyleList(*FPanel->cbTableStyle, sm->TableStyles);
    auto active = sm->TableStyles.ActiveStyle();
    if (!active) active = sm->TableStyles.GetStyle("");
    FActiveStyle->SetSettings(active->Settings());
}

void TPlaceTableCommand::FillPanel() {
    TPlaceTableForm& p = *FPanel;
    p.seColumnsNumber->setValue(ccount);
    p.seRowsNumber->setValue(rcount);
    (by_region ? p.rbRegion : p.rbOrigin)->setChecked(true);
    p.ceColumnsWidth->setEnabled(!by_region);
    p.ceRowsHeight->setEnabled(!by_region);
    ShowEditNumber(*p.ceColumnsWidth, columns_width);
    ShowEditNumber(*p.ceRowsHeight, rows_height);
    p.cbFirstRowStyle->setCurrentIndex(r1_type);
    p.cbSecondRowStyle->setCurrentIndex(r2_type);
    p.cbOtherRowsStyle->setCurrentIndex(r3_type);
    p.teTableName->setText(QString::fromStdString(FTableName));
}

void TPlaceTableCommand::Activate() {
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    if (UpdatingForm) {
        RefillStyles();
        FillPanel();
        UpdatingForm = false;
    }
    auto* da = commands::DrawAid();
    if (da && da->Active()) {
        RotMat = da->RotMat();
        TVector3F z;
        MatGetAxes3F(RotMat, X_Axe, Y_Axe, z);
        normal = z;
    } else {
        RotMat = IdentityMatrix;
        X_Axe = {1, 0, 0};
        Y_Axe = {0, 1, 0};
        normal = {0, 0, 1};
    }
    if (FCursors.Count() == 0) FCursors.Push(commands::FirstPointCursor);
    FRectangle = std::make_unique<TPLLineString>(TVector3DArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    // The preview is made in both methods, so that switching to the insertion point shows it.
    FTable =
        std::make_unique<TPLTable>(FTableName, TVector3D{}, normal, X_Axe, ccount, rcount, rows_height, columns_width,
                                   FActiveStyle, r1_type, r2_type, r3_type, app.AppStyles.StylesManager);
    FTable->SetGraphicAttributes(app.GAttributes);
    cm.ClearDList();
    if (by_region) {
        cm.CommandMessage("Укажите начальную точку");
        app.Listener().DynamicDraw = false;
        FStep = TTableStep::FirstCorner;
        return;
    }
    cm.CommandMessage("Укажите точку вставки");
    cm.AddDynamicElement(FTable.get(), true);
    app.Listener().DynamicDraw = true;
}

void TPlaceTableCommand::ChangeSettings(int tag) {
    if (UpdatingForm) return;
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    TPlaceTableForm& p = *FPanel;
    switch (tag) {
        case 0:
            by_region = false;
            cm.ClearDList();
            if (FTable) cm.AddDynamicElement(FTable.get(), true);
            app.Listener().DynamicDraw = true;
            p.ceColumnsWidth->setEnabled(true);
            p.ceRowsHeight->setEnabled(true);
            break;
        case 1:
            by_region = true;
            cm.ClearDList();
            app.Listener().DynamicDraw = false;
            FStep = TTableStep::FirstCorner;
            p.ceColumnsWidth->setEnabled(false);
            p.ceRowsHeight->setEnabled(false);
            break;
        case 2: ccount = p.seColumnsNumber->value(); break;
        case 3: rcount = p.seRowsNumber->value(); break;
        case 4: columns_width = EditNumber(*p.ceColumnsWidth); break;
        case 5: rows_height = static_cast<int>(std::lround(EditNumber(*p.ceRowsHeight))); break;
        case 6:
            if (TStylesManager* sm = app.AppStyles.StylesManager) {
                auto handler = std::move(Events().OnChangeTableStylesList);
                Events().OnChangeTableStylesList = nullptr;
                sm->TableStyles.SetActive(StyleOfEntry(*p.cbTableStyle, p.cbTableStyle->currentIndex()), true);
                auto active = sm->TableStyles.ActiveStyle();
                if (!active) active = sm->TableStyles.GetStyle("");
                FActiveStyle->SetSettings(active->Settings());
                Events().OnChangeTableStylesList = std::move(handler);
            }
            break;
        case 7: r1_type = Kind(p.cbFirstRowStyle->currentIndex()); break;
        case 8: r2_type = Kind(p.cbSecondRowStyle->currentIndex()); break;
        case 9: r3_type = Kind(p.cbOtherRowsStyle->currentIndex()); break;
        case 10: FTableName = p.teTableName->text().toStdString(); break;
        default: return;
    }
    UpdatePreview();
}

void TPlaceTableCommand::UpdatePreview() {
    if (!FTable) return;
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    TPLTable& t = *FTable;
    t.BeginUpdate();
    t.SetRowsNumber(std::max(1, rcount));
    t.SetColumnsNumber(std::max(1, ccount));
    for (int c = 0; c < t.ColumnsNumber(); ++c) t.GetColumn(c)->SetCellsWidth(columns_width);
    for (int r = 0; r < t.RowsNumber(); ++r) {
        TPLTableCellsCollection* row = t.GetRow(r);
        const TCellsCollectionType kind = r == 0 ? r1_type : r == 1 ? r2_type : r3_type;
        row->SetCellsType(kind);
        std::shared_ptr<TTableCellStyle> style =
            sm ? sm->GetTableCellStyle(RowStyleOf(*FActiveStyle, kind)) : std::make_shared<TTableCellStyle>();
        if (!style) style = std::make_shared<TTableCellStyle>();
        if (r == 0) {
            TPLTableCell* first = t.GetCell(0, 0);
            if (!FTableName.empty()) {
                if (t.ColumnsNumber() > 1 && first && !first->IsMerged()) t.MergeCells(0, 0, t.ColumnsNumber(), 1);
                t.SetCellValue(0, 0, TVariant(FTableName));
            } else if (first && first->IsMerged()) {
                t.SetCellValue(0, 0, TVariant(std::string()));
                t.SplitCell(0, 0);
            }
        }
        for (int i = 0; i < row->Count(); ++i)
            if (TPLTableCell* cell = row->GetCell(i))
                cell->SetCellStyle(style->Name().empty() ? style->CopyStyle() : style);
        const double H = sm ? sm->GetTextStyle(style->TextStyle())->SymbolHeight() : 10;
        row->SetCellsHeight(rows_height * H + 2 * style->VerticalMargins());
    }
    t.EndUpdate();
}

void TPlaceTableCommand::StylesWindowEdit(QObject* sender) {
    auto* w = TableStylesWindow(commands::App(), false);
    if (!FTable || !w || !w->SelectedStyle() || !sender) return;
    if (w->SelectedStyle()->Name() != FActiveStyle->Name()) return;
    const int tag = sender->property("Tag").toInt();  // 1 title, 2 header, 3 data, 4 footer
    for (int r = 0; r < FTable->RowsNumber(); ++r)
        if (FTable->GetRow(r)->CellsType() == static_cast<TCellsCollectionType>(tag - 1)) {
            FTable->Rebuild(true);
            return;
        }
}

void TPlaceTableCommand::MouseMove(IView* view, const TVector3D& p) {
    TCADApplication& app = commands::App();
    auto* da = commands::DrawAid();
    if (view && view->ViewId() != lastView && !(da && da->Active()) && FTable)
        FTable->SetRotateMatrix(view->InvRotationMatrix());
    if (view) lastView = view->ViewId();
    if (!app.Listener().DynamicDraw) return;
    if (by_region) {
        DP2 = p;
        UpdateRectangle();
    } else if (FTable) {
        FTable->SetOrigin(p);
        FTable->Rebuild(false);
    }
}

void TPlaceTableCommand::UpdateRectangle() {
    const TVector3D v = Vector3DFromTo(DP1, DP2);
    const TVector3D X = Vector3FTo3D(X_Axe), Y = Vector3FTo3D(Y_Axe);
    const TVector3D px = Vec3DProjection(X, v), py = Vec3DProjection(Y, v);
    const TVector3D v1 = Vec3DAdd(DP1, px), v2 = Vec3DAdd(v1, py), v3 = Vec3DAdd(DP1, py);
    FRectangle->SetVertex(1, v1);
    FRectangle->SetVertex(2, v2);
    FRectangle->SetVertex(3, v3);
    const bool right = Vec3DDot(v, X) >= 0, up = Vec3DDot(v, Y) >= 0;
    // The top-left corner in the plane's axes.
    tbl_origin = right ? (up ? v3 : DP1) : (up ? v2 : v1);
}

void TPlaceTableCommand::DataPoint(const TVector3D& p, bool& Handled) {
    Handled = true;
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    if (!by_region) {
        tbl_origin = p;
        CreateTable();
        return;
    }
    if (FStep == TTableStep::FirstCorner) {
        FStep = TTableStep::SecondCorner;
        app.Listener().DynamicDraw = true;
        DP1 = DP2 = p;
        for (int i = 0; i < 5; ++i) FRectangle->SetVertex(i, DP1);
        cm.CommandMessage("Укажите противоположную точку");
        FCursors.Push(commands::RubberBandCursor);
        cm.AddDynamicElement(FRectangle.get(), true);
        return;
    }
    DP2 = p;
    UpdateRectangle();
    t_width = Vec3DDistance(FRectangle->GetVertex(0), FRectangle->GetVertex(1));
    t_height = Vec3DDistance(FRectangle->GetVertex(0), FRectangle->GetVertex(3));
    if (FCursors.Count() > 1) FCursors.Pop();
    CreateTable();
    cm.ClearDList();
    app.Listener().DynamicDraw = false;
    FStep = TTableStep::FirstCorner;
    cm.CommandMessage("Укажите начальную точку");
}

void TPlaceTableCommand::CreateTable() {
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    TStylesManager* sm = app.AppStyles.StylesManager;
    if (!file || !sm) return;
    std::shared_ptr<TTableStyle> style =
        FActiveStyle->Name().empty() ? FActiveStyle->CopyStyle() : sm->GetTableStyle(FActiveStyle->Name());
    const double width = by_region ? t_width / std::max(1, ccount) : columns_width;
    auto table = std::make_unique<TPLTable>(FTableName, tbl_origin, normal, X_Axe, ccount, rcount, rows_height, width,
                                            style, r1_type, r2_type, r3_type, sm);
    table->SetLevel(app.GAttributes.Level);
    if (by_region) {
        table->BeginUpdate();
        for (int r = 0; r < table->RowsNumber(); ++r) table->SetRowHeight(r, t_height / std::max(1, rcount));
        table->EndUpdate();
    }
    RegisterNewElement(*file, "Создание таблицы", std::move(table));
    app.CommandManager().DrawAll();
}

void TPlaceTableCommand::Reset(bool& Handled) {
    Handled = true;
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    if (by_region && FStep == TTableStep::SecondCorner) {
        cm.ClearDList();
        app.Listener().DynamicDraw = false;
        if (FCursors.Count() > 1) FCursors.Pop();
        FStep = TTableStep::FirstCorner;
        return;
    }
    cm.ClearDList();
    app.Listener().RemoveCommand(CommandId());
    cm.DrawAll();
}

// --- Edit Table ---------------------------------------------------------------------------------------------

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
    c->PickedElement = handle->Element();
    const THandleType h = handle->HandleType();
    if (h == htTableCellBorderH || h == htTableCellBorderV)
        c->PickPoint = ProjectPointOnLine3D(handle->Origin(),
                                            Vec3DNormalize(Vector3DFromTo(handle->Origin(), handle->Apoint())), pt);
    else if (h == htTablePartsPlacement)
        c->PickPoint = handle->Apoint();
    else
        c->PickPoint = handle->Origin();
    c->PickView = app.Listener().LastView ? app.Listener().LastView->ViewId() : 0;
    c->VIndex = handle->HIndex();
    c->htype = h;
    app.Listener().AddCommand(std::move(cmd), &cd);
}

void TEditTableCommand::Activate() {
    TCADApplication& app = commands::App();
    auto* table = dynamic_cast<TPLTable*>(PickedElement);
    if (!table || dt) return;
    // Only a table of the active drawing is changed.
    if (!InActiveFile(app, *table)) {
        app.Listener().RemoveCommand(CommandId());
        return;
    }
    FTable = table;
    tx = Vector3FTo3D(table->X_Axe());
    ty = Vec3DCross(Vector3FTo3D(table->Normal()), tx);
    TCommandManager& cm = app.CommandManager();
    auto copy = table->CopyElement();
    dt = static_cast<TPLTable*>(copy.get());
    cm.AddDynamicElement(std::move(copy), true);
    if (htype == htTableBreak) {
        const TVector3D o = table->Origin();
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
    if (preview) reset();
    const TVector3D d = Vector3DFromTo(PickPoint, P);
    switch (htype) {
        case htVertex: {
            const int g = VIndex;
            TVector3D s{};
            if (g != 2 && g != 7) {
                TVector3D G = Vec3DProjection(tx, d);
                if (g == 3 || g == 5 || g == 8) G = Vec3DNegate(G);
                const double W = src.Width();
                const bool shrink = Vec3DDot(G, tx) > PointTolerance;
                const double f = W > LengthTolerance ? (shrink ? std::max((W - Vec3DLength(G)) / W, RelativeTolerance)
                                                               : (W + Vec3DLength(G)) / W)
                                                     : 1;
                for (int c = 0; c < cols; ++c) t.SetColumnWidth(c, src.GetColumnWidth(c) * f);
                if (g == 1 || g == 4 || g == 6) {
                    s = G;
                    const double reduction = W - W * f;
                    if (shrink && Vec3DLength(G) - reduction > LengthTolerance) s = Vec3DScale(tx, reduction);
                }
            }
            if (g != 4 && g != 5) {
                TVector3D F = Vec3DProjection(ty, d);
                if (g == 6 || g == 7 || g == 8) F = Vec3DNegate(F);
                const double H = src.Height();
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
    Deactivate();
    FTable = nullptr;
    app.CommandManager().DrawAll();
    app.Listener().RemoveCommand(CommandId());
}

void TEditTableCommand::DrawDynamics() {
    if (htype != htTableBreak || !br_rect) return;
    GLApi& gl = CurrentGL();
    GLint depth = 0, lighting = 0;
    gl.GetIntegerv(GL_DEPTH_TEST, &depth);
    gl.GetIntegerv(GL_LIGHTING, &lighting);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_LINE_STIPPLE);
    gl.LineStipple(2, 0xEEEE);
    gl.Color3f(1, 0, 0);
    br_rect->Draw(true, false, false, 0, false);
    gl.Disable(GL_LINE_STIPPLE);
    // What was on before is on again.
    if (depth) gl.Enable(GL_DEPTH_TEST);
    if (lighting) gl.Enable(GL_LIGHTING);
}

void RegisterTableCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    cm.RegisterCommand(TCommandDef::CreateCommandDef(CommandClassOf<TPlaceTableCommand>(), "Place Table",
                                                     loc.L("Создание элементов"), loc.L("Создание таблицы"), true),
                       true);
    auto edit = TCommandDef::CreateCommandDef(CommandClassOf<TEditTableCommand>(), "Edit Table",
                                              loc.L("Редактирование элементов"), loc.L("Редактирование таблицы"), true);
    edit->SupportedHTypes = {htVertex, htTableCellBorderH, htTableCellBorderV, htTablePartsPlacement, htTableBreak};
    edit->SupportedElTypes = {etTable};
    edit->HLP = TEditTableCommand::LaunchFromHandle;
    cm.RegisterCommand(std::move(edit), true);
    RegisterTablePropertiesCommand(cm);
    const std::pair<const char*, TVariant> vars[] = {
        {"TableSizeByRegion", TVariant(std::int64_t{0})},
        {"TableRowsCount", TVariant(std::int64_t{3})},
        {"TableColumnsCount", TVariant(std::int64_t{3})},
        {"TableRowsHeight", TVariant(std::int64_t{1})},
        {"TableColumnsWidth", TVariant(std::int64_t{100})},
        {"TableFirstRowType", TVariant(std::int64_t{0})},
        {"TableSecondRowType", TVariant(std::int64_t{1})},
        {"TableOtherRowsType", TVariant(std::int64_t{2})},
        {"TableName", TVariant(std::string())},
    };
    for (const auto& [name, value] : vars)
        if (!cm.CommandsSettings.IsVarExists(name)) cm.CommandsSettings.AddVariable(name, value);
}

}  // namespace cvp
