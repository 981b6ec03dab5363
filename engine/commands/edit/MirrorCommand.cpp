#include "engine/commands/edit/MirrorCommand.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CommandSettings.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/commands/edit/EditSupport.h"
#include "platform/Utf8.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/VectorArithmetic.h"
#include "infrastructure/uloc.h"

namespace cvp {

using namespace commands;
using namespace edit;

namespace {
constexpr const char* MirrorName = "Отражение элементов";
constexpr const char* ConfirmPrompt = "Подтвердить";
constexpr const char* AboutVar = "MirrorAbout";
constexpr const char* TextVar = "MirrorText";
constexpr const char* CopyVar = "CopyOnManipulate";

// The reflection of one element: texts and text nodes truly mirrored when asked, glyphs included.
void ReflectElement(TPLElement& e, const TVector3D& p, const TVector3D& n, bool trueText) {
    if (trueText)
        e.TrueMirror(p, n);
    else
        e.Mirror(p, n, false);
}
}  // namespace

TMirrorPanel::TMirrorPanel() : TCommandPanel(LocStrings().L("Отражение"), 190, 78) {
    auto& loc = LocStrings();
    About.Items = {loc.L("Вертикали"), loc.L("Горизонтали"), loc.L("Линии")};
    About.ItemIndex = 2;
    Copy.Caption = loc.L("Копировать");
    MirrorText.Caption = loc.L("Отражать текст");
}

TMirrorCommand::TMirrorCommand() {
    auto panel = std::make_unique<TMirrorPanel>();
    FPanel = panel.get();
    FPanel->AddList(LocStrings().L("Относительно"), FPanel->About, [this](int i) { ChooseAbout(i); });
    FPanel->AddCheck("", FPanel->Copy, [this](bool on) { SetCopy(on); });
    FPanel->AddCheck("", FPanel->MirrorText, [this](bool on) { SetMirrorText(on); });
    SetUserForm(std::move(panel));
    about_line = std::clamp(static_cast<std::int32_t>(NumberSetting(AboutVar, aboutLine)), 0, 2);
    mirror_text = NumberSetting(TextVar, 0) != 0;
    make_copy = NumberSetting(CopyVar, 1) != 0;
    FPanel->About.ItemIndex = about_line;
    FPanel->Copy.Checked = make_copy;
    FPanel->MirrorText.Checked = mirror_text;
    FStep = about_line < aboutLine ? TVectorStep::EndPoint : TVectorStep::BasePoint;
    TPLEvents& ev = Events();
    ev.OnActivateCommand = [this] { Activate(); };
    ev.OnDeactivateCommand = [this] { Deactivate(); };
    ev.OnChangeActiveFile = [this](bool&) { App().Listener().RemoveCommand(CommandId()); };
    ev.OnPickElement = [this] { Picked(); };
    ev.OnDataMBDown = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        DataPoint(v, pt);
    };
    ev.OnMouse_Move = [this](IView* v, TShiftState, std::int32_t, std::int32_t, TVector3D& pt, bool&) {
        MouseMove(v, pt);
    };
    ev.OnReset = [this](bool&) { Reset(); };
}

TMirrorCommand::~TMirrorCommand() = default;

void TMirrorCommand::StartRubberBand() {
    CM().DynamicPlace = true;
    App().Listener().DynamicDraw = true;
    FStep = TVectorStep::EndPoint;
}

void TMirrorCommand::ChooseAbout(std::int32_t index) {
    about_line = std::clamp(index, 0, 2);
    FPanel->About.ItemIndex = about_line;
    const bool hasElements = selected || picked;
    if (about_line == aboutLine) {
        FStep = TVectorStep::BasePoint;
        if (hasElements) {
            CM().DynamicPlace = false;
            FCursors.Pop();
            FCursors.Push(FirstPointCursor);
        }
        return;
    }
    if (hasElements && FStep == TVectorStep::BasePoint) {
        PreviewCopies(FElements);
        FCursors.Pop();
        FCursors.Push(RubberBandCursor);
        StartRubberBand();
        if (IDrawAid* da = App().DrawAssistant()) da->Start();
        CM().DrawAll();
    }
}

void TMirrorCommand::SetCopy(bool on) {
    make_copy = on;
    FPanel->Copy.Checked = on;
}

void TMirrorCommand::SetMirrorText(bool on) {
    mirror_text = on;
    FPanel->MirrorText.Checked = on;
}

void TMirrorCommand::Activate() {
    TCommandManager& cm = CM();
    FElements = SelectedOfAllFiles();
    const std::string msg = FElements.Filter(!make_copy, true);
    if (FElements.empty()) {
        App().ElementsManager().ClearSelection(false);
        StartPick(true, "", true);
        return;
    }
    PreviewCopies(FElements);
    TRange3D rng = FElements.front()->Range();
    for (TPLElement* e : FElements.Get()) rng = Range3DUnion(rng, e->Range());
    if (!msg.empty()) {
        SelectOnly(FElements);
        cm.SelectionInfoMessage(std::to_string(FElements.size()));
        cm.CommandMessage(msg);
    }
    if (auto* da = commands::DrawAid()) {
        da->SetOrigin(Range3DCenter(rng));
        da->Start();
    }
    selected = true;
    if (about_line == aboutLine) {
        App().Listener().ACPromptMessage = StartPrompt;
        FCursors.Push(FirstPointCursor);
        if (auto* da = commands::DrawAid()) da->SetAngleMode();
    } else {
        App().Listener().ACPromptMessage = ConfirmPrompt;
        FCursors.Push(RubberBandCursor);
        StartRubberBand();
    }
}

void TMirrorCommand::Picked() {
    const std::string refusal = PickRefusal(*PickedElement, !make_copy);
    if (!refusal.empty()) {
        CM().InfoMessage(refusal);
        return;
    }
    TPLElement* e = PickedElement;
    if (TPLFile* f = App().FileByID(e->FileId()); f && !f->ElementSelected(e->ID())) f->SelectElement(e->ID(), true);
    FElements = {e};
    const TVector3D at = PickPoint;
    EndPick();
    picked = true;
    last_point = at;
    PreviewCopies(FElements);
    if (about_line == aboutLine) {
        FCursors.Push(FirstPointCursor);
        CM().CommandMessage(StartPrompt);
    } else {
        FCursors.Push(RubberBandCursor);
        CM().CommandMessage(ConfirmPrompt);
        StartRubberBand();
    }
    if (auto* da = commands::DrawAid()) {
        da->SetOrigin(at);
        da->Start();
    }
    CM().DrawAll();
}

void TMirrorCommand::PlaneAt(IView* view, const TVector3D& p) {
    ISnapView* sv = SnapViewOf(view);
    const TVector3D vx = sv ? sv->ViewXVector() : TVector3D{1, 0, 0};
    const TVector3D vy = sv ? sv->ViewYVector() : TVector3D{0, 1, 0};
    const TVector3D vz = sv ? sv->ViewVector() : TVector3D{0, 0, 1};
    switch (about_line) {
        case aboutVertical:
            dir = vx;
            last_point = p;
            break;
        case aboutHorizontal:
            dir = vy;
            last_point = p;
            break;
        default: {
            TDrawAssistant* da = ActiveDrawAid();
            if (Vec3DDistance(p, last_point) < LengthTolerance)
                dir = da ? da->Axe_X() : vx;
            else
                dir = Vec3DNormalize(Vec3DCross(Vector3DFromTo(last_point, p), da ? da->Axe_Z() : vz));
        }
    }
    CM().ModMatrix = MatMirror(last_point, dir);
}

void TMirrorCommand::MouseMove(IView* view, const TVector3D& pt) {
    if (view) lastView = view->ViewId();
    if (FStep == TVectorStep::EndPoint) PlaneAt(view, pt);
}

void TMirrorCommand::DataPoint(IView* view, const TVector3D& pt) {
    if (FElements.empty()) return;
    if (FStep == TVectorStep::EndPoint) {
        // The plane of the data point itself, as a pointer move there gives it.
        PlaneAt(view, pt);
        Reflect(pt);
        return;
    }
    TCommandManager& cm = CM();
    last_point = pt;
    if (selected) {
        // Reflecting in place changes the active drawing only.
        const std::string msg = FElements.Filter(!make_copy, true);
        PreviewCopies(FElements);
        if (!msg.empty()) {
            SelectOnly(FElements);
            cm.SelectionInfoMessage(std::to_string(FElements.size()));
            cm.CommandMessage(msg);
        }
    }
    if (!FElements.empty()) {
        FCursors.Push(RubberBandCursor);
        cm.DynamicPlace = true;
        App().Listener().DynamicDraw = true;
        App().Listener().ACPromptMessage = about_line == aboutLine ? EndPrompt : ConfirmPrompt;
        if (auto* da = commands::DrawAid()) da->SetAngleMode();
    }
    FStep = TVectorStep::EndPoint;
}

void TMirrorCommand::Reflect(const TVector3D& pt) {
    TPLFile* active = ActiveFile();
    if (!active) return;
    TCommandManager& cm = CM();
    const TVector3D n = dir;
    const bool trueText = mirror_text;
    if (!make_copy) {
        // Elements taken while copying was on may lie in other drawings: they are left alone.
        TElementsArray own = FElements;
        Filter(own, true, true);
        ChangeInPlace(MirrorName, own, false, [&](TPLElement& e, std::size_t) { ReflectElement(e, pt, n, trueText); });
    } else {
        App().ElementsManager().ClearSelection(false);
        const std::vector<std::int32_t> ids = RegisterCopies(
            MirrorName, FElements, true, [&](const TPLElement& e, std::size_t) -> std::unique_ptr<TPLElement> {
                if (!App().TestElementCode(utf8::Upper(e.ElementHeader().AppCode))) return nullptr;
                std::unique_ptr<TPLElement> c = e.CopyElement();
                ReflectElement(*c, pt, n, trueText);
                c->SetLevel(CarriedLevel(*active, e));
                return c;
            });
        if (!ids.empty()) sel_eid = ids.back();
    }
    FElements = SelectedOfAllFiles();
    PreviewCopies(FElements);
    cm.DrawAll();
}

void TMirrorCommand::Reset() {
    TCommandManager& cm = CM();
    cm.ModMatrix = MatIdentity();
    if (about_line == aboutLine && FStep == TVectorStep::EndPoint && !FElements.empty()) {
        FStep = TVectorStep::BasePoint;
        App().Listener().DynamicDraw = false;
        App().Listener().ACPromptMessage = StartPrompt;
        FCursors.Pop();
        if (FCursors.Count() == 0) FCursors.Push(FirstPointCursor);
        return;
    }
    if (picked) {
        if (!FElements.empty())
            if (TPLFile* f = App().FileByID(FElements.front()->FileId());
                f && f->ElementSelected(FElements.front()->ID()))
                f->SelectElement(FElements.front()->ID(), true);
        picked = false;
        FElements.clear();
        FCursors.PopAll();
        ClearPreview();
        cm.DynamicPlace = false;
        App().Listener().DynamicDraw = false;
        FStep = about_line < aboutLine ? TVectorStep::EndPoint : TVectorStep::BasePoint;
        cm.DrawAll();
        StartPick(true, "", true);
        return;
    }
    App().Listener().RemoveCommand(CommandId());
}

void TMirrorCommand::Deactivate() {
    TCommandManager& cm = CM();
    FElements.clear();
    StoreSetting(AboutVar, about_line);
    StoreSetting(CopyVar, make_copy ? 1 : 0);
    StoreSetting(TextVar, mirror_text ? 1 : 0);
    cm.DynamicPlace = false;
    App().Listener().DynamicDraw = false;
    cm.Origin = {};
    cm.ModMatrix = MatIdentity();
    if (PickMode()) EndPick();
    FCursors.PopAll();
    ClearPreview();
    cm.DrawAll();
}

void RegisterMirrorCommand(TCommandManager& cm) {
    cm.RegisterCommand(
        TCommandDef::CreateCommandDef(CommandClassOf<TMirrorCommand>(), "Mirror Elements",
                                      LocStrings().L(OperationsCategory), LocStrings().L(MirrorName), true),
        true);
    AddSetting(cm, AboutVar, TMirrorCommand::aboutLine);
    AddSetting(cm, TextVar, 0);
}

}  // namespace cvp
