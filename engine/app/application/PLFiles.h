#pragma once
// The open-file list of the CAD application: one record per open document (references included)
// with its short name and its node in the file-and-group tree. It hands out the file ids (from 0
// upward, never reused), maps an id to its document and holds the active file. One recursive
// mutex guards it; no operation calls out while holding it. Records do not own their documents.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cvp {

class TPLFile;
class TFileNode;

struct TPLFileRec {
    TPLFile* plFile = nullptr;
    std::string ShortName;
    TFileNode* FileNode = nullptr;  // none until the opening operation made it
    bool Enabled = true;
};

using TPLFileArray = std::vector<TPLFile*>;

class TPLFiles {
public:
    TPLFiles() = default;
    TPLFiles(const TPLFiles&) = delete;
    TPLFiles& operator=(const TPLFiles&) = delete;

    // Appends the record and gives its document the next id.
    void AddFileRec(std::unique_ptr<TPLFileRec> rec);
    // Frees the record of the id; the document stays.
    void DeleteFileRec(std::int32_t FileId);
    TPLFileRec* FileRecByFileID(std::int32_t FID) const;
    TPLFile* FilebyID(std::int32_t FID) const;
    std::int32_t FileIndex(std::int32_t FileID) const;  // -1 when not open
    // Raises std::out_of_range outside 0..Count-1.
    TPLFileRec* FileRecByIndex(std::int32_t index) const;
    TPLFileRec* GetItem(std::int32_t index) const { return FileRecByIndex(index); }
    // Names compared upper-cased; the first match, -1 when none.
    std::int32_t FileIDByName(const std::string& fname) const;
    bool IsFileOpened(const std::string& fname) const { return FileIDByName(fname) >= 0; }
    TPLFileArray GetAllFiles() const;
    TPLFile* ActiveFile() const;
    void SetActiveFile(TPLFile* f);
    std::int32_t Count() const;
    // The id the next added document gets; the first one gets FirstId.
    std::int32_t NextId() const;
    static constexpr std::int32_t FirstId = 0;

    bool NotSaveFiles = false;

private:
    void UpdateLinks();

    mutable std::recursive_mutex FLock;
    std::vector<std::unique_ptr<TPLFileRec>> FList;
    std::int32_t FIId = FirstId;
    std::vector<std::int32_t> Links;  // position by id, -1 for an id not open
    TPLFile* FActiveFile = nullptr;
};

}  // namespace cvp
