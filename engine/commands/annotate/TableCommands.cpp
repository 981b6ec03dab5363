/*
 * Drives the interactive placing of tables and registers the table commands with their stored
 * defaults. A panel control stores its value in the panel and calls ChangeSettings with a tag,
 * which copies the value to the command and updates the preview table in place. Points arrive
 * through MouseMove and DataPoint: one point places a table by insertion point, two corners place
 * one by region. Both ways end in CreateTable, which builds a separate table for the drawing and
 * leaves the preview alone. Activate makes the preview and the rectangle, so it has to run before
 * the first point.
 */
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
#include "engine/commands/common/DrawingWatch.h"
#include "engine/commands/annotate/StyleWindowLink.h"
#include "engine/commands/annotate/TablePropertiesCommand.h"
#include "engine/commands/annotate/TextEditor.h"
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
namespace {

constexpr const char* TableStylesClass = "TTableStylesForm";

// The order matters: the index picked in a list of these names is converted straight to a
// TCellsCollectionType by Kind.
const char* const RowKindNames[] = {"Название", "Заголовок", "Данные", "Итоговый"};

// Stored settings and list indexes are forced into the range of the four kinds. The fraction is
// dropped first, then the result is clamped: 2.9 gives 2, 7 gives 3 and an index of -1 gives 0.
TCellsCollectionType Kind(double v) { return static_cast<TCellsCollectionType>(std::clamp(static_cast<int>(v), 0, 3)); }

// Any kind other than title, header and footer takes the data style. The pointer borrows the
// style's string, so it is meant for immediate use and not for keeping.
const char* RowStyleOf(const TTableStyle& s, TCellsCollectionType k) {
    switch (k) {
        case cctTitleRow: return s.TitleStyle().c_str();
        case cctHeaderRow: return s.HeaderStyle().c_str();
        case cctFooterRow: return s.FooterStyle().c_str();
        default: return s.DataStyle().c_str();
    }
}

}  // namespace

TPlaceTablePanel::TPlaceTablePanel(TPlaceTableCommand& command)
    : TCommandPanel(LocStrings().L("Создание таблицы"), 0, 0) {
    auto& loc = LocStrings();
    Method.Items = {loc.L("Точка вставки"), loc.L("Занимаемая область")};
    for (TPanelList* kinds : {&FirstRow, &SecondRow, &OtherRows})
        for (const char* k : RowKindNames) kinds->Items.push_back(loc.L(k));
    // Each callback stores the new value before it calls ChangeSettings, because ChangeSettings
    // gets only a tag and reads the value from the panel. Picking the third entry of FirstRow sets
    // ItemIndex 2 and sends tag 7, which makes r1_type the data kind.
    const auto list = [&command](TPanelList& l, int tag) {
        return [&command, &l, tag](int i) {
            l.ItemIndex = i;
            command.ChangeSettings(tag);
        };
    };
    const auto number = [&command](TPanelNumber& n, int tag) {
        return [&command, &n, tag](int v) {
            n.Value = v;
            command.ChangeSettings(tag);
        };
    };
    const auto text = [&command](TPanelText& t, int tag) {
        return [&command, &t, tag](const std::string& v) {
            t.Text = v;
            command.ChangeSettings(tag);
        };
    };
    // The two methods have a tag each, since switching also changes what is drawn dynamically and
    // which size fields are enabled.
    AddRadio(loc.L("Способ размещения"), Method, [&command, this](int i) {
        Method.ItemIndex = i;
        command.ChangeSettings(i == 0 ? 0 : 1);
    });
    AddInteger(loc.L("Количество столбцов"), Columns, number(Columns, 2));
    AddInteger(loc.L("Количество строк"), Rows, number(Rows, 3));
    AddText(loc.L("Ширина столбцов"), ColumnsWidth, text(ColumnsWidth, 4));
    AddText(loc.L("Высота строк"), RowsHeight, text(RowsHeight, 5));
    AddList(loc.L("Стиль таблицы"), TableStyle, list(TableStyle, 6));
    AddButton(loc.L("..."), StylesDown, [](bool) { ShowStyleWindow(commands::App(), TableStylesClass); });
    AddList(loc.L("Первая строка"), FirstRow, list(FirstRow, 7));
    AddList(loc.L("Вторая строка"), SecondRow, list(SecondRow, 8));
    AddList(loc.L("Остальные"), OtherRows, list(OtherRows, 9));
    AddText(loc.L("Название таблицы:"), TableName, text(TableName, 10));
    AddLabel("", TableNameNotice);
}

TPlaceTableCommand::TPlaceTableCommand() {
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    HookStyleWindow(
        app, TableStylesClass, true, [this](int tag) { StylesWindowEdit(tag); }, nullptr);
    app.GetDialogForm("TTableCellStylesForm", true);
    // Later style changes copy settings into this object and leave the pointer alone, so it stays
    // the one that was handed to the preview's constructor.
    FActiveStyle = std::make_shared<TTableStyle>();
    by_region = commands::NumberSetting("TableSizeByRegion", 0) != 0;
    // Counts and row height below 1 are raised to 1, so a stored 0 still gives a table of one row
    // and one column. The fallback numbers equal the defaults added by RegisterTableCommands.
    rcount = std::max(1, static_cast<int>(commands::NumberSetting("TableRowsCount", 3)));
    ccount = std::max(1, static_cast<int>(commands::NumberSetting("TableColumnsCount", 3)));
    rows_height = std::max(1, static_cast<int>(commands::NumberSetting("TableRowsHeight", 1)));
    columns_width = commands::NumberSetting("TableColumnsWidth", 100);
    r1_type = Kind(commands::NumberSetting("TableFirstRowType", 0));
    r2_type = Kind(commands::NumberSetting("TableSecondRowType", 1));
    r3_type = Kind(commands::NumberSetting("TableOtherRowsType", 2));
    if (TPLVariable* v = cm.CommandsSettings.VarByName("TableName")) FTableName = VarToStr(v->Value());

    auto panel = std::make_unique<TPlaceTablePanel>(*this);
    // The raw pointer is taken before the move: SetUserForm receives the ownership and FPanel only
    // refers to the panel.
    FPanel = panel.get();
    SetUserForm(std::move(panel));

    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] {
        commands::App().Listener().DynamicDraw = false;
        commands::App().CommandManager().ClearDList();
        FCursors.PopAll();
    };
    // A new coordinate system turns the existing preview at once. The axes are stored as well,
    // because UpdateRectangle and CreateTable work from them and not from the preview.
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
    // The table begun, cells and all, holds the styles of the drawing that was active: it is
    // abandoned, and the command starts again with a table of the drawing active now.
    commands::WatchActiveDrawing(ev, [this](TPLFile*) {
        RefillStyles();
        Activate();
    });
    ev.OnChangeTableStylesList = [this] { RefillStyles(); };
}

// The dynamic list may hold raw pointers to FTable and FRectangle. Members are destroyed after
// this body, so the list is cleared while both still exist. The style window hook captures this
// command and has to go too.
TPlaceTableCommand::~TPlaceTableCommand() {
    TCADApplication& app = commands::App();
    app.CommandManager().ClearDList();
    FCursors.PopAll();
    UnhookStyleWindow(app, TableStylesClass);
}

// Refreshes the panel's style list and copies the settings of the active table style, or of the
// one GetStyle returns when none is active. The preview is not updated here.
void TPlaceTableCommand::RefillStyles() {
    TStylesManager* sm = commands::App().AppStyles.StylesManager;
    if (!sm) return;
    FPanel->TableStyle = StyleListOf(sm->TableStyles);
    FPanel->Changed();
    auto active = sm->TableStyles.ActiveStyle();
    if (!active) active = sm->TableStyles.GetStyle("");
    FActiveStyle->SetSettings(active->Settings());
}

// The reverse of ChangeSettings: the command's fields go to the panel. Activate calls it while
// UpdatingForm is set, so a control that reports its change back finds ChangeSettings returning at
// once.
void TPlaceTableCommand::FillPanel() {
    TPlaceTablePanel& p = *FPanel;
    p.Columns.Value = ccount;
    p.Rows.Value = rcount;
    p.Method.ItemIndex = by_region ? 1 : 0;
    p.ColumnsWidth.Enabled = p.RowsHeight.Enabled = !by_region;
    p.ColumnsWidth.Text = NumberText(columns_width);
    p.RowsHeight.Text = NumberText(rows_height);
    p.FirstRow.ItemIndex = r1_type;
    p.SecondRow.ItemIndex = r2_type;
    p.OtherRows.ItemIndex = r3_type;
    p.TableName.Text = FTableName;
    ShowNameNotice();
    p.Changed();
}

// Runs at the start of the command and again when the active drawing changes, so the preview and
// the rectangle are made anew each time. The panel is filled on the first run only.
void TPlaceTableCommand::Activate() {
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    if (UpdatingForm) {
        RefillStyles();
        FillPanel();
        UpdatingForm = false;
    }
    // An active drawing assistant decides the plane of the table; otherwise it is the XY plane
    // with its normal along Z.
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
    // On a repeated run the stack already has its cursor, and a second push would leave one too
    // many.
    if (FCursors.Count() == 0) FCursors.Push(commands::FirstPointCursor);
    // Five vertices close the outline, the last repeating the first. The unit square is a
    // placeholder: DataPoint moves all five to the first corner before the rectangle is shown.
    FRectangle = std::make_unique<TPLLineString>(TVector3DArray{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    // The preview is made in both methods, so that switching to the insertion point shows it.
    FTable =
        std::make_unique<TPLTable>(FTableName, TVector3D{}, normal, X_Axe, ccount, rcount, rows_height, columns_width,
                                   FActiveStyle, r1_type, r2_type, r3_type, app.AppStyles.StylesManager);
    FTable->SetGraphicAttributes(app.GAttributes);
    cm.ClearDList();
    // The region method has nothing to show until the first corner is given, so the preview stays
    // off the dynamic list.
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

// Handles a single control. Known tags end in UpdatePreview, an unknown one returns without
// touching the preview.
void TPlaceTableCommand::ChangeSettings(int tag) {
    if (UpdatingForm) return;
    TCADApplication& app = commands::App();
    TCommandManager& cm = app.CommandManager();
    TPlaceTablePanel& p = *FPanel;
    switch (tag) {
        case 0:
            by_region = false;
            cm.ClearDList();
            if (FTable) cm.AddDynamicElement(FTable.get(), true);
            app.Listener().DynamicDraw = true;
            p.ColumnsWidth.Enabled = p.RowsHeight.Enabled = true;
            p.Changed();
            break;
        case 1:
            by_region = true;
            cm.ClearDList();
            app.Listener().DynamicDraw = false;
            FStep = TTableStep::FirstCorner;
            p.ColumnsWidth.Enabled = p.RowsHeight.Enabled = false;
            p.Changed();
            break;
        case 2: ccount = static_cast<int>(p.Columns.Value); break;
        case 3: rcount = static_cast<int>(p.Rows.Value); break;
        case 4: columns_width = ParseNumber(p.ColumnsWidth.Text); break;
        // The row height is a whole multiple of the text's symbol height, so the typed number is
        // rounded: 1.6 becomes 2.
        case 5: rows_height = static_cast<int>(std::lround(ParseNumber(p.RowsHeight.Text))); break;
        case 6:
            if (TStylesManager* sm = app.AppStyles.StylesManager) {
                // The handler is detached while SetActive runs, so a list change raised meanwhile
                // cannot start RefillStyles, which would replace the very list this choice came
                // from. It is moved back once the settings are copied.
                auto handler = std::move(Events().OnChangeTableStylesList);
                Events().OnChangeTableStylesList = nullptr;
                sm->TableStyles.SetActive(StyleOfEntry(p.TableStyle, p.TableStyle.ItemIndex), true);
                auto active = sm->TableStyles.ActiveStyle();
                if (!active) active = sm->TableStyles.GetStyle("");
                FActiveStyle->SetSettings(active->Settings());
                Events().OnChangeTableStylesList = std::move(handler);
            }
            break;
        case 7: r1_type = Kind(p.FirstRow.ItemIndex); break;
        case 8: r2_type = Kind(p.SecondRow.ItemIndex); break;
        case 9: r3_type = Kind(p.OtherRows.ItemIndex); break;
        case 10:
            // The table shows its name as the drawing keeps it; the panel says what that changes.
            FTableName = StorableText(p.TableName.Text);
            ShowNameNotice();
            p.Changed();
            break;
        default: return;
    }
    UpdatePreview();
}

// Checks the text in the panel and not FTableName: after typing, FTableName has already passed
// through StorableText and no longer shows what was lost.
void TPlaceTableCommand::ShowNameNotice() {
    TPanelText& notice = FPanel->TableNameNotice;
    notice.Text = UnstorableNotice(FPanel->TableName.Text);
    notice.Visible = !notice.Text.empty();
}

// Brings the existing preview in line with the fields instead of making a new table, so the
// pointer on the dynamic list stays valid. The edits are enclosed in BeginUpdate and EndUpdate.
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
        // With the default kinds, four rows become title, header, data and data.
        const TCellsCollectionType kind = r == 0 ? r1_type : r == 1 ? r2_type : r3_type;
        row->SetCellsType(kind);
        std::shared_ptr<TTableCellStyle> style =
            sm ? sm->GetTableCellStyle(RowStyleOf(*FActiveStyle, kind)) : std::make_shared<TTableCellStyle>();
        if (!style) style = std::make_shared<TTableCellStyle>();
        if (r == 0) {
            TPLTableCell* first = t.GetCell(0, 0);
            if (!FTableName.empty()) {
                // A name spans the whole first row: with 3 columns the call covers 3 by 1 cells
                // from the top-left one. A cell that is already merged is left as it is, and a
                // single column needs no merging.
                if (t.ColumnsNumber() > 1 && first && !first->IsMerged()) t.MergeCells(0, 0, t.ColumnsNumber(), 1);
                t.SetCellValue(0, 0, TVariant(FTableName));
            } else if (first && first->IsMerged()) {
                // The name was removed: its text is cleared first, then the row is split back into
                // separate cells.
                t.SetCellValue(0, 0, TVariant(std::string()));
                t.SplitCell(0, 0);
            }
        }
        // A style without a name is copied for each cell, so that cells do not share one unnamed
        // object. A named style is shared.
        for (int i = 0; i < row->Count(); ++i)
            if (TPLTableCell* cell = row->GetCell(i))
                cell->SetCellStyle(style->Name().empty() ? style->CopyStyle() : style);
        const double H = sm ? sm->GetTextStyle(style->TextStyle())->SymbolHeight() : 10;
        // Text height times the multiple, plus the margin above and below: a multiple of 2, symbol
        // height 2.5 and margin 0.5 give 2 * 2.5 + 2 * 0.5 = 6.
        row->SetCellsHeight(rows_height * H + 2 * style->VerticalMargins());
    }
    t.EndUpdate();
}

// Reacts to edits in the styles window only if they concern the style in use, matched by name. Tag
// 0 belongs to no row kind and is ignored.
void TPlaceTableCommand::StylesWindowEdit(int tag) {
    IToolWindow* w = StyleWindow(commands::App(), TableStylesClass, false);
    const TNamedObject* style = w ? StyleWindowLink()->Style(*w) : nullptr;
    if (!FTable || !style || tag == 0) return;
    if (style->Name() != FActiveStyle->Name()) return;
    // The tag of the control changed: 1 title, 2 header, 3 data, 4 footer.
    for (int r = 0; r < FTable->RowsNumber(); ++r)
        if (FTable->GetRow(r)->CellsType() == static_cast<TCellsCollectionType>(tag - 1)) {
            // One rebuild covers the whole table, so the first row of the edited kind is enough.
            // Without such a row the preview does not depend on the edit.
            FTable->Rebuild(true);
            return;
        }
}

void TPlaceTableCommand::MouseMove(IView* view, const TVector3D& p) {
    TCADApplication& app = commands::App();
    auto* da = commands::DrawAid();
    // On entering another view the preview turns to face it, unless an active drawing assistant
    // fixes the plane. lastView is kept up to date even while nothing is drawn dynamically.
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

// Splits the diagonal into its parts along the X and Y axes, so the sides follow the table's plane
// and any part along the normal is dropped. Vertices 0 and 4 stay on DP1. From (0, 0, 0) to (4,
// -3, 0) with the standard axes the vertices 1 to 3 are (4, 0, 0), (4, -3, 0) and (0, -3, 0), and
// the origin is DP1.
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
        // UpdateRectangle moves only vertices 1 to 3, so the fixed ones, 0 and 4, have to be put
        // on the corner here.
        for (int i = 0; i < 5; ++i) FRectangle->SetVertex(i, DP1);
        cm.CommandMessage("Укажите противоположную точку");
        FCursors.Push(commands::RubberBandCursor);
        cm.AddDynamicElement(FRectangle.get(), true);
        return;
    }
    DP2 = p;
    UpdateRectangle();
    // Vertex 1 lies along X from vertex 0 and vertex 3 along Y, so these distances are width and
    // height whichever way the rectangle was drawn.
    t_width = Vec3DDistance(FRectangle->GetVertex(0), FRectangle->GetVertex(1));
    t_height = Vec3DDistance(FRectangle->GetVertex(0), FRectangle->GetVertex(3));
    // Takes off the rubber band cursor and leaves the first point cursor for the next table.
    if (FCursors.Count() > 1) FCursors.Pop();
    CreateTable();
    cm.ClearDList();
    app.Listener().DynamicDraw = false;
    FStep = TTableStep::FirstCorner;
    cm.CommandMessage("Укажите начальную точку");
}

// Uses tbl_origin and, for a region, t_width and t_height, which DataPoint has to set beforehand.
// Without an active drawing or a styles manager nothing is made.
void TPlaceTableCommand::CreateTable() {
    TCADApplication& app = commands::App();
    TPLFile* file = app.ActiveFile();
    TStylesManager* sm = app.AppStyles.StylesManager;
    if (!file || !sm) return;
    // A named style is taken from the manager; an unnamed one is copied, so later changes of
    // FActiveStyle do not reach the placed table.
    std::shared_ptr<TTableStyle> style =
        FActiveStyle->Name().empty() ? FActiveStyle->CopyStyle() : sm->GetTableStyle(FActiveStyle->Name());
    // A region 300 wide with 3 columns gives columns of 100.
    const double width = by_region ? t_width / std::max(1, ccount) : columns_width;
    auto table = std::make_unique<TPLTable>(FTableName, tbl_origin, normal, X_Axe, ccount, rcount, rows_height, width,
                                            style, r1_type, r2_type, r3_type, sm);
    table->SetLevel(app.GAttributes.Level);
    if (by_region) {
        table->BeginUpdate();
        // The constructor knows only the row height multiple, so the region's height is shared out
        // afterwards: 60 over 3 rows gives 20 each.
        for (int r = 0; r < table->RowsNumber(); ++r) table->SetRowHeight(r, t_height / std::max(1, rcount));
        table->EndUpdate();
    }
    RegisterNewElement(*file, "Создание таблицы", std::move(table));
    app.CommandManager().DrawAll();
}

// Works in two stages. While the second corner is awaited it only drops the first one and the
// command goes on; otherwise it ends the command.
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
    // Only local references are used after this call, since removal may destroy the command.
    app.Listener().RemoveCommand(CommandId());
    cm.DrawAll();
}

// --- Edit Table ---------------------------------------------------------------------------------------------

void RegisterTableCommands(TCommandManager& cm) {
    auto& loc = LocStrings();
    cm.RegisterCommand(TCommandDef::CreateCommandDef(CommandClassOf<TPlaceTableCommand>(), "Place Table",
                                                     loc.L("Создание элементов"), loc.L("Создание таблицы"), true),
                       true);
    auto edit = TCommandDef::CreateCommandDef(CommandClassOf<TEditTableCommand>(), "Edit Table",
                                              loc.L("Редактирование элементов"), loc.L("Редактирование таблицы"), true);
    // "Edit Table" starts from a grip, so these handle types decide which grips lead to it.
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
    // Variables that exist keep their values; only missing ones get the default.
    for (const auto& [name, value] : vars)
        if (!cm.CommandsSettings.IsVarExists(name)) cm.CommandsSettings.AddVariable(name, value);
}

}  // namespace cvp
