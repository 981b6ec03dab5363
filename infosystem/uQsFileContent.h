#pragma once
// `TFileContent`: one file attached to an `Ostrand` object or model, held in memory
// and mirrored in the content cache ("Cashes" of the common data folder), with its
// upload to "/content". Identifiers and names that come from the server reach the
// file system only through `QsSafeCachePath` and `QsSafeFileName`.
#include "infosystem/uQsCore.h"
#include "platform/Exception.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cvp {

// A file could not be written, or a server value may not name a file.
CVP_DECLARE_EXCEPTION(EQsFileError, Exception);

// True for a GUID or a token of letters, digits, "-" and "_" (at most 128).
bool QsIsSafeContentId(const std::string& id);
// The extension reduced to letters and digits (at most 16); empty when it has others.
std::string QsSafeExtension(const std::string& extension);
// The base name of a server file name (folders of either separator dropped);
// empty for "", "." and ".." and for names with control characters.
std::string QsSafeFileName(const std::string& fileName);
// "{folder}/{id}.{extension}" for a safe id, checked to stay inside the folder;
// raises `EQsFileError` otherwise.
std::filesystem::path QsSafeCachePath(const std::filesystem::path& folder, const std::string& id,
                                      const std::string& extension);
// Writes bytes beside the target and renames over it; mode 0644 at most (never executable).
void QsWriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

class TFileContent : public TQsObj {
public:
    // `aData` null: no data (a store file that stays on disk).
    TFileContent(const std::string& aId, const std::string& aFileName, int32_t aFileVersion, const std::string* aData,
                 bool aFromCash);

    // Uploads a new file; the caller owns the result until `SetFileContent` takes it.
    static std::unique_ptr<TFileContent> UploadContent(const std::string& aFileName, const std::string& aData);

    const std::string& fileName() const { return fName; }
    const std::string& fileExtension() const { return fFileExtension; }
    int32_t fileVersion() const { return fFileVersion; }
    bool fromCash() const { return fFromCash; }
    void SetFromCash(bool value) { fFromCash = value; }
    bool hasData() const { return fHasData; }
    const std::string& data() const { return fData; }
    const std::string& uploadResultSOString() const { return fUploadResultSOString; }
    // The cache path "{cache}/{id}.{extension}"; without an extension the one of the
    // name recorded in "content.ini".
    std::filesystem::path fileFullName() const;

    // "{id}.{extension}" or the file name, into the common-data sub-folder of the kind.
    void SaveAs(int32_t aDestFolderId, bool isFileNameAsGuid) const;
    void SaveAs(const std::filesystem::path& aFilePathName) const;
    void SaveToCache() const;
    // Opens a cached document with the desktop's opener; any other file is only shown
    // in its folder. Nothing for a file that is not in the cache.
    void Execute() const;

    // The opener (argv, no shell); tests put a recorder in place.
    using TLauncher = std::function<void(const std::vector<std::string>& argv)>;
    static void SetLauncher(TLauncher launcher);
    // Extensions that `Execute` opens.
    static bool IsDocumentExtension(const std::string& extension);

private:
    friend class TOstrand;
    std::string fFileExtension;
    std::string fData;
    bool fHasData = false;
    int32_t fFileVersion = 0;
    std::string fUploadResultSOString;
    bool fFromCash = false;
};

}  // namespace cvp
