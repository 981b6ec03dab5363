#pragma once
// One drawing document of the CAD engine: a drawing ("qvdr") or a cell library ("qvcl").
//
// The document keeps every block of its file (PLBlock.h). The three element blocks are the live
// element store: "IDC" an index of 8 bytes per id (i32 record offset in "MNC", negative for a
// deleted element, -1 standing for offset 0; i32 blob offset in "ATC", -777 for none), "MNC" the
// element records, "ATC" the blobs in ascending id order (i32 size with its 8-byte head, i32
// segment count, segments of i32 size with head, i32 id, data). A record that still fits is
// rewritten in place, a grown one is appended and re-pointed, a deleted one is only marked, so
// undo can bring it back; `Compress` drops the dead bytes and keeps every id.
//
// Around the store: the display list (drawings) or the cell list (cell libraries), levels,
// selection and highlight flags, the undo history, file variables, references, the styles, and
// the events through which the application hears of every registration, change and deletion.
// Loading trusts nothing in the file: every index entry, record, blob and segment is checked
// against its stream before the document uses it, and a file that fails any check is refused
// with "Error loading file", leaving the document as new. Saving writes a new file beside the
// old one and renames it over it.
//
// One recursive mutex per document guards the store, the saves and undo.
#include "engine/annotation/StylesManager.h"
#include "engine/app/document/PLBlock.h"
#include "engine/app/document/LevelDisplay.h"
#include "engine/app/document/PLCellList.h"
#include "engine/app/document/PLFileBlocks.h"
#include "engine/app/document/PLFileVarList.h"
#include "engine/app/document/PLGraphicList.h"
#include "engine/app/document/UTrack.h"
#include "engine/app/document/UndoManager.h"
#include "engine/app/seams/AppUi.h"
#include "engine/elements/PLComplexElement.h"
#include "engine/foundation/StreamUtils.h"
#include "platform/gl/GLBatch.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace cvp {

class TChangeScope;

// A drawing of a document by a view: the settings (with line styles of their own), the view's
// options, the frame state the view draws its contents under, the filter mode.
struct TDocumentDrawing {
    TRenderSettings Render;
    std::shared_ptr<TLineStylesCollection> LineStyles;
    TViewOptions Options;
    TGLFrameState Frame;
    bool FilterMode = false;
};

inline constexpr std::int32_t NoBlob = -777;
inline constexpr int CurrentRecordVersion = 14;

using TPLElementEvent = std::function<void(std::int32_t FileId, TPLElement*& e)>;
using TSaveElementEvent = std::function<void(std::int32_t FileId, std::int32_t EID)>;
using TOperationEvent = std::function<void(std::int32_t opId)>;
using TElementOperationEvent = std::function<void(TElementOperationType, std::int32_t FileId, std::int32_t EId)>;
using TInfoMessage = std::function<void(const std::string&)>;

// One level as the model-store library reads it (32 bytes): the texts are zero-terminated
// Windows-1251 strings owned by the document.
struct k3mb_level {
    const char* name;
    const char* description;
    std::uint16_t number;
    std::uint8_t exist, locked, global_display;
    std::uint8_t view_visible[8];
    std::uint8_t reserved[3];
};
static_assert(sizeof(k3mb_level) == 32);

// A document described in memory to the model-store library (208 bytes). The pointers lead into
// the document and stay valid while it is unchanged.
struct k3mb_qvm_msg {
    std::uint16_t size;
    std::uint16_t ver;
    std::uint16_t lev_size;
    std::uint16_t mnc_ver;
    std::int32_t last_id;
    std::uint8_t pad0[4];
    const std::uint8_t* idc;
    std::int64_t idc_size;
    const std::uint8_t* mnc;
    std::int64_t mnc_size;
    const std::uint8_t* atc;
    std::int64_t atc_size;
    const std::uint8_t* sel_tbl;  // one byte per element id, 1 selected (or visible)
    std::int32_t lev_num;
    std::uint8_t pad1[4];
    const k3mb_level* lev_tbl;
    const TVector4F* clr_tbl;
    const TMatrix4x4D* mtm;
    float mu_1m;
    float mu_wu;
    const char* mu_name;
    const char* file_name;
    const std::uint8_t* txt;
    std::int64_t txt_size;
    std::uint8_t stub[64];
};
static_assert(sizeof(k3mb_qvm_msg) == 208 && offsetof(k3mb_qvm_msg, idc) == 16 &&
              offsetof(k3mb_qvm_msg, sel_tbl) == 64 && offsetof(k3mb_qvm_msg, lev_tbl) == 80 &&
              offsetof(k3mb_qvm_msg, mu_1m) == 104 && offsetof(k3mb_qvm_msg, mu_name) == 112 &&
              offsetof(k3mb_qvm_msg, txt) == 128 && offsetof(k3mb_qvm_msg, stub) == 144);

class TPLFile : public IUndoDocument {
public:
    // A new, empty, saved document with one level "Level 0". ui shows the document's messages
    // and progress; it may be null (silent).
    explicit TPLFile(TFileType ft, IAppUi* ui = nullptr);
    ~TPLFile() override;
    TPLFile(const TPLFile&) = delete;
    TPLFile& operator=(const TPLFile&) = delete;

    // --- properties ---------------------------------------------------------------------
    TFileType FileType() const { return FFileType; }
    std::int32_t FileId() const { return FId; }
    void SetFileId(std::int32_t id) { FId = id; }
    // Where the document's messages and progress go from now on (a document read on another
    // thread is handed to the application's user interface so).
    void SetUi(IAppUi* ui) {
        FUi = ui;
        FTrack.SetUi(ui);
    }
    const std::string& FileName() const { return FFileName; }
    bool FileSaved() const { return FSaved; }
    void SetFileSaved(bool value) override { FSaved = value; }
    bool isReadOnly() const { return FReadOnly; }
    bool isReference() const { return FIsRef; }
    void SetIsReference(bool v) { FIsRef = v; }
    bool IsAssiciated() const { return FIsAssiciated; }
    void SetIsAssiciated(bool v) { FIsAssiciated = v; }
    TCompressionLevel FileCompressionLevel() const { return FCompressionLevel; }
    void SetFileCompressionLevel(TCompressionLevel v) { FCompressionLevel = v; }
    // Saves deflate in pieces on up to this many threads (WriteBlockContainer); 0, the default:
    // as one stream.
    void SetSaveThreads(unsigned threads) { FSaveThreads = threads; }
    std::int32_t LastId() const { return FLastId; }
    std::int32_t Count() const;
    std::int32_t SelectionCount() const { return FSelectionCount; }
    std::int32_t HLCount() const { return FHLCount; }
    const TRange3D& FileRange() const { return FFileRange; }
    const TMatrix4x4D& ModifyMatrix() const { return FGP; }
    // UseModMat becomes false exactly when every entry is within the tolerance of the identity.
    void SetModifyMatrix(const TMatrix4x4D& m);
    bool UseModMat() const { return FUseGP; }
    const TVector4F& SelectionColor() const { return FSelectionColor; }
    bool FilterDrawMode() const { return FFilterDrawMode; }
    TStylesManager& StylesManager() { return *FStylesManager; }
    // The colour look-up the elements of this document use.
    TElementStyles* ElementStyles() { return &FElementStyles; }
    TUndoManager& History() { return *FUndoManager; }
    TPLGraphicList* GraphicList() { return FGraphicList.get(); }
    TPLCellList* CellList() { return FCellList.get(); }
    TPLBlockList& Blocks() { return FBlocks; }
    TLevelsInfo& LevelsInfo() { return FLevelsInfo; }
    TPLFileVarList& VarList() { return FVarList; }
    TReferenceList& RefList() { return FRefList; }
    TElements& TempList() { return FTempList; }
    // The time of the last load, repair or save attempt; the application sets it on creation.
    std::chrono::system_clock::time_point LastSave() const { return FLastSave; }
    void SetLastSave(std::chrono::system_clock::time_point t) { FLastSave = t; }
    // The document was drawn into a view (set by the application's drawing walk, never cleared).
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    std::int32_t TextNodeNum() const { return FTextNodeNum; }
    bool HaveUnsavedElements() const { return FHaveUnsavedElements; }
    // Site table of the model-database fix-up run after a "VARLIST" is read.
    void SetModelDbTable(TModelDbTable table) { FModelDbTable = std::move(table); }
    std::recursive_mutex& Lock() { return FLock; }
    // The most a file may inflate to when loaded (MaxDecompressedSize unless set).
    void SetDecompressLimit(std::size_t limit) { FDecompressLimit = limit; }

    TInfoMessage ToLogProcedure;
    TInfoMessage ToErrorLogProcedure;

    // --- events (unset ones are skipped) ----------------------------------------------------
    // Before registration; the handler may replace the element (its object stays the caller's).
    std::function<void(std::int32_t FileId, std::unique_ptr<TPLElement>& e)> OnBeforeRegisterElement;
    // After registration, with the object the document now holds (null for a cell library).
    TPLElementEvent OnRegisterElement;
    TPLElementEvent OnBeforeDeleteElement;
    std::function<void(std::int32_t FileId, TPLElement*& e, bool& saveSubElements)> OnBeforeSaveElement;
    TSaveElementEvent OnSaveElement;
    std::function<void(const std::string& OpName, std::vector<std::uint8_t>& OpData)> OnUndoRedoData;
    // The active level or a level's display changed (SetActiveLevel, ShowLevels, SetLevelSwitches).
    std::function<void(TPLFile&)> OnChangeLevels;
    TOperationEvent OnStartUndoRedoOperation;
    TOperationEvent OnFinishUndoRedoOperation;
    TElementOperationEvent OnStartElementOperation;
    TElementOperationEvent OnFinishElementOperation;
    TElementOperationEvent OnStartElementRepeatOperation;
    TElementOperationEvent OnFinishElementRepeatOperation;

    // --- document ----------------------------------------------------------------------------
    bool isNeedSave() const;
    // Describes the document to the model-store library. With nothing selected and filter drawing
    // on, the table handed over is the elements' visibility instead of the selection.
    void Fill_k3mbmsg(k3mb_qvm_msg& msg);
    // Empties the element store; levels, styles, variables, references and other blocks stay.
    void Clear();
    std::int32_t GetRevision() const;
    // Every style of pf's six collections (the default ones included) cloned into this one's.
    void CopyStyles(TPLFile& pf, TAddAction addAction);

    // --- element store ------------------------------------------------------------------------
    // Adds a new element (its sub-elements first) and returns its id. A top-level element of a
    // drawing is taken: on return Element is empty and GetElement(id) is the document's object.
    // Other elements stay with the caller.
    std::int32_t RegisterElement(std::unique_ptr<TPLElement>& Element, bool Validate = false);
    // Adds a new element as RegisterElement does, for a document that is written, not shown: the
    // element stays the caller's, its display-list entry stays empty and no event fires.
    std::int32_t AppendElement(TPLElement& Element);
    // The records of element trees written apart from the document (WriteRecordsApart), to be
    // appended in one piece (AppendRecords).
    struct TRecordBatch {
        std::int32_t FirstId = 0;           // the id of the first record
        TMemoryStream Records;              // the records, one after another
        std::vector<std::int32_t> Offsets;  // each id's record in Records
        std::vector<TRange3D> TopRanges;    // the range of each tree's top element
        // Owners set by the batch: (id, owner id) of records appended before it or in it whose
        // owner is written here (a complex element whose parts came in earlier batches).
        std::vector<std::pair<std::int32_t, std::int32_t>> Owners;
    };
    // The records that AppendElement would write for Element (its tree) when the document's last
    // id were firstId - 1, added to batch, which holds the trees before it (from firstId on: the
    // batch's first id, or firstId = FirstId + the batch's records). The document is only read,
    // so it may run on several threads while the document takes nothing but batches. For
    // elements on levels that exist, without named styles (texts, text nodes, dimensions,
    // callouts and tables go through AppendElement), in a drawing; others raise
    // std::logic_error. Element gets its ids as with AppendElement.
    void WriteRecordsApart(TPLElement& Element, std::int32_t firstId, TRecordBatch& batch) const;
    // The number of records Element's tree takes (the ids AppendElement gives it).
    static std::int32_t RecordCount(const TPLElement& Element);
    // Appends a batch whose first id is LastId() + 1 (else std::logic_error) as AppendElement
    // would have appended its trees, and sets the owners it names (an id beyond the batch:
    // std::logic_error, nothing appended); returns the last id.
    std::int32_t AppendRecords(const TRecordBatch& batch);
    // Makes room in the element store for about `times` trees of records like Element's (the
    // element and everything below it), so that appending them moves none of the stored records.
    // An estimate: appending more grows the store as usual, less leaves untouched room; room
    // beyond what a drawing addresses, or that the system does not give, is not made.
    void ReserveLike(const TPLElement& Element, double times);
    // The same for records of about recordBytes bytes in all and that many index entries.
    void ReserveRoom(double recordBytes, double entries);
    // Faults in `step` more bytes of the store's reserved room while less than `ahead` bytes of it
    // beyond the records are faulted in (false when nothing was to do): the other threads of an
    // export take the faults of the fresh room, so that AppendRecords only copies. Changes no
    // record; any thread, at any time.
    bool FaultInRecordRoom(std::size_t ahead, std::size_t step) const;
    // Writes a changed element back (appended when its record grew) and returns its id.
    std::int32_t SaveElement(TPLElement& Element, bool saveSubElements);
    // False for an id that is not live.
    bool DeleteElement(std::int32_t EId);
    // The selected elements as one undo operation "Удаление элементов"; false when none was.
    bool DeleteSelectedElements();
    // A new object read from the record; null for an id that is not live or a record that
    // cannot be read. version -1 is the current layout.
    std::unique_ptr<TPLElement> getElementFromFile(std::int32_t EId, int _read_version = -1);
    // The display list's object (drawings only); null for sub-elements and deleted ids.
    TPLElement* GetElement(std::int32_t EId);
    TPLElement* GetElementUnlocked(std::int32_t EId) const;
    bool ElementExist(std::int32_t EId) const { return ValidId(EId) && IdcRecord(EId) >= 0; }
    // The record offset of the index; -1 outside 1..LastId.
    std::int32_t getElementPos(std::int32_t EId) const;
    std::int32_t GetElementSize(std::int32_t EId) const;
    // Ids outside 1..LastId leave EH unchanged.
    void GetElementHeader(TPLElementHeader& EH, std::int32_t EId) const;
    void GetElementRange(TRange3D& rng, std::int32_t EId);
    TRange3D GetRange() const;
    bool GetSelectedRange(TRange3D& rng) const;
    bool GetVisibleRange(bool filter_mode, TRange3D& rng) const;
    bool Compress();
    void RecountElements();
    std::int32_t ElementRecordPos(std::int32_t eid) const override { return getElementPos(eid); }

    // Blobs: per element, segments of bytes with an id.
    bool BlobExist(std::int32_t EId) const;
    std::int32_t getBLOBPos(std::int32_t EId) const;
    std::int32_t getBLOBSize(std::int32_t EId) const;
    std::int32_t getBlobSegmentsCount(std::int32_t EId) const;
    std::int32_t getBLOBSegmentPos(std::int32_t EId, std::int32_t SegId) const;
    std::int32_t getBLOBSegmentSize(std::int32_t EId, std::int32_t SegId) const;
    bool BlobSegmentExist(std::int32_t EId, std::int32_t SegId) const;
    bool ReadBlobSegment(std::int32_t EId, std::int32_t SegId, TStream& Stm) const;
    // True when the segment was added.
    bool AddBlobSegment(std::int32_t EId, std::int32_t SegId, TStream& Stm);
    bool DeleteBlobSegment(std::int32_t EId, std::int32_t SegId);
    bool DeleteBlob(std::int32_t EId);

    // --- levels, selection, iteration -----------------------------------------------------------
    bool FirstElement(std::int32_t& EId, bool IncludeSubElems);
    bool LastElement(std::int32_t& EId, bool IncludeSubElems);
    bool NextElement(std::int32_t& EId, bool IncludeSubElems);
    bool PreviousElement(std::int32_t& EId, bool IncludeSubElems);
    std::int32_t GetElementComplexId(std::int32_t EId);
    int AddLevel();
    int AddLevel(const std::string& Name);
    bool LevelExist(int Number) const;
    int LevelByName(const std::string& Name) const;
    // The active level and whether each level is drawn: the document is their one owner, and these
    // the one way to change them (LevelDisplay.h). Each announces a change itself
    // (OnChangeLevels), whoever calls it, and announces nothing when nothing changed.
    // The existing level of that number becomes the active level; false when there is none.
    bool SetActiveLevel(int Number);
    // The existing levels of those numbers shown (every switch on) or hidden (their own switch off);
    // false when none changed.
    bool ShowLevels(const std::vector<int>& Numbers, bool Shown);
    // Switches of existing levels: a level's own, or that of a group around it; false when none
    // changed.
    bool SetLevelSwitches(const std::vector<TLevelSwitch>& Switches);
    // Removes the level's elements as one undo operation, then marks the level as not existing (an
    // active level removed leaves the first existing one active).
    void RemoveLevel(int Number);
    // The same as a part of the caller's change.
    void RemoveLevel(TChangeScope& change, int Number);
    std::vector<TPLElement*> GetElementsByLevel(const std::string& LName);
    bool ElementSelected(std::int32_t EId) const;
    // Ids outside 1..LastId are ignored.
    void SelectElement(std::int32_t EId, bool invert);
    void SelectElements(bool isAccumulate, const std::vector<std::int32_t>& ids);
    void SelectAll();
    void ClearSelection();
    std::vector<std::int32_t> getSelectedElements() const;
    bool ElementHilited(std::int32_t EId) const;
    void HiliteElement(std::int32_t EId);
    void ClearHList();
    bool SetTxtNodeCounter(std::int32_t Number);
    // True when a top-level text node has the number.
    bool CheckTxtNodeNumber(std::int32_t Number);

    // --- style updates ---------------------------------------------------------------------------
    // After the named style style_name of one kind was changed (both flags false), deleted
    // (IsDelete) or given a new name (IsRename; style_name is the new one), the elements that use
    // it are brought up to date and stored back: a deleted style leaves each of them a private
    // copy, a renamed one has them stored under the new name, a changed one rebuilds them. Cells
    // are searched to the bottom. Nothing is recorded for undo. The collections of the document's
    // styles manager call them.
    void UpdateTextElements(const std::string& style_name, bool IsDelete, bool IsRename);
    void UpdateDimensionElements(const std::string& style_name, bool IsDelete, bool IsRename);
    void UpdateCalloutElements(const std::string& style_name, bool IsDelete, bool IsRename);
    void UpdateTableElements(const std::string& style_name, bool IsDelete, bool IsRename);
    void UpdateTableElements2(const std::string& style_name, bool IsDelete, bool IsRename);
    void CalcFileRange() override;

    // --- undo ----------------------------------------------------------------------------------
    // The history's protocol. Writers change a drawing through `TChangeScope` (ChangeScope.h),
    // which alone opens and closes operations; the tests of tests/layering keep it so.
    std::int32_t StartUndoRedoOperation(const std::string& Name, TOpData OpData = std::nullopt);
    std::int32_t SaveUndoRedoBeforeOperation(std::int32_t OperId, TElementOperationType opType, std::int32_t EId);
    bool SaveUndoRedoAfterOperation(std::int32_t OperId, std::int32_t ObjId, std::int32_t EId);
    bool FinishUndoRedoOperation(std::int32_t OperId, TOpData OpData2 = std::nullopt);
    void AbandonUndoRedoOperation(std::int32_t OperId);
    bool Undo();
    bool Redo();

    // --- drawing (the current OpenGL interface) -----------------------------------------------
    // Selection mode names each element by its object (high 32 bits loaded, low 32 bits pushed);
    // construction mode draws construction lines; normal drawing runs the opaque pass and, in
    // transparent mode when something was transparent, the two transparent passes.
    TViewInfo Draw(const TRenderSettings& rs, TViewOptions& ViewOptions, bool filter_mode);
    void DrawHList(const TRenderSettings& rs, TViewOptions& ViewOptions, bool filter_mode);
    void PrepareRender(TVOManager& /*rdm*/) {}
    // Normal drawing of a display list of at least this many entries draws the elements whose
    // drawing does not depend on the view from batches captured once per change of the list
    // (a few array draws a frame); the others, the selected ones and every other mode draw each
    // element.
    std::int32_t DrawBatchMinElements = 256;
    // Threads at most that capture a batch, in stretches of the list of 4096 entries or more
    // (0: as many as the machine has cores, up to 4); the batch is the same for any number.
    std::int32_t DrawBatchThreads = 0;
    // Draw calls of the batches in the last normal drawing (0: drawn element by element).
    std::int32_t LastBatchDrawCalls() const { return FLastBatchCalls; }
    // The batches of drawings captured beside the next load, while it builds the display list:
    // FollowLoadWithBatches (before the load) has the load report the entries it builds to a few
    // threads, which capture the stretches built once FollowDrawings (any thread, once) has named
    // the drawings. FinishFollowedBatches (after the load, on its thread, also when it failed or
    // threw) waits for the last stretches and keeps, for each drawing that draws a batch, the one its
    // first pass would have captured itself; the drawings find them as their own. The stretches are
    // joined into those batches on a thread of their own, beside what the caller does next; the
    // first drawing (or DrawBatchHeld) waits for them.
    void FollowLoadWithBatches();
    void FollowDrawings(std::vector<TDocumentDrawing> drawings);
    void FinishFollowedBatches();
    // A batch for the first pass of that drawing is held and current: drawing it captures nothing.
    bool DrawBatchHeld(const TDocumentDrawing& drawing) const;

    // --- colours ---------------------------------------------------------------------------------
    void ChangeColorTable(const TColorTable& tbl);
    void ChangeElementsColor(TColorMode cm, bool white_to_black);

    // --- files ------------------------------------------------------------------------------------
    // Loads a file into this document; false, with the document as new, for a missing or bad file.
    bool LoadFromFile(const std::string& Name, bool ReadOnlyMode, bool showprogress);
    // Loads a damaged file, marks unreadable elements from the top deleted, lowers LastId to the
    // highest readable one and saves.
    bool Restore(const std::string& Name);
    bool Load();
    // Saves under the document's name (asking for one when it has none); a failure is logged and
    // shown with the file and the reason, the last good file untouched.
    bool Save();
    // Asks for a name (default extension "qvdr") and saves under it.
    bool SaveAs();
    // Saves under that name, which the document takes once the file is written; after a failure it
    // keeps the name it had.
    bool SaveToFile(const std::string& FileName);

    // IUndoDocument
    std::int32_t UndoFileId() const override { return FId; }
    std::string UndoFileName() const override { return FFileName; }
    std::int32_t FileRevision() const override { return GetRevision(); }
    void WriteImage(TElementOperationType type, std::int32_t eid, bool before, TStream& images) override;
    void ApplyImage(TElementOperationType type, std::int32_t eid, bool undo, TStream& images) override;
    void RemoveElement(std::int32_t eid) override;
    void RestoreElement(std::int32_t eid) override;
    void DeselectElement(std::int32_t eid) override;
    void ElementOperationEvent(TElementEvent kind, TElementOperationType type, std::int32_t eid) override;
    void SaveElementEvent(std::int32_t eid) override;
    void UndoRedoDataEvent(const std::string& name, std::vector<std::uint8_t>& data) override;
    void ErrorLog(const std::string& text) override;

private:
    friend class TPLGraphicList;
    friend class TPLCellList;

    class TDocumentStyles : public TElementStyles {
    public:
        explicit TDocumentStyles(TPLFile& f) : FFile(f) {}
        TVector4F ColorOf(std::uint8_t Index) const override;
        // The document's manager of the moment (a new document or a load makes a new one).
        TStylesManager* NamedStyles() override;

    private:
        TPLFile& FFile;
    };

    void InitNew();
    // The style collections' change events, bound to the update operations.
    void BindStyleUpdates();
    // Registration: the element's named styles made known to the styles manager and taken from
    // it; a text node gets the next node number.
    void UseDocumentStyles(TPLElement& e);
    // The top-level walk: rule on each element (and down each cell); what it touched is stored.
    void UpdateStyledElements(const std::function<bool(TPLElement&)>& rule);
    void BindElementStreams();
    void Log(const std::string& text) const;
    void Message(TMessageKind kind, const std::string& text) const;

    // Index access; eid within 1..FLastId. Inline: the load asks several times an element.
    std::int32_t IdcRecord(std::int32_t eid) const {
        return LoadLE<std::int32_t>(FIDC->Bytes().data() + std::int64_t{eid - 1} * 8);
    }
    std::int32_t IdcBlob(std::int32_t eid) const {
        return LoadLE<std::int32_t>(FIDC->Bytes().data() + std::int64_t{eid - 1} * 8 + 4);
    }
    void SetIdcRecord(std::int32_t eid, std::int32_t pos);
    void SetIdcBlob(std::int32_t eid, std::int32_t pos);
    bool ValidId(std::int32_t eid) const { return eid >= 1 && eid <= FLastId; }
    // The Size and ComplexId of the record header at pos; 0 when no header fits there.
    static constexpr std::int64_t RecComplexIdOffset = 6;
    static constexpr std::int64_t RecSizeOffset = 12;
    std::int32_t RecordSizeAt(std::int32_t pos) const { return RecordField(pos, RecSizeOffset); }
    std::int32_t ComplexIdAt(std::int32_t pos) const { return RecordField(pos, RecComplexIdOffset); }
    std::int32_t RecordField(std::int32_t pos, std::int64_t offset) const {
        if (pos < 0 || pos + std::int64_t{ElementHeaderSize} > FMNC->Size()) return 0;
        return LoadLE<std::int32_t>(FMNC->Bytes().data() + pos + offset);
    }
    // The range stored in the record header at pos; an empty range when no header fits there.
    TRange3D RecordRangeAt(std::int32_t pos) const;
    // The sub-element ids a live record lists (empty for a simple element or a damaged record).
    std::vector<std::int32_t> StoredSubIds(std::int32_t eid);

    class TReadIds;
    std::unique_ptr<TPLElement> ReadRecord(std::int32_t id, int version, int depth, TReadIds& seen);
    // shown: a top-level element of a drawing gets its display-list object read from the record.
    std::int32_t InsertElement(TPLElement& Element, bool shown = true);
    std::int32_t StoreElement(TPLElement& Element, bool withSubElements);
    void AppendElementRecord(TPLElement& Element, bool withSubElements);
    void RewriteElementRecord(TPLElement& Element, bool withSubElements);
    void WriteBackSubElements(TPLComplexElement& c);
    void GrowFlagTables();
    bool RemoveElementImpl(std::int32_t eid, bool fireEvent);
    void RestoreIds(std::int32_t eid, int depth);
    void ResolveElementLevel(TPLElement& e);

    // Blob helpers: -1 when none.
    std::int32_t PrevBlobEnd(std::int32_t eid) const;
    std::int32_t NextBlobPos(std::int32_t eid) const;
    void ShiftAtc(std::int32_t from, std::int32_t by, std::int32_t aboveId);

    // With the placement matrix: false for an element outside the view, else its depth is set and
    // check says the element need not test itself.
    bool PlacedInView(TPLElement& e, const TViewOptions& VO, bool& check) const;
    // A normal drawing with these options draws the fixed kinds from a batch.
    bool DrawsBatches(const TViewOptions& VO, bool filter_mode) const;
    void WriteFullImage(TPLElement& e, TStream& s);
    std::unique_ptr<TPLElement> ReadFullImage(TStream& s, int depth);
    TPLElement* ImageTarget(std::int32_t eid, std::unique_ptr<TPLElement>& temp);

    // Loading.
    // entriesLater: a drawing in the current layout leaves its index entries to WalkStore.
    bool LoadBlocks(const std::string& Name, bool entriesLater);
    bool ParseBlocks();
    bool TakeElementBlocks(bool entriesLater);
    bool UpgradeRecords(int fromVersion);
    // The index, record and blob sizes of the store as a whole, one id's entries, and both: null
    // (empty) when sound, else what is wrong.
    const char* StoreSizesFault() const;
    const char* EntryFault(std::int32_t id) const;
    std::string StoreFault() const;
    // A drawing's load after its blocks: each id's entries checked, the top-level elements
    // counted, their stored ranges joined into the file range and the display list built, in one
    // walk; false, the list empty and FLoadFault set, for an entry that fails its check.
    bool WalkStore();
    // The load's error: the fixed text, then the file and why it was refused.
    void LoadError(const std::string& Name, const std::string& why) const;
    void MakeListsForType();
    void RefreshBlocks();
    void FailedLoad();
    std::string FLoadFault;  // why the last load's check failed

    TMatrix4x4D FGP{};
    bool FIsRef = false;
    bool FUseGP = false;
    mutable std::recursive_mutex FLock;
    // the store's room faulted in by FaultInRecordRoom: up to this byte of the room at that address
    mutable const std::uint8_t* FFaultedRoom = nullptr;
    mutable std::size_t FFaultedTo = 0;
    bool FSaving = false;
    bool FSaved = true;
    bool RangeClear = true;
    bool FReadOnly = false;
    bool FFilterDrawMode = false;
    std::int32_t FId = 0;
    TFileType FFileType;
    TFileType FCreatedType;
    TBooleanArray FVisibleList;
    TBooleanArray FSelectionList;
    TBooleanArray FHList;
    TVector4F FSelectionColor{0.8f, 0.0f, 0.8f, 1.0f};
    std::int32_t FCount = 0;
    std::int32_t FSelectionCount = 0;
    std::int32_t FHLCount = 0;
    std::int32_t FIterator = 0;
    std::int32_t FTextNodeNum = 0;
    TMemoryStream* FIDC = nullptr;
    TMemoryStream* FMNC = nullptr;
    TMemoryStream* FATC = nullptr;
    std::unique_ptr<TStylesManager> FStylesManager;
    TDocumentStyles FElementStyles{*this};
    TCompressionLevel FCompressionLevel = clDefault;
    unsigned FSaveThreads = 0;
    std::int32_t FLastId = 0;
    TRange3D FFileRange{};
    std::string FFileName;
    std::unique_ptr<TUndoManager> FUndoManager;
    bool FIsAssiciated = false;
    bool FHaveUnsavedElements = false;
    TColorTable BUColorTable{};
    TPLBlockList FBlocks;
    TLevelsInfo FLevelsInfo;
    std::unique_ptr<TPLGraphicList> FGraphicList;
    // The draw batches of the display list (PLFileDraw.cpp).
    struct TDrawBatches;
    std::shared_ptr<TDrawBatches> FDrawBatches;
    class TBatchFollower;
    std::shared_ptr<TBatchFollower> FBatchFollower;
    // What the load's build of the display list reports to (null: nobody).
    IListBuildObserver* BatchFollower() const;
    std::int32_t FLastBatchCalls = 0;
    std::unique_ptr<TPLCellList> FCellList;
    TElements FTempList;
    std::vector<std::unique_ptr<TPLElement>> FTempOwned;
    TPLFileVarList FVarList;
    std::chrono::system_clock::time_point FLastSave{};
    bool FVisible = false;
    TReferenceList FRefList;
    TModelDbTable FModelDbTable;
    // What Fill_k3mbmsg hands out.
    std::vector<std::uint8_t> FMsgTable;
    std::vector<k3mb_level> FMsgLevels;
    std::vector<std::string> FMsgTexts;
    std::string FMsgFileName;
    IAppUi* FUi;
    TTrack FTrack;
    std::size_t FDecompressLimit = std::size_t{1} << 31;
};

}  // namespace cvp
