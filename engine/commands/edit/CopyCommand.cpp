/*
 * Copies elements into the active drawing, displaced by the vector between two data points.
 * Elements come from the selection or from a pick; DataPoint takes the base point first and then
 * hands each further vector to Copy. Copy replaces FElements with the first set of new copies, so
 * the following point continues from them. FStep tells whether a point is a base or an end, and
 * last_point has to hold the place the current FElements were copied to.
 */
#include "engine/commands/edit/CopyCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/document/UTrack.h"
#include "engine/cells/KM3TCell.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/edit/EditSupport.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/uloc.h"

namespace cvp {

using namespace commands;
using namespace edit;

namespace {
constexpr const char* CopyName = "Копирование элементов";

// The placement that brings an element of the drawing src into the active drawing's coordinates:
// the source's global placement, then the inverse of the active drawing's own.
bool PlacementInto(const TPLFile& active, const TPLFile* src, TMatrix4x4D& m) {
    if (!src || src == &active || (!src->UseModMat() && !active.UseModMat())) return false;
    m = src->UseModMat() ? src->ModifyMatrix() : MatIdentity();
    if (active.UseModMat()) m = MatMultiply(MatInverse(active.ModifyMatrix()), m);
    return true;
}
}  // namespace

TCopyPanel::TCopyPanel() : TCommandPanel(LocStrings().L("Копирование"), 200, 55) {
    CopiesText.Text = "1";
    ToActiveLayer.Caption = LocStrings().L("В активный слой");
    AddText(LocStrings().L("Число копий"), CopiesText);
    AddCheck("", ToActiveLayer);
}

TCopyCommand::TCopyCommand() {
    auto panel = std::make_unique<TCopyPanel>();
    FPanel = panel.get();
    SetUserForm(std::move(panel));
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnChangeActiveFile = [this](bool&) { App().Listener().RemoveCommand(CommandId()); };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnDataMBDown = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) { DataPoint(pt); };
    // Origin carries the displacement of the preview, measured from the last accepted point, and
    // follows the mouse only while an end point is awaited.
    ev.OnMouse_Move = [this](IView*, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        if (FStep == TVectorStep::EndPoint) CM().Origin = Vector3DFromTo(last_point, pt);
    };
    ev.OnReset = [this](bool&) { Reset(); };
}

TCopyCommand::~TCopyCommand() = default;

// Takes the selection off the element the command itself selected. The check that it is still
// selected matters, because Picked uses the same SelectElement call to select it.
void TCopyCommand::UnselectPicked() {
    if (!picked || FElements.empty()) return;
    TPLElement* e = FElements.front();
    if (TPLFile* f = App().FileByID(e->FileId()); f && f->ElementSelected(e->ID())) f->SelectElement(e->ID(), true);
}

// An existing selection goes straight to the base point; otherwise a pick comes first. The flags
// selected and picked record which way was taken, and DataPoint and Reset depend on them.
void TCopyCommand::Activate() {
    FElements = SelectedOfAllFiles();
    if (FElements.empty()) {
        StartPick(true, "", false);
        return;
    }
    selected = true;
    FCursors.Push(FirstPointCursor);
    App().Listener().ACPromptMessage = StartPrompt;
}

void TCopyCommand::Picked() {
    const std::string refusal = PickRefusal(*PickedElement, false);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    if (TPLFile* f = App().FileByID(PickedElement->FileId())) f->SelectElement(PickedElement->ID(), true);
    FElements = SelectedOfAllFiles();
    EndPick();
    picked = true;
    FCursors.Push(FirstPointCursor);
    CM().CommandMessage(StartPrompt);
    CM().DrawAll();
}

void TCopyCommand::DataPoint(const TVector3D& pt) {
    if (FElements.empty()) return;
    // The vector is taken before last_point moves on. With points at x = 0, 10 and 25, the first
    // copy is displaced by 10 and the next, made from that copy, by 15.
    if (FStep == TVectorStep::EndPoint) {
        Copy(Vector3DFromTo(last_point, pt));
        last_point = pt;
        return;
    }
    TCommandManager& cm = CM();
    if (selected) {
        const std::string msg = FElements.Filter(false, true);
        if (!msg.empty()) {
            SelectOnly(FElements);
            cm.SelectionInfoMessage(std::to_string(FElements.size()));
            cm.InfoMessage(msg);
        }
    } else if (FElements.size() > 1) {
        // A pick stands for a single element, while Picked gathers everything selected in all
        // files, so only the front one is kept.
        FElements = TElementsArray{FElements.front()};
    }
    // The preview shows copies: the sources keep their own drawing's styles.
    PreviewCopies(FElements);
    if (!FElements.empty()) {
        StartVectorBand(FCursors, EndPrompt);
        FStep = TVectorStep::EndPoint;
    }
    last_point = pt;
}

// Makes the first copies at v, turns them into the new sources, and then places the remaining
// copies relative to them.
void TCopyCommand::Copy(const TVector3D& v) {
    TPLFile* active = ActiveFile();
    if (!active) return;
    TCADApplication& app = App();
    TCommandManager& cm = CM();
    FStep = TVectorStep::BasePoint;
    // Zero or a negative number typed in the panel still gives one copy.
    copies = std::max(1, IntFromText(FPanel->CopiesText.Text, 1));
    const bool toActiveLevel = FPanel->ToActiveLayer.Checked;
    const std::int32_t n = static_cast<std::int32_t>(FElements.size());
    app.ElementsManager().ClearSelection(false);

    // A copy of the source displaced by k * v, on the level of the rule.
    auto make = [&](const TPLElement& src, double k) -> std::unique_ptr<TPLElement> {
        // Yields no copy for an element on which the application does not allow the operation.
        if (!app.ElementOperationEnable(const_cast<TPLElement*>(&src))) return nullptr;
        std::unique_ptr<TPLElement> copy = src.CopyElement();
        TMatrix4x4D m;
        // The placement goes before the displacement; in the opposite order v would itself be
        // turned or scaled by the matrix. It has no effect in the later rounds, whose sources are
        // already in the active drawing.
        if (PlacementInto(*active, app.FileByID(src.FileId()), m)) copy->Transform(m, false);
        copy->Translate(Vec3DScale(v, k), false);
        // A copied TKM3TCell does not keep the ModelID of its source.
        if (auto* plant = dynamic_cast<TKM3TCell*>(copy.get())) plant->ModelID = 0;
        copy->SetLevel(toActiveLevel ? active->LevelsInfo().ActiveLevel : CarriedLevel(*active, src));
        return copy;
    };

    TTrack track(&app.Ui());
    const std::string progressText = LocStrings().L("Копирование");
    track.ShowTrack(progressText, 0, std::max(0, n - 1), false);
    const std::vector<std::int32_t> ids =
        RegisterCopies(CopyName, FElements, true, [&](const TPLElement& e, std::size_t i) {
            track.SetTrackPosition(static_cast<double>(i));
            return make(e, 1);
        });
    track.HideTrack();
    if (!ids.empty()) sel_eid = ids.back();
    // From here on the sources are the copies just made, and the preview has to be rebuilt from
    // them. Origin is then zeroed, since the new sources already contain the displacement it held.
    FElements = ElementsOf(*active, ids);
    PreviewCopies(FElements);
    cm.Origin = {};

    // The sources now stand at v, so copy k needs only k - 1 further steps. With v = 10 along X
    // and three copies, the first stands at 10, k = 2 gives 10 + 10 = 20 and k = 3 gives 10 + 20 =
    // 30.
    for (std::int32_t k = 2; k <= copies; ++k) {
        track.ShowTrack(progressText, 0, std::max(0, n - 1), false);
        RegisterCopies(CopyName, FElements, false, [&](const TPLElement& e, std::size_t i) {
            track.SetTrackPosition(static_cast<double>(i));
            return make(e, k - 1);
        });
        track.HideTrack();
    }
    cm.DrawAll();
    // If no copy came out, there is nothing to drag, so the command falls back to the base point
    // and turns the dynamic drawing off.
    FStep = FElements.empty() ? TVectorStep::BasePoint : TVectorStep::EndPoint;
    if (FStep == TVectorStep::BasePoint) {
        cm.DynamicPlace = false;
        App().Listener().DynamicDraw = false;
    }
}

// While an end point is awaited, this cancels the drag; at the base point it ends the command. A
// picked element is released and a new pick starts, whereas elements from a selection stay in
// FElements for another base point, as the latest copies if any were made.
void TCopyCommand::Reset() {
    if (FStep == TVectorStep::BasePoint) {
        App().Listener().RemoveCommand(CommandId());
        return;
    }
    TCommandManager& cm = CM();
    FCursors.Pop();
    if (picked) {
        UnselectPicked();
        picked = false;
        FElements.clear();
        // This second Pop matches the cursor pushed in Picked.
        FCursors.Pop();
        StartPick(true, "", false);
    }
    FStep = TVectorStep::BasePoint;
    EndVectorBand();
    cm.DrawAll();
    App().Listener().ACPromptMessage = StartPrompt;
}

void TCopyCommand::Deactivate() {
    UnselectPicked();
    FElements.clear();
    EndVectorBand();
    if (PickMode()) EndPick();
    FCursors.PopAll();
    CM().DrawAll();
}

void RegisterCopyCommand(TCommandManager& cm) {
    cm.RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TCopyCommand>(), "Copy Elements",
                                      LocStrings().L(OperationsCategory), LocStrings().L(CopyName), true),
        true);
}

}  // namespace cvp
