/*
 * Places copies of the active cell, either directly with the panel's scales and angle or
 * interactively through three points. ACell owns the copy being placed, while the command
 * manager's dynamic list holds a bare pointer to it, so the list is cleared before the copy is
 * destroyed or handed over. Activate and FreshCopy create the copy, MouseMove and DataPoint shape
 * it according to FStep, and Register gives it to the drawing. The panel's values live in Shared,
 * from which a new command fills its panel.
 */
#include "engine/commands/place2d/PlaceCellCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/cells/PLCell.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/place2d/PlaceLineStringCommand.h"
#include "engine/commands/common/VectorSupport.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "infrastructure/uloc.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

#include <cmath>
#include <numbers>
#include <sstream>

namespace cvp {

using namespace commands;

namespace {

constexpr const char* InsertionPrompt = "Укажите точку вставки";

std::string NumberText(double v) {
    // Default stream formatting keeps six significant digits: a third is shown as 0.333333, and
    // that text is what PanelChanged reads back.
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

bool ContainsSolid(const TPLElement& e) {
    switch (e.ElementType()) {
        case etSphere:
        case etSlab:
        case etConic:
        case etTorus:
        case etExtrudedElement:
        case etRevolvedElement:
        case etKM3TCell:
        case etPort:
        case etRectell:
        case etPrism:
        case etKR3TCell:
        case etKW3TCell:
        case etBSplineSurface:
        case etPyramid:
        case etTransitionElement:
        case etMesh: return true;
        default: break;
    }
    // A type not listed above can still count through its parts: the search goes down into nested
    // cells, skips null sub-elements and stops at the first solid.
    if (const auto* c = dynamic_cast<const TPLCell*>(&e))
        for (int i = 0; i < c->Count(); ++i)
            if (const TPLElement* s = c->GetSubElement(i); s && ContainsSolid(*s)) return true;
    return false;
}

TPlaceCellCommand::TShared& TPlaceCellCommand::Shared() {
    static TShared s;
    return s;
}

TPlaceCellCommand::TPlaceCellCommand() {
    auto panel = std::make_unique<TPlaceCellForm>();
    // The bare pointer is taken before SetUserForm receives the ownership below; the handlers go
    // on using the panel through it.
    FPanel = panel.get();
    const TShared& sh = Shared();
    FPanel->SetInteractive(sh.Interactive);
    FPanel->ActiveAngleSpin.Text = NumberText(sh.Angle * 180 / std::numbers::pi);
    for (int i = 0; i < 3; ++i) FPanel->ScaleEdits[static_cast<std::size_t>(i)].Text = NumberText(sh.Scales[i]);
    FPanel->OnEdit = [this](TPlaceCellForm::TControl c) {
        if (c == TPlaceCellForm::ccCellName) {
            CellNamed(FPanel->ActiveCellEdit.Text);
        } else if (c != TPlaceCellForm::ccCellsManager) {
            PanelChanged();
        } else if (IToolWindow* w = App().GetDialogForm("TCellsManagerForm", true)) {
            w->Show();
        }
    };
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        DataPoint(v, pt);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnReset = [this](bool&) { Reset(); };
}

TPlaceCellCommand::~TPlaceCellCommand() = default;

TMatrix4x4D TPlaceCellCommand::PanelMatrix() const {
    // Reads the shared values and not the texts in the panel, so PanelChanged has to store its
    // edits before it calls this.
    const TShared& sh = Shared();
    return MatRotateZ(MatScaleAxes(IdentityMatrix, sh.Scales[0], sh.Scales[1], sh.Scales[2]), sh.Angle);
}

bool TPlaceCellCommand::FreshCopy() {
    std::unique_ptr<TPLElement> copy = App().GetActiveCellObject();
    auto* cell = dynamic_cast<TPLCell*>(copy.get());
    if (!cell) return false;
    // Ownership passes from the general element pointer to ACell after the cast has succeeded. On
    // failure the copy is destroyed with its pointer and ACell keeps what it had.
    copy.release();
    ACell.reset(cell);
    // Every copy placed directly carries the panel's scales and angle.
    if (!Shared().Interactive) ACell->SetCellMatrix(PanelMatrix());
    CM().AddDynamicElement(ACell.get(), true);
    return true;
}

void TPlaceCellCommand::Activate() {
    TCADApplication& app = App();
    Prompt(InsertionPrompt);
    if (!app.ActiveCell()) return;
    // A copy already held means that the rubber cursor was pushed earlier, so it is not pushed
    // twice. The pop after a failed FreshCopy matches that one push in both cases.
    if (ACell) {
        CM().ClearDList();
        ACell.reset();
    } else {
        FCursors.Push(PlaceRubberCursor);
    }
    if (!FreshCopy()) {
        FCursors.Pop();
        return;
    }
    if (app.ViewWorkMode() == vwOnly2D && ContainsSolid(*ACell)) {
        app.Listener().RemoveCommand(CommandId());
        return;
    }
    FStep = TCellStep::Origin;
    mod_matrix = Shared().Interactive ? IdentityMatrix : PanelMatrix();
    CM().DynamicPlace = true;
    app.Listener().DynamicDraw = true;
    FPanel->ActiveCellEdit.Text = ACell->CellName();
    FPanel->Changed();
}

void TPlaceCellCommand::Deactivate() {
    CM().ClearDList();
    // The held copy also tells whether there is a cursor to take back.
    if (ACell) {
        ACell.reset();
        FCursors.Pop();
    }
    CM().DynamicPlace = false;
    App().Listener().DynamicDraw = false;
}

void TPlaceCellCommand::CellNamed(const std::string& typed) {
    TCADApplication& app = App();
    const std::string name = utf8::Trim(typed);
    // The cell the command places already.
    if (name.empty() || (ACell && utf8::SameText(ACell->CellName(), name))) {
        PanelChanged();
        return;
    }
    const std::string library = app.LibraryOfCell(name);
    if (library.empty()) {
        // The panel goes on showing the cell placed.
        FPanel->ActiveCellEdit.Text = ACell ? ACell->CellName() : std::string();
        FPanel->Changed();
        app.Ui().ShowMessage(
            TMessageKind::Warning, "",
            Format(LocStrings().L("Блок \"%s\" не найден ни в одной загруженной библиотеке блоков"), name));
        return;
    }
    // The cell becomes the active cell, which the command takes up as when started again.
    app.GetCell(library, name, false, true);
    // Deactivate has to come first: it drops the old copy and pops its cursor, and Activate then
    // pushes a new one.
    Deactivate();
    Activate();
}

void TPlaceCellCommand::PanelChanged() {
    // Without a copy the edits are not carried into the shared values.
    if (!ACell) return;
    TShared& sh = Shared();
    mod_matrix = IdentityMatrix;
    sh.Interactive = FPanel->InteractiveScaleChBox.Checked;
    for (int i = 0; i < 3; ++i) {
        std::string& text = FPanel->ScaleEdits[static_cast<std::size_t>(i)].Text;
        double v = 1;
        // Text that is no number counts as 1 but stays in the edit, while a zero, which would
        // flatten the cell, is also rewritten. With "2", "abc" and "0" the scales become 2, 1 and
        // 1, and the third edit shows "1".
        if (!ReadPanelNumber(text, v)) v = 1;
        if (v == 0) {
            v = 1;
            text = "1";
        }
        sh.Scales[i] = v;
    }
    double deg = 0;
    if (!ReadPanelNumber(FPanel->ActiveAngleSpin.Text, deg)) deg = 0;
    // The panel works in degrees and the shared value in radians: 90 is stored as about 1.5708.
    sh.Angle = deg * std::numbers::pi / 180;
    auto& loc = LocStrings();
    if (sh.Interactive) {
        FStep = TCellStep::Origin;
        ACell->SetGlobalOrigin({0, 0, 0});
        ACell->SetCellMatrix(IdentityMatrix);
        App().Listener().ACDescription = loc.L("Установка блока (интерактивно)");
    } else {
        mod_matrix = PanelMatrix();
        ACell->SetCellMatrix(mod_matrix);
        App().Listener().ACDescription = loc.L("Установка блока");
    }
    CM().CommandMessage(InsertionPrompt);
}

void TPlaceCellCommand::Register() {
    // The list must let go of the copy before ownership moves away. Afterwards ACell is null until
    // FreshCopy fills it again.
    CM().ClearDList();
    // The cell keeps the look of its parts.
    RegisterNewElement("Установка блока", std::move(ACell), TTakes::Level);
}

bool TPlaceCellCommand::ScaleFrom(const TVector3D& p, TMatrix4x4D& m) const {
    // Factors are the pointer's distances along the view axes divided by the cell's extents. With
    // extents 10 and 5 and a point 20 along X and 15 along Y they are 2 and 3, and Z takes their
    // mean, 2.5. An extent of 0 gives the factor 1. A factor near zero is refused and leaves m
    // untouched.
    const TVector3D r = p - OriginDP;
    // The size along the view's own axes, so that a front or side view scales as a plan view does.
    const double sx = Xsize == 0 ? 1 : Dot(startX, r) / Xsize;
    const double sy = Ysize == 0 ? 1 : Dot(startY, r) / Ysize;
    if (std::abs(sx) < RelativeTolerance || std::abs(sy) < RelativeTolerance || !std::isfinite(sx) ||
        !std::isfinite(sy))
        return false;
    m = MatScaleAxes(IdentityMatrix, sx, sy, (sx + sy) / 2);
    return true;
}

void TPlaceCellCommand::DataPoint(IView* view, const TVector3D& pt) {
    if (!ACell) return;
    if (!Shared().Interactive) {
        ACell->SetGlobalOrigin(pt);
        Register();
        // Register has emptied ACell, so the next data point needs a new copy.
        FreshCopy();
        CM().DrawAll();
        return;
    }
    if (FStep == TCellStep::Origin) {
        Prompt("Укажите размер");
        // MouseMove moved the manager's Origin with the pointer up to now; from here the copy has
        // its own origin, set below.
        CM().Origin = {0, 0, 0};
        CM().DynamicPlace = false;
        OriginDP = pt;
        const TRange3D& rg = ACell->Range();
        // The extents run from the cell's origin to the far edges of its range. They are read
        // before the matrix and the origin change, because ScaleFrom compares the pointer with the
        // size the copy has now.
        Xsize = rg.Xmax - ACell->GlobalOrigin().x;
        Ysize = rg.Ymax - ACell->GlobalOrigin().y;
        const TClickFrame f = ViewFrame(view);
        startX = f.X;
        startY = f.Y;
        startN = f.N;
        // The view's plane: its X and Y axes become the copy's.
        mod_matrix = MatFromAxes(f.X, f.Y, f.N);
        ACell->SetCellMatrix(MatMultiply(mod_matrix, ACell->CellMatrix()));
        ACell->SetGlobalOrigin(OriginDP);
        FStep = TCellStep::Size;
        return;
    }
    if (FStep == TCellStep::Size) {
        // A refused point leaves the step as it is, and another size point is awaited.
        if (!ScaleFrom(pt, sc_matrix)) return;
        // From here mod_matrix holds the view's axes and the final scale; RotateTo turns this base
        // without changing it.
        mod_matrix = MatMultiply(mod_matrix, sc_matrix);
        ACell->SetCellMatrix(mod_matrix);
        if (TDrawAssistant* da = ActiveDrawAid()) {
            da->SetOrigin(OriginDP);
            da->SetAngleMode();
        }
        FStep = TCellStep::Rotation;
        return;
    }
    RotateTo(pt);
    Register();
    // FStep is still Rotation, so in interactive placement Reset does not end the command but
    // prepares the next copy.
    Reset();
}

void TPlaceCellCommand::MouseMove(IView*, const TVector3D& pt) {
    if (!ACell) return;
    if (!Shared().Interactive || FStep == TCellStep::Origin) {
        CM().Origin = pt;
        return;
    }
    if (FStep == TCellStep::Size) {
        TMatrix4x4D m;
        // The trial scale is applied to the unchanged mod_matrix, so successive moves do not add
        // up.
        if (ScaleFrom(pt, m)) ACell->SetCellMatrix(MatMultiply(mod_matrix, m));
        return;
    }
    RotateTo(pt);
}

void TPlaceCellCommand::RotateTo(const TVector3D& p) {
    bool parallel = false;
    // The angle is measured from the view's X axis about its normal, and the turn starts from
    // mod_matrix, not from the copy's present matrix, which would accumulate the turns.
    const double a = Vec3DSignedAngleChecked(startX, p - OriginDP, V3F(startN), parallel);
    ACell->SetCellMatrix(MatMultiply(MatRotation(startN, a), mod_matrix));
}

void TPlaceCellCommand::Reset() {
    // A reset after the insertion point drops the unfinished copy and starts again; in direct
    // placement, or before that point, it ends the command.
    const bool underWay = Shared().Interactive && FStep != TCellStep::Origin;
    if (!underWay) {
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    Prompt(InsertionPrompt);
    FStep = TCellStep::Origin;
    mod_matrix = IdentityMatrix;
    CM().ClearDList();
    ACell.reset();
    FreshCopy();
    CM().DynamicPlace = true;
    if (TDrawAssistant* da = ActiveDrawAid()) da->SetCoordMode();
}

void RegisterCellCommand(TCommandManager& cm) {
    auto cd = TCommandDef::CreateCommandDef(CommandClassOf<TPlaceCellCommand>(), "Place Cell", "Блоки",
                                            LocStrings().L("Установка блока"), true);
    cd->CP = [](const TStringArray& pars, TCommandDef& def) {
        TCADApplication& app = App();
        TPLCommand* running = nullptr;
        if (app.Listener().isCommandExist("Place Cell", running)) {
            // Takes up the active cell anew.
            const TPLEvents ev = running->Events();
            if (ev.OnDeactivateCommand) ev.OnDeactivateCommand();
            if (ev.OnActivateCommand) ev.OnActivateCommand();
            return;
        }
        (void)pars;
        app.Listener().AddCommand(std::make_unique<TPlaceCellCommand>(), &def);
    };
    cm.RegisterCommand(std::move(cd), true);
}

}  // namespace cvp
