/*
 * Holds a document's elements as records in byte streams and keeps the index, the displayed
 * objects, the levels, the selection and the undo history in step with them. FIDC has two offsets
 * per element id, one into the records of FMNC and one into the blobs of FATC. New elements pass
 * through InsertElement, which appends the parts before their owner; changed ones are rewritten in
 * place or moved to the end, and deleted ones keep their bytes under a negated offset, so that
 * undo can bring them back until Compress runs. FLock is recursive and guards this state, so
 * locked methods may call each other; helpers that take no lock expect the caller to hold it.
 */
#include "engine/app/document/PLFile.h"

#include "engine/app/document/ChangeScope.h"
#include "engine/app/document/LevelDisplay.h"

#include "engine/cells/KM3TCell.h"

#include "engine/elements/ElementFactory.h"
#include "engine/foundation/ColorTableFile.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "platform/Codepage.h"
#include "platform/MemoryHints.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <climits>
#include <new>
#include <stdexcept>
#include <thread>
#include <unordered_set>

namespace cvp {

namespace {

// Where a record keeps its 16-bit level number; RemoveLevel reads it there without building the
// element.
constexpr std::int64_t RecLevelOffset = 10;
// Sub-element chains deeper than this are not followed (a damaged store may hold cycles).
constexpr int MaxElementDepth = 64;

// Does no bounds check: the four bytes at pos must lie inside the stream.
std::int32_t Peek32(const TMemoryStream& s, std::int64_t pos) { return LoadLE<std::int32_t>(s.Bytes().data() + pos); }

// Overwrites four bytes and leaves the stream's position behind them, so code that goes on writing
// has to set the position again.
void Poke32(TMemoryStream& s, std::int64_t pos, std::int32_t v) {
    s.SetPosition(pos);
    WriteValue<std::int32_t>(s, v);
}

// A deleted record keeps its offset with the sign turned. Offset 0 has no negative, so -1 stands
// for it: 0 becomes -1 and 120 becomes -120. LiveOffset is the exact inverse.
std::int32_t DeadOffset(std::int32_t pos) { return pos == 0 ? -1 : -pos; }
std::int32_t LiveOffset(std::int32_t neg) { return neg == -1 ? 0 : -neg; }

// The bytes of a memory stream with n bytes inserted at pos (zeros).
TMemoryStream WithGap(const TMemoryStream& s, std::int64_t pos, std::int64_t n) {
    // Builds a new buffer: bytes a b c with a gap of 2 at 1 become a 0 0 b c. pos must lie between
    // 0 and the size.
    std::vector<std::uint8_t> v;
    v.reserve(static_cast<std::size_t>(s.Size() + n));
    const auto& b = s.Bytes();
    v.insert(v.end(), b.begin(), b.begin() + pos);
    v.insert(v.end(), static_cast<std::size_t>(n), 0);
    v.insert(v.end(), b.begin() + pos, b.end());
    return TMemoryStream(std::move(v));
}

// Keeps an element's modified flag across a write that clears it.
class TKeepModified {
public:
    // Only a flag that was set is put back; an element that was unmodified is left as the write
    // leaves it. The guard must not outlive the element.
    explicit TKeepModified(TPLElement& e) : FE(e), FWas(e.IsModified()) {}
    ~TKeepModified() {
        if (FWas) FE.SetIsModified(true);
    }
    TKeepModified(const TKeepModified&) = delete;
    TKeepModified& operator=(const TKeepModified&) = delete;

private:
    TPLElement& FE;
    bool FWas;
};

}  // namespace

// The table is read at each call, so elements see a table set by ChangeColorTable without being
// bound again.
TVector4F TPLFile::TDocumentStyles::ColorOf(std::uint8_t Index) const {
    return FFile.FStylesManager->ColorTable[Index];
}

TStylesManager* TPLFile::TDocumentStyles::NamedStyles() { return FFile.FStylesManager.get(); }

// --- document ---------------------------------------------------------------------------------

TPLFile::TPLFile(TFileType ft, IAppUi* ui) : FFileType(ft), FCreatedType(ft), FUi(ui), FTrack(ui) {
    // The undo manager has to exist before InitNew, which empties its history.
    FUndoManager = std::make_unique<TUndoManager>(*this);
    InitNew();
}

TPLFile::~TPLFile() {
    // Waits until no save is running. The lock is released between two looks, so that another
    // thread can take it and finish.
    while (true) {
        {
            std::lock_guard<std::recursive_mutex> g(FLock);
            if (!FSaving) break;
        }
        std::this_thread::yield();
    }
    // Threads still capturing batches of the list's elements stop first.
    FBatchFollower.reset();
    // The elements were given pointers to this document's styles, so they are released while its
    // members still exist.
    if (FGraphicList) FGraphicList->Clear();
    if (FCellList) FCellList->Clear();
}

// Brings the document to the empty state: fresh standard blocks, one level, default colours and no
// history. The constructor uses it as well, so it may not assume that the lists exist.
void TPLFile::InitNew() {
    FBlocks.RemoveAll();
    static const char* const names[] = {"FILE HEADER",
                                        "DESIGN UNITS",
                                        "TEXT STYLES",
                                        "COLOR TABLE",
                                        "LEVELS INFO",
                                        "DIMENSION STYLES",
                                        "CALLOUT STYLES",
                                        "TABLE STYLES",
                                        "TABLE CELL STYLES",
                                        "VALUE FORMATS",
                                        "VARLIST",
                                        "REFLIST",
                                        "IDC",
                                        "MNC",
                                        "ATC"};
    // The order of the names is the order of the blocks in the list, and so in a written file.
    // Blocks that exist already would be replaced by empty ones.
    for (const char* n : names) FBlocks.Add(n, true);
    FBlocks.BlockByName("IDC")->Version = 1;
    FBlocks.BlockByName("MNC")->Version = CurrentRecordVersion;
    FBlocks.BlockByName("ATC")->Version = 1;
    // The element streams are plain pointers into three of the blocks just recreated, so they must
    // be taken anew before anything reads or writes through them.
    BindElementStreams();
    FCount = FSelectionCount = FHLCount = FIterator = FTextNodeNum = 0;
    FLastId = 0;
    // Tells InsertElement and AppendRecords to take the first range as it is; a union with the
    // empty starting range could pull in a point no element has.
    RangeClear = true;
    FSaved = true;
    FHaveUnsavedElements = false;
    FCompressionLevel = clDefault;
    FSelectionList.clear();
    FHList.clear();
    FVisibleList.clear();
    FFileRange = TRange3D{};
    MakeListsForType();
    FTempList.Clear(false);
    FTempOwned.clear();
    FVarList = TPLFileVarList();
    FRefList = TReferenceList();
    FUndoManager->CleanAll();
    FLevelsInfo = TLevelsInfo{};
    FLevelsInfo.Levels.push_back(NewLevel("Level 0", 0));
    FStylesManager = std::make_unique<TStylesManager>();
    FStylesManager->ColorTable = DefaultColorTable();
    BindStyleUpdates();
    FGP = IdentityMatrix;
    FUseGP = false;
}

// Exactly one of the two lists exists afterwards: the cell list for a library, the graphic list
// for any other type. Many methods tell the two kinds of document apart by which pointer is set.
void TPLFile::MakeListsForType() {
    if (FFileType == ftCellLibrary) {
        FGraphicList.reset();
        if (!FCellList) FCellList = std::make_unique<TPLCellList>();
        FCellList->Clear();
    } else {
        FCellList.reset();
        if (!FGraphicList) FGraphicList = std::make_unique<TPLGraphicList>();
        FGraphicList->Clear();
    }
}

// Has to run again whenever these blocks are replaced. The three blocks must be present, since the
// result of the lookup is not tested.
void TPLFile::BindElementStreams() {
    FIDC = &FBlocks.BlockByName("IDC")->Data;
    FMNC = &FBlocks.BlockByName("MNC")->Data;
    FATC = &FBlocks.BlockByName("ATC")->Data;
}

void TPLFile::Log(const std::string& text) const {
    if (ToErrorLogProcedure) ToErrorLogProcedure(text);
}

void TPLFile::Message(TMessageKind kind, const std::string& text) const {
    if (FUi) FUi->ShowMessage(kind, "", text);
}

std::int32_t TPLFile::Count() const {
    std::lock_guard<std::recursive_mutex> g(FLock);
    return FCount;
}

// A read-only document reports false whatever has changed. Otherwise one reason is enough: the
// history, unsaved elements, any of the six style collections, or a block that was marked.
bool TPLFile::isNeedSave() const {
    if (FReadOnly) return false;
    if (FUndoManager->HasUnsavedOperations() || FHaveUnsavedElements) return true;
    const TStylesManager& sm = *FStylesManager;
    if (sm.TextStyles.IsNeedSave() || sm.DimensionStyles.IsNeedSave() || sm.CalloutStyles.IsNeedSave() ||
        sm.ValueFormats.IsNeedSave() || sm.TableCellStyles.IsNeedSave() || sm.TableStyles.IsNeedSave())
        return true;
    for (int i = 0; i < FBlocks.Count(); ++i)
        if (FBlocks.getItem(i)->NeedSave) return true;
    return false;
}

// Empties the elements and what is kept per element, but leaves levels, styles and the undo
// history alone. The streams are cleared in place, so the pointers to them stay valid.
void TPLFile::Clear() {
    std::lock_guard<std::recursive_mutex> g(FLock);
    FSaved = false;
    FLastId = FCount = FSelectionCount = FHLCount = 0;
    FIDC->Clear();
    FMNC->Clear();
    FATC->Clear();
    RangeClear = true;
    FSelectionList.clear();
    FVisibleList.clear();
    FHList.clear();
    if (FCellList) FCellList->Clear();
    if (FGraphicList) FGraphicList->Clear();
    FTempList.Clear(false);
    FTempOwned.clear();
}

// Fills a message of raw pointers into this document and into buffers it owns. They hold only
// until the streams, the styles or the levels change or this is called again, so the message must
// be used before that.
void TPLFile::Fill_k3mbmsg(k3mb_qvm_msg& msg) {
    msg = k3mb_qvm_msg{};
    msg.size = sizeof(k3mb_qvm_msg);
    msg.ver = 3;
    msg.lev_size = sizeof(k3mb_level);
    msg.mnc_ver = static_cast<std::uint16_t>(FBlocks.BlockByName("MNC")->Version);
    msg.last_id = FLastId;
    msg.idc = FIDC->Bytes().data();
    msg.idc_size = FIDC->Size();
    msg.mnc = FMNC->Bytes().data();
    msg.mnc_size = FMNC->Size();
    msg.atc = FATC->Bytes().data();
    msg.atc_size = FATC->Size();
    const auto n = static_cast<std::size_t>(FLastId);
    // One byte per id, the byte of id n at position n - 1.
    FMsgTable.assign(n, 0);
    // The same table carries one of two meanings: which elements are visible, when nothing is
    // selected and the filter mode is on, and which are selected otherwise.
    const bool visibility = FSelectionCount == 0 && FFilterDrawMode;
    for (std::size_t i = 0; i < n; ++i) {
        if (visibility) {
            const TPLElement* e = GetElementUnlocked(static_cast<std::int32_t>(i + 1));
            FMsgTable[i] = e && e->IsVisible() ? 1 : 0;
            if (i < FVisibleList.size()) FVisibleList[i] = FMsgTable[i] != 0;
        } else {
            FMsgTable[i] = i < FSelectionList.size() && FSelectionList[i] ? 1 : 0;
        }
    }
    msg.sel_tbl = FMsgTable.data();
    FMsgTexts.clear();
    // The message keeps c_str() pointers into these strings. Growth of the vector would move short
    // strings and leave the pointers dangling, so room for two texts per level is taken first.
    FMsgTexts.reserve(FLevelsInfo.Levels.size() * 2);
    FMsgLevels.assign(FLevelsInfo.Levels.size(), k3mb_level{});
    for (std::size_t i = 0; i < FLevelsInfo.Levels.size(); ++i) {
        const TLevelInfo& l = FLevelsInfo.Levels[i];
        k3mb_level& m = FMsgLevels[i];
        FMsgTexts.push_back(Utf8ToCp1251(l.Name));
        m.name = FMsgTexts.back().c_str();
        FMsgTexts.push_back(Utf8ToCp1251(l.Description));
        m.description = FMsgTexts.back().c_str();
        m.number = l.Number;
        m.exist = l.Exist;
        m.locked = l.Locked;
        m.global_display = l.GlobalDisplay;
        for (int v = 0; v < 8; ++v) m.view_visible[v] = l.ViewVisible[static_cast<std::size_t>(v)];
    }
    msg.lev_num = static_cast<std::int32_t>(FMsgLevels.size());
    msg.lev_tbl = FMsgLevels.data();
    msg.clr_tbl = FStylesManager->ColorTable.data();
    msg.mtm = &FGP;
    msg.mu_1m = 1000.0f;
    msg.mu_wu = 1.0f;
    msg.mu_name = "mm";
    std::string name = std::filesystem::path(FFileName).filename().string();
    // Takes out each occurrence, not just an ending: "a.qvdr.bak" becomes "a.bak".
    for (std::size_t at; (at = name.find(".qvdr")) != std::string::npos;) name.erase(at, 5);
    FMsgFileName = Utf8ToCp1251(name);
    msg.file_name = FMsgFileName.c_str();
    if (const TPLBlock* txt = FBlocks.BlockByName("TEXT STYLES")) {
        msg.txt = txt->Data.Bytes().data();
        msg.txt_size = txt->Data.Size();
    }
}

// The revision is the version field of a block of its own; a document without that block has
// revision 0.
std::int32_t TPLFile::GetRevision() const {
    const TPLBlock* b = FBlocks.BlockByName("REVISION");
    return b ? b->Version : 0;
}

void TPLFile::CopyStyles(TPLFile& pf, TAddAction addAction) {
    TStylesManager& src = *pf.FStylesManager;
    TStylesManager& dst = *FStylesManager;
    // Copies one collection into another; what happens to a name that exists in the target is left
    // to addAction.
    auto copyAll = [addAction](TNamedObjectsCollection& from, TNamedObjectsCollection& to) {
        for (int i = 0; i < from.Count(); ++i) {
            std::shared_ptr<TNamedObject> o = from.GetObjectByIndex(i);
            if (o) to.Add(*o, addAction);
        }
    };
    copyAll(src.TextStyles, dst.TextStyles);
    copyAll(src.DimensionStyles, dst.DimensionStyles);
    copyAll(src.CalloutStyles, dst.CalloutStyles);
    copyAll(src.ValueFormats, dst.ValueFormats);
    copyAll(src.TableCellStyles, dst.TableCellStyles);
    copyAll(src.TableStyles, dst.TableStyles);
}

void TPLFile::SetModifyMatrix(const TMatrix4x4D& m) {
    FGP = m;
    // The matrix counts as used only when at least one of its 16 entries differs from the identity
    // by the tolerance or more. The range methods skip the transformation otherwise.
    FUseGP = false;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m[i] - IdentityMatrix[i]) >= LengthTolerance) FUseGP = true;
}

// --- index --------------------------------------------------------------------------------------

void TPLFile::SetIdcRecord(std::int32_t eid, std::int32_t pos) { Poke32(*FIDC, std::int64_t{eid - 1} * 8, pos); }
// The entry of an id starts at (id - 1) * 8: for id 3 the record offset lies at byte 16 and the
// blob offset at byte 20.
void TPLFile::SetIdcBlob(std::int32_t eid, std::int32_t pos) { Poke32(*FIDC, std::int64_t{eid - 1} * 8 + 4, pos); }

// Reads the six numbers from the record's header without building the element. A position whose
// header would not fit in the store gives a default range.
TRange3D TPLFile::RecordRangeAt(std::int32_t pos) const {
    if (pos < 0 || pos + std::int64_t{ElementHeaderSize} > FMNC->Size()) return TRange3D{};
    const std::uint8_t* r = FMNC->Bytes().data() + pos + ElementHeaderRangeOffset;
    return {LoadLE<double>(r),      LoadLE<double>(r + 8),  LoadLE<double>(r + 16),
            LoadLE<double>(r + 24), LoadLE<double>(r + 32), LoadLE<double>(r + 40)};
}

// A deleted id gives its negated offset, so the result is a position only when it is not negative.
std::int32_t TPLFile::getElementPos(std::int32_t EId) const { return ValidId(EId) ? IdcRecord(EId) : -1; }

std::int32_t TPLFile::GetElementSize(std::int32_t EId) const {
    return ElementExist(EId) ? RecordSizeAt(IdcRecord(EId)) : 0;
}

void TPLFile::GetElementHeader(TPLElementHeader& EH, std::int32_t EId) const {
    if (!ElementExist(EId)) return;
    // Reading goes through the stream's one shared position, so two threads must not do this at
    // once. EH is left as it was when the element does not exist.
    FMNC->SetPosition(IdcRecord(EId));
    ReadElementHeader(EH, *FMNC, CurrentRecordVersion);
}

void TPLFile::GetElementRange(TRange3D& rng, std::int32_t EId) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (!ElementExist(EId)) return;
    FMNC->SetPosition(IdcRecord(EId) + ElementHeaderRangeOffset);
    ReadRange3D(rng, *FMNC);
}

// The ids of the parts as the record lists them. Ids of deleted parts are included on purpose:
// RestoreIds needs them to bring the parts back.
std::vector<std::int32_t> TPLFile::StoredSubIds(std::int32_t eid) {
    std::vector<std::int32_t> ids;
    if (!ElementExist(eid)) return ids;
    const std::int32_t pos = IdcRecord(eid);
    const auto type = static_cast<TElementType>(FMNC->Bytes()[static_cast<std::size_t>(pos) + 4]);
    // An empty object of the type tells whether it can have parts at all, which saves decoding the
    // records of simple elements.
    std::unique_ptr<TPLElement> probe = CreateElementOfType(type, FId, nullptr);
    if (!probe || !probe->IsComplex()) return ids;
    FMNC->SetPosition(pos);
    std::unique_ptr<TPLElement> e = ReadElement(*FMNC, CurrentRecordVersion, nullptr, FId);
    // Ids outside the index and the element's own id are dropped, as a damaged record may hold
    // either.
    if (auto* c = dynamic_cast<TPLComplexElement*>(e.get()))
        for (std::int32_t id : c->TEMP_LIST)
            if (ValidId(id) && id != eid) ids.push_back(id);
    return ids;
}

// --- reading elements -------------------------------------------------------------------------------

// The ids met while one element is read with its parts: a few kept in place (no allocation for
// the common element of a handful of parts), a hash set once there are more.
class TPLFile::TReadIds {
public:
    // Returns false for an id met before. The first 16 ids are searched in place; the 17th moves
    // them all into the set, and from then on only the set is used.
    bool Insert(std::int32_t id) {
        if (FMany.empty()) {
            if (std::find(FFew.begin(), FFew.begin() + FCount, id) != FFew.begin() + FCount) return false;
            if (FCount < FFew.size()) {
                FFew[FCount++] = id;
                return true;
            }
            FMany.insert(FFew.begin(), FFew.end());
        }
        return FMany.insert(id).second;
    }

private:
    std::array<std::int32_t, 16> FFew;  // the first FCount hold ids
    std::size_t FCount = 0;
    std::unordered_set<std::int32_t> FMany;
};

// Reads a record and, through itself, the records of its parts. `seen` is shared by the whole
// descent, so a part reached by two ways is read once, and `depth` bounds the nesting.
std::unique_ptr<TPLElement> TPLFile::ReadRecord(std::int32_t id, int version, int depth, TReadIds& seen) {
    if (!ElementExist(id) || depth > MaxElementDepth) return nullptr;
    // The position is set for each record, because reading the parts moves the shared stream
    // elsewhere.
    FMNC->SetPosition(IdcRecord(id));
    std::unique_ptr<TPLElement> e = ReadElement(*FMNC, version, &FElementStyles, FId);
    if (!e) return nullptr;
    e->SetID(id);
    if (e->IsComplex()) {
        auto* c = static_cast<TPLComplexElement*>(e.get());
        seen.Insert(id);
        // Kept aside and put back after the parts are adopted, so the list stays as the record has
        // it even when some parts could not be read.
        const std::vector<std::int32_t> subs = c->TEMP_LIST;
        // Room for the listed parts at once (a damaged list asks for no more than 4096).
        c->ReserveSubElements(std::min<std::size_t>(subs.size(), 4096));
        for (std::int32_t sid : subs) {
            // Each part once: a damaged store may list an element as its own part.
            if (!seen.Insert(sid)) continue;
            if (std::unique_ptr<TPLElement> s = ReadRecord(sid, version, depth + 1, seen))
                c->AdoptSubElement(std::move(s), false);
        }
        c->TEMP_LIST = subs;
        // The graphics are made once the parts are in place. Loading is no edit, so the modified
        // flag is cleared after both steps.
        c->GenerateGraphics();
        c->SetIsModified(false);
    }
    e->SetStyles(&FElementStyles);
    return e;
}

// Gives an object apart from the displayed one, owned by the caller. A version of -1 means the
// current one, and a record that fails to decode gives null instead of an exception. No lock is
// taken here, though the shared stream position moves.
std::unique_ptr<TPLElement> TPLFile::getElementFromFile(std::int32_t EId, int _read_version) {
    const int version = _read_version == -1 ? CurrentRecordVersion : _read_version;
    TReadIds seen;
    try {
        return ReadRecord(EId, version, 0, seen);
    } catch (const std::exception&) {
        return nullptr;
    }
}

TPLElement* TPLFile::GetElement(std::int32_t EId) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    return GetElementUnlocked(EId);
}

// Ids start at 1 and list positions at 0. The result is null for a cell library, which has no
// graphic list, and the graphic list keeps ownership otherwise.
TPLElement* TPLFile::GetElementUnlocked(std::int32_t EId) const {
    if (!FGraphicList || EId < 1) return nullptr;
    return FGraphicList->GetElement(EId - 1);
}

// --- registering and storing ------------------------------------------------------------------------

void TPLFile::GrowFlagTables() {
    // The tables only grow. New ids start unselected, not highlighted and visible.
    const auto n = static_cast<std::size_t>(FLastId);
    if (FSelectionList.size() < n) FSelectionList.resize(n, false);
    if (FHList.size() < n) FHList.resize(n, false);
    if (FVisibleList.size() < n) FVisibleList.resize(n, true);
}

// An element on a missing level is moved to the level "Unknown", which AddLevel finds again by
// name the next time.
void TPLFile::ResolveElementLevel(TPLElement& e) {
    if (LevelExist(e.Level())) return;
    e.SetLevel(static_cast<std::uint16_t>(AddLevel("Unknown")));
}

std::int32_t TPLFile::InsertElement(TPLElement& Element, bool shown) {
    // Registers an element and its parts under new ids, writes their records and updates index,
    // range, lists and counters. The caller holds FLock.
    UseDocumentStyles(Element);
    auto* complex = dynamic_cast<TPLComplexElement*>(&Element);
    if (complex)
        for (int i = 0; i < complex->Count(); ++i) {
            // Parts come first, so that they have their ids when the owner's record is written. In
            // an empty document an element with two parts takes id 3 and its parts take 1 and 2.
            TPLElement* sub = complex->GetSubElement(i);
            if (!sub->Deleted()) InsertElement(*sub);
        }
    // Taken after the parts, since each of them has raised FLastId.
    const std::int32_t id = FLastId + 1;
    FIDC->SetPosition(std::int64_t{id - 1} * 8);
    // The record will begin at the present end of the store, so the offset is entered before
    // anything is written there.
    WriteValue<std::int32_t>(*FIDC, static_cast<std::int32_t>(FMNC->Size()));
    WriteValue<std::int32_t>(*FIDC, NoBlob);
    Element.SetFileId(FId);
    Element.SetID(id);
    // Has to precede the write, or the record would keep the number of a missing level.
    ResolveElementLevel(Element);
    FMNC->SetPosition(FMNC->Size());
    Element.WriteToStream(*FMNC, CurrentRecordVersion);
    if (FGraphicList) {
        // Parts lie within their owner, so only elements without an owner widen the file's range.
        if (!Element.Owner()) {
            FFileRange = RangeClear ? Element.Range() : Range3DUnion(FFileRange, Element.Range());
            RangeClear = false;
        }
        // Gives the id its slot in the list; the displayed object is put there later, by
        // ReGenerateElement or by RegisterElement.
        FGraphicList->Replace(nullptr, id);
    }
    ++FLastId;
    ++FCount;
    GrowFlagTables();
    if (complex) {
        // The sub-records were written just above; of their bytes only the owner's id changes,
        // so it is set where it lies.
        for (int i = 0; i < complex->Count(); ++i) {
            TPLElement* sub = complex->GetSubElement(i);
            if (sub->Deleted() || !ElementExist(sub->ID())) continue;
            sub->SetComplexId(id);
            Poke32(*FMNC, std::int64_t{IdcRecord(sub->ID())} + RecComplexIdOffset, id);
        }
        if (FGraphicList) FGraphicList->Touch();
    }
    // A part is shown through its owner and only gets the styles. In a library the whole cell list
    // is read again for each top-level insertion.
    if (Element.Owner())
        Element.SetStyles(&FElementStyles);
    else if (FCellList)
        FCellList->Regenerate(*this);
    else if (shown)
        FGraphicList->ReGenerateElement(id, *this);
    FHaveUnsavedElements = true;
    return id;
}

std::int32_t TPLFile::RegisterElement(std::unique_ptr<TPLElement>& Element, bool /*Validate*/) {
    // Called outside the lock and given the caller's own pointer, so the hook may replace the
    // element or take it away; in the latter case nothing is registered and the answer is 0.
    if (OnBeforeRegisterElement) OnBeforeRegisterElement(FId, Element);
    if (!Element) return 0;
    std::int32_t id = 0;
    TPLElement* held = Element.get();
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        id = InsertElement(*Element);
        // In a drawing the caller's pointer ends up empty. The list keeps the object it read back
        // from the store; only when it has none does it take the one passed in.
        if (FGraphicList && !Element->Owner()) {
            if (!FGraphicList->GetElement(id - 1)) FGraphicList->Replace(std::move(Element), id);
            Element.reset();
            held = FGraphicList->GetElement(id - 1);
        } else if (FCellList) {
            // The cell list has objects of its own, so the hook gets null here and the caller
            // keeps the element.
            held = nullptr;
        }
    }
    // Called after the lock is released, so that other threads are not held up by the hook.
    if (OnRegisterElement) OnRegisterElement(FId, held);
    return id;
}

std::int32_t TPLFile::AppendElement(TPLElement& Element) {
    // Stores the element without making a displayed object in a drawing; the id has an empty slot
    // until somebody regenerates it.
    std::lock_guard<std::recursive_mutex> g(FLock);
    return InsertElement(Element, false);
}

// The number of ids that storing the element takes: one for itself and one for each part not
// deleted, at every depth. An owner of three simple parts, one of them deleted, gives 3.
std::int32_t TPLFile::RecordCount(const TPLElement& Element) {
    std::int32_t n = 1;
    if (const auto* c = dynamic_cast<const TPLComplexElement*>(&Element))
        for (int i = 0; i < c->Count(); ++i)
            if (!c->GetSubElement(i)->Deleted()) n += RecordCount(*c->GetSubElement(i));
    return n;
}

void TPLFile::WriteRecordsApart(TPLElement& Element, std::int32_t firstId, TRecordBatch& batch) const {
    // Writes records into a separate batch with the ids they will have later, without touching the
    // store or the index. AppendRecords adds the batch afterwards, provided FLastId is then still
    // FirstId - 1.
    if (batch.Offsets.empty()) batch.FirstId = firstId;
    // The ids in a batch have no gaps: with FirstId 101 and four records written, the next element
    // must start at 105.
    if (firstId != batch.FirstId + static_cast<std::int32_t>(batch.Offsets.size()) || firstId < 1)
        throw std::logic_error("records written apart must follow the batch's");
    if (!FGraphicList) throw std::logic_error("records are written apart for drawings only");
    // As InsertElement: the sub-elements first, each owner's id set into its subs' records.
    std::function<std::int32_t(TPLElement&)> write = [&](TPLElement& e) -> std::int32_t {
        // UseDocumentStyles is not run here, so the kinds that depend on named styles are refused.
        switch (e.ElementType()) {
            case etText:
            case etTextNode:
            case etDimension:
            case etCallout:
            case etTable: throw std::logic_error("an element with named styles is not written apart");
            default: break;
        }
        // The document is const here and no level can be added for the element, unlike in
        // InsertElement.
        if (!LevelExist(e.Level())) throw std::logic_error("an element of a level that does not exist");
        auto* complex = dynamic_cast<TPLComplexElement*>(&e);
        if (complex)
            for (int i = 0; i < complex->Count(); ++i)
                if (TPLElement* sub = complex->GetSubElement(i); !sub->Deleted()) write(*sub);
        const std::int32_t id = batch.FirstId + static_cast<std::int32_t>(batch.Offsets.size());
        // Counted from the start of the batch; AppendRecords adds the size the store has by then.
        batch.Offsets.push_back(static_cast<std::int32_t>(batch.Records.Size()));
        e.SetFileId(FId);
        e.SetID(id);
        batch.Records.SetPosition(batch.Records.Size());
        e.WriteToStream(batch.Records, CurrentRecordVersion);
        if (complex)
            for (int i = 0; i < complex->Count(); ++i) {
                TPLElement* sub = complex->GetSubElement(i);
                if (sub->Deleted()) continue;
                sub->SetComplexId(id);
                // The part's id leads back to its offset: with FirstId 101 the record of id 103 is
                // entry 2.
                const std::int32_t at = batch.Offsets[static_cast<std::size_t>(sub->ID() - batch.FirstId)];
                Poke32(batch.Records, std::int64_t{at} + RecComplexIdOffset, id);
            }
        if (e.Owner()) e.SetStyles(const_cast<TDocumentStyles*>(&FElementStyles));
        return id;
    };
    write(Element);
    // Only the range of the whole element is kept, since parts do not widen the file's range on
    // their own.
    batch.TopRanges.push_back(Element.Range());
}

std::int32_t TPLFile::AppendRecords(const TRecordBatch& batch) {
    // Every check comes before the first write, so a batch that is refused leaves the document as
    // it was.
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (batch.Offsets.empty()) return FLastId;
    if (batch.FirstId != FLastId + 1) throw std::logic_error("a batch of records must follow the last id");
    const auto base = static_cast<std::int64_t>(FMNC->Size());
    // Offsets in the index are signed 32-bit numbers, which limits the store to INT32_MAX bytes.
    if (base + batch.Records.Size() > INT32_MAX) throw std::length_error("the element store is full");
    const std::int64_t last = std::int64_t{FLastId} + static_cast<std::int64_t>(batch.Offsets.size());
    // An owner change may concern a record of this batch or one stored earlier; an earlier one
    // must not be deleted, as its negative offset would send the write astray.
    for (const auto& [id, owner] : batch.Owners)
        if (id < 1 || id > last || owner < 1 || owner > last || (id <= FLastId && !ElementExist(id)))
            throw std::logic_error("a batch sets the owner of a record that is not stored");
    // With 100 ids in use, writing starts at byte 800, the entry of id 101.
    FIDC->SetPosition(std::int64_t{FLastId} * 8);
    for (std::int32_t offset : batch.Offsets) {
        WriteValue<std::int32_t>(*FIDC, static_cast<std::int32_t>(base + offset));
        WriteValue<std::int32_t>(*FIDC, NoBlob);
    }
    FMNC->SetPosition(base);
    FMNC->WriteBuffer(batch.Records.Bytes().data(), static_cast<std::size_t>(batch.Records.Size()));
    for (const TRange3D& r : batch.TopRanges) {
        FFileRange = RangeClear ? r : Range3DUnion(FFileRange, r);
        RangeClear = false;
    }
    const auto n = static_cast<std::int32_t>(batch.Offsets.size());
    FLastId += n;
    FCount += n;
    // Done after the index entries and records are in the streams, because the ids may belong to
    // the batch itself.
    for (const auto& [id, owner] : batch.Owners) Poke32(*FMNC, std::int64_t{IdcRecord(id)} + RecComplexIdOffset, owner);
    // No displayed objects are made for the new records; that is left to the caller.
    FGraphicList->Replace(nullptr, FLastId);
    GrowFlagTables();
    FGraphicList->Touch();
    FHaveUnsavedElements = true;
    return FLastId;
}

void TPLFile::ReserveLike(const TPLElement& Element, double times) {
    // Written as a negation so that a NaN is refused as well.
    if (!(times > 0)) return;
    double bytes = 0, entries = 0;
    // Walks the element and its parts with a list of its own instead of recursion; the order does
    // not matter for a sum.
    std::vector<const TPLElement*> todo{&Element};
    while (!todo.empty()) {
        const TPLElement* e = todo.back();
        todo.pop_back();
        bytes += e->GetSize(CurrentRecordVersion);
        entries += 1;
        if (const auto* c = dynamic_cast<const TPLComplexElement*>(e))
            for (int i = 0; i < c->Count(); ++i)
                if (!c->GetSubElement(i)->Deleted()) todo.push_back(c->GetSubElement(i));
    }
    // Three records of 400 bytes together, wanted 100 times, ask for 40000 bytes of records and
    // 300 index entries.
    ReserveRoom(bytes * times, entries * times);
}

void TPLFile::ReserveRoom(double recordBytes, double entries) {
    if (!(recordBytes > 0) || !(entries > 0)) return;
    std::lock_guard<std::recursive_mutex> g(FLock);
    // An index entry takes 8 bytes. The sums are made in double, so a large request cannot
    // overflow before it is compared with the limit.
    const double index = static_cast<double>(FIDC->Size()) + entries * 8;
    const double records = static_cast<double>(FMNC->Size()) + recordBytes;
    // Records lie at 32-bit offsets: room beyond them is never used.
    if (!(records <= INT32_MAX) || !(index <= INT32_MAX)) return;
    // Reserving only saves later moves of the buffers, so a failure here is ignored.
    try {
        FIDC->Reserve(static_cast<std::size_t>(index));
        FMNC->Reserve(static_cast<std::size_t>(records));
    } catch (const std::bad_alloc&) {
        // Room the system does not give: the store grows as the records come instead.
    }
}

// Touches the next stretch of reserved but unused room, so that later appends do not wait for the
// system to supply pages. False means there is nothing to do now; true means a stretch was handled
// and another call may follow.
bool TPLFile::FaultInRecordRoom(std::size_t ahead, std::size_t step) const {
    std::uint8_t* at = nullptr;
    std::size_t n = 0;
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        if (!FMNC) return false;
        const std::vector<std::uint8_t>& b = FMNC->Bytes();
        if (b.data() != FFaultedRoom) {
            // a new room (the store grew past the old one)
            FFaultedRoom = b.data();
            FFaultedTo = 0;
        }
        const std::size_t from = std::max(FFaultedTo, b.size());
        // With size 100, capacity 200, ahead 64, step 16 and room touched up to 120, this call
        // handles 120 to 136. Once the mark reaches 168 it is 68 ahead of the size, and the answer
        // is false.
        if (from - b.size() >= ahead || from >= b.capacity()) return false;
        n = std::min(step, b.capacity() - from);
        at = const_cast<std::uint8_t*>(b.data()) + from;
        // The stretch is claimed under the lock, so two callers do not take the same one.
        FFaultedTo = from + n;
    }
    // outside the lock: the appends go on meanwhile. Should the store move to a larger room
    // before, the old room is faulted in to no use, and no byte changes either way.
    FaultInPages(at, n);
    return true;
}

void TPLFile::RewriteElementRecord(TPLElement& Element, bool withSubElements) {
    const std::int32_t id = Element.ID();
    if (!ElementExist(id)) return;
    // The graphic list is told of the change before any path below writes.
    if (FGraphicList) FGraphicList->Touch();
    const std::int32_t pos = IdcRecord(id);
    // The present size of the record is the room it has, because the next record may follow
    // directly.
    if (Element.GetSize(CurrentRecordVersion) > RecordSizeAt(pos)) {
        // A record never grows over its neighbour.
        AppendElementRecord(Element, withSubElements);
        return;
    }
    FMNC->SetPosition(pos);
    Element.WriteToStream(*FMNC, CurrentRecordVersion);
    if (withSubElements)
        if (auto* c = dynamic_cast<TPLComplexElement*>(&Element)) WriteBackSubElements(*c);
}

// Moves an element's record to the end of the store. The id stays the same, and the old bytes are
// left unused until Compress.
void TPLFile::AppendElementRecord(TPLElement& Element, bool withSubElements) {
    const std::int32_t id = Element.ID();
    if (!ElementExist(id)) return;
    if (FGraphicList) FGraphicList->Touch();
    if (withSubElements)
        if (auto* c = dynamic_cast<TPLComplexElement*>(&Element)) WriteBackSubElements(*c);
    // The size is read after the parts are written back, since they may have been appended to the
    // same stream.
    SetIdcRecord(id, static_cast<std::int32_t>(FMNC->Size()));
    FMNC->SetPosition(FMNC->Size());
    Element.WriteToStream(*FMNC, CurrentRecordVersion);
}

// Stores the parts that already have a live record, each in place or at the end as its size
// demands. New parts are passed over; StoreElement is what inserts them.
void TPLFile::WriteBackSubElements(TPLComplexElement& c) {
    for (int i = 0; i < c.Count(); ++i) {
        TPLElement* sub = c.GetSubElement(i);
        if (sub->Deleted() || !ElementExist(sub->ID())) continue;
        if (RecordSizeAt(IdcRecord(sub->ID())) < sub->GetSize(CurrentRecordVersion))
            AppendElementRecord(*sub, true);
        else
            RewriteElementRecord(*sub, true);
    }
}

// Stores a changed element under its id, or inserts it when it has none yet. An unmodified element
// is not looked into, so a changed part is saved only if its owner is marked modified too.
std::int32_t TPLFile::StoreElement(TPLElement& Element, bool withSubElements) {
    if (!Element.IsModified()) return Element.ID();
    if (Element.ID() == 0) return InsertElement(Element);
    if (withSubElements)
        if (auto* c = dynamic_cast<TPLComplexElement*>(&Element)) {
            for (int i = 0; i < c->Count(); ++i) {
                TPLElement* sub = c->GetSubElement(i);
                // The parts are settled before the owner is written: a stored part is removed or
                // stored again, a new one is inserted. The owner's record can then list the ids
                // the new parts have received.
                if (sub->ID() != 0) {
                    if (sub->Deleted())
                        RemoveElementImpl(sub->ID(), true);
                    else
                        StoreElement(*sub, true);
                } else {
                    sub->SetComplexId(Element.ID());
                    if (!sub->Deleted()) InsertElement(*sub);
                }
            }
        }
    // A deleted element is not written; its record has to stay as it was for a later restore.
    if (!ElementExist(Element.ID())) return Element.ID();
    // The parts were handled above, so both calls write the owner's record alone.
    if (RecordSizeAt(IdcRecord(Element.ID())) < Element.GetSize(CurrentRecordVersion))
        AppendElementRecord(Element, false);
    else
        RewriteElementRecord(Element, false);
    return Element.ID();
}

std::int32_t TPLFile::SaveElement(TPLElement& Element, bool saveSubElements) {
    TPLElement* e = &Element;
    // Both hooks run outside the lock; the one after the save gets the id, which for a new element
    // is known only then.
    if (OnBeforeSaveElement) OnBeforeSaveElement(FId, e, saveSubElements);
    std::int32_t id = 0;
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        id = StoreElement(*e, saveSubElements);
        FHaveUnsavedElements = true;
    }
    if (OnSaveElement) OnSaveElement(FId, id);
    return id;
}

// --- deleting and restoring -------------------------------------------------------------------------

bool TPLFile::RemoveElementImpl(std::int32_t eid, bool fireEvent) {
    // Deleting turns the sign of the record's offset and nothing more in the stores: record and
    // blob stay, so RestoreIds can reverse it. False means the element was not there or was
    // deleted before.
    if (!ElementExist(eid)) return false;
    const std::int32_t pos = IdcRecord(eid);
    const bool topLevel = ComplexIdAt(pos) == 0;
    // Read while the element still counts as existing, since StoredSubIds gives nothing for a
    // deleted one.
    const std::vector<std::int32_t> subs = topLevel ? StoredSubIds(eid) : std::vector<std::int32_t>{};
    SetIdcRecord(eid, DeadOffset(pos));
    for (std::int32_t s : subs) RemoveElementImpl(s, false);
    const auto i = static_cast<std::size_t>(eid - 1);
    // The flags are taken down together with their counters, so the counts stay equal to the
    // number of flags set.
    if (i < FSelectionList.size() && FSelectionList[i]) {
        FSelectionList[i] = false;
        --FSelectionCount;
    }
    if (i < FHList.size() && FHList[i]) {
        FHList[i] = false;
        --FHLCount;
    }
    if (FGraphicList) {
        FGraphicList->Delete(eid - 1);
        --FCount;
        // Reported once for the whole element; its parts are removed with fireEvent false.
        if (topLevel && fireEvent && OnSaveElement) OnSaveElement(FId, eid);
    }
    return true;
}

void TPLFile::RemoveElement(std::int32_t eid) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    RemoveElementImpl(eid, true);
}

bool TPLFile::DeleteElement(std::int32_t EId) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (!ElementExist(EId)) return false;
    // The hook runs before the removal, while the displayed object still exists. It is called
    // under the recursive lock, so it may call the document from the same thread.
    if (FGraphicList && OnBeforeDeleteElement) {
        TPLElement* e = FGraphicList->GetElement(EId - 1);
        OnBeforeDeleteElement(FId, e);
    }
    RemoveElementImpl(EId, true);
    FHaveUnsavedElements = true;
    return true;
}

bool TPLFile::DeleteSelectedElements() {
    std::lock_guard<std::recursive_mutex> g(FLock);
    // All removals go into one change, which is committed as a whole.
    TChangeScope change(*this, "Удаление элементов");
    bool result = false;
    for (std::int32_t id = 1; id <= FLastId; ++id)
        if (ElementSelected(id) && ElementExist(id)) result = change.Remove(id);
    change.Commit();
    ClearSelection();
    return result;
}

// Revives a deleted record and, through itself, the parts it lists. An id that is alive already is
// passed over, which also ends a cycle.
void TPLFile::RestoreIds(std::int32_t eid, int depth) {
    if (!ValidId(eid) || IdcRecord(eid) >= 0 || depth > MaxElementDepth) return;
    const std::int32_t pos = LiveOffset(IdcRecord(eid));
    const std::int32_t size = RecordSizeAt(pos);
    // The record must have at least a header and lie wholly inside the store before its offset is
    // made live again.
    if (size < ElementHeaderSize || pos + std::int64_t{size} > FMNC->Size()) {
        Log("Ошибка загрузки элемента eid:" + std::to_string(eid));
        return;
    }
    SetIdcRecord(eid, pos);
    ++FCount;
    // The owner has to be live by now, or StoredSubIds would return no parts.
    for (std::int32_t s : StoredSubIds(eid)) RestoreIds(s, depth + 1);
}

void TPLFile::RestoreElement(std::int32_t eid) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (!ValidId(eid) || IdcRecord(eid) >= 0) return;
    RestoreIds(eid, 0);
    if (!ElementExist(eid)) return;
    // A part is displayed through its owner, so it gets no object of its own in the list.
    if (ComplexIdAt(IdcRecord(eid)) != 0) {
        if (FGraphicList) FGraphicList->Delete(eid - 1);
        return;
    }
    if (FCellList) {
        FCellList->Regenerate(*this);
    } else {
        std::unique_ptr<TPLElement> e = getElementFromFile(eid);
        if (!e) {
            Log("Ошибка загрузки элемента eid:" + std::to_string(eid));
            return;
        }
        // A level number beyond the table falls back to level 0. A level removed in the meantime
        // is made to exist again, so that the element does not come back on a missing one.
        if (e->Level() >= FLevelsInfo.Levels.size()) e->SetLevel(0);
        FLevelsInfo.Levels[e->Level()].Exist = true;
        e->SetStyles(&FElementStyles);
        e->GenerateGraphics();
        FGraphicList->Replace(std::move(e), eid);
    }
    if (OnSaveElement) OnSaveElement(FId, eid);
}

void TPLFile::RecountElements() {
    FCount = 0;
    for (std::int32_t id = 1; id <= FLastId; ++id)
        if (IdcRecord(id) >= 0 && ComplexIdAt(IdcRecord(id)) == 0) ++FCount;
}

// --- ranges -------------------------------------------------------------------------------------------

TRange3D TPLFile::GetRange() const {
    TRange3D r{};
    bool any = false;
    if (!FGraphicList) return r;
    // Only elements on drawn levels count. The first one sets the range and the later ones widen
    // it, so the empty starting value never takes part.
    FGraphicList->ForEachElement(FLastId, [&](int, const TPLElement& e) {
        if (e.Level() >= FLevelsInfo.Levels.size() || !FLevelsInfo.Levels[e.Level()].GlobalDisplay) return;
        r = any ? Range3DUnion(r, e.Range()) : e.Range();
        any = true;
    });
    // The matrix is applied once to the finished union, not to each element.
    if (any && FUseGP) Range3DTransform(r, FGP);
    return r;
}

// Takes the ranges from the stored records, so it needs no displayed objects. rng is untouched
// when nothing is selected, and cleared when the selected elements no longer exist.
bool TPLFile::GetSelectedRange(TRange3D& rng) const {
    if (FSelectionCount == 0) return false;
    Range3DClear(rng);
    bool any = false;
    for (std::int32_t id = 1; id <= FLastId; ++id) {
        if (!ElementSelected(id) || !ElementExist(id)) continue;
        TRange3D r;
        FMNC->SetPosition(IdcRecord(id) + ElementHeaderRangeOffset);
        ReadRange3D(r, *FMNC);
        rng = any ? Range3DUnion(rng, r) : r;
        any = true;
    }
    if (any && FUseGP) Range3DTransform(rng, FGP);
    return any;
}

// filter_mode asks each element whether it is visible; otherwise the display state of its level
// decides. rng is written only when the answer is true.
bool TPLFile::GetVisibleRange(bool filter_mode, TRange3D& rng) const {
    if (!FGraphicList) return false;
    TRange3D r{};
    bool any = false;
    FGraphicList->ForEachElement(FLastId, [&](int, const TPLElement& e) {
        const bool counts = filter_mode
                                ? e.IsVisible()
                                : e.Level() < FLevelsInfo.Levels.size() && FLevelsInfo.Levels[e.Level()].GlobalDisplay;
        if (!counts) return;
        r = any ? Range3DUnion(r, e.Range()) : e.Range();
        any = true;
    });
    if (!any) return false;
    if (FUseGP) Range3DTransform(r, FGP);
    rng = r;
    return true;
}

void TPLFile::CalcFileRange() {
    FFileRange = TRange3D{};
    for (std::int32_t id = 1; id <= FLastId; ++id) {
        if (!ElementExist(id) || ComplexIdAt(IdcRecord(id)) != 0) continue;
        FFileRange = Range3DUnion(FFileRange, RecordRangeAt(IdcRecord(id)));
    }
    if (FUseGP) Range3DTransform(FFileRange, FGP);
}

// --- blobs -------------------------------------------------------------------------------------------

bool TPLFile::BlobExist(std::int32_t EId) const { return ElementExist(EId) && IdcBlob(EId) >= 0; }

std::int32_t TPLFile::getBLOBPos(std::int32_t EId) const { return ValidId(EId) ? IdcBlob(EId) : NoBlob; }

// A blob starts with its total size and its number of segments, both i32; each segment starts with
// its own size and its id. Both sizes include the 8 bytes in front of what they describe.
std::int32_t TPLFile::getBLOBSize(std::int32_t EId) const { return BlobExist(EId) ? Peek32(*FATC, IdcBlob(EId)) : 0; }

std::int32_t TPLFile::getBlobSegmentsCount(std::int32_t EId) const {
    return BlobExist(EId) ? Peek32(*FATC, IdcBlob(EId) + 4) : 0;
}

// A blob at 100 of size 40 with segments of 12 and 20 bytes ends at 140; its segments are found at
// 108 and 120. The result is the start of the segment's head, not of its data.
std::int32_t TPLFile::getBLOBSegmentPos(std::int32_t EId, std::int32_t SegId) const {
    if (!BlobExist(EId)) return -1;
    const std::int64_t b = IdcBlob(EId);
    const std::int64_t end = b + Peek32(*FATC, b);
    const std::int32_t n = Peek32(*FATC, b + 4);
    std::int64_t p = b + 8;
    for (std::int32_t k = 0; k < n && p + 8 <= end; ++k) {
        const std::int32_t sz = Peek32(*FATC, p);
        // A size under 8 could not cover the segment's own head and might keep the walk from
        // moving on; one that passes the end of the blob is damaged too. Either ends the search.
        if (sz < 8 || p + sz > end) break;
        if (Peek32(*FATC, p + 4) == SegId) return static_cast<std::int32_t>(p);
        p += sz;
    }
    return -1;
}

// The size includes the 8-byte head, so a segment with 10 bytes of data gives 18; a missing one
// gives -1.
std::int32_t TPLFile::getBLOBSegmentSize(std::int32_t EId, std::int32_t SegId) const {
    const std::int32_t p = getBLOBSegmentPos(EId, SegId);
    return p < 0 ? -1 : Peek32(*FATC, p);
}

bool TPLFile::BlobSegmentExist(std::int32_t EId, std::int32_t SegId) const {
    return getBLOBSegmentPos(EId, SegId) >= 0;
}

bool TPLFile::ReadBlobSegment(std::int32_t EId, std::int32_t SegId, TStream& Stm) const {
    const std::int32_t p = getBLOBSegmentPos(EId, SegId);
    if (p < 0) return false;
    try {
        Stm.SetPosition(0);
        const std::int32_t sz = Peek32(*FATC, p);
        // Only the data is written, without the head. A segment that is nothing but a head
        // succeeds and writes nothing.
        if (sz > 8) Stm.WriteBuffer(FATC->Bytes().data() + p + 8, static_cast<std::size_t>(sz - 8));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TPLFile::DeleteBlob(std::int32_t EId) {
    if (!BlobExist(EId)) return false;
    // Only the index lets go of the blob. Its bytes stay until Compress, or until AddBlobSegment
    // of a neighbour uses the room.
    SetIdcBlob(EId, NoBlob);
    return true;
}

// Closes the gap inside the blob and leaves its start and all other blobs where they are. In the
// blob of 40 bytes above, removing the segment of 12 leaves a size of 28 and one segment.
bool TPLFile::DeleteBlobSegment(std::int32_t EId, std::int32_t SegId) {
    const std::int32_t p = getBLOBSegmentPos(EId, SegId);
    if (p < 0) return false;
    const std::int32_t b = IdcBlob(EId);
    const std::int32_t n = Peek32(*FATC, b + 4);
    // A blob is not kept without segments, so the last one takes the blob with it.
    if (n <= 1) return DeleteBlob(EId);
    const std::int32_t bs = Peek32(*FATC, b);
    const std::int32_t sz = Peek32(*FATC, p);
    // Copied out first, because the old and the new place of these bytes may overlap.
    std::vector<std::uint8_t> tail(FATC->Bytes().begin() + p + sz, FATC->Bytes().begin() + b + bs);
    FATC->SetPosition(p);
    if (!tail.empty()) FATC->WriteBuffer(tail.data(), tail.size());
    Poke32(*FATC, b, bs - sz);
    Poke32(*FATC, b + 4, n - 1);
    return true;
}

// Deleted elements keep their blobs (undo may bring them back), so the neighbours of a blob are
// found among every id that has one.
std::int32_t TPLFile::PrevBlobEnd(std::int32_t eid) const {
    // Blobs lie in the store in the order of their ids, so the nearest lower id with a blob marks
    // where this one may begin. The answer is 0 when there is none.
    for (std::int32_t id = eid - 1; id >= 1; --id) {
        const std::int32_t b = IdcBlob(id);
        if (b >= 0) return b + Peek32(*FATC, b);
    }
    return 0;
}

// The counterpart upwards: the start of the next blob limits the room, and -1 means that nothing
// follows.
std::int32_t TPLFile::NextBlobPos(std::int32_t eid) const {
    for (std::int32_t id = eid + 1; id <= FLastId; ++id) {
        const std::int32_t b = IdcBlob(id);
        if (b >= 0) return b;
    }
    return -1;
}

void TPLFile::ShiftAtc(std::int32_t from, std::int32_t by, std::int32_t aboveId) {
    *FATC = WithGap(*FATC, from, by);
    // Only ids above aboveId can have blobs behind the gap. An id without a blob holds a negative
    // value, which is below `from` and stays as it is.
    for (std::int32_t id = aboveId + 1; id <= FLastId; ++id) {
        const std::int32_t b = IdcBlob(id);
        if (b >= from) SetIdcBlob(id, b + by);
    }
}

// Adds a segment at the end of the element's blob, or makes a blob for it, and keeps the blobs in
// id order. The blob is set directly behind the previous one, and later blobs move only if the
// room is too small.
bool TPLFile::AddBlobSegment(std::int32_t EId, std::int32_t SegId, TStream& Stm) {
    if (!ElementExist(EId)) return false;
    Stm.SetPosition(0);
    const std::int64_t L = Stm.Size();
    // Empty data and a segment id that is already present are refused; to replace a segment it
    // must be deleted first.
    if (L == 0 || BlobSegmentExist(EId, SegId)) return false;
    // The 16 bytes are the two heads a new blob needs. The store must stay within 32-bit offsets.
    if (FATC->Size() + L + 16 > std::numeric_limits<std::int32_t>::max()) return false;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(L));
    Stm.ReadBuffer(data.data(), data.size());
    const bool has = BlobExist(EId);
    const std::int32_t P = PrevBlobEnd(EId);
    const std::int32_t Q = NextBlobPos(EId);
    const std::int32_t B = has ? Peek32(*FATC, IdcBlob(EId)) : 0;
    // Ten bytes of data make a new blob of 26 bytes; added to an existing blob of 26 they make 26
    // + 8 + 10 = 44.
    const auto need = static_cast<std::int32_t>(has ? B + 8 + L : 16 + L);
    // With the previous blob ending at 100, the next starting at 120 and 26 bytes needed,
    // everything from 120 on moves by 6.
    if (Q >= 0 && Q - P < need) ShiftAtc(Q, need - (Q - P), EId);
    if (FATC->Size() < std::int64_t{P} + need) {
        // Room at the end (positions past the end are not reachable by seeking).
        const std::vector<std::uint8_t> room(static_cast<std::size_t>(std::int64_t{P} + need - FATC->Size()));
        FATC->SetPosition(FATC->Size());
        FATC->WriteBuffer(room.data(), room.size());
    }
    std::int32_t count = 1;
    std::int32_t segPos = P + 8;
    if (has) {
        const std::int32_t b = IdcBlob(EId);
        count = Peek32(*FATC, b + 4) + 1;
        // The blob moves down to the end of its predecessor, which takes up any unused bytes
        // between them. It goes through a copy, as the two places may overlap.
        if (b != P) {
            std::vector<std::uint8_t> blob(FATC->Bytes().begin() + b, FATC->Bytes().begin() + b + B);
            FATC->SetPosition(P);
            FATC->WriteBuffer(blob.data(), blob.size());
        }
        segPos = P + B;
    }
    FATC->SetPosition(segPos);
    WriteValue<std::int32_t>(*FATC, static_cast<std::int32_t>(L + 8));
    WriteValue<std::int32_t>(*FATC, SegId);
    FATC->WriteBuffer(data.data(), data.size());
    // Size and count are written for new and existing blobs alike, and the index is set last, when
    // the blob is complete.
    Poke32(*FATC, P, need);
    Poke32(*FATC, P + 4, count);
    SetIdcBlob(EId, P);
    FHaveUnsavedElements = true;
    return true;
}

// --- compaction ------------------------------------------------------------------------------------------

bool TPLFile::Compress() {
    // A library has no graphic list, which the steps below use.
    if (FFileType == ftCellLibrary) return false;
    std::lock_guard<std::recursive_mutex> g(FLock);
    // The history must go first: undoing a deletion needs the deleted records, and those are
    // dropped here.
    FUndoManager->CleanAll();
    if (FLastId > 0) {
        FTrack.ShowTrack("Компрессия файла", 1, FLastId - 1, true);
        // The displayed objects are released now and made again from the new store at the end.
        FGraphicList->Clear();
        std::vector<std::uint8_t> mnc, atc;
        mnc.reserve(static_cast<std::size_t>(FMNC->Size()));
        // These refer to the old bytes, which must stay in place throughout the loop; the streams
        // are replaced only after it.
        const auto& oldM = FMNC->Bytes();
        const auto& oldA = FATC->Bytes();
        for (std::int32_t id = 1; id <= FLastId; ++id) {
            const std::int32_t rec = IdcRecord(id);
            const std::int32_t blob = IdcBlob(id);
            if (rec >= 0) {
                const std::int32_t sz = RecordSizeAt(rec);
                // The new offset is the present length of the new store. Live records of 100 bytes
                // at 0 and 80 bytes at 250 end up at 0 and 100. The ids do not change.
                SetIdcRecord(id, static_cast<std::int32_t>(mnc.size()));
                mnc.insert(mnc.end(), oldM.begin() + rec, oldM.begin() + rec + sz);
                if (blob >= 0) {
                    const std::int32_t bs = Peek32(*FATC, blob);
                    SetIdcBlob(id, static_cast<std::int32_t>(atc.size()));
                    atc.insert(atc.end(), oldA.begin() + blob, oldA.begin() + blob + bs);
                }
            } else if (blob != NoBlob) {
                // No deleted element can come back: its blob goes with it.
                SetIdcBlob(id, NoBlob);
            }
            FTrack.SetTrackPosition(id);
        }
        *FMNC = TMemoryStream(std::move(mnc));
        *FATC = TMemoryStream(std::move(atc));
        // Runs after both streams are replaced, because it reads through the new offsets.
        FGraphicList->GenerateList(*this);
        FTrack.HideTrack();
    }
    return true;
}

// --- iteration ---------------------------------------------------------------------------------------------

bool TPLFile::FirstElement(std::int32_t& EId, bool IncludeSubElems) {
    // The position is kept in the document, so there is one iteration at a time: starting another
    // inside the loop moves the first one along.
    FIterator = 0;
    return NextElement(EId, IncludeSubElems);
}

bool TPLFile::LastElement(std::int32_t& EId, bool IncludeSubElems) {
    // One past the last id, so that the step back begins with the last id itself.
    FIterator = FLastId + 1;
    return PreviousElement(EId, IncludeSubElems);
}

bool TPLFile::NextElement(std::int32_t& EId, bool IncludeSubElems) {
    // Deleted ids are skipped, and parts too unless they are asked for. The search starts behind
    // the last id found, so elements added during the loop are still reached.
    for (std::int32_t id = std::max(FIterator + 1, 1); id <= FLastId; ++id) {
        if (!ElementExist(id) || (!IncludeSubElems && ComplexIdAt(IdcRecord(id)) != 0)) continue;
        FIterator = EId = id;
        return true;
    }
    // Left behind the end, so PreviousElement can turn round and find the last element. EId keeps
    // its old value.
    FIterator = FLastId + 1;
    return false;
}

bool TPLFile::PreviousElement(std::int32_t& EId, bool IncludeSubElems) {
    for (std::int32_t id = std::min(FIterator - 1, FLastId); id >= 1; --id) {
        if (!ElementExist(id) || (!IncludeSubElems && ComplexIdAt(IdcRecord(id)) != 0)) continue;
        FIterator = EId = id;
        return true;
    }
    // Left before the first id, from where NextElement starts over.
    FIterator = 0;
    return false;
}

std::int32_t TPLFile::GetElementComplexId(std::int32_t EId) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    return ElementExist(EId) ? ComplexIdAt(IdcRecord(EId)) : 0;
}

// --- levels ---------------------------------------------------------------------------------------------------

int TPLFile::AddLevel() {
    std::lock_guard<std::recursive_mutex> g(FLock);
    // A level's number is its position in the table. Removed levels keep their slot, so the size
    // of the table is the next free number.
    const auto number = static_cast<std::uint16_t>(FLevelsInfo.Levels.size());
    FLevelsInfo.Levels.push_back(NewLevel("New Level", number));
    return number;
}

int TPLFile::AddLevel(const std::string& Name) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    // The name is looked up without regard to case, so asking twice gives the same level. The lock
    // is taken again in AddLevel, which a recursive mutex allows.
    const int found = LevelByName(Name);
    if (found != -1) return found;
    const int i = AddLevel();
    FLevelsInfo.Levels[static_cast<std::size_t>(i)].Name = Name;
    return i;
}

bool TPLFile::LevelExist(int Number) const { return LevelExists(FLevelsInfo, Number); }

int TPLFile::LevelByName(const std::string& Name) const {
    // Removed levels are passed over, which leaves their names free for new ones. The first match
    // wins.
    const std::string key = utf8::Upper(Name);
    for (std::size_t i = 0; i < FLevelsInfo.Levels.size(); ++i)
        if (FLevelsInfo.Levels[i].Exist && utf8::Upper(FLevelsInfo.Levels[i].Name) == key) return static_cast<int>(i);
    return -1;
}

bool TPLFile::SetActiveLevel(int Number) {
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        // Noted before the change, so that setting the level that is already active succeeds
        // without an announcement.
        const bool same = FLevelsInfo.ActiveLevel == Number;
        // The qualified name reaches the free function; without cvp:: the member of the same name
        // would be found.
        if (!cvp::SetActiveLevel(FLevelsInfo, Number)) return false;
        if (same) return true;
    }
    // The lock is released by now, so a listener may wait for another thread that uses the
    // document.
    if (OnChangeLevels) OnChangeLevels(*this);
    return true;
}

bool TPLFile::ShowLevels(const std::vector<int>& Numbers, bool Shown) {
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        if (!cvp::ShowLevels(FLevelsInfo, Numbers, Shown)) return false;
    }
    if (OnChangeLevels) OnChangeLevels(*this);
    return true;
}

bool TPLFile::SetLevelSwitches(const std::vector<TLevelSwitch>& Switches) {
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        // False covers both an empty request and one that changes nothing; no event follows in
        // either case.
        if (!cvp::SetLevelSwitches(FLevelsInfo, Switches)) return false;
    }
    if (OnChangeLevels) OnChangeLevels(*this);
    return true;
}

void TPLFile::RemoveLevel(int Number) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (Number < 0 || Number >= static_cast<int>(FLevelsInfo.Levels.size())) return;
    // This form makes a change of its own and commits it; the one taking a TChangeScope adds to
    // the caller's change and leaves the commit to the caller.
    TChangeScope change(*this, "Удаление элементов");
    RemoveLevel(change, Number);
    change.Commit();
}

void TPLFile::RemoveLevel(TChangeScope& change, int Number) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (Number < 0 || Number >= static_cast<int>(FLevelsInfo.Levels.size())) return;
    std::vector<std::int32_t> owners;
    for (std::int32_t id = 1; id <= FLastId; ++id) {
        if (!ElementExist(id)) continue;
        const std::int32_t pos = IdcRecord(id);
        // The level is compared in the raw record, so parts on the level are found as well as
        // whole elements.
        if (LoadLE<std::uint16_t>(FMNC->Bytes().data() + pos + RecLevelOffset) != Number) continue;
        const std::int32_t owner = ComplexIdAt(pos);
        // A part of a complex element goes without the deletion hooks of a whole element.
        change.Modify(id, otDelElement, [&] {
            RemoveElementImpl(id, true);
            FHaveUnsavedElements = true;
        });
        // Remembered for later: the owner may lie on another level and stay, and must then be
        // drawn without this part.
        if (owner != 0) owners.push_back(owner);
    }
    // A complex element that keeps its place shows the parts that are left.
    if (FGraphicList)
        for (std::int32_t o : owners) {
            std::int32_t top = o;
            // Climbs from owner to owner to the element on top, which is the one that is
            // displayed. The count bounds the climb in case the owners form a cycle.
            for (int d = 0; d < MaxElementDepth && ElementExist(top) && ComplexIdAt(IdcRecord(top)) != 0; ++d)
                top = ComplexIdAt(IdcRecord(top));
            FGraphicList->ReGenerateElement(top, *this);
        }
    // The slot stays in the table, since erasing it would shift the numbers of the levels behind
    // it.
    FLevelsInfo.Levels[static_cast<std::size_t>(Number)].Exist = false;
    if (KeepActiveLevelExisting(FLevelsInfo) && OnChangeLevels) OnChangeLevels(*this);
}

std::vector<TPLElement*> TPLFile::GetElementsByLevel(const std::string& LName) {
    std::vector<TPLElement*> out;
    const int level = LevelByName(LName);
    if (level < 0 || !FGraphicList) return out;
    std::int32_t id = 0;
    // Uses the document's one iteration position, so calling this inside a First/Next loop
    // disturbs that loop. The pointers returned still belong to the graphic list.
    for (bool ok = FirstElement(id, false); ok; ok = NextElement(id, false)) {
        TPLElement* e = GetElement(id);
        if (!e) break;
        if (e->Level() == level) out.push_back(e);
    }
    return out;
}

// --- selection ---------------------------------------------------------------------------------------------------

bool TPLFile::ElementSelected(std::int32_t EId) const {
    // The table may be shorter than the number of ids, as it grows only on demand; an id beyond it
    // is not selected.
    return ValidId(EId) && static_cast<std::size_t>(EId) <= FSelectionList.size() &&
           FSelectionList[static_cast<std::size_t>(EId - 1)];
}

void TPLFile::SelectElement(std::int32_t EId, bool invert) {
    if (!ValidId(EId)) return;
    GrowFlagTables();
    // A proxy of a vector<bool>, not a copy: assigning to it below writes into the table.
    auto flag = FSelectionList[static_cast<std::size_t>(EId - 1)];
    const bool was = flag;
    // With invert the state flips, otherwise it becomes selected. The counter moves only on a real
    // change, so selecting twice counts once.
    const bool now = invert ? !was : true;
    flag = now;
    if (now && !was) ++FSelectionCount;
    if (!now && was) --FSelectionCount;
}

void TPLFile::SelectElements(bool isAccumulate, const std::vector<std::int32_t>& ids) {
    if (!isAccumulate) ClearSelection();
    // Each id is inverted: with 3 selected, adding 3 and 4 leaves only 4 selected. An id listed
    // twice ends as it began.
    for (std::int32_t id : ids) SelectElement(id, true);
}

void TPLFile::SelectAll() {
    GrowFlagTables();
    FSelectionCount = 0;
    // Only ids with a displayed object are taken, which leaves out deleted elements and parts
    // without an object.
    for (std::int32_t id = 1; id <= FLastId; ++id)
        if (GetElementUnlocked(id)) {
            FSelectionList[static_cast<std::size_t>(id - 1)] = true;
            ++FSelectionCount;
        }
}

void TPLFile::ClearSelection() {
    std::fill(FSelectionList.begin(), FSelectionList.end(), false);
    FSelectionCount = 0;
}

void TPLFile::DeselectElement(std::int32_t eid) {
    // Inverting is used only on a selected element, so the call cannot select one by mistake.
    if (ElementSelected(eid)) SelectElement(eid, true);
}

std::vector<std::int32_t> TPLFile::getSelectedElements() const {
    std::vector<std::int32_t> ids;
    if (FSelectionCount == 0) return ids;
    for (std::int32_t id = 1; id <= FLastId; ++id)
        if (ElementSelected(id) && ElementExist(id)) ids.push_back(id);
    return ids;
}

bool TPLFile::ElementHilited(std::int32_t EId) const {
    return ValidId(EId) && static_cast<std::size_t>(EId) <= FHList.size() && FHList[static_cast<std::size_t>(EId - 1)];
}

void TPLFile::HiliteElement(std::int32_t EId) {
    if (!ValidId(EId)) return;
    GrowFlagTables();
    auto flag = FHList[static_cast<std::size_t>(EId - 1)];
    // The counter goes up only for an element not highlighted yet, so repeated calls do not count
    // twice.
    if (!flag) ++FHLCount;
    flag = true;
}

void TPLFile::ClearHList() {
    std::fill(FHList.begin(), FHList.end(), false);
    FHLCount = 0;
}

bool TPLFile::SetTxtNodeCounter(std::int32_t Number) {
    // The counter does not go down; the same number is accepted. It is also kept as a variable of
    // the document, changed if present and added otherwise.
    if (Number < FTextNodeNum) return false;
    FTextNodeNum = Number;
    if (TPLFileVariable* v = FVarList.VarByName("TextNodeNumber"))
        v->SetValue(TVariant(std::int64_t{Number}));
    else
        FVarList.AddVariable("TextNodeNumber", TVariant(std::int64_t{Number}));
    return true;
}

// --- undo ---------------------------------------------------------------------------------------------------------

std::int32_t TPLFile::StartUndoRedoOperation(const std::string& Name, TOpData OpData) {
    std::int32_t id = 0;
    {
        std::lock_guard<std::recursive_mutex> g(FLock);
        id = FUndoManager->StartUndoRedoOperation(Name, std::move(OpData));
    }
    // Reported once the operation exists, with its id and without the lock.
    if (OnStartUndoRedoOperation) OnStartUndoRedoOperation(id);
    return id;
}

std::int32_t TPLFile::SaveUndoRedoBeforeOperation(std::int32_t OperId, TElementOperationType opType, std::int32_t EId) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    return FUndoManager->SaveUndoRedoBeforeOperation(OperId, opType, EId);
}

bool TPLFile::SaveUndoRedoAfterOperation(std::int32_t OperId, std::int32_t ObjId, std::int32_t EId) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    return FUndoManager->SaveUndoRedoAfterOperation(OperId, ObjId, EId);
}

bool TPLFile::FinishUndoRedoOperation(std::int32_t OperId, TOpData OpData2) {
    // Reported before the manager closes the operation, so listeners are called while it is still
    // open.
    if (OnFinishUndoRedoOperation) OnFinishUndoRedoOperation(OperId);
    std::lock_guard<std::recursive_mutex> g(FLock);
    return FUndoManager->FinishUndoRedoOperation(OperId, std::move(OpData2));
}

void TPLFile::AbandonUndoRedoOperation(std::int32_t OperId) {
    // An abandoned operation is reported as finished too, so each listener told of a start also
    // hears of an end.
    if (OnFinishUndoRedoOperation) OnFinishUndoRedoOperation(OperId);
    std::lock_guard<std::recursive_mutex> g(FLock);
    FUndoManager->AbandonUndoRedoOperation(OperId);
}

bool TPLFile::Undo() {
    // Held for the whole step; the calls that come back into the document, such as ApplyImage,
    // take the recursive lock again.
    std::lock_guard<std::recursive_mutex> g(FLock);
    return FUndoManager->Undo();
}

bool TPLFile::Redo() {
    std::lock_guard<std::recursive_mutex> g(FLock);
    return FUndoManager->Redo();
}

// Prefers the displayed object. When there is none it reads one into temp, which owns it, so the
// returned pointer lives no longer than temp. Callers can tell the two cases apart by whether temp
// is empty.
TPLElement* TPLFile::ImageTarget(std::int32_t eid, std::unique_ptr<TPLElement>& temp) {
    if (TPLElement* e = GetElementUnlocked(eid)) return e;
    temp = getElementFromFile(eid);
    if (!temp) throw EUndoError("No element " + std::to_string(eid) + " for the undo history");
    return temp.get();
}

void TPLFile::WriteFullImage(TPLElement& e, TStream& s) {
    // Writing an image is not saving, so a set modified flag must survive it.
    TKeepModified keep(e);
    // The element comes first and its live parts follow, depth first; ReadFullImage reads them
    // back in this same order.
    e.WriteToStream(s, 0);
    if (auto* c = dynamic_cast<TPLComplexElement*>(&e))
        for (int i = 0; i < c->Count(); ++i)
            if (!c->GetSubElement(i)->Deleted()) WriteFullImage(*c->GetSubElement(i), s);
}

std::unique_ptr<TPLElement> TPLFile::ReadFullImage(TStream& s, int depth) {
    if (depth > MaxElementDepth) throw EUndoError("Undo image nested too deep");
    // The header is read once to learn the kind of element, then the stream is set back, because
    // ReadFromStream reads the record from its beginning.
    const std::int64_t pos = s.Position();
    TPLElementHeader h;
    ReadElementHeader(h, s, 0);
    s.SetPosition(pos);
    std::unique_ptr<TPLElement> e = CreateElementOfType(h.ElementType, FId, &FElementStyles);
    if (!e) throw EUndoError("Undo image of an unknown element kind");
    e->ReadFromStream(s, 0);
    if (auto* c = dynamic_cast<TPLComplexElement*>(e.get())) {
        const std::vector<std::int32_t> ids = c->TEMP_LIST;
        // One image follows for each id the element lists. The list is kept apart and restored, so
        // adopting the parts cannot alter it.
        for (std::size_t i = 0; i < ids.size(); ++i) c->AdoptSubElement(ReadFullImage(s, depth + 1), false);
        c->TEMP_LIST = ids;
    }
    e->GenerateGraphics();
    e->SetStyles(&FElementStyles);
    return e;
}

// Writes the state of an element for the undo history. How much depends on the operation: headers
// only, the element's own record, the element with its parts, or the attribute lists of a cell.
void TPLFile::WriteImage(TElementOperationType type, std::int32_t eid, bool before, TStream& images) {
    std::unique_ptr<TPLElement> temp;
    TPLElement* e = ImageTarget(eid, temp);
    std::function<void(TPLElement&)> headers = [&](TPLElement& el) {
        if (type == otModEHeader)
            WriteElementHeader(el.ElementHeader(), images, 0);
        else {
            TPLDisplayHeader d = el.DisplayHeader();
            WriteDisplayHeader(d, images);
        }
        // The image before an operation includes the parts' headers, the one after it only the
        // element's own. ApplyImage reads them by the same rule, deep for undo and shallow for
        // redo.
        if (!before) return;
        if (auto* c = dynamic_cast<TPLComplexElement*>(&el))
            for (int i = 0; i < c->Count(); ++i) headers(*c->GetSubElement(i));
    };
    switch (type) {
        case otModEHeader:
        case otModDHeader: headers(*e); break;
        case otModElement: {
            TKeepModified keep(*e);
            e->WriteToStream(images, 0);
            break;
        }
        case otFullModElement: WriteFullImage(*e, images); break;
        case otEditAttributes: {
            auto* cell = dynamic_cast<TKM3TCell*>(e);
            if (!cell) throw EUndoError("Element " + std::to_string(eid) + " has no attribute lists");
            cell->Attributes().WriteToStream(images, 0);
            cell->Params().WriteToStream(images, 0);
            break;
        }
        default: throw EUndoError("No undo image for this operation");
    }
}

// Puts an image back into the object and then into its record. The branches must read exactly what
// WriteImage wrote for the same type, since nothing in the stream marks where a piece ends.
void TPLFile::ApplyImage(TElementOperationType type, std::int32_t eid, bool undo, TStream& images) {
    std::lock_guard<std::recursive_mutex> g(FLock);
    std::unique_ptr<TPLElement> temp;
    TPLElement* e = ImageTarget(eid, temp);
    // An empty temp means the object is the displayed one; only then does the graphic list need
    // updating below.
    const bool shown = temp == nullptr;
    // The level may have been removed since the image was taken, so it is made to exist again.
    auto markLevel = [this](std::uint16_t level) {
        if (level < FLevelsInfo.Levels.size()) FLevelsInfo.Levels[level].Exist = true;
    };
    std::function<void(TPLElement&, bool)> headers = [&](TPLElement& el, bool deep) {
        if (type == otModEHeader) {
            TPLElementHeader h;
            ReadElementHeader(h, images, 0);
            el.SetComplexId(h.ComplexId);
            el.SetLevel(h.Level);
            el.SetAspect(h.Aspect);
            el.SetTag(h.Tag);
        } else {
            TPLDisplayHeader d;
            ReadDisplayHeader(d, images);
            el.SetDisplayHeader(d);
        }
        if (!deep) return;
        if (auto* c = dynamic_cast<TPLComplexElement*>(&el))
            for (int i = 0; i < c->Count(); ++i) headers(*c->GetSubElement(i), true);
    };
    switch (type) {
        case otModEHeader:
        case otModDHeader:
            headers(*e, undo);
            // The parts are written back only for undo, when their headers were read as well.
            RewriteElementRecord(*e, undo);
            if (type == otModEHeader) markLevel(e->Level());
            break;
        case otModElement:
            e->ReadFromStream(images, 0);
            // The index entry to rewrite is found by the element's id, so it is set to eid
            // whatever the image contained.
            e->SetID(eid);
            RewriteElementRecord(*e, false);
            markLevel(e->Level());
            if (shown && FGraphicList) FGraphicList->ReGenerateElement(eid, *this);
            break;
        case otFullModElement: {
            std::unique_ptr<TPLElement> ne = ReadFullImage(images, 0);
            ne->SetID(eid);
            // Written to the store before the object is handed to the graphic list, as it can no
            // longer be used here afterwards.
            RewriteElementRecord(*ne, true);
            markLevel(ne->Level());
            if (shown && FGraphicList) FGraphicList->Replace(std::move(ne), eid);
            break;
        }
        case otEditAttributes: {
            auto* cell = dynamic_cast<TKM3TCell*>(e);
            if (!cell) throw EUndoError("Element " + std::to_string(eid) + " has no attribute lists");
            // Both lists are read before either is taken, so a damaged image changes nothing.
            TKM3TAttrList attributes, params;
            attributes.ReadFromStream(images, 0);
            params.ReadFromStream(images, 0);
            cell->Attributes() = std::move(attributes);
            cell->Params() = std::move(params);
            // The lists were replaced from outside the cell, so it is marked as modified by hand
            // before its record is written.
            cell->SetIsModified(true);
            RewriteElementRecord(*cell, false);
            break;
        }
        default: throw EUndoError("No undo image for this operation");
    }
}

void TPLFile::ElementOperationEvent(TElementEvent kind, TElementOperationType type, std::int32_t eid) {
    const TElementOperationEvent* ev = nullptr;
    switch (kind) {
        case eeStart: ev = &OnStartElementOperation; break;
        case eeFinish: ev = &OnFinishElementOperation; break;
        case eeStartRepeat: ev = &OnStartElementRepeatOperation; break;
        case eeFinishRepeat: ev = &OnFinishElementRepeatOperation; break;
    }
    // Nothing is called when no handler is set for this kind of event.
    if (ev && *ev) (*ev)(type, FId, eid);
}

void TPLFile::SaveElementEvent(std::int32_t eid) {
    if (OnSaveElement) OnSaveElement(FId, eid);
}

void TPLFile::UndoRedoDataEvent(const std::string& name, std::vector<std::uint8_t>& data) {
    if (OnUndoRedoData) OnUndoRedoData(name, data);
}

void TPLFile::ErrorLog(const std::string& text) { Log(text); }

// --- colours ------------------------------------------------------------------------------------------------------------

void TPLFile::ChangeColorTable(const TColorTable& tbl) {
    // The objects keep their own colours, so each displayed element is told to take them from the
    // new table. A library has no displayed list and stops after the table.
    FStylesManager->ColorTable = tbl;
    if (!FGraphicList) return;
    FGraphicList->Touch();
    for (int i = 0; i < FGraphicList->GetCount(); ++i)
        if (TPLElement* e = FGraphicList->GetElement(i)) e->UpdateColor();
}

void TPLFile::ChangeElementsColor(TColorMode cm, bool white_to_black) {
    TColorTable& ct = FStylesManager->ColorTable;
    // RGB without white_to_black is the way back: it restores the table that the last other call
    // put aside.
    if (cm == cmRGB && !white_to_black) {
        ct = BUColorTable;
    } else {
        BUColorTable = ct;
        // Tells whether colour 0 still has to be turned black here; the monochrome conversion is
        // passed white_to_black itself, so the step is switched off for it.
        bool toBlack = white_to_black;
        if (cm == cmMonochrome) {
            ct = MonochromeColorTable(BUColorTable, white_to_black);
            toBlack = false;
        } else if (cm == cmGrayscale) {
            ct = GrayscaleColorTable(BUColorTable);
        }
        // Only a nearly white colour 0 is changed, with all three components within the tolerance
        // of 1; another colour there is left alone.
        if (toBlack && ct[0].x > 1 - RelativeTolerance && ct[0].y > 1 - RelativeTolerance &&
            ct[0].z > 1 - RelativeTolerance)
            ct[0] = TVector4F{0, 0, 0, 1};
    }
    if (!FGraphicList) return;
    FGraphicList->Touch();
    for (int i = 0; i < FGraphicList->GetCount(); ++i)
        if (TPLElement* e = FGraphicList->GetElement(i)) e->UpdateColor();
}

}  // namespace cvp
