// Loading, repairing and saving of drawing documents (the file side of PLFile.h).
#include "engine/app/document/PLFile.h"
#include "engine/app/document/LevelDisplay.h"
#include "engine/app/document/PLFileContainer.h"
#include "engine/foundation/ColorTableFile.h"
#include "engine/foundation/RangeUtils.h"
#include "engine/foundation/StreamUtils.h"
#include "platform/AtomicFile.h"

#include <chrono>
#include <filesystem>

namespace cvp {

namespace {

const char* const UnsupportedText = "Версия открываемого файла не поддерживается. Обновите приложение!";
const char* const LoadErrorText = "Error loading file";
const char* const LoadErrorRussian = "Ошибка загрузки файла";

// A load that ends here; the flag says whether the reason was already shown.
struct ELoadFailed {
    // When false, LoadBlocks shows Why to the user; when true, it ends the load without a second
    // message.
    bool Shown = false;
    std::string Why;
};

// Overwrites four bytes at pos and leaves the stream positioned after them, so a caller that goes
// on writing elsewhere has to set the position again.
void Poke32(TMemoryStream& s, std::int64_t pos, std::int32_t v) {
    s.SetPosition(pos);
    WriteValue<std::int32_t>(s, v);
}

// Turns a record offset into the negative form, since EntryFault and WalkStore treat only offsets
// of zero or more as records. Negating 0 would give 0 again, a valid offset, so it becomes -1; 120
// becomes -120.
std::int32_t DeadOffset(std::int32_t pos) { return pos == 0 ? -1 : -pos; }

std::string WithoutFolder(const std::string& name) { return std::filesystem::path(name).filename().string(); }

// The temporaries that saves of the drawing killed part-way left beside it; a save under way
// keeps its own locked and changes it as it writes.
void RemoveAbandonedSaves(const std::string& name) { RemoveStaleTemporaries(name); }

}  // namespace

// Leaves an empty new document behind after a load that broke off at any stage. The created type
// is put back before InitNew because ParseBlocks may already have replaced it with the type read
// from the file.
void TPLFile::FailedLoad() {
    FTrack.HideTrack();
    FFileType = FCreatedType;
    InitNew();
    FFileName.clear();
    // LoadBlocks sets this flag from the file it read; left on, it would make Save refuse the new
    // empty document.
    FReadOnly = false;
    FLastSave = std::chrono::system_clock::now();
}

void TPLFile::LoadError(const std::string& Name, const std::string& why) const {
    Message(TMessageKind::Error, std::string(LoadErrorText) + "\n" + LoadErrorRussian + " \"" + Name + "\": " + why);
}

// Reads the container and fills the document from its blocks, turning every failure into a false
// result. The document has been reset by then, so the callers follow a false with FailedLoad. With
// entriesLater the caller promises to run WalkStore, which lets TakeElementBlocks put off the
// check of the single entries.
bool TPLFile::LoadBlocks(const std::string& Name, bool entriesLater) {
    InitNew();
    // The file's blocks only: nothing of the new document stands in for a block the file lacks.
    FBlocks.RemoveAll();
    // These three point into the Data of blocks held by FBlocks, which were just removed;
    // TakeElementBlocks points them at the new blocks.
    FIDC = FMNC = FATC = nullptr;
    FLoadFault.clear();
    TContainerRead r;
    try {
        r = ReadBlockContainer(Name, FBlocks, FUi, FDecompressLimit);
    } catch (const std::exception& e) {
        LoadError(Name, e.what());
        return false;
    }
    FReadOnly = r.ReadOnly;
    // A damaged stream is told whatever the blocks before the damage give.
    if (r.BlockError || (r.Damaged && FBlocks.Count() > 0)) LoadError(Name, r.Fault);
    if (FBlocks.Count() == 0) {
        // Nothing of a drawing in the file (no zlib stream, or an empty one): say so, where a
        // drawing that merely lacks its header fails without a word.
        if (!r.BlockError) LoadError(Name, r.Fault.empty() ? "в файле нет блоков чертежа" : r.Fault);
        return false;
    }
    try {
        // The order matters: ParseBlocks supplies FLastId and the lists for the file's type, and
        // TakeElementBlocks relies on both.
        if (!ParseBlocks()) return false;
        return TakeElementBlocks(entriesLater);
    } catch (const ELoadFailed& f) {
        // ELoadFailed does not derive from std::exception, so it needs a handler of its own.
        if (!f.Shown) LoadError(Name, f.Why);
        return false;
    } catch (const std::exception& e) {
        LoadError(Name, e.what());
        return false;
    }
}

// Reads the descriptive blocks and leaves the element store to TakeElementBlocks. A block newer
// than this code knows gives a warning and false; a missing mandatory block or a version below the
// accepted range gives false without a message. Optional blocks that are absent are added with the
// current version.
bool TPLFile::ParseBlocks() {
    auto unsupported = [this]() {
        Message(TMessageKind::Warning, UnsupportedText);
        return false;
    };

    TPLBlock* b = FBlocks.BlockByName("FILE HEADER");
    // Only version 1 gets past these two tests: 0 fails silently, 2 and above show the unsupported
    // warning.
    if (!b || b->Version < 1) return false;
    if (b->Version >= 2) return unsupported();
    b->Data.SetPosition(0);
    const TPLFileHeader h = ReadFileHeader(b->Data);
    FFileType = h.FileType;
    FCompressionLevel = h.Compression;
    FLastId = h.LastId;
    FFileRange = h.Range;
    // The lists follow the type the file holds, whatever type the document was made for.
    MakeListsForType();

    b = FBlocks.BlockByName("LEVELS INFO");
    if (!b) {
        // No levels are read in this case, so FLevelsInfo stays as the document's reset left it.
        FBlocks.Add("LEVELS INFO", false)->Version = 2;
    } else if (b->Version > 2) {
        return unsupported();
    } else {
        b->Data.SetPosition(0);
        if (b->Version == 2)
            ReadLevelsInfo(b->Data, FLevelsInfo);
        else if (b->Version == 1)
            ReadLevelsInfoV1(b->Data, FLevelsInfo);
        else
            FLevelsInfo.Levels.clear();
        // The levels are now held in the current form whichever version they came from, and
        // RefreshBlocks writes them as version 2.
        b->Version = 2;
        RepairLevelTable(FLevelsInfo);
    }

    b = FBlocks.BlockByName("COLOR TABLE");
    if (!b) {
        FBlocks.Add("COLOR TABLE", false)->Version = 1;
        FStylesManager->ColorTable = DefaultColorTable();
    } else if (b->Version > 1) {
        return unsupported();
    } else if (b->Version < 1) {
        return false;
    } else {
        b->Data.SetPosition(0);
        ReadColorTable(b->Data, FStylesManager->ColorTable);
    }

    b = FBlocks.BlockByName("DESIGN UNITS");
    if (!b) {
        FBlocks.Add("DESIGN UNITS", false)->Version = 1;
    } else if (b->Version > 1) {
        return unsupported();
    } else if (b->Version < 1) {
        return false;
    } else {
        b->Data.SetPosition(0);
        FStylesManager->Units = ReadDesignUnits(b->Data);
    }

    TStylesManager& sm = *FStylesManager;
    const std::pair<const char*, TNamedObjectsCollection*> styles[] = {{"TEXT STYLES", &sm.TextStyles},
                                                                       {"DIMENSION STYLES", &sm.DimensionStyles},
                                                                       {"CALLOUT STYLES", &sm.CalloutStyles},
                                                                       {"VALUE FORMATS", &sm.ValueFormats},
                                                                       {"TABLE CELL STYLES", &sm.TableCellStyles},
                                                                       {"TABLE STYLES", &sm.TableStyles}};
    // The six collections share one version number, 14, and one reading path. Older versions are
    // passed to ReadFromStream, which needs the number to know the layout, and only then is the
    // block marked as 14.
    for (const auto& [name, collection] : styles) {
        b = FBlocks.BlockByName(name);
        const bool tableStyles = std::string(name) == "TABLE STYLES";
        if (!b) {
            // This is the one style block a drawing can't do without; the other five are simply
            // added when missing.
            if (tableStyles) return false;
            FBlocks.Add(name, false)->Version = 14;
            continue;
        }
        if (b->Version > 14) return unsupported();
        if (b->Data.Size() > 0) {
            b->Data.SetPosition(0);
            collection->ReadFromStream(b->Data, b->Version);
        }
        b->Version = 14;
    }

    b = FBlocks.BlockByName("VARLIST");
    // An empty block counts as an absent one, so its version is not even looked at.
    if (b && b->Data.Size() > 0) {
        if (b->Version > 1) return unsupported();
        if (b->Version < 1) return false;
        b->Data.SetPosition(0);
        FVarList.ReadFromStream(b->Data);
        FixModelDbName(FVarList, FModelDbTable);
    }
    if (const TPLFileVariable* v = FVarList.VarByName("TextNodeNumber"))
        if (v->ValueType() == vtInt) {
            const std::int64_t n = v->Value().AsInt64();
            // The variable is 64 bits wide and the counter 32, so a value outside 0 to 2147483647
            // is ignored and the counter keeps what it had; 2147483648 would otherwise turn
            // negative in the cast.
            if (n >= 0 && n <= std::numeric_limits<std::int32_t>::max()) FTextNodeNum = static_cast<std::int32_t>(n);
        }

    b = FBlocks.BlockByName("REFLIST");
    if (b && b->Data.Size() > 0) {
        if (b->Version >= 2) return unsupported();
        if (b->Version < 1) return false;
        b->Data.SetPosition(0);
        FRefList.ReadFromStream(b->Data);
    }
    return true;
}

// Points FIDC, FMNC and FATC at the file's element blocks, checks them and brings older records to
// the current version. IDC and ATC must be exactly version 1, while MNC may be older.
bool TPLFile::TakeElementBlocks(bool entriesLater) {
    TPLBlock* idc = FBlocks.BlockByName("IDC");
    TPLBlock* mnc = FBlocks.BlockByName("MNC");
    TPLBlock* atc = FBlocks.BlockByName("ATC");
    if (!idc || !mnc || !atc || idc->Version != 1 || atc->Version != 1) return false;
    if (mnc->Version > CurrentRecordVersion) {
        Message(TMessageKind::Warning, UnsupportedText);
        return false;
    }
    FIDC = &idc->Data;
    FMNC = &mnc->Data;
    FATC = &atc->Data;
    // A drawing in the current layout has its entries checked by the walk that builds its display
    // list (WalkStore); anything else is checked whole before its records are read.
    const bool walked = entriesLater && !FCellList && mnc->Version == CurrentRecordVersion;
    // StoreSizesFault returns null when all is well, and a std::string must not be built from a
    // null pointer. The block sizes are checked even when the entries wait for the walk.
    std::string fault = walked ? std::string(StoreSizesFault() ? StoreSizesFault() : "") : StoreFault();
    if (!fault.empty()) throw ELoadFailed{false, fault};
    if (mnc->Version != CurrentRecordVersion) {
        if (!UpgradeRecords(mnc->Version)) return false;
        mnc->Version = CurrentRecordVersion;
        // The upgrade gave the records new offsets and sizes, so the earlier check says nothing
        // about them.
        fault = StoreFault();
        if (!fault.empty()) throw ELoadFailed{false, fault};
    }
    return true;
}

// Checks the blocks as a whole, before single entries are read. Each id takes 8 bytes of the
// index, so FLastId 10 needs at least 80 bytes. The multiplication is done in 64 bits so that a
// huge id from the file can't overflow it.
const char* TPLFile::StoreSizesFault() const {
    if (FLastId < 0 || std::int64_t{FLastId} * 8 > FIDC->Size())
        return "последний номер элемента лежит за концом индекса (IDC)";
    // Offsets into both blocks are kept as 32-bit signed numbers, so nothing beyond that range
    // could be addressed.
    if (FMNC->Size() > std::numeric_limits<std::int32_t>::max()) return "блок записей (MNC) больше 2 ГиБ";
    if (FATC->Size() > std::numeric_limits<std::int32_t>::max()) return "блок двоичных данных (ATC) больше 2 ГиБ";
    return nullptr;
}

// Checks one element's record and binary data against the ends of their blocks and returns null
// when both fit. The id must lie within the index, which StoreSizesFault establishes. A negative
// record offset skips the record check, but the binary data is still checked.
const char* TPLFile::EntryFault(std::int32_t id) const {
    const std::int64_t mncSize = FMNC->Size();
    const std::int64_t atcSize = FATC->Size();
    const std::int64_t rec = IdcRecord(id);
    if (rec >= 0) {
        // The header has to fit before the next line may read the record's size out of it.
        if (rec + ElementHeaderSize > mncSize) return "его запись начинается за концом блока записей (MNC)";
        const std::int64_t size = RecordSizeAt(static_cast<std::int32_t>(rec));
        if (size < ElementHeaderSize || rec + size > mncSize)
            return "размер его записи выходит за конец блока записей (MNC)";
    }
    const std::int64_t blob = IdcBlob(id);
    if (blob == NoBlob) return nullptr;
    if (blob < 0 || blob + 8 > atcSize) return "его двоичные данные лежат за концом блока двоичных данных (ATC)";
    const std::int64_t bs = LoadLE<std::int32_t>(FATC->Bytes().data() + blob);
    // The data starts with its total size, these 8 bytes included, followed by the number of
    // parts; each part starts with its own size.
    const std::int64_t n = LoadLE<std::int32_t>(FATC->Bytes().data() + blob + 4);
    if (bs < 8 || blob + bs > atcSize || n < 0)
        return "размер его двоичных данных выходит за конец блока двоичных данных (ATC)";
    std::int64_t p = blob + 8;
    // With a total of 40 and two parts of 16, p goes from blob + 8 to blob + 24 and then blob +
    // 40, exactly the end. A third declared part would fail the first test. The minimum of 8 per
    // part makes p advance each time, so a false count can't keep the loop running past the data.
    for (std::int64_t k = 0; k < n; ++k) {
        if (p + 8 > blob + bs) return "в его двоичных данных объявлено больше частей, чем в них есть";
        const std::int64_t sz = LoadLE<std::int32_t>(FATC->Bytes().data() + p);
        if (sz < 8 || p + sz > blob + bs) return "часть его двоичных данных неверного размера";
        p += sz;
    }
    return nullptr;
}

namespace {
std::string ElementFault(std::int32_t id, const char* why) { return "элемент " + std::to_string(id) + ": " + why; }
}  // namespace

// Returns the first fault found, or an empty string. The sizes come first because EntryFault reads
// the index for each id up to FLastId.
std::string TPLFile::StoreFault() const {
    if (const char* f = StoreSizesFault()) return f;
    for (std::int32_t id = 1; id <= FLastId; ++id)
        if (const char* f = EntryFault(id)) return ElementFault(id, f);
    return {};
}

// Builds the display list and, in the same pass, recomputes the count and range, replacing the
// range taken from the file header. Each entry is checked in the callback before its record is
// read there, and a false from the callback reports that entry as faulty.
bool TPLFile::WalkStore() {
    FCount = 0;
    FFileRange = TRange3D{};
    const bool sound = FGraphicList->GenerateList(*this, [this](std::int32_t id) {
        if (const char* f = EntryFault(id)) {
            FLoadFault = ElementFault(id, f);
            return false;
        }
        const std::int32_t rec = IdcRecord(id);
        // Only records whose complex id is 0 are counted and joined into the range.
        if (rec >= 0 && ComplexIdAt(rec) == 0) {
            ++FCount;
            FFileRange = Range3DUnion(FFileRange, RecordRangeAt(rec));
        }
        return true;
    });
    if (!sound) {
        // The callback names the element when it finds the fault; this general text covers a
        // failure of GenerateList that came without one.
        if (FLoadFault.empty()) FLoadFault = "хранилище элементов повреждено";
        return false;
    }
    // The joined range is transformed once at the end, not record by record.
    if (FUseGP) Range3DTransform(FFileRange, FGP);
    return true;
}

// Rewrites each existing element in the current version, packing the records one after another. It
// works on a copy of the index and a new record stream because getElementFromFile still needs the
// old offsets and records; the two replace the originals together at the end, so a failure midway
// leaves the old store whole.
bool TPLFile::UpgradeRecords(int fromVersion) {
    TMemoryStream index(FIDC->Bytes());
    TMemoryStream records;
    for (std::int32_t id = 1; id <= FLastId; ++id) {
        if (!ElementExist(id)) continue;
        const auto pos = static_cast<std::int32_t>(records.Size());
        std::unique_ptr<TPLElement> e = getElementFromFile(id, fromVersion);
        if (!e) {
            if (FUi) FUi->ShowMessage(TMessageKind::Error, "", "update error: " + std::to_string(id));
            // The message has been given here, so the flag keeps LoadBlocks from adding another.
            throw ELoadFailed{true, {}};
        }
        if (e->Aspect() == 0) e->SetAspect(1);
        records.SetPosition(pos);
        e->WriteToStream(records, CurrentRecordVersion);
        // Id 3 has its entry at byte 16. Only the first four bytes, the record offset, change; the
        // other half of the entry is carried over from the copy.
        Poke32(index, std::int64_t{id - 1} * 8, pos);
    }
    *FIDC = std::move(index);
    *FMNC = std::move(records);
    return true;
}

// Rebuilds the descriptive blocks from the live objects before a save. IDC, MNC and ATC are not
// rebuilt, since FIDC, FMNC and FATC point straight at their data. The versions given here must
// match the written layouts and stay within what ParseBlocks accepts.
void TPLFile::RefreshBlocks() {
    auto fresh = [this](const char* name, std::int32_t version) -> TMemoryStream& {
        TPLBlock* b = FBlocks.Add(name, false);
        b->Version = version;
        // Without this, bytes left from the loaded file could remain behind a shorter new content.
        b->Data.Clear();
        return b->Data;
    };
    TPLFileHeader h;
    h.FileType = FFileType;
    h.Compression = FCompressionLevel;
    h.LastId = FLastId;
    h.Range = FFileRange;
    WriteFileHeader(fresh("FILE HEADER", 1), h);
    WriteLevelsInfo(fresh("LEVELS INFO", 2), FLevelsInfo);
    WriteColorTable(fresh("COLOR TABLE", 1), FStylesManager->ColorTable);
    WriteDesignUnits(fresh("DESIGN UNITS", 1), FStylesManager->Units);
    TStylesManager& sm = *FStylesManager;
    sm.TextStyles.WriteToStream(fresh("TEXT STYLES", 14), 14);
    sm.DimensionStyles.WriteToStream(fresh("DIMENSION STYLES", 14), 14);
    sm.CalloutStyles.WriteToStream(fresh("CALLOUT STYLES", 14), 14);
    sm.ValueFormats.WriteToStream(fresh("VALUE FORMATS", 14), 14);
    sm.TableCellStyles.WriteToStream(fresh("TABLE CELL STYLES", 14), 14);
    sm.TableStyles.WriteToStream(fresh("TABLE STYLES", 14), 14);
    FVarList.WriteToStream(fresh("VARLIST", 1));
    FRefList.WriteToStream(fresh("REFLIST", 1));
}

// The read-only argument is ignored; the flag comes from the container read. From the existence
// check on, any failure replaces the current document with an empty one.
bool TPLFile::LoadFromFile(const std::string& Name, bool /*ReadOnlyMode*/, bool showprogress) {
    std::error_code ec;
    // The overload with an error code doesn't throw, so a path that can't be examined is reported
    // as not found.
    if (!std::filesystem::exists(Name, ec)) {
        Message(TMessageKind::Warning, "Файл " + Name + " не найден");
        FailedLoad();
        return false;
    }
    RemoveAbandonedSaves(Name);
    if (!LoadBlocks(Name, true)) {
        FailedLoad();
        return false;
    }
    // FFileType is the file's own type only after LoadBlocks, so this can't be decided earlier.
    const bool progress = showprogress && FFileType != ftCellLibrary;
    if (progress) {
        FTrack.ShowTrack("Открытие файла \"" + WithoutFolder(Name) + "\"", 0, 100, true);
        FTrack.UpdateTrack();
    }
    if (FCellList) {
        RecountElements();
        FCellList->Regenerate(*this);
    } else {
        FSelectionList.assign(static_cast<std::size_t>(FLastId), false);
        FHList.assign(static_cast<std::size_t>(FLastId), false);
        FVisibleList.assign(static_cast<std::size_t>(FLastId), true);
        // One walk checks the index, counts, joins the ranges and builds the display list.
        if (!WalkStore()) {
            LoadError(Name, FLoadFault);
            FailedLoad();
            return false;
        }
    }
    // The name is taken only after every check has passed, so a failed load can't leave the
    // document tied to the damaged file.
    FFileName = Name;
    RangeClear = FLastId == 0;
    FSaved = true;
    FHaveUnsavedElements = false;
    if (progress) FTrack.HideTrack();
    FLastSave = std::chrono::system_clock::now();
    return true;
}

// Loads a drawing, drops elements at its end that can't be built and saves the result over the
// same file. Cell libraries are refused.
bool TPLFile::Restore(const std::string& Name) {
    std::error_code ec;
    if (!std::filesystem::exists(Name, ec)) {
        Message(TMessageKind::Warning, "Файл " + Name + " не найден");
        FailedLoad();
        return false;
    }
    if (!LoadBlocks(Name, false) || FFileType == ftCellLibrary) {
        FailedLoad();
        return false;
    }
    RecountElements();
    // Goes down from the last id and stops at the first element that can be kept. If 10 and 9
    // can't be built and 8 can, both are marked dead and FLastId becomes 8. An element with a
    // nonzero complex id ends the search without being built, and ids below the stopping point are
    // not tried.
    for (std::int32_t id = FLastId; id >= 1; --id) {
        if (!ElementExist(id)) continue;
        if (ComplexIdAt(IdcRecord(id)) == 0 && !getElementFromFile(id)) {
            Log("Ошибка загрузки элемента eid:" + std::to_string(id));
            SetIdcRecord(id, DeadOffset(IdcRecord(id)));
            continue;
        }
        FLastId = id;
        break;
    }
    // The lists are sized after the loop because it may have lowered FLastId.
    FSelectionList.assign(static_cast<std::size_t>(FLastId), false);
    FHList.assign(static_cast<std::size_t>(FLastId), false);
    FVisibleList.assign(static_cast<std::size_t>(FLastId), true);
    RecountElements();
    FFileName = Name;
    // Save writes to FFileName, which is why the name is set first; with an empty name it would
    // ask the user instead.
    const bool saved = Save();
    FLastSave = std::chrono::system_clock::now();
    return saved;
}

bool TPLFile::Load() {
    if (!FUi) return false;
    const std::optional<std::string> name = FUi->OpenFileDialog("", "Quorvel Files|*.qvdr", FFileName);
    // Cancelling the dialog leaves the current document untouched, unlike a load that fails.
    if (!name) return false;
    const bool ok = LoadFromFile(*name, false, true);
    FLastSave = std::chrono::system_clock::now();
    return ok;
}

// Writes the document to FFileName, or asks for a name when there is none. That path runs through
// SaveAs and SaveToFile back into Save on the same thread, so the mutex has to be recursive.
bool TPLFile::Save() {
    std::lock_guard<std::recursive_mutex> g(FLock);
    if (FReadOnly) {
        Log("Ошибка сохранения файла. Файл только для чтения");
        return false;
    }
    // A recursive mutex doesn't stop the thread that holds it, so this flag turns away a save
    // started from within a save. It is set only after the SaveAs branch, which would otherwise be
    // refused here too.
    if (FSaving) return false;
    FLastSave = std::chrono::system_clock::now();
    if (FFileName.empty()) return SaveAs();
    FSaving = true;
    TPLBlock* rev = FBlocks.BlockByName("REVISION");
    const std::int32_t oldRevision = rev ? rev->Version : 0;
    bool ok = false;
    try {
        RefreshBlocks();
        rev = FBlocks.Add("REVISION", false);
        // The revision rises with each successful save: 4 becomes 5, and a drawing without the
        // block starts at 1.
        rev->Version = oldRevision + 1;
        RemoveAbandonedSaves(FFileName);
        WriteBlockContainer(FFileName, FBlocks, FCompressionLevel, FSaveThreads);
        // The undo history and the flags are marked as saved only after the write returned, so a
        // failed save still leaves the changes counted as unsaved.
        FUndoManager->MarkAllSaved();
        FHaveUnsavedElements = false;
        FSaved = true;
        ok = true;
    } catch (const std::exception& e) {
        // Undoes the revision step, so that a failed save doesn't use up a number: 5 goes back to
        // 4, and a block first added by this save is removed.
        if (rev && oldRevision > 0)
            rev->Version = oldRevision;
        else if (oldRevision == 0)
            FBlocks.Remove("REVISION");
        Log(e.what());
        Log("Error in SaveFile, file:" + FFileName);
        // Container write errors carry their own text for the user; for other exceptions the text
        // is made from the file name and the error.
        const auto* write = dynamic_cast<const EContainerWriteError*>(&e);
        Message(TMessageKind::Error, write ? write->UserText() : WriteFailureText(FFileName, e));
    }
    FSaving = false;
    return ok;
}

bool TPLFile::SaveAs() {
    if (!FUi) return false;
    const std::optional<std::string> name = FUi->SaveFileDialog("", "Quorvel Files|*.qvdr", FFileName, "qvdr");
    if (!name || name->empty()) return false;
    return SaveToFile(*name);
}

bool TPLFile::SaveToFile(const std::string& FileName) {
    // The drawing takes the new name once it is saved under it.
    const std::string before = FFileName;
    FFileName = FileName;
    if (Save()) return true;
    FFileName = before;
    return false;
}

}  // namespace cvp
