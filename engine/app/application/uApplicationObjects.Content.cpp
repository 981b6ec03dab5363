// The application object's content dispatch over its three content layers, the active colour,
// the module and origin codes, element descriptions and the connection flags.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/seams/ContentSeam.h"
#include "engine/elements/ElementTree.h"
#include "engine/elements/PLHandle.h"
#include "infrastructure/uloc.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

#include <algorithm>

namespace cvp {

// --- codes ----------------------------------------------------------------------------------------

bool TCADApplication::ContainsCode(const std::vector<std::string>& list, const std::string& code) {
    // The binary search relies on the list being sorted and upper-cased, which holds as long as
    // codes enter through AddCode.
    const std::string k = utf8::Upper(code);
    return std::binary_search(list.begin(), list.end(), k);
}

void TCADApplication::AddCode(std::vector<std::string>& list, const std::string& code) {
    const std::string k = utf8::Upper(code);
    auto it = std::lower_bound(list.begin(), list.end(), k);
    // Inserting at the lower bound keeps the order, and a code already present is not added twice:
    // "pid" after "PID" changes nothing.
    if (it == list.end() || *it != k) list.insert(it, k);
}

bool TCADApplication::RemoveCode(std::vector<std::string>& list, const std::string& code) {
    const std::string k = utf8::Upper(code);
    auto it = std::lower_bound(list.begin(), list.end(), k);
    if (it == list.end() || *it != k) return false;
    list.erase(it);
    return true;
}

// A module code also counts as an element code. A repeated code returns at once, without
// refreshing the bar items.
void TCADApplication::AddModuleCode(const std::string& code) {
    if (ContainsCode(FModuleCodes, code)) return;
    AddCode(FModuleCodes, code);
    AddElementCode(code);
    if (FUpdateBarItemsStatus) FUpdateBarItemsStatus();
}

void TCADApplication::RemoveModuleCode(const std::string& code) {
    if (!RemoveCode(FModuleCodes, code)) return;
    // The element code goes with the module even if AddElementCode had also added it separately,
    // since the list holds one entry per code.
    RemoveElementCode(code);
    // The code lists compare without regard to case, and so does the removal of the commands.
    if (FListener) FListener->RemoveCommandsByModule(code);
    if (FUpdateBarItemsStatus) FUpdateBarItemsStatus();
}

void TCADApplication::AddElementCode(const std::string& code) { AddCode(FElemCodes, code); }
void TCADApplication::RemoveElementCode(const std::string& code) { RemoveCode(FElemCodes, code); }

// An empty code passes, so something that carries no code is not tied to any module.
bool TCADApplication::TestElementCode(const std::string& code) const {
    return code.empty() || ContainsCode(FElemCodes, code);
}

// --- content -------------------------------------------------------------------------------------

void TCADApplication::SetContentSelectionMode(TSelectionMode Value) {
    SelMode = Value;
    std::string text;
    switch (Value) {
        case smNew: text = "Укажите объекты для выделения"; break;
        case smAdd: text = "Укажите объекты для добавления к выделенным"; break;
        case smSubtract: text = "Укажите объекты для снятия выделения"; break;
        case smInvert: text = "Укажите объекты для инвертирования выделения"; break;
        default: break;
    }
    // A mode without a prompt sends an empty message, which is kept out of the translation lookup.
    if (FCommandManager) FCommandManager->CommandMessage(text.empty() ? text : LocStrings().L(text));
}

bool TCADApplication::LocateContentByPoint(IView* vp, std::int32_t x, std::int32_t y) {
    IContentLayer* aux = FContentLayers.Aux;
    IContentLayer* el = FContentLayers.Elements;
    IContentLayer* cloud = FContentLayers.Cloud;
    const void* before = nullptr;
    // Remembers what was located before the search, from the first layer that has something, so
    // that the result can be compared with it below.
    for (IContentLayer* l : {aux, el, cloud})
        if (l && l->LObject()) {
            before = l->LObject();
            break;
        }
    bool located = false;
    const void* now = nullptr;
    // The auxiliary layer is tried first whether or not it is active. After it misses, just one
    // layer is searched: an active element layer that finds nothing does not pass the point on to
    // the cloud.
    if (aux && aux->LocateByPoint(vp, x, y)) {
        located = true;
        now = aux->LObject();
    } else if (el && el->Active()) {
        located = el->LocateByPoint(vp, x, y);
        now = el->LObject();
    } else if (cloud && cloud->Active()) {
        located = cloud->LocateByPoint(vp, x, y);
        now = cloud->LObject();
    }
    // The dynamic picture is redrawn only when the located object changes, so moving the pointer
    // along one object asks for nothing. The flag is only raised here, never lowered.
    if (now != before && FCommandManager) FCommandManager->RedrawDynam = true;
    return located;
}

// The auxiliary layer may take the selection for itself by returning true. Otherwise one active
// layer decides, elements before cloud, and its answer is final.
bool TCADApplication::SelectContent(TSelectionMode sel_mode, IView* vp, std::int32_t x1, std::int32_t y1,
                                    std::int32_t x2, std::int32_t y2, const TVector3D& cp) {
    if (FContentLayers.Aux && FContentLayers.Aux->SelectContent(sel_mode, vp, x1, y1, x2, y2, cp)) return true;
    if (FContentLayers.Elements && FContentLayers.Elements->Active())
        return FContentLayers.Elements->SelectContent(sel_mode, vp, x1, y1, x2, y2, cp);
    if (FContentLayers.Cloud && FContentLayers.Cloud->Active())
        return FContentLayers.Cloud->SelectContent(sel_mode, vp, x1, y1, x2, y2, cp);
    return false;
}

// Goes straight to the cloud layer, without asking whether it is active.
bool TCADApplication::SnapCloudContent(const void* lo, TSnapType stype, IView* vp, std::int32_t x, std::int32_t y,
                                       TVector3D& sp, std::unique_ptr<TP_Geometry>& so) {
    return FContentLayers.Cloud && FContentLayers.Cloud->SnapContent(lo, stype, vp, x, y, sp, so);
}

void TCADApplication::SelectAllContent() {
    // smAll is sent with a null view and zero corners, so a layer must not rely on them in this
    // mode. The auxiliary layer takes no part.
    if (FContentLayers.Elements && FContentLayers.Elements->Active())
        FContentLayers.Elements->SelectContent(smAll, nullptr, 0, 0, 0, 0, {});
    else if (FContentLayers.Cloud && FContentLayers.Cloud->Active())
        FContentLayers.Cloud->SelectContent(smAll, nullptr, 0, 0, 0, 0, {});
}

// One layer at most is affected: while the element layer is active, what is selected in the cloud
// stays.
void TCADApplication::DeleteSelectedContent() {
    if (FContentLayers.Elements && FContentLayers.Elements->Active())
        FContentLayers.Elements->DeleteSelectedContent();
    else if (FContentLayers.Cloud && FContentLayers.Cloud->Active())
        FContentLayers.Cloud->DeleteSelectedContent();
}

void TCADApplication::ApplyAppGAttributesToSelection(bool level, bool color, bool transparancy, bool line_weight,
                                                     bool line_style, bool aspect, const TAppGraphicAttributes& ga) {
    // Picks the layer by the same order as the selection methods, so the attributes reach the
    // content that those methods select. With no active layer nothing happens.
    IContentLayer* l = FContentLayers.Elements && FContentLayers.Elements->Active() ? FContentLayers.Elements
                       : FContentLayers.Cloud && FContentLayers.Cloud->Active()     ? FContentLayers.Cloud
                                                                                    : nullptr;
    if (l) l->ApplyAppGAttributesToSelected(level, color, transparancy, line_weight, line_style, aspect, ga);
}

void TCADApplication::DrawHandles(bool constr, IView* view) {
    if (Handles.empty() || !view) return;
    GLApi& gl = CurrentGL();
    GLint func = GL_LESS;
    gl.GetIntegerv(GL_DEPTH_FUNC, &func);
    // With the depth test always passing, handles show through the elements in front of them. The
    // earlier function is read first and put back at the end, since later drawing depends on it.
    gl.DepthFunc(GL_ALWAYS);
    const TVector3D vv = view->GripViewVector();
    // Every handle is recalculated for this view before any is drawn, because the handles are
    // shared by all views.
    for (auto& h : Handles) h->Recalc(view->ViewOptions(), vv);
    const TMatrix4x4D inv = view->InvRotationMatrix();
    // Drawn from last to first: without depth rejection later drawing covers earlier, so the first
    // handle ends up on top.
    for (auto it = Handles.rbegin(); it != Handles.rend(); ++it)
        if ((*it)->IsVisible()) (*it)->Draw(RenderSettings, inv, constr, false);
    gl.DepthFunc(static_cast<GLenum>(func));
}

// --- attributes ------------------------------------------------------------------------------------

void TCADApplication::SetActiveColor(std::uint8_t ci) {
    GAttributes.Color = ci;
    GAttributes.TextColor = ci;
    // Without an active drawing there is no colour table, so only the indexes change;
    // SetActiveFile fills in the values from the next drawing's table.
    if (!AppStyles.StylesManager) return;
    GAttributes.ColorValue = AppStyles.StylesManager->ColorTable[ci];
    GAttributes.TextColorValue = GAttributes.ColorValue;
}

void TCADApplication::ChangeElementsColor(TColorMode cm, bool white_to_black) {
    for (TPLFile* f : Files.GetAllFiles())
        if (f->Visible()) f->ChangeElementsColor(cm, white_to_black);
}

std::string TCADApplication::GetElementDescription(TPLElement* e) {
    if (!e) return {};
    std::string text = LocStrings().L(cvp::ElementTypeDisplayName(static_cast<std::uint8_t>(e->ElementType())));
    TPLFile* f = Files.FilebyID(e->FileId());
    std::string level;
    // A level number beyond the table leaves the name empty, but the line for the level is still
    // written.
    if (f && e->Level() < f->LevelsInfo().Levels.size()) level = f->LevelsInfo().Levels[e->Level()].Name;
    text += "\r\n" + LocStrings().L("Слой: ") + level;
    // The file is named only for an element outside the active drawing, such as one in a
    // reference.
    if (f && f != ActiveFile())
        if (const TPLFileRec* r = Files.FileRecByFileID(f->FileId()))
            text += "\r\n" + LocStrings().L("Файл: ") + r->ShortName;
    if (FGetElementDescription) FGetElementDescription(e, text);
    return text;
}

bool TCADApplication::ElementOperationEnable(TPLElement* e) {
    if (!e) return false;
    // With no handler installed the operation is allowed; a handler has to refuse it, and its
    // reason then goes to the error log.
    bool enable = true;
    std::string err;
    if (OnTestElementOperation) OnTestElementOperation(e, enable, err);
    if (enable) return true;
    ToErrorLog(LocStrings().L(err));
    return false;
}

void TCADApplication::SetCatalogConnected(bool Value) {
    // The flag is set before the events, so a listener that reads it sees the new value. The
    // events go out even if the value is unchanged.
    FCatalogConnected = Value;
    if (FListener) FListener->CatalogConnectionEvent();
    if (FUpdateBarItemsStatus) FUpdateBarItemsStatus();
}

// Works in the same order as SetCatalogConnected: flag, listener, then bar items.
void TCADApplication::SetModelConnected(bool Value) {
    FModelConnected = Value;
    if (FListener) FListener->ModelConnectionEvent();
    if (FUpdateBarItemsStatus) FUpdateBarItemsStatus();
}

}  // namespace cvp
