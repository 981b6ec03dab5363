/*
 * Keeps the open documents in a list ordered by file id and finds them by id, position or name.
 * Records are appended with rising ids, and each addition or removal rebuilds Links, which turns
 * an id into a position. The list reads ids and names from the documents themselves, so a record
 * must go before its document is freed.
 */
#include "engine/app/application/PLFiles.h"

#include "engine/app/document/PLFile.h"
#include "platform/Utf8.h"

#include <stdexcept>

namespace cvp {

void TPLFiles::AddFileRec(std::unique_ptr<TPLFileRec> rec) {
    std::lock_guard lock(FLock);
    // The id is set first because UpdateLinks reads it from the document.
    rec->plFile->SetFileId(FIId++);
    FList.push_back(std::move(rec));
    UpdateLinks();
}

void TPLFiles::DeleteFileRec(std::int32_t FileId) {
    std::lock_guard lock(FLock);
    const std::int32_t i = FileIndex(FileId);
    if (i < 0) return;
    if (FList[static_cast<std::size_t>(i)]->plFile == FActiveFile) FActiveFile = nullptr;
    FList.erase(FList.begin() + i);
    UpdateLinks();
}

// The last record has the highest id, which sets the table's size: ids 0, 2 and 5 give 0, -1, 1,
// -1, -1, 2.
void TPLFiles::UpdateLinks() {
    Links.clear();
    if (FList.empty()) return;
    Links.assign(static_cast<std::size_t>(FList.back()->plFile->FileId()) + 1, -1);
    for (std::size_t i = 0; i < FList.size(); ++i)
        Links[static_cast<std::size_t>(FList[i]->plFile->FileId())] = static_cast<std::int32_t>(i);
}

std::int32_t TPLFiles::FileIndex(std::int32_t FileID) const {
    std::lock_guard lock(FLock);
    if (FileID < 0 || static_cast<std::size_t>(FileID) >= Links.size()) return -1;
    return Links[static_cast<std::size_t>(FileID)];
}

TPLFileRec* TPLFiles::FileRecByFileID(std::int32_t FID) const {
    std::lock_guard lock(FLock);
    const std::int32_t i = FileIndex(FID);
    return i < 0 ? nullptr : FList[static_cast<std::size_t>(i)].get();
}

TPLFile* TPLFiles::FilebyID(std::int32_t FID) const {
    TPLFileRec* r = FileRecByFileID(FID);
    return r ? r->plFile : nullptr;
}

// The index is a position, which shifts when an earlier record is deleted; the file id does not.
TPLFileRec* TPLFiles::FileRecByIndex(std::int32_t index) const {
    std::lock_guard lock(FLock);
    if (index < 0 || static_cast<std::size_t>(index) >= FList.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return FList[static_cast<std::size_t>(index)].get();
}

std::int32_t TPLFiles::FileIDByName(const std::string& fname) const {
    std::lock_guard lock(FLock);
    const std::string key = utf8::Upper(fname);
    for (const auto& r : FList)
        if (utf8::Upper(r->plFile->FileName()) == key) return r->plFile->FileId();
    return -1;
}

// A copy, so the caller can loop over it without the lock while files open or close.
TPLFileArray TPLFiles::GetAllFiles() const {
    std::lock_guard lock(FLock);
    TPLFileArray out;
    out.reserve(FList.size());
    for (const auto& r : FList) out.push_back(r->plFile);
    return out;
}

TPLFile* TPLFiles::ActiveFile() const {
    std::lock_guard lock(FLock);
    return FActiveFile;
}

// f is not looked up in the list; null means no active file.
void TPLFiles::SetActiveFile(TPLFile* f) {
    std::lock_guard lock(FLock);
    FActiveFile = f;
}

std::int32_t TPLFiles::Count() const {
    std::lock_guard lock(FLock);
    return static_cast<std::int32_t>(FList.size());
}

std::int32_t TPLFiles::NextId() const {
    std::lock_guard lock(FLock);
    return FIId;
}

}  // namespace cvp
