/*
 * Supplies the steps that the editing commands have in common, from the elements they start with
 * to the finished undo operation. A command collects and filters elements, keeps them as id pairs
 * while it runs, previews copies in the command manager's dynamic list, and then changes the
 * originals or registers copies inside one change scope. The state touched is the application's:
 * the active drawing, the selection, the listener and the command manager. A preview started with
 * StartVectorBand has to be closed with EndVectorBand.
 */
#include "engine/commands/edit/EditSupport.h"

#include "engine/app/application/PFilters.h"
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/commands/CommandManager.h"
#include "engine/app/commands/PLListener.h"
#include "engine/app/document/PLFile.h"
#include "engine/app/snapping/DrawAssistant.h"
#include "engine/app/snapping/SnapView.h"
#include "engine/cells/PLCell.h"
#include "engine/app/document/ChangeScope.h"
#include "engine/commands/common/CommandContext.h"
#include "engine/commands/common/CursorStack.h"
#include "engine/elements/PLElement.h"
#include "platform/ScopeGuard.h"
#include "platform/Utf8.h"

#include <charconv>

namespace cvp::edit {

using namespace commands;

std::string CodeNotLoadedText(const std::string& code) {
    return "Элемент изменить нельзя. Приложение с кодом " + code + " не загружено.";
}

TElementsArray SelectedOfAllFiles() { return App().ElementsManager().GetSelectedElements(-1, {}, false, false); }

std::string Filter(TElementsArray& list, bool check_file, bool check_codes) {
    std::string msg;
    App().ElementsManager().FilterElements(list, check_file, check_codes, msg);
    return msg;
}

// Keeps only the drawing and element ids, never the pointers. Null entries are skipped, so size()
// can be smaller than the list given.
TElementRefs& TElementRefs::operator=(const TElementsArray& list) {
    FRefs.clear();
    for (TPLElement* e : list)
        if (e) FRefs.emplace_back(e->FileId(), e->ID());
    return *this;
}

// Looks each pair up again on every call. Stale pairs are left out of the result but stay stored,
// so size() may be larger than the returned list.
TElementsArray TElementRefs::Get() const {
    TElementsArray out;
    for (const auto& [file, id] : FRefs)
        if (TPLFile* f = App().FileByID(file))
            if (TPLElement* e = f->GetElement(id)) out.push_back(e);
    return out;
}

// Tries the first stored pair only: if that element is gone the result is null, even when later
// ones still exist.
TPLElement* TElementRefs::front() const {
    if (FRefs.empty()) return nullptr;
    TPLFile* f = App().FileByID(FRefs.front().first);
    return f ? f->GetElement(FRefs.front().second) : nullptr;
}

std::string TElementRefs::Filter(bool check_file, bool check_codes) {
    TElementsArray list = Get();
    // Storing the filtered list back also drops, for good, the pairs whose elements no longer
    // exist.
    std::string msg = edit::Filter(list, check_file, check_codes);
    *this = list;
    return msg;
}

// The code is tested first, so an element that fails both tests gets the text about its
// application. The test uses the upper-case code, the message the element's own spelling.
std::string PickRefusal(const TPLElement& e, bool needActiveFile) {
    const std::string code = utf8::Upper(e.ElementHeader().AppCode);
    if (!App().TestElementCode(code)) return CodeNotLoadedText(e.ElementHeader().AppCode);
    if (needActiveFile) {
        TPLFile* a = ActiveFile();
        if (!a || e.FileId() != a->FileId()) return NotInActiveFileText;
    }
    return {};
}

bool IsCell(const TPLElement& e) { return dynamic_cast<const TPLCell*>(&e) != nullptr; }

TElementOperationType ModRecordType(const TPLElement& e) { return IsCell(e) ? otModElement : otFullModElement; }

bool ChangeInPlace(const std::string& opName, const TElementsArray& list, bool cellsAsMod,
                   const std::function<void(TPLElement&, std::size_t)>& change) {
    TPLFile* f = ActiveFile();
    if (!f) return false;
    TChangeScope scope(*f, opName);
    for (std::size_t i = 0; i < list.size(); ++i) {
        TPLElement& e = *list[i];
        // The change, the flag and the save run inside the callback because the scope records the
        // element before and after it. The ids are looked up in the active drawing, so the list
        // must hold its elements only, and no nulls.
        scope.Modify(e.ID(), cellsAsMod ? ModRecordType(e) : otFullModElement, [&] {
            change(e, i);
            e.SetIsModified(true);
            f->SaveElement(e, true);
        });
    }
    scope.Commit();
    return true;
}

// Level numbers differ between drawings, so the name decides. An element on level 7 "Walls" goes
// to level 3 if the active drawing calls its level 3 "walls".
std::uint16_t CarriedLevel(TPLFile& active, const TPLElement& e) {
    if (e.FileId() == active.FileId()) return e.Level();
    std::string name = "Level 0";
    if (TPLFile* src = App().FileByID(e.FileId()))
        for (const TLevelInfo& l : src->LevelsInfo().Levels)
            if (l.Exist && l.Number == e.Level() && !l.Name.empty()) {
                name = l.Name;
                break;
            }
    const int found = active.LevelByName(name);
    // Zero is a valid level number, so only a negative result means that the name was not found
    // and the level has to be added.
    return static_cast<std::uint16_t>(found >= 0 ? found : active.AddLevel(name));
}

std::vector<std::int32_t> RegisterCopies(
    const std::string& opName, const TElementsArray& list, bool select,
    const std::function<std::unique_ptr<TPLElement>(const TPLElement&, std::size_t)>& make) {
    std::vector<std::int32_t> ids;
    TPLFile* f = ActiveFile();
    if (!f) return ids;
    TPFilterList* filters = App().FilterList();
    if (filters) filters->Stop();
    // Declared before the scope, so it is destroyed after it: the filters start again once the
    // scope has closed, also when an exception leaves the function.
    ScopeExit restart([filters] {
        if (filters) filters->Start();
    });
    TChangeScope scope(*f, opName);
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::unique_ptr<TPLElement> copy;
        try {
            copy = make(*list[i], i);
        } catch (const std::exception& ex) {
            // One failed copy is logged and skipped, and the rest go on. The returned ids may
            // therefore be fewer than the sources and need not match them by index.
            App().ToErrorLog(ex.what());
            copy.reset();
        }
        if (!copy) continue;
        // The copy may carry its source's ids; they are cleared so that registration can give new
        // ones.
        copy->ClearAllID();
        const std::int32_t id = scope.Add(copy);
        if (id <= 0) continue;
        if (select && !f->ElementSelected(id)) f->SelectElement(id, true);
        ids.push_back(id);
    }
    scope.Commit();
    return ids;
}

TElementsArray ElementsOf(TPLFile& f, const std::vector<std::int32_t>& ids) {
    TElementsArray out;
    for (std::int32_t id : ids)
        if (TPLElement* e = f.GetElement(id)) out.push_back(e);
    return out;
}

void SelectOnly(const TElementsArray& list) {
    App().ElementsManager().ClearSelection(false);
    for (TPLElement* e : list)
        if (TPLFile* f = App().FileByID(e->FileId()))
            if (!f->ElementSelected(e->ID())) f->SelectElement(e->ID(), true);
}

void PreviewCopies(const TElementsArray& list) {
    TCommandManager& cm = CM();
    cm.ClearDListAndFreeElements();
    for (TPLElement* e : list) cm.AddDynamicElement(e->CopyElement(), false);
}

// Origin starts at zero, so the preview is first drawn undisplaced. The cursor pushed here is the
// caller's to pop, as EndVectorBand gets no cursor stack.
void StartVectorBand(TCursorStack& cursors, const std::string& prompt) {
    cursors.Push(RubberBandCursor);
    CM().DynamicPlace = true;
    CM().Origin = {};
    App().Listener().DynamicDraw = true;
    App().Listener().ACPromptMessage = prompt;
}

void EndVectorBand() {
    App().Listener().DynamicDraw = false;
    CM().DynamicPlace = false;
    CM().Origin = {};
    ClearPreview();
}

void ClearPreview() { CM().ClearDListAndFreeElements(); }

TVector3F AidZOr(const TVector3F& fallback) {
    if (TDrawAssistant* da = ActiveDrawAid()) return Vector3DTo3F(da->Axe_Z());
    return fallback;
}

TVector3D ViewVectorOf(std::int32_t viewId) {
    if (ISnapView* sv = SnapViewOf(App().GetView(viewId))) return sv->ViewVector();
    return {0, 0, 1};
}

// Accepts a number only if it fills the whole text between outer blanks: " +12 " gives 12, while
// "12.5", "12a", a blank text and a value too large for 32 bits give the fallback.
std::int32_t IntFromText(const std::string& text, std::int32_t fallback) {
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return fallback;
    std::int32_t v = 0;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over.
    if (*first == '+') ++first;
    auto [p, ec] = std::from_chars(first, last, v);
    return ec == std::errc() && p == last ? v : fallback;
}

}  // namespace cvp::edit
