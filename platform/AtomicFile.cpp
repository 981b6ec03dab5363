/*
 * Replaces a target by writing a temporary beside it, in one of a fixed set of slot names, and
 * renaming that over the target. A process-wide list guarded by a mutex records each owned
 * temporary, so that either its owner or the exit handler removes it, and a successful rename
 * takes it off the list. TAtomicFile must be committed after its last write; any failure on the
 * way closes the descriptor, removes the temporary and throws. An flock held on a file or folder
 * in use tells RemoveStaleTemporaries, which probes the same slot names, to leave it alone.
 */
#include "platform/AtomicFile.h"

#include "platform/FileError.h"
#include "platform/Utf8.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace cvp {

// The base class is initialised before the members, so reason is still whole when the message is
// built and is moved into FReason only afterwards.
EAtomicFileError::EAtomicFileError(const std::filesystem::path& target, std::string reason)
    : Exception("Cannot write \"" + target.string() + "\": " + reason), FTarget(target), FReason(std::move(reason)) {}

EAtomicFileError::EAtomicFileError(const std::filesystem::path& target, int error)
    : EAtomicFileError(target, std::strerror(error)) {
    FError = error;
}

// An FError of 0 marks a failure described by words alone; any other value is an errno and is
// worded from the number.
std::string EAtomicFileError::UserText() const {
    return FError != 0 ? CannotWriteText(FTarget, FError) : CannotWriteText(FTarget, FReason);
}

namespace {

constexpr std::string_view MarkHead = ".~cvp-";
constexpr std::string_view MarkTail = ".tmp";
constexpr std::size_t MarkRandom = 6;
constexpr std::size_t NameMax = NAME_MAX;

bool IsRandomChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Follows a symbolic link to the file behind it. The mask drops the file type bits and keeps
// set-id and sticky bits with the permissions; a target that cannot be examined for whatever
// reason counts as new.
mode_t ModeFor(const std::filesystem::path& target) {
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

// The name the marks of target's temporaries follow: target's own, or the target of the temporary
// target is; cut at a whole UTF-8 letter to leave the mark room within NAME_MAX.
std::string MarkBase(const std::filesystem::path& target) {
    std::string base = target.filename().string();
    const std::size_t mark = MarkHead.size() + MarkRandom + MarkTail.size();
    // The mark is 6 + 6 + 4 = 16 bytes. "a.txt.~cvp-000003.tmp" has 21, its last 16 match, and
    // "a.txt" remains. The comparison is strict, so a name that is nothing but a mark keeps it
    // instead of becoming empty.
    if (base.size() > mark) {
        const std::string_view tail = std::string_view(base).substr(base.size() - mark);
        if (tail.substr(0, MarkHead.size()) == MarkHead && tail.substr(tail.size() - MarkTail.size()) == MarkTail) {
            const std::string_view random = tail.substr(MarkHead.size(), MarkRandom);
            if (std::all_of(random.begin(), random.end(), IsRandomChar)) base.erase(base.size() - mark);
        }
    }
    const std::size_t room = NameMax - mark;
    base.erase(utf8::WholePrefix(base, room));
    return base;
}

// Pads with zeros to six places: slot 7 gives ".~cvp-000007.tmp". A slot of more than six digits
// would wrap the unsigned padding count, so slots must stay below 1000000.
std::string SlotMark(int slot) {
    std::string digits = std::to_string(slot);
    return std::string(MarkHead) + std::string(MarkRandom - digits.size(), '0') + digits + std::string(MarkTail);
}

}  // namespace

std::string MarkedTemporaryName(const std::filesystem::path& target, int slot) {
    return MarkBase(target) + SlotMark(slot);
}

int CreateMarkedTemporary(const std::filesystem::path& target, std::string& temporaryName, mode_t mode) {
    const std::filesystem::path folder = target.parent_path();
    const std::string base = MarkBase(target);
    for (int slot = 0; slot < MarkedTemporarySlots; ++slot) {
        temporaryName = (folder / (base + SlotMark(slot))).string();
        const int fd = ::open(temporaryName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        // Only a taken name leads on to the next slot. Another error, such as a missing folder or
        // no permission, is returned at once with errno as open left it.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Accepts letters as well as digits in the six places, so it is wider than the names SlotMark
// makes. The exact length is checked first, which keeps each substr below within the name.
bool IsMarkedTemporaryOf(const std::filesystem::path& target, std::string_view fileName) {
    const std::string base = MarkBase(target);
    if (base.empty() || fileName.size() != base.size() + MarkHead.size() + MarkRandom + MarkTail.size()) return false;
    if (fileName.substr(0, base.size()) != base || fileName.substr(base.size(), MarkHead.size()) != MarkHead ||
        fileName.substr(fileName.size() - MarkTail.size()) != MarkTail)
        return false;
    const std::string_view random = fileName.substr(base.size() + MarkHead.size(), MarkRandom);
    return std::all_of(random.begin(), random.end(), IsRandomChar);
}

namespace {

// The owned temporaries standing, each with the process that made it (a forked child's end leaves
// its parent's alone).
struct TOwnedList {
    // Held through the removal or rename itself, not just the map change, so that the exit handler
    // and an owner in another thread never work on the same entry at once.
    std::mutex Lock;
    std::map<std::uint64_t, std::pair<std::filesystem::path, pid_t>> Paths;
    // Starts at 1 because an id of 0 belongs to objects that own nothing.
    std::uint64_t Next = 1;
};

void RemoveOwnedAtExit();

TOwnedList& Owned() {
    // Never destroyed: the end of the process still finds it.
    static TOwnedList* list = [] {
        auto* made = new TOwnedList;
        // Registered once, when the list is first needed; a process that never owns a temporary
        // installs no handler.
        std::atexit(RemoveOwnedAtExit);
        return made;
    }();
    return *list;
}

// Runs on exit or a return from main, but not when a signal kills the process; what is left then
// is for RemoveStaleTemporaries. Errors go into ec because an exception must not leave an exit
// handler.
void RemoveOwnedAtExit() {
    TOwnedList& list = Owned();
    std::lock_guard g(list.Lock);
    const pid_t self = ::getpid();
    for (const auto& [id, entry] : list.Paths) {
        std::error_code ec;
        if (entry.second == self) std::filesystem::remove_all(entry.first, ec);
    }
    // An owner destroyed after this finds its id gone and skips the deletion, so it cannot remove
    // something made under the same name since.
    list.Paths.clear();
}

}  // namespace

TOwnedTemporary::TOwnedTemporary(std::filesystem::path path) : FPath(std::move(path)) {
    if (FPath.empty()) return;
    TOwnedList& list = Owned();
    std::lock_guard g(list.Lock);
    FId = list.Next++;
    list.Paths.emplace(FId, std::make_pair(FPath, ::getpid()));
}

// The list is keyed by id, not by object address, so a move only hands over the id and needs
// neither the lock nor a change to the list.
TOwnedTemporary::TOwnedTemporary(TOwnedTemporary&& other) noexcept
    : FPath(std::exchange(other.FPath, {})), FId(std::exchange(other.FId, 0)) {}

TOwnedTemporary& TOwnedTemporary::operator=(TOwnedTemporary&& other) noexcept {
    if (this != &other) {
        // What this object owned is deleted before it takes over the other; without the self
        // check, assigning an object to itself would delete its own temporary.
        Remove();
        FPath = std::exchange(other.FPath, {});
        FId = std::exchange(other.FId, 0);
    }
    return *this;
}

void TOwnedTemporary::Remove() {
    if (FPath.empty()) return;
    TOwnedList& list = Owned();
    std::lock_guard g(list.Lock);
    // not there: removed by the process's end already
    if (list.Paths.erase(FId) != 0) {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    FPath.clear();
    FId = 0;
}

// A failed rename returns before the entry is erased, so the temporary is still removed by its
// owner or at exit.
int TOwnedTemporary::RenameTo(const std::filesystem::path& target) {
    if (FPath.empty()) return ENOENT;
    TOwnedList& list = Owned();
    std::lock_guard g(list.Lock);
    if (::rename(FPath.c_str(), target.c_str()) != 0) return errno;
    list.Paths.erase(FId);
    FPath.clear();
    FId = 0;
    return 0;
}

TOwnedTemporary ReserveMarkedTemporary(const std::filesystem::path& target) {
    std::string name;
    const int fd = CreateMarkedTemporary(target, name);
    if (fd < 0) {
        // Saved at once, since building the exception may change errno.
        const int err = errno;
        throw EAtomicFileError(target, err);
    }
    TOwnedTemporary owned(name);
    // The file was created with 0600 less the umask; fchmod ignores the umask and gives the exact
    // bits. If it fails, the throw below destroys owned, which removes the file. No lock remains
    // after the close, so only a recent modification time keeps a clean-up away.
    const int err = ::fchmod(fd, ModeFor(target)) == 0 ? 0 : errno;
    ::close(fd);
    if (err != 0) throw EAtomicFileError(target, err);
    return owned;
}

TAtomicFile::TAtomicFile(std::filesystem::path target, std::optional<mode_t> mode) : FTarget(std::move(target)) {
    std::string name;
    FFd = CreateMarkedTemporary(FTarget, name);
    if (FFd < 0) Fail(errno);
    FTemp = TOwnedTemporary(name);
    // tells RemoveStaleTemporaries that the temporary is being written
    if (::flock(FFd, LOCK_EX | LOCK_NB) != 0) Fail(errno);
    if (::fchmod(FFd, mode ? *mode : ModeFor(FTarget)) != 0) Fail(errno);
}

TAtomicFile::~TAtomicFile() {
    if (FFd >= 0) ::close(FFd);
    FTemp.Remove();
}

// The constructor relies on this too: a constructor that throws does not run the destructor, so
// the descriptor must be closed here. err is taken by value, so the close and removal cannot alter
// the reason reported. Afterwards Write and Commit refuse with "the file is closed".
void TAtomicFile::Fail(int err) {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
    FTemp.Remove();
    throw EAtomicFileError(FTarget, err);
}

void TAtomicFile::Write(const void* data, std::size_t size) {
    if (FFd < 0) throw EAtomicFileError(FTarget, "the file is closed");
    const char* p = static_cast<const char*>(data);
    // write may take fewer bytes than asked: of 10 bytes it may take 4, and the loop goes on with
    // the other 6. An interrupted call is repeated; a result of 0 sets no errno and is reported as
    // EIO.
    while (size > 0) {
        const ssize_t n = ::write(FFd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : EIO);
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::StartFlush() {
    // A length of 0 means up to the end of the file. This only begins the write-out and does not
    // replace the fsync in Commit.
    if (FFd >= 0) (void)::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void TAtomicFile::Commit(bool sync) {
    if (FFd < 0) throw EAtomicFileError(FTarget, "the file is closed");
    // Must come before the rename, so that the target's name does not lead to bytes that have yet
    // to reach the disk.
    if (sync && ::fsync(FFd) != 0) Fail(errno);
    const int fd = FFd;
    // Cleared before the close, because Linux releases the descriptor even when close reports an
    // error, and Fail would otherwise close that number again.
    FFd = -1;
    if (::close(fd) != 0) Fail(errno);
    if (const int err = FTemp.RenameTo(FTarget)) Fail(err);
}

std::size_t RemoveStaleTemporaries(const std::filesystem::path& target, std::chrono::seconds olderThan) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::time_t before = std::time(nullptr) - static_cast<std::time_t>(olderThan.count());
    std::size_t removed = 0;
    for (int slot = 0; slot < MarkedTemporarySlots; ++slot) {
        const std::filesystem::path candidate = folder / MarkedTemporaryName(target, slot);
        // O_NONBLOCK keeps a FIFO in a slot from blocking the open, and O_NOFOLLOW makes a
        // symbolic link fail and be passed over.
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // The checks run on the open descriptor, and the lock is tried last, only on something
        // otherwise fit for removal. With olderThan of 10 s, an entry changed exactly 10 s ago
        // already qualifies.
        if (::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && st.st_uid == ::geteuid() &&
            st.st_mtime <= before && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            if (S_ISREG(st.st_mode) ? ::unlink(candidate.c_str()) == 0 : std::filesystem::remove_all(candidate, ec) > 0)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

TLockedFolder::TLockedFolder(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    for (int slot = 0; slot < MarkedTemporarySlots; ++slot) {
        const std::filesystem::path path = folder / MarkedTemporaryName(target, slot);
        // mkdir fails on a name that exists, whatever its kind, so it claims a slot as exclusively
        // as O_EXCL does for files.
        if (::mkdir(path.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            const int err = errno;
            throw EAtomicFileError(target, err);
        }
        FFolder = TOwnedTemporary(path);
        FFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // held while the folder is filled: a clean-up passes over it
        if (FFd < 0 || ::flock(FFd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (FFd >= 0) ::close(FFd);
            FFd = -1;
            FFolder.Remove();
            throw EAtomicFileError(target, err);
        }
        return;
    }
    throw EAtomicFileError(target, EEXIST);
}

TLockedFolder::~TLockedFolder() {
    // Removed while the lock is still held, so that a clean-up does not start on a folder half
    // deleted.
    FFolder.Remove();
    if (FFd >= 0) ::close(FFd);
}

std::string WriteFailureText(const std::filesystem::path& target, const std::exception& e) {
    if (const auto* write = dynamic_cast<const EAtomicFileError*>(&e)) return write->UserText();
    // Only codes of the generic category are errno values; a number from another category would be
    // worded as the wrong error, so those fall through to the exception's own text.
    if (const auto* system = dynamic_cast<const std::system_error*>(&e);
        system && system->code().category() == std::generic_category())
        return CannotWriteText(target, system->code().value());
    return CannotWriteText(target, std::string(e.what()));
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, bool sync,
                         std::optional<mode_t> mode) {
    TAtomicFile file(target, mode);
    file.Write(bytes);
    file.Commit(sync);
}

namespace {

// True when the regular file holds exactly these bytes (and, when asked, has these permission bits).
bool HoldsBytes(const std::filesystem::path& target, std::string_view bytes, std::optional<mode_t> mode) {
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == bytes.size() &&
                (!mode || (st.st_mode & 07777) == *mode);
    char buffer[16384];
    // 20000 bytes are compared as up to 16384 and then the rest. A file that shrinks meanwhile
    // gives a read of 0, which ends the loop as different; for empty bytes the loop does not run
    // and an empty regular file matches.
    for (std::size_t at = 0; same && at < bytes.size();) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, bytes.size() - at));
        if (n < 0 && errno == EINTR) continue;
        same = n > 0 && std::memcmp(buffer, bytes.data() + at, static_cast<std::size_t>(n)) == 0;
        if (same) at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return same;
}

}  // namespace

bool WriteFileAtomicallyIfChanged(const std::filesystem::path& target, std::string_view bytes, bool sync,
                                  std::optional<mode_t> mode) {
    // When a mode is given, a difference in permission bits alone also causes a full replacement.
    if (HoldsBytes(target, bytes, mode)) return false;
    WriteFileAtomically(target, bytes, sync, mode);
    return true;
}

}  // namespace cvp
