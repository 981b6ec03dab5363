#pragma once
// Replacing a file whole or not at all: the new bytes go to a temporary file beside the target
// ("<target>.XXXXXX", made exclusively and locked while it is written), are synced, and the temporary is renamed over the
// target. A failed or abandoned write removes the temporary and leaves the target as it was.
// The new file gets the permission bits of the file it replaces (0644 for a new one) unless
// told otherwise. Errors raise `EAtomicFileError`: "Cannot write "<target>": <reason>".
#include "platform/Exception.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace cvp {

class EAtomicFileError : public Exception {
public:
    EAtomicFileError(const std::filesystem::path& target, std::string reason);
    // The system's reason alone ("Permission denied"), for callers that word their own message.
    const std::string& Reason() const noexcept { return FReason; }
    const char* ClassName() const noexcept override { return "EAtomicFileError"; }

private:
    std::string FReason;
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
    std::string FTemp;
    int FFd = -1;
};

// Removes the temporaries that writes of target left behind when their process was killed: files
// named "<target>.XXXXXX" as TAtomicFile makes them (six letters or digits), regular, owned by
// this user, unchanged for at least olderThan and not locked (a TAtomicFile holds a lock on its
// temporary until it ends, which the system drops with a killed process). Returns how many were
// removed; errors are passed over.
std::size_t RemoveStaleTemporaries(const std::filesystem::path& target, std::chrono::seconds olderThan);

// The whole file in one call.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, bool sync = true,
                         std::optional<mode_t> mode = std::nullopt);
// The same, except that a target already holding exactly these bytes is left untouched (no write,
// no sync, its time stamps kept); true when the file was written.
bool WriteFileAtomicallyIfChanged(const std::filesystem::path& target, std::string_view bytes, bool sync = true,
                                  std::optional<mode_t> mode = std::nullopt);

}  // namespace cvp
