#pragma once
// Named objects shared by the processes of one user, in place of named file mappings, mutexes and
// events: POSIX shared memory, process-shared robust mutexes kept in shared memory, and named
// semaphores. New objects are created exclusively (O_EXCL) with mode 0600, so no other user can open
// them and a leftover object is never taken for a new one. Names are free text; `PosixObjectName`
// turns them into the "/name" form the kernel accepts. Closing an object never removes its name:
// the owner of the protocol calls `Unlink` when no process needs the name any more.
#include <cstddef>
#include <string>
#include <string_view>

namespace cvp {

// "/cvp." followed by the name, every byte outside [A-Za-z0-9._-] written as %XX (so distinct names
// stay distinct).
std::string PosixObjectName(std::string_view name);

// A named shared memory object and its one mapping.
class TNamedSharedMemory {
public:
    TNamedSharedMemory() = default;
    ~TNamedSharedMemory();
    TNamedSharedMemory(const TNamedSharedMemory&) = delete;
    TNamedSharedMemory& operator=(const TNamedSharedMemory&) = delete;

    // Makes a new zero-filled object of size bytes; false when one of that name exists (errno EEXIST)
    // or creation fails.
    bool Create(std::string_view name, std::size_t size);
    // Opens an existing object; false when there is none (errno ENOENT) or it cannot be opened.
    bool Open(std::string_view name, bool readOnly = false);
    // Maps the whole object (once; later calls return the same view); null on failure.
    void* Map();
    void Close();
    bool IsOpen() const { return FFd >= 0; }
    // The size when opened or created.
    std::size_t Size() const { return FSize; }
    // The size the object has now (another process may have cut it); 0 when it cannot be asked.
    std::size_t CurrentSize() const;
    static bool Unlink(std::string_view name);

private:
    int FFd = -1;
    bool FReadOnly = false;
    std::size_t FSize = 0;
    void* FView = nullptr;
};

// A named mutex: a process-shared robust mutex in a small shared memory object. "Held" means some
// living process locked it with `Create(name, true)` and has not released it; a holder that dies
// releases it (the robust mutex reports the owner dead).
class TNamedMutex {
public:
    TNamedMutex() = default;
    ~TNamedMutex();  // releases a held mutex and closes (the name stays)
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    // Creates the mutex; when hold is set the calling thread locks it until `Close`.
    // A leftover object of that name whose holder is dead is replaced.
    bool Create(std::string_view name, bool hold);
    bool Open(std::string_view name);
    void Close();
    bool IsOpen() const { return FMemory.IsOpen(); }
    // Whether a mutex of that name exists and a living process holds it.
    static bool IsHeld(std::string_view name);
    static bool Unlink(std::string_view name) { return TNamedSharedMemory::Unlink(name); }

private:
    TNamedSharedMemory FMemory;
    bool FHeld = false;
};

// A named counting semaphore used as an event: `Post` wakes one waiter, `Wait` takes one count.
class TNamedSemaphore {
public:
    enum TWaitResult { wrSignaled, wrTimeout, wrError };

    TNamedSemaphore() = default;
    ~TNamedSemaphore();
    TNamedSemaphore(const TNamedSemaphore&) = delete;
    TNamedSemaphore& operator=(const TNamedSemaphore&) = delete;

    // A new semaphore with count 0; false when the name exists (errno EEXIST) or creation fails.
    bool Create(std::string_view name);
    bool Open(std::string_view name);
    void Close();
    bool IsOpen() const { return FSem != nullptr; }
    void Post();
    // Posts only when no count is pending (a waiter that has a count to take wakes anyway): the
    // writer of an event after every record wakes a sleeping reader without a post per record.
    // Everything stored before the call is seen by the waiter that takes the pending count.
    void PostIfIdle();
    // Waits up to timeoutMs (negative: without limit) for a count and takes it.
    TWaitResult Wait(int timeoutMs);
    // Takes every count there is at once (the "reset" of an event).
    void Drain();
    static bool Unlink(std::string_view name);

private:
    void* FSem = nullptr;  // sem_t*
};

}  // namespace cvp
