/*
 * Answers element queries and changes the selection by walking the open documents, which hold both
 * the elements and their selected ids; the class itself keeps only a reference to the application.
 * Queries that take a file id get their documents from Visited, and walks over top elements go
 * through ForEachTop. Selection by element ends in ApplyMode, and the calls that change the
 * selection on the user's behalf then report the new total to the application. Calls on the
 * dynamic list are passed straight to the command manager.
 */
#include "engine/app/application/ElementsManager.h"

#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/elements/PLHandle.h"
#include "engine/geometry/BoundingObject.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/app/seams/ViewSeam.h"
#include "platform/Utf8.h"
#include "platform/gl/GLApi.h"

#include <set>

namespace cvp {

namespace {

// An empty set passes everything here, which suits the queries. The selecting methods treat an
// empty set as nothing to select, so they test the set themselves and don't use this helper.
bool KindPasses(TElementTypeSet types, const TPLElement& e) { return types.Empty() || types.Contains(e.ElementType()); }

}  // namespace

TElementsManager::TElementsManager(TCADApplication& pa) : PA(pa) {}

TElementsManager::~TElementsManager() = default;

// from_active outranks FileId: (5, true) gives the active document alone, (5, false) gives
// document 5, and (-1, false) gives all of them. No active document or an unknown id gives an
// empty list, so callers simply loop zero times.
std::vector<TPLFile*> TElementsManager::Visited(std::int32_t FileId, bool from_active) const {
    if (from_active) {
        TPLFile* a = PA.ActiveFile();
        return a ? std::vector<TPLFile*>{a} : std::vector<TPLFile*>{};
    }
    if (FileId >= 0) {
        TPLFile* f = PA.Files.FilebyID(FileId);
        return f ? std::vector<TPLFile*>{f} : std::vector<TPLFile*>{};
    }
    return PA.Files.GetAllFiles();
}

template <class F>
void TElementsManager::ForEachTop(TPLFile& f, F&& fn) {
    // The id is the cursor of the walk: NextElement advances it after fn has run, so fn should not
    // remove the element it is given. The walk ends early at an id that has no element.
    std::int32_t id = 0;
    if (!f.FirstElement(id, false)) return;
    do {
        TPLElement* e = f.GetElement(id);
        if (!e) return;
        fn(*e);
    } while (f.NextElement(id, false));
}

TElementsArray TElementsManager::GetElements(std::int32_t FileId, TElementTypeSet types, bool from_active) {
    TElementsArray out;
    for (TPLFile* f : Visited(FileId, from_active))
        ForEachTop(*f, [&](TPLElement& e) {
            if (KindPasses(types, e)) out.push_back(&e);
        });
    return out;
}

TElementsArray TElementsManager::GetElementsInFence(std::int32_t FileId, TElementTypeSet types, TFenceMode fence_mode,
                                                    bool from_active) {
    TElementsArray out;
    TCommandManager& cm = PA.CommandManager();
    // Without an active fence the result is empty, not everything.
    if (!cm.Fence.Active) return out;
    const TFenceVolume fv = cm.GetFenceVolume();
    for (TPLFile* f : Visited(FileId, from_active)) {
        const TFileNode* node = PA.FileNodeByFileId(f->FileId());
        // Only a node that exists and is switched off excludes its document; a document without a
        // node is still searched.
        if (node && !node->Visible) continue;
        const auto& levels = f->LevelsInfo().Levels;
        ForEachTop(*f, [&](TPLElement& e) {
            if (e.Deleted() || !e.IsVisible()) return;
            // The bound check must come first, as it guards the index into the level table. An
            // element whose level lies outside the table is left out like one on a hidden level.
            if (e.Level() >= levels.size() || !levels[e.Level()].GlobalDisplay) return;
            // Aspects are bit masks and one shared bit is enough: an element with 6 passes a
            // setting of 2, while one with 4 does not.
            if ((e.Aspect() & PA.RenderSettings.Aspects) == 0) return;
            if (!Range3DInFence(e.Range(), fv, fence_mode) || !KindPasses(types, e)) return;
            out.push_back(&e);
        });
    }
    return out;
}

TElementsArray TElementsManager::GetElementsByLevel(TPLFile* pf, const std::string& LName) {
    TElementsArray out;
    if (!pf) return out;
    const int level = pf->LevelByName(LName);
    // A negative index means that the document has no level of this name.
    if (level < 0) return out;
    ForEachTop(*pf, [&](TPLElement& e) {
        if (e.Level() == level) out.push_back(&e);
    });
    return out;
}

TElementsArray TElementsManager::GetSelectedElements(std::int32_t FileId, TElementTypeSet types, bool from_active,
                                                     bool visible_only) {
    TElementsArray out;
    for (TPLFile* f : Visited(FileId, from_active)) {
        if (visible_only && !TCADApplication::NodeShown(PA.FileNodeByFileId(f->FileId()))) continue;
        // The document lists ids, so each is looked up again and an id without an element is
        // skipped.
        for (std::int32_t id : f->getSelectedElements()) {
            TPLElement* e = f->GetElement(id);
            if (e && KindPasses(types, *e)) out.push_back(e);
        }
    }
    return out;
}

bool TElementsManager::GetRangeFromSelectedElems(TRange3D& rng) {
    Range3DClear(rng);
    bool any = false;
    for (TPLFile* f : PA.Files.GetAllFiles()) {
        // Associated documents and those whose node is not shown add nothing to the range, even
        // when they have selected elements.
        if (f->IsAssiciated() || !TCADApplication::NodeShown(PA.FileNodeByFileId(f->FileId()))) continue;
        TRange3D r{};
        if (!f->GetSelectedRange(r)) continue;
        // The first range is taken as it is and later ones are united with it, so the cleared
        // start value never enters a union. When nothing counts, the caller gets false and a
        // cleared range.
        rng = any ? Range3DUnion(rng, r) : r;
        any = true;
    }
    return any;
}

// Narrows the list in place, first by document and then by application code, so the second check
// sees only what the first kept. Order is preserved. Entries must not be null, as both loops
// dereference them.
void TElementsManager::FilterElements(TElementsArray& el_list, bool check_file, bool check_ecodes,
                                      std::string& info_message) {
    if (check_file) {
        TPLFile* a = PA.ActiveFile();
        const std::int32_t active = a ? a->FileId() : -1;
        TElementsArray kept;
        for (TPLElement* e : el_list)
            if (e->FileId() == active) kept.push_back(e);
        if (kept.size() != el_list.size()) {
            // This assignment replaces whatever the message held, while the code check below
            // appends; with both checks failing, the caller gets the two sentences in this order.
            info_message = "Элементы, не принадлежащие активному файлу, изменены не будут.";
            el_list = std::move(kept);
        }
    }
    if (check_ecodes) {
        TElementsArray kept;
        std::set<std::string> failed;
        for (TPLElement* e : el_list) {
            // Codes are compared in upper case, and the set makes each failed one appear once and
            // sorted: "b", "A" and "B" are reported as "A,B".
            const std::string code = utf8::Upper(e->ElementHeader().AppCode);
            if (PA.TestElementCode(code))
                kept.push_back(e);
            else
                failed.insert(code);
        }
        el_list = std::move(kept);
        if (!failed.empty()) {
            std::string codes;
            for (const std::string& c : failed) codes += (codes.empty() ? "" : ",") + c;
            info_message += "Часть элементов изменить нельзя. Приложения с кодами " + codes + " не загружены.";
        }
    }
}

std::int32_t TElementsManager::TotalSelection() const {
    std::int32_t n = 0;
    for (TPLFile* f : PA.Files.GetAllFiles()) n += f->SelectionCount();
    return n;
}

void TElementsManager::RedrawAll() { PA.CommandManager().DrawAll(); }

void TElementsManager::ClearSelection(bool send_event) {
    for (TPLFile* f : PA.Files.GetAllFiles()) f->ClearSelection();
    if (send_event) {
        RedrawAll();
        PA.ChangeContentSelection(0);
    }
    // Handles are dropped even when no event is sent, since they belong to the selection just
    // cleared.
    PA.ClearHandles();
}

// Brings one element to the state the mode asks for. The current state is read first so that
// adding a selected element or subtracting an unselected one makes no call.
void TElementsManager::ApplyMode(TPLFile& f, std::int32_t eid, TSelectionMode mode) {
    const bool selected = f.ElementSelected(eid);
    switch (mode) {
        // smNew acts as add here: callers clear every selection once before the first element, and
        // clearing here would leave only the last one.
        case smNew:
        case smAdd:
            if (!selected) f.SelectElement(eid, false);
            break;
        case smSubtract:
            // Subtract and invert make the same call, so this guard is what tells them apart.
            if (selected) f.SelectElement(eid, true);
            break;
        case smInvert: f.SelectElement(eid, true); break;
        default: break;
    }
}

// Applies a view's hits to the selection, then rebuilds what depends on it: handles, bounding
// object and the reported count. An empty kind set with smNew still clears and reports. The hits
// must point to live elements, as their addresses are used directly.
void TElementsManager::SelectElements(const TSelectionBuffer& sb, TElementTypeSet types, const TFenceVolume& fv,
                                      TSelectionMode sel_mode, bool check_range) {
    PA.ClearHandles();
    PA.ClipVolume.ClipSlab().IsSelected = false;
    if (sel_mode == smNew)
        for (TPLFile* f : PA.Files.GetAllFiles()) f->ClearSelection();
    TPLElement* withoutId = nullptr;
    if (!types.Empty()) {
        for (const TSelElement& hit : sb) {
            // The pick pass of a view names each element by its object.
            auto* e = reinterpret_cast<TPLElement*>(hit.EAddr);
            if (!e || !types.Contains(e->ElementType())) continue;
            if (e->ID() == 0) {
                // An element with id 0 can't be selected through its document, so it is set aside;
                // the last such hit wins, and only its handles are fetched below.
                withoutId = e;
                continue;
            }
            if (check_range && !Range3DInFence(e->Range(), fv, fmInside)) continue;
            if (TPLFile* f = PA.Files.FilebyID(e->FileId())) ApplyMode(*f, e->ID(), sel_mode);
        }
    }
    const std::int32_t count = TotalSelection();
    // Reset before the test, so the bounding object of an earlier selection doesn't stay when the
    // new one isn't a single element with geometry.
    PA.Listener().bo.reset();
    std::int32_t eid = 0;
    if (PA.SingleSelectedElement(eid) && PA.FetchHandles(eid)) {
        const TPLElement* one = PA.ActiveFile() ? PA.ActiveFile()->GetElement(eid) : nullptr;
        if (one && one->Geometry()) PA.Listener().bo = one->Geometry()->GetBoundingObject();
    }
    // Comes after FetchHandles, which works for the single selected element. The element without
    // an id is not part of count.
    if (withoutId) withoutId->GetHandles(PA.Handles);
    PA.ChangeContentSelection(count);
}

void TElementsManager::SelectAllElements() {
    if (PA.CommandManager().PointsMode) return;
    for (TPLFile* f : PA.Files.GetAllFiles()) f->SelectAll();
    RedrawAll();
    PA.ChangeContentSelection(TotalSelection());
}

void TElementsManager::SelectElementsByFilter(TElementTypeSet types, TSelectionMode sel_mode,
                                              const std::function<bool(TPLElement*)>& accept) {
    SelectListedElements(nullptr, types, accept, sel_mode);
    RedrawAll();
    PA.ChangeContentSelection(TotalSelection());
}

void TElementsManager::SelectListedElements(const TElementsArray* list, TElementTypeSet types,
                                            const std::function<bool(TPLElement*)>& accept, TSelectionMode sel_mode) {
    if (sel_mode == smNew)
        for (TPLFile* f : PA.Files.GetAllFiles()) f->ClearSelection();
    if (types.Empty()) return;
    // Shared by both ways of walking, so a listed element meets the same kind and accept tests as
    // any other. The kind is tested first, and accept sees only elements of the wanted kinds.
    const auto offer = [&](TPLFile& f, TPLElement& e) {
        if (types.Contains(e.ElementType()) && (!accept || accept(&e))) ApplyMode(f, e.ID(), sel_mode);
    };
    if (!list) {
        for (TPLFile* f : PA.Files.GetAllFiles()) ForEachTop(*f, [&](TPLElement& e) { offer(*f, e); });
        return;
    }
    for (TPLElement* e : *list)
        if (e && e->ID() > 0)
            if (TPLFile* f = PA.Files.FilebyID(e->FileId())) offer(*f, *e);
}

bool TElementsManager::DeleteSelElements() {
    if (PA.CommandManager().PointsMode) return false;
    TPLFile* a = PA.ActiveFile();
    // Leaving here spares a redraw and a notice when there is nothing to delete.
    if (!a || a->SelectionCount() == 0) return false;
    a->DeleteSelectedElements();
    PA.ClearHandles();
    // The count covers all documents, so it can be above zero after the active one's selection is
    // gone.
    PA.Listener().ChangeSelection(TotalSelection());
    RedrawAll();
    return true;
}

void TElementsManager::AddDynamicElement(TPLElement* ce, bool set_styles) {
    if (ce) PA.CommandManager().AddDynamicElement(ce, set_styles);
}

void TElementsManager::AddDynamicElement(std::unique_ptr<TPLElement> ce, bool set_styles) {
    if (ce) PA.CommandManager().AddDynamicElement(std::move(ce), set_styles);
}

void TElementsManager::ClearDList() { PA.CommandManager().ClearDList(); }

void TElementsManager::ClearDListAndFreeElements() { PA.CommandManager().ClearDListAndFreeElements(); }

const TElementsArray& TElementsManager::DynamicList() const { return PA.CommandManager().DynamicList(); }

void TElementsManager::DrawDynamicList(IView* vp) { PA.CommandManager().DrawDynamicList(vp); }

void TElementsManager::DrawDList() { PA.CommandManager().DrawDList(); }

}  // namespace cvp
