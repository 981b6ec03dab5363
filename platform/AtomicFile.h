#pragma once
// Replacing a file whole or not at all: the new bytes go to a temporary file beside the target
// (a marked temporary, below, made exclusively and locked while it is written), are synced, and the
// temporary is renamed over the target. A failed or abandoned write removes the temporary and leaves the target as it was.
// The new file gets the permission bits of the file it replaces (0644 for a new one) unless
// told otherwise. Errors raise `EAtomicFileError`: "Cannot write "<target>": <reason>", its
// UserText the same in Russian.
// A temporary still open when the process ends (exit, from any thread) is removed then.
#include "platform/Exception.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cvp {

class EAtomicFileError : public Exception {
public:
    // A failure that is no system error, told by reason.
    EAtomicFileError(const std::filesystem::path& target, std::string reason);
    // The system refused: error is the errno value, its text the reason.
    EAtomicFileError(const std::filesystem::path& target, int error);
    // The system's reason alone ("Permission denied"), for callers that word their own message.
    const std::string& Reason() const noexcept { return FReason; }
    int Error() const noexcept { return FError; }
    const std::filesystem::path& Target() const noexcept { return FTarget; }
    // "Не удалось записать файл "<target>": <the reason in Russian>".
    std::string UserText() const;
    const char* ClassName() const noexcept override { return "EAtomicFileError"; }

private:
    std::filesystem::path FTarget;
    std::string FReason;
    int FError = 0;
};

// A file or folder made for work under way, the program's own: removed (with what it holds) when
// the object goes, and when the process ends (exit) while it still stands, so that work left off
// by the end of the program leaves nothing behind. Empty: owns nothing.
class TOwnedTemporary {
public:
    TOwnedTemporary() = default;
    explicit TOwnedTemporary(std::filesystem::path path);
    ~TOwnedTemporary() { Remove(); }
    TOwnedTemporary(TOwnedTemporary&& other) noexcept;
    TOwnedTemporary& operator=(TOwnedTemporary&& other) noexcept;
    TOwnedTemporary(const TOwnedTemporary&) = delete;
    TOwnedTemporary& operator=(const TOwnedTemporary&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    bool Empty() const { return FPath.empty(); }
    // Removes it now; afterwards empty.
    void Remove();
    // Renames it over target; afterwards empty, the renamed file kept. The errno of a failed
    // rename, the temporary then still owned; 0 on success.
    int RenameTo(const std::filesystem::path& target);

private:
    std::filesystem::path FPath;
    std::uint64_t FId = 0;
};

class TAtomicFile {
public:
    // Creates the temporary; the target's folder must exist.
    explicit TAtomicFile(std::filesystem::path target, std::optional<mode_t> mode = std::nullopt);
    ~TAtomicFile();  // an uncommitted temporary is removed
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Write(const void* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Starts writing the bytes written so far to disk without waiting for it, so that the sync of
    // Commit has less left to do. A failure of that writing is told by Commit's sync.
    void StartFlush();
    // Syncs (when sync), closes and renames over the target.
    void Commit(bool sync = true);

    const std::filesystem::path& Target() const { return FTarget; }

private:
    [[noreturn]] void Fail(int err);

    std::filesystem::path FTarget;
    TOwnedTemporary FTemp;
    int FFd = -1;
};

// The program's temporaries beside a target carry a mark no name a user gives a copy has:
// "<target>.~cvp-NNNNNN.tmp", the N six letters or digits. Every writer that puts a temporary
// beside a file makes it here, so that a clean-up tells its own files by the mark. A target has a
// bounded number of them (`MarkedTemporarySlots`, the six digits of the slot's number), so that a
// clean-up looks at those names alone and never lists the folder. The name is kept within the
// system's limit of a file name: the target's name is cut (at a whole letter) to leave room for the
// mark. The temporary of a temporary is one of its target's own: a mark never follows a mark.
inline constexpr int MarkedTemporarySlots = 32;
// The file name (without folder) of the temporary of target in slot (0 .. MarkedTemporarySlots-1).
std::string MarkedTemporaryName(const std::filesystem::path& target, int slot);
//
// Makes such a temporary exclusively (with mode, the umask applied; close-on-exec) in the first free
// slot and answers its descriptor, the name in temporaryName; -1 with errno set when it cannot be
// made (EEXIST: every slot taken).
int CreateMarkedTemporary(const std::filesystem::path& target, std::string& temporaryName, mode_t mode = 0600);
// The same, closed and owned, with the permission bits of target (0644 when there is none), for
// writers that open the file by its name and rename it over target; raises `EAtomicFileError`
// when it cannot be made.
TOwnedTemporary ReserveMarkedTemporary(const std::filesystem::path& target);
// True when fileName (a name without folder) carries exactly the mark of a temporary of target.
bool IsMarkedTemporaryOf(const std::filesystem::path& target, std::string_view fileName);

// Removes the temporaries that writes of target left behind when their process was killed: the
// files in target's slots, regular, owned by this user, unchanged for at least olderThan and not
// locked (a TAtomicFile holds a lock on its temporary until it ends, which the system drops with a
// killed process); a folder in a slot the same (`LockedFolder` holds the lock of one being
// filled), with what it holds. No other file is touched and the folder is not listed. Returns how
// many were removed; errors are passed over. A temporary of a live write is younger than
// AbandonedTemporaryAge or locked.
inline constexpr std::chrono::seconds AbandonedTemporaryAge{10};
std::size_t RemoveStaleTemporaries(const std::filesystem::path& target,
                                   std::chrono::seconds olderThan = AbandonedTemporaryAge);

// A marked temporary folder beside target (mode 0700) for work under way, locked while the object
// holds it and removed with what it holds when the object goes or the process ends; one that a
// killed process left is removed by a later RemoveStaleTemporaries of target. Raises
// `EAtomicFileError` when it cannot be made.
class TLockedFolder {
public:
    explicit TLockedFolder(const std::filesystem::path& target);
    ~TLockedFolder();
    TLockedFolder(const TLockedFolder&) = delete;
    TLockedFolder& operator=(const TLockedFolder&) = delete;
    const std::filesystem::path& Path() const { return FFolder.Path(); }

private:
    TOwnedTemporary FFolder;
    int FFd = -1;
};

// What a user is told of a failed write of target: "Не удалось записать файл "<target>": " and the
// reason in Russian (of an `EAtomicFileError` or a system error), else the error's own text.
std::string WriteFailureText(const std::filesystem::path& target, const std::exception& e);

// The whole file in one call.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, bool sync = true,
                         std::optional<mode_t> mode = std::nullopt);
// The same, except that a target already holding exactly these bytes is left untouched (no write,
// no sync, its time stamps kept); true when the file was written.
bool WriteFileAtomicallyIfChanged(const std::filesystem::path& target, std::string_view bytes, bool sync = true,
                                  std::optional<mode_t> mode = std::nullopt);

}  // namespace cvp
