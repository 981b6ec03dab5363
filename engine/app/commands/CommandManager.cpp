#include "engine/app/commands/CommandManager.h"

#include "engine/app/commands/CommandHost.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/commands/uShortCutsManager.h"
#include "engine/app/seams/AppUi.h"
#include "engine/app/seams/ViewSeam.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/geometry/P_Geometry.h"
#include "engine/foundation/MatrixArithmetic.h"
#include "engine/elements/PLElement.h"
#include "engine/foundation/VectorArithmetic.h"
#include "platform/gl/GLApi.h"
#include "infrastructure/uloc.h"
#include "platform/Format.h"
#include "platform/Utf8.h"

#include <cmath>

namespace cvp {

namespace {

std::string Up(std::string_view s) { return utf8::Upper(s); }

// Splits at every single blank: two blanks in a row give an empty word.
TStringArray SplitAtBlanks(const std::string& s) {
    TStringArray words;
    std::size_t i = 0;
    while (true) {
        const std::size_t j = s.find(' ', i);
        words.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return words;
}

// The words of a key-in: without double quotes the blanks part them; with quotes, a piece that
// follows a quote stays one word and the other pieces are split at blanks.
TStringArray KeyInWords(const std::string& text) {
    if (text.find('"') == std::string::npos) return SplitAtBlanks(text);
    TStringArray words;
    const std::string upper = Up(text);
    std::size_t i = 0;
    while (i <= text.size()) {
        const std::size_t j = std::min(text.find('"', i), text.size());
        const std::string piece = text.substr(i, j - i);
        if (!piece.empty()) {
            if (upper.find("\"" + Up(piece)) != std::string::npos) {
                words.push_back(piece);
            } else {
                for (std::string& w : SplitAtBlanks(piece))
                    if (!w.empty()) words.push_back(std::move(w));
            }
        }
        i = j + 1;
    }
    return words;
}

// Sets the drawing aid's key-in flag for as long as it lives.
class TKeyInPointScope {
public:
    explicit TKeyInPointScope(IDrawAid* da) : FDA(da) {
        if (FDA) FDA->SetKeyInPoint(true);
    }
    ~TKeyInPointScope() {
        if (FDA) FDA->SetKeyInPoint(false);
    }
    TKeyInPointScope(const TKeyInPointScope&) = delete;
    TKeyInPointScope& operator=(const TKeyInPointScope&) = delete;

private:
    IDrawAid* FDA;
};

}  // namespace

std::string KeyInText(const TStringArray& pars) {
    std::string text;
    for (std::size_t i = 0; i < pars.size(); ++i) text += (i ? " " : "") + pars[i];
    return text;
}

TCommandManager::TCommandManager(ICommandHost& host) : FHost(host) {
    for (const char* name : {"ActiveXScale", "ActiveYScale", "ActiveZScale"}) CommandsSettings.AddVariable(name, 1);
    CommandsSettings.AddVariable("ActiveAngle", 0);
    CommandsSettings.AddVariable("3DElementType", 1);
    CommandsSettings.AddVariable("CopyOnManipulate", 1);
}

TCommandManager::~TCommandManager() {
    DList.clear();
    FDOwners.clear();
    FOwned.clear();
    Clear();
}

// --- registry -----------------------------------------------------------------------------------------

std::size_t TCommandManager::IndexOf(const std::string& Name) const {
    const std::string n = Up(Name);
    for (std::size_t i = 0; i < CList.size(); ++i)
        if (Up(CList[i]->Name) == n) return i;
    return std::string::npos;
}

TCommandDef* TCommandManager::RegisterCommand(std::unique_ptr<TCommandDef>&& CD, bool ReplaceIfExist) {
    return RegisterCommand(CD, ReplaceIfExist);
}

TCommandDef* TCommandManager::RegisterCommand(std::unique_ptr<TCommandDef>& CD, bool ReplaceIfExist) {
    if (!CD) return nullptr;
    const std::size_t old = IndexOf(CD->Name);
    if (old != std::string::npos) {
        if (!ReplaceIfExist) return nullptr;
        RemoveCategory(CList[old]->Category);
        CList.erase(CList.begin() + static_cast<std::ptrdiff_t>(old));
    }
    TCommandDef* cd = CD.get();
    CList.push_back(std::move(CD));
    cd->ID = ++FCMDID;
    if (!cd->CP) cd->CP = [this](const TStringArray& pars, TCommandDef& def) { LaunchCommand(pars, def); };
    AddCategory(cd->Category);
    if (RegistrationEvent) RegistrationEvent();
    return cd;
}

void TCommandManager::UnRegisterCommand(const std::string& Name) {
    const std::size_t i = IndexOf(Name);
    if (i == std::string::npos) return;
    RemoveCategory(CList[i]->Category);
    CList.erase(CList.begin() + static_cast<std::ptrdiff_t>(i));
    if (RegistrationEvent) RegistrationEvent();
}

void TCommandManager::Clear() {
    CList.clear();
    FCats.clear();
}

TCommandDef* TCommandManager::GetCommandDefByName(const std::string& Name) const {
    const std::size_t i = IndexOf(Name);
    return i == std::string::npos ? nullptr : CList[i].get();
}

TCommandDef* TCommandManager::CommandDefAt(std::size_t index) const {
    return index < CList.size() ? CList[index].get() : nullptr;
}

TCommandDef* TCommandManager::FindCommand(const std::string& cmd) const {
    if (TCommandDef* cd = GetCommandDefByName(cmd)) return cd;
    const std::string c = Up(cmd);
    for (const auto& cd : CList)
        if (c.starts_with(Up(cd->Name))) return cd.get();
    return nullptr;
}

bool TCommandManager::ParseCommand(const std::string& value, std::string& cmd, std::string& cat,
                                   TStringArray& params) const {
    const std::string v = utf8::Trim(value);
    const std::string uv = Up(v);
    for (const auto& cd : CList) {
        const std::string un = Up(cd->Name);
        if (!uv.starts_with(un) && !un.starts_with(uv)) continue;
        cmd = cd->Name;
        cat = cd->Category;
        const std::string rest = utf8::Substr(v, utf8::Length(cd->Name) + 1);
        params = rest.empty() ? TStringArray{} : SplitAtBlanks(rest);
        return true;
    }
    return false;
}

void TCommandManager::SetCommandEnabled(const std::string& cmd, bool value) {
    const std::string c = Up(cmd);
    for (const auto& cd : CList)
        if (c.find(Up(cd->Name)) != std::string::npos) {
            cd->Enabled = value;
            FHost.SetBarItemStatus(cmd, value);
            return;
        }
}

void TCommandManager::AddCategory(const std::string& cat) {
    const std::string u = Up(cat);
    for (TCategory& c : FCats)
        if (c.UName == u) {
            ++c.count;
            return;
        }
    FCats.push_back(TCategory{cat, u, 1});
}

void TCommandManager::RemoveCategory(const std::string& cat) {
    const std::string u = Up(cat);
    for (auto c = FCats.begin(); c != FCats.end(); ++c)
        if (c->UName == u) {
            if (--c->count < 1) FCats.erase(c);
            return;
        }
}

// --- execution ----------------------------------------------------------------------------------------

bool TCommandManager::IsKeyInPointValid(const std::string& KeyIn, double& x, double& y, double& z) {
    x = y = z = 0;
    if (KeyIn.empty()) return false;
    TStringArray parts;
    std::size_t i = 0;
    while (true) {
        const std::size_t j = KeyIn.find(',', i);
        parts.push_back(KeyIn.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    if (!TryStrToFloat(parts[0], x)) return false;
    if (parts.size() == 1) return true;
    if (!TryStrToFloat(parts[1], y)) return false;
    if (parts.size() == 2) return true;
    return TryStrToFloat(parts[2], z);
}

bool TCommandManager::IsCommandEnabled(TCommandDef& cmd, const std::string& com_text, std::string& err_msg) {
    TLocStrings& loc = LocStrings();
    if (!cmd.Enabled) return false;
    if (cmd.FileRequired && !FHost.HasActiveFile()) {
        err_msg = loc.L("Команда не может быть запущена. Отсутствует активный файл");
        return false;
    }
    if (cmd.Only3DMode && FHost.ViewWorkMode() == vwOnly2D) {
        err_msg = loc.L("Команда может быть запущена только в 3D режиме");
        return false;
    }
    if (!cmd.ModuleCode.empty() && !FHost.TestModuleCode(cmd.ModuleCode)) {
        err_msg = loc.L("Команда не может быть запущена. Модуль '" + cmd.ModuleCode + "' не загружен");
        return false;
    }
    if (cmd.CatalogDBRequired && !FHost.CatalogConnected()) {
        err_msg = loc.L("Команда не может быть запущена. Отсутствует подключение к проекту");
        return false;
    }
    if (cmd.ModelDBRequired && !FHost.ModelConnected()) {
        err_msg = loc.L("Команда не может быть запущена. Подключение к активной базе модели отсутствует");
        return false;
    }
    return cmd.IsCommandEnabled(com_text, err_msg);
}

void TCommandManager::Execute(const std::string& value) {
    const std::string text = utf8::Trim(value);
    TCommandDef* cd = GetCommandDefByName(text);
    TStringArray params;
    if (!cd) {
        const TStringArray words = KeyInWords(text);
        if (words.size() >= 2) {
            if ((cd = GetCommandDefByName(words[0] + " " + words[1])))
                params.assign(words.begin() + 2, words.end());
            else if ((cd = GetCommandDefByName(words[0])))
                params.assign(words.begin() + 1, words.end());
        }
    }
    if (cd) {
        std::string err;
        if (IsCommandEnabled(*cd, text, err)) {
            const TLaunchCommandProcedure cp = cd->CP;  // the definition may go while it runs
            if (cp) cp(params, *cd);
        } else if (!err.empty()) {
            FHost.Ui().ShowMessage(TMessageKind::Warning, "", err);
        }
        return;
    }
    double x = 0, y = 0, z = 0;
    if (!IsKeyInPointValid(text, x, y, z)) return;
    TPLListener& listener = FHost.Listener();
    IView* view = listener.LastView;
    if (!view) return;  // no view has seen the mouse: there is nowhere to click
    const TVector3D pt{x, y, z};
    SetDepthByPoint(pt);
    const TVector2D px = view->GlobalPointToViewPoint(pt);
    const auto vx = static_cast<std::int32_t>(std::nearbyint(px.x));
    const auto vy = static_cast<std::int32_t>(std::nearbyint(px.y));
    const TMouseButton data = FHost.ShortCutsManager().DataMB;
    TKeyInPointScope keyIn(FHost.DrawAssistant());
    listener.MouseDownEvent(view, data, TShiftState{}, vx, vy, x, y, z);
    listener.MouseUpEvent(view, data, TShiftState{}, vx, vy, x, y, z);
}

void TCommandManager::LaunchCommand(const TStringArray&, TCommandDef& cd) {
    if (!cd.CmdClass) return;
    TPLListener& listener = FHost.Listener();
    for (std::int32_t i = 0; i < listener.CommandsCount(); ++i) {
        TPLCommand* c = listener.GetCommand(i);
        if (cd.CmdClass->IsInstance && cd.CmdClass->IsInstance(*c)) {
            if (c->Events().OnActivateCommand) {
                FRunning.push_back(c);
                const TPSimpleCommandEvent h = c->Events().OnActivateCommand;
                try {
                    h();
                } catch (...) {
                    FRunning.pop_back();
                    throw;
                }
                FRunning.pop_back();
            }
            return;
        }
    }
    std::unique_ptr<TPLCommand> c = TPLCommand::CreateFromDef(cd, "");
    if (c) listener.AddCommand(std::move(c), &cd);
}

void TCommandManager::LaunchHandleEditor(TPLHandle* eh, TSelectionMode sm, const TVector3D& pt) {
    if (!eh) return;
    const THandleType ht = FHost.HandleKind(*eh);
    const TPLElement* e = FHost.HandleElement(*eh);
    for (const auto& cd : CList) {
        if (!cd->HLP || !cd->SupportedHTypes.Contains(ht)) continue;
        if (!e || !cd->SupportedElTypes.Contains(FHost.ElementKind(*e))) continue;
        const TLaunchCommandFromHandleProcedure hlp = cd->HLP;
        hlp(*cd, eh, sm, pt);
        return;
    }
}

void TCommandManager::LaunchOnSelectCommand(TPLElement* elem) {
    if (!elem) return;
    const TElementType kind = FHost.ElementKind(*elem);
    for (const auto& cd : CList)
        if (cd->SLP && cd->SupportedElTypes.Contains(kind)) {
            const TLaunchCommandFromSelectionProcedure slp = cd->SLP;
            slp(*cd, elem);
            return;
        }
}

// --- messages -----------------------------------------------------------------------------------------------

void TCommandManager::ChangeActiveCommandInfo(const std::string& Text) {
    if (OnChangeActiveCommandInfo) OnChangeActiveCommandInfo(Text);
}

void TCommandManager::CommandMessage(const std::string& Text) {
    TPLListener& listener = FHost.Listener();
    listener.ACPromptMessage = LocStrings().L(Text);
    ChangeActiveCommandInfo(listener.ACDescription + " > " + listener.ACPromptMessage);
}

void TCommandManager::InfoMessage(const std::string& Text) {
    if (OnChangeInfoMessage) OnChangeInfoMessage(LocStrings().L(Text));
}

void TCommandManager::SelectionInfoMessage(const std::string& Text) {
    if (InfoSelectionProcedure) InfoSelectionProcedure(Text);
}

void TCommandManager::CloseUserPanel(const std::string& dockname) {
    if (CloseUserPanelProcedure) CloseUserPanelProcedure(dockname);
}

// --- cursors and views ----------------------------------------------------------------------------------------

void TCommandManager::SetCursor(std::int32_t CursorId) {
    for (IView* v : FHost.Views()) v->SetCursor(CursorId);
    FCursor = CursorId;
}

void TCommandManager::PushCursor(std::int32_t Cursor) {
    if (FCursor != 0) FCursors.push_back(FCursor);
    SetCursor(Cursor);
}

void TCommandManager::PopCursor() {
    std::int32_t c = 0;
    if (!FCursors.empty()) {
        c = FCursors.back();
        FCursors.pop_back();
    }
    SetCursor(c);
}

void TCommandManager::DrawAll() {
    for (IView* v : FHost.Views())
        if (v->IsVisible()) v->Repaint();
}

void TCommandManager::SetDepthByPoint(const TVector3D& pt) {
    for (IView* v : FHost.Views()) v->SetDepthByPoint(pt);
}

const TConstructData* TCommandManager::ElementConstructionData(std::int32_t view, std::int32_t X, std::int32_t Y) {
    for (IView* v : FHost.Views()) {
        if (v->ViewId() != view) continue;
        ISnapView* sv = SnapViewOf(v);
        if (!sv) return nullptr;
        // The nearest hit: the smallest depth that is not 0, the first of equal ones; a hit of
        // depth 0 only when it comes first.
        const TSnapCandidate* best = nullptr;
        const std::vector<TSnapCandidate> hits = sv->SnapPick(X, Y, 8, 8, 1000);
        for (const TSnapCandidate& c : hits)
            if (!best || (c.Depth < best->Depth && c.Depth != 0)) best = &c;
        return best ? best->Record : nullptr;
    }
    return nullptr;
}

TVector3D TCommandManager::RecalcPoint3D(const TP_Geometry* g, const TVector3D& p) const {
    const TGeometryOwner* owner = g ? g->Owner() : nullptr;
    if (!owner) return p;
    const TVector3D r = owner->RecalcVertex3D(p, g);
    TMatrix4x4D m;
    if (const auto* e = dynamic_cast<const TPLElement*>(owner); e && FHost.FileModifyMatrix(e->FileId(), m))
        return MatTransformPoint(m, r);
    return r;
}

TFenceVolume TCommandManager::GetFenceVolume() const {
    const TVector3D R = Vec3DNormalize(Vector3DFromTo(Fence.LeftBottom, Fence.RightBottom));
    const TVector3D U = Vec3DNormalize(Vector3DFromTo(Fence.LeftBottom, Fence.LeftTop));
    return {PlaneFromPointNormal(Fence.LeftBottom, R), PlaneFromPointNormal(Fence.RightBottom, Vec3DNegate(R)),
            PlaneFromPointNormal(Fence.LeftBottom, U), PlaneFromPointNormal(Fence.LeftTop, Vec3DNegate(U))};
}

// --- dynamic list ------------------------------------------------------------------------------------------------

std::int32_t TCommandManager::AddDynamicElement(TPLElement* ce, bool set_styles) {
    if (set_styles && ce) FHost.ApplyActiveStyles(*ce);
    DList.push_back(ce);
    FDOwners.push_back(DynamicOwner());
    return static_cast<std::int32_t>(DList.size()) - 1;
}

TPLElement* TCommandManager::GetDynamicElement(std::int32_t index) const {
    if (index < 0 || index >= DynamicListCount()) return nullptr;
    return DList[static_cast<std::size_t>(index)];
}

void TCommandManager::SetDynamicElement(std::int32_t ind, TPLElement* el) {
    if (ind < 0 || ind >= DynamicListCount()) return;
    DList[static_cast<std::size_t>(ind)] = el;
    FDOwners[static_cast<std::size_t>(ind)] = DynamicOwner();
}

void TCommandManager::EraseDynamicAt(std::size_t index) {
    TPLElement* e = DList[index];
    DList.erase(DList.begin() + static_cast<std::ptrdiff_t>(index));
    FDOwners.erase(FDOwners.begin() + static_cast<std::ptrdiff_t>(index));
    // The same element may stand in the list twice; it is freed with its last entry.
    if (std::find(DList.begin(), DList.end(), e) != DList.end()) return;
    const auto owned = std::find_if(FOwned.begin(), FOwned.end(), [e](const auto& o) { return o.get() == e; });
    if (owned != FOwned.end()) FOwned.erase(owned);
}

void TCommandManager::ForgetDynamicElementsOf(const TPLCommand* owner) {
    if (!owner) return;
    if (FActiveOwner == owner) FActiveOwner = nullptr;
    for (std::size_t i = DList.size(); i-- > 0;)
        if (FDOwners[i] == owner) EraseDynamicAt(i);
}

std::int32_t TCommandManager::AddDynamicElement(std::unique_ptr<TPLElement> ce, bool set_styles) {
    if (!ce) return -1;
    const std::int32_t i = AddDynamicElement(ce.get(), set_styles);
    FOwned.push_back(std::move(ce));
    return i;
}

void TCommandManager::ClearDList() {
    DList.clear();
    FDOwners.clear();
    FOwned.clear();
}

void TCommandManager::ClearDListAndFreeElements() {
    DList.clear();
    FDOwners.clear();
    for (auto& e : FOwned) {
        try {
            e.reset();
        } catch (const std::exception& ex) {
            FHost.InsertErrorLogLine(std::string(ex.what()) + "\r\nException in ClearDListAndFreeElements");
            FHost.SetErrorsExist();
        }
    }
    FOwned.clear();
}

namespace {

// Depth test and lighting off and the matrix pushed; the destructor puts them back.
class TOverlayState {
public:
    explicit TOverlayState(GLApi& gl) : FGL(gl), FCaps(gl, {GL_DEPTH_TEST, GL_LIGHTING}) { gl.PushMatrix(); }
    ~TOverlayState() { FGL.PopMatrix(); }
    TOverlayState(const TOverlayState&) = delete;
    TOverlayState& operator=(const TOverlayState&) = delete;

private:
    GLApi& FGL;
    GLCapsOff FCaps;
};

}  // namespace

void TCommandManager::DrawDynamicList(IView* vp) {
    if (!vp || DList.empty()) return;
    GLApi& gl = CurrentGL();
    TViewOptions vo = vp->ViewOptions();
    vo.Mode = false;
    vo.SelectionMode = false;
    vo.LineWidthScaleFactor = 1;
    TOverlayState state(gl);
    if (DynamicOrthoView) {
        gl.Translated(Origin.x, Origin.y, Origin.z);
        const TMatrix4x4D inv = vp->InvRotationMatrix();
        gl.MultMatrixd(inv.data());
        gl.Translated(-DynamicOffset.x, -DynamicOffset.y, -DynamicOffset.z);
    } else if (DynamicPlace) {
        gl.MultMatrixd(ModMatrix.data());
        gl.Translated(Origin.x, Origin.y, Origin.z);
    }
    const TRenderSettings& rs = FHost.DrawRenderSettings();
    for (TPLElement* e : DList) {
        if (!e) continue;
        bool placed = false;
        try {
            TMatrix4x4D m;
            placed = FHost.FileModifyMatrix(e->FileId(), m);
            if (placed) {
                gl.PushMatrix();
                gl.MultMatrixd(m.data());
            }
            e->DrawStandard(rs, vo, false, false);
        } catch (const std::exception& ex) {
            FHost.InsertErrorLogLine(std::string(ex.what()) + "\r\nException in DrawDynamicList");
            FHost.SetErrorsExist();
        }
        if (placed) gl.PopMatrix();
    }
}

void TCommandManager::DrawDList() {
    if (DList.empty()) return;
    for (IView* v : FHost.Views()) {
        if (!v->IsVisible()) continue;
        v->MakeCurrent();
        DrawDynamicList(v);
        CurrentGL().Finish();
        v->DoneCurrent();
    }
}

void TCommandManager::HiliteElement(std::int32_t view, TPLElement& pe) {
    for (IView* v : FHost.Views()) {
        if (v->ViewId() != view) continue;
        v->MakeCurrent();
        {
            GLApi& gl = CurrentGL();
            TOverlayState state(gl);
            gl.LoadMatrixd(v->ModelViewMatrix().data());
            gl.MultMatrixd(pe.RealMatrix3D(IdentityMatrix, 0).data());
            try {
                pe.DrawConstruction(FHost.DrawRenderSettings(), v->ViewOptions(), true, false);
            } catch (const std::exception& ex) {
                FHost.InsertErrorLogLine(std::string(ex.what()) + "\r\nException in HiliteElement");
                FHost.SetErrorsExist();
            }
        }
        v->DoneCurrent();
        return;
    }
}

void TCommandManager::HiliteElement(TPLElement& pe) {
    for (IView* v : FHost.Views())
        if (v->IsVisible()) HiliteElement(v->ViewId(), pe);
}

}  // namespace cvp
