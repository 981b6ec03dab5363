// The application object's cell libraries: loaded by file, found by name, cells added, deleted,
// renamed and copied, and the active cell.
#include "engine/app/application/uApplicationObjects.h"
#include "engine/app/document/PLFile.h"
#include "engine/cells/PLCell.h"
#include "engine/elements/PLComplexElement.h"
#include "platform/Utf8.h"

namespace cvp {

namespace fs = std::filesystem;

namespace {

// The one set of cell functions that the helpers below share, built on first use so that it is
// ready whichever caller comes first. While a member is unset, its helper works on TPLCell
// directly.
TCellAccess& InstalledAccess() {
    static TCellAccess access;
    return access;
}

// The installed forms, each falling back to the engine's own cells.
TVector3D CellOrigin(const TPLElement& e) {
    if (InstalledAccess().Origin) return InstalledAccess().Origin(e);
    const auto* c = dynamic_cast<const TPLCell*>(&e);
    // An element that is not a TPLCell counts as having a zero origin, so AddCell shifts nothing
    // in it.
    return c ? c->GlobalOrigin() : TVector3D{};
}

void SetCellOrigin(TPLElement& e, const TVector3D& o) {
    if (InstalledAccess().SetOrigin)
        InstalledAccess().SetOrigin(e, o);
    else if (auto* c = dynamic_cast<TPLCell*>(&e))
        c->SetGlobalOrigin(o);
}

// Returns false, with nothing changed, when no function is installed and the element is not a
// TPLCell; RenameCell then stops before it saves.
bool RenameCellElement(TPLElement& e, const std::string& name, const std::string& description) {
    if (InstalledAccess().Rename) {
        InstalledAccess().Rename(e, name, description);
        return true;
    }
    auto* c = dynamic_cast<TPLCell*>(&e);
    if (!c) return false;
    c->SetCellName(name);
    c->SetCellDesc(description);
    return true;
}

// The file name without folder, upper-cased, with every ".QVCL" removed.
std::string LibraryKey(const std::string& name) {
    std::string key = utf8::Upper(fs::path(name).filename().string());
    // The search starts over after each cut, so a ".QVCL" that a cut joins together goes too.
    // "lib/bolts.qvcl" gives "BOLTS".
    for (std::size_t p; (p = key.find(".QVCL")) != std::string::npos;) key.erase(p, 5);
    return key;
}

// A name to look up beside the others: no folder part and no "..".
bool PlainLibraryName(const std::string& name) {
    // GetCell puts the name between the libraries folder and ".qvcl", so a separator or ".." could
    // lead to a file that does not lie directly in that folder.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

void SetCellAccess(TCellAccess access) { InstalledAccess() = std::move(access); }

// Rebuilds the library's cell list after an edit. ACell is a plain pointer that may not outlive
// the rebuild, so it is found again by name; an active cell of another library is left alone.
void TCADApplication::RegenerateCells(TCellsLibrary& l, const std::string& activeName) {
    if (l.lib->CellList()) l.lib->CellList()->Regenerate(*l.lib);
    if (utf8::Upper(ActiveLibName) != l.sname || !ACell) return;
    ACell = l.lib->CellList() ? l.lib->CellList()->CellByName(activeName) : nullptr;
}

// Compares the whole key without regard to case: "bolts" finds "BOLTS", but a path or "bolts.qvcl"
// does not. Unloaded entries, whose lib is null, are passed over.
TCellsLibrary* TCADApplication::LoadedLibrary(const std::string& key) {
    const std::string k = utf8::Upper(key);
    for (TCellsLibrary& l : Libs)
        if (l.lib && l.sname == k) return &l;
    return nullptr;
}

const TCellsLibrary* TCADApplication::LoadedLibrary(const std::string& key) const {
    return const_cast<TCADApplication*>(this)->LoadedLibrary(key);
}

bool TCADApplication::isCellsLibraryLoaded(const std::string& ShortName, std::int32_t& li) const {
    const std::string k = utf8::Upper(ShortName);
    for (std::size_t i = 0; i < Libs.size(); ++i)
        if (Libs[i].lib && Libs[i].sname == k) {
            // The index counts unloaded entries as well: with an unloaded entry first and a loaded
            // one second it is 1, although LibsCount also gives 1.
            li = static_cast<std::int32_t>(i);
            return true;
        }
    li = -1;
    return false;
}

std::int32_t TCADApplication::LibsCount() const {
    std::int32_t n = 0;
    for (const TCellsLibrary& l : Libs) n += l.lib ? 1 : 0;
    return n;
}

bool TCADApplication::LoadCellsLibrary(const std::string& FullName, bool overwrite) {
    const std::string key = LibraryKey(FullName);
    TCellsLibrary* entry = LoadedLibrary(key);
    if (entry && !overwrite) return false;
    // A missing file registers nothing, so a misspelt name leaves no empty library behind.
    std::error_code ec;
    if (!fs::is_regular_file(FullName, ec)) return false;
    // The new document is read in full before the entry is touched, so a failed reload leaves the
    // earlier library in use.
    auto doc = std::make_unique<TPLFile>(ftCellLibrary, FServices.Ui);
    doc->ToErrorLogProcedure = [this](const std::string& s) { ToErrorLog(s); };
    bool loaded = false;
    try {
        loaded = doc->LoadFromFile(FullName, false, true);
    } catch (const std::exception& e) {
        ToErrorLog(e.what());
    }
    if (!loaded) return false;
    if (entry) {
        // ACell points into the document that the assignment to lib is about to destroy, so it is
        // dropped first.
        if (ACell && utf8::Upper(ActiveLibName) == entry->sname) {
            ACell = nullptr;
            ActiveLibName.clear();
        }
        entry->lib = std::move(doc);
    } else {
        Libs.push_back({});
        entry = &Libs.back();
        entry->lib = std::move(doc);
    }
    entry->fullname = FullName;
    entry->sname = key;
    CellLibrariesChanged();
    return true;
}

bool TCADApplication::UnLoadCellsLibrary(const std::string& FullName) {
    TCellsLibrary* entry = LoadedLibrary(LibraryKey(FullName));
    if (!entry) return false;
    if (utf8::Upper(ActiveLibName) == entry->sname) {
        ActiveLibName.clear();
        ACell = nullptr;
    }
    // The entry stays in Libs with a null lib, so the indexes of the other libraries do not move.
    // Loading the same file again appends a new entry.
    entry->lib.reset();
    entry->sname.clear();
    entry->fullname.clear();
    CellLibrariesChanged();
    return true;
}

std::int32_t TCADApplication::CellsCount(const std::string& LibName) const {
    const TCellsLibrary* l = LoadedLibrary(LibName);
    return l && l->lib->CellList() ? l->lib->CellList()->GetCount() : 0;
}

TPLElement* TCADApplication::CellByIndex(const std::string& LibName, std::int32_t Index) const {
    const TCellsLibrary* l = LoadedLibrary(LibName);
    return l && l->lib->CellList() ? l->lib->CellList()->CellByIndex(Index) : nullptr;
}

// Stores the cell with its origin at zero. The old origin is read first because the sub-elements
// must move back by it: with an origin of (10, 5, 0), a part at (12, 5, 0) ends at (2, 0, 0).
bool TCADApplication::AddCell(const std::string& LibName, std::unique_ptr<TPLElement>& Cell, bool overwrite) {
    TCellsLibrary* l = LoadedLibrary(LibName);
    if (!l || !Cell) return false;
    TPLFile& lib = *l->lib;
    Cell->ClearAllID();
    const TVector3D origin = CellOrigin(*Cell);
    if (auto* c = dynamic_cast<TPLComplexElement*>(Cell.get()))
        for (int i = 0; i < c->Count(); ++i) c->GetSubElement(i)->Translate({-origin.x, -origin.y, -origin.z}, false);
    if (overwrite && lib.CellList())
        if (TPLElement* old = lib.CellList()->CellByName(CellNameOf(*Cell))) lib.DeleteElement(old->ID());
    SetCellOrigin(*Cell, TVector3D{});
    const std::string active = ACell ? CellNameOf(*ACell) : std::string();
    // A negative result means the cell was not taken, and the library file is then left unsaved.
    if (lib.RegisterElement(Cell, false) < 0) return false;
    lib.Save();
    RegenerateCells(*l, active);
    return true;
}

bool TCADApplication::DeleteCell(const std::string& LibName, const std::string& CellName) {
    TCellsLibrary* l = LoadedLibrary(LibName);
    if (!l || !l->lib->CellList()) return false;
    TPLElement* cell = l->lib->CellList()->CellByName(CellName);
    if (!cell) return false;
    // The active cell's name is read while its element still exists. If the active cell is the one
    // being deleted, there is no name to carry over.
    const std::string active = ACell && ACell != cell ? CellNameOf(*ACell) : std::string();
    if (!l->lib->DeleteElement(cell->ID())) return false;
    l->lib->Save();
    RegenerateCells(*l, active);
    return true;
}

bool TCADApplication::RenameCell(const std::string& LibName, const std::string& CellName, const std::string& NewName,
                                 const std::string& NewDescription) {
    TCellsLibrary* l = LoadedLibrary(LibName);
    if (!l || !l->lib->CellList()) return false;
    TPLElement* cell = l->lib->CellList()->CellByName(CellName);
    if (!cell) return false;
    // A renamed active cell has to be looked up under its new name after the rebuild; any other
    // active cell keeps its own.
    const std::string active = ACell == cell ? NewName : ACell ? CellNameOf(*ACell) : std::string();
    if (!RenameCellElement(*cell, NewName, NewDescription)) return false;
    cell->SetIsModified(true);
    l->lib->SaveElement(*cell, false);
    l->lib->Save();
    RegenerateCells(*l, active);
    return true;
}

TPLElement* TCADApplication::GetCell(const std::string& LibName, const std::string& CellName, bool AttachLibrary,
                                     bool SetActive) {
    TCellsLibrary* l = LoadedLibrary(LibName);
    if (!l) {
        // A library is loaded on demand only when the caller allows it. "bolts" loads "bolts.qvcl"
        // from the libraries folder and is then found under "BOLTS".
        if (!AttachLibrary || !PlainLibraryName(LibName)) return nullptr;
        if (!LoadCellsLibrary(FLibrariesPath + LibName + ".qvcl", false)) return nullptr;
        l = LoadedLibrary(LibName);
        if (!l) return nullptr;
    }
    TPLElement* cell = l->lib->CellList() ? l->lib->CellList()->CellByName(CellName) : nullptr;
    if (SetActive) {
        // A cell that was not found still makes this library the active one, with no active cell.
        ACell = cell;
        ActiveLibName = LibName;
    }
    return cell;
}

// The active library is asked first, so a cell name held by several libraries resolves to it;
// otherwise the earliest in Libs wins. The result is the upper-case key, or empty when none holds
// the cell.
std::string TCADApplication::LibraryOfCell(const std::string& CellName) const {
    const auto holds = [&](const TCellsLibrary& l) {
        return l.lib && l.lib->CellList() && l.lib->CellList()->CellByName(CellName);
    };
    if (const TCellsLibrary* active = LoadedLibrary(ActiveLibName); active && holds(*active)) return active->sname;
    for (const TCellsLibrary& l : Libs)
        if (holds(l)) return l.sname;
    return {};
}

std::unique_ptr<TPLElement> TCADApplication::GetCellObject(const std::string& LibName, const std::string& CellName,
                                                           bool AttachLibrary) {
    TPLElement* cell = GetCell(LibName, CellName, AttachLibrary, false);
    if (!cell) return nullptr;
    // GetCell has just found the cell in this library, so the lookup cannot fail here. The caller
    // owns the copy, whose ids are cleared so that it no longer carries those of the library's
    // element.
    std::unique_ptr<TPLElement> copy = LoadedLibrary(LibName)->lib->getElementFromFile(cell->ID(), -1);
    if (copy) copy->ClearAllID();
    return copy;
}

std::unique_ptr<TPLElement> TCADApplication::GetActiveCellObject() {
    TCellsLibrary* l = LoadedLibrary(ActiveLibName);
    // Both the library and the cell must be set: GetCell can leave a library active without a
    // cell.
    if (!l || !ACell) return nullptr;
    std::unique_ptr<TPLElement> copy = l->lib->getElementFromFile(ACell->ID(), -1);
    if (copy) copy->ClearAllID();
    return copy;
}

}  // namespace cvp
