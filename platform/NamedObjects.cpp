#include "platform/NamedObjects.h"

#include "platform/PercentEncode.h"

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <new>

namespace cvp {

std::string PosixObjectName(std::string_view name) { return "/cvp." + PercentEncode(name); }

// ---- shared memory ---------------------------------------------------------------------------

TNamedSharedMemory::~TNamedSharedMemory() { Close(); }

bool TNamedSharedMemory::Create(std::string_view name, std::size_t size) {
    if (FFd >= 0) {
        errno = EBUSY;
        return false;
    }
    std::string n = PosixObjectName(name);
    int fd = shm_open(n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        int e = errno;
        close(fd);
        shm_unlink(n.c_str());
        errno = e;
        return false;
    }
    FFd = fd;
    FSize = size;
    FReadOnly = false;
    return true;
}

bool TNamedSharedMemory::Open(std::string_view name, bool readOnly) {
    if (FFd >= 0) {
        errno = EBUSY;
        return false;
    }
    std::string n = PosixObjectName(name);
    int fd = shm_open(n.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st {};
    // Only an object of our own user is accepted.
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) {
        close(fd);
        errno = EACCES;
        return false;
    }
    FFd = fd;
    FSize = static_cast<std::size_t>(st.st_size);
    FReadOnly = readOnly;
    return true;
}

std::size_t TNamedSharedMemory::CurrentSize() const {
    struct stat st {};
    if (FFd < 0 || fstat(FFd, &st) != 0) return 0;
    return static_cast<std::size_t>(st.st_size);
}

void* TNamedSharedMemory::Map() {
    if (FView) return FView;
    if (FFd < 0 || FSize == 0) return nullptr;
    void* p = mmap(nullptr, FSize, FReadOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, FFd, 0);
    if (p == MAP_FAILED) return nullptr;
    FView = p;
    return FView;
}

void TNamedSharedMemory::Close() {
    if (FView) munmap(FView, FSize);
    FView = nullptr;
    if (FFd >= 0) close(FFd);
    FFd = -1;
    FSize = 0;
}

bool TNamedSharedMemory::Unlink(std::string_view name) { return shm_unlink(PosixObjectName(name).c_str()) == 0; }

// ---- mutex -----------------------------------------------------------------------------------

namespace {

constexpr uint32_t kMutexReady = 0x4D585244;  // set once the mutex is initialised (and held)

struct TMutexBlock {
    std::atomic<uint32_t> Ready;
    pthread_mutex_t Mutex;
};

TMutexBlock* Block(TNamedSharedMemory& memory) {
    if (memory.Size() < sizeof(TMutexBlock)) return nullptr;
    return static_cast<TMutexBlock*>(memory.Map());
}

}  // namespace

TNamedMutex::~TNamedMutex() { Close(); }

bool TNamedMutex::Create(std::string_view name, bool hold) {
    if (!FMemory.Create(name, sizeof(TMutexBlock))) {
        if (errno != EEXIST || IsHeld(name)) return false;
        // A leftover of a dead process: replace it.
        TNamedSharedMemory::Unlink(name);
        if (!FMemory.Create(name, sizeof(TMutexBlock))) return false;
    }
    TMutexBlock* b = Block(FMemory);
    if (!b) {
        FMemory.Close();
        TNamedSharedMemory::Unlink(name);
        return false;
    }
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    int rc = pthread_mutex_init(&b->Mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc == 0 && hold) rc = pthread_mutex_lock(&b->Mutex);
    if (rc != 0) {
        FMemory.Close();
        TNamedSharedMemory::Unlink(name);
        errno = rc;
        return false;
    }
    FHeld = hold;
    b->Ready.store(kMutexReady, std::memory_order_release);
    return true;
}

bool TNamedMutex::Open(std::string_view name) {
    if (!FMemory.Open(name)) return false;
    TMutexBlock* b = Block(FMemory);
    if (!b || b->Ready.load(std::memory_order_acquire) != kMutexReady) {
        FMemory.Close();
        errno = ENOENT;
        return false;
    }
    return true;
}

void TNamedMutex::Close() {
    if (FHeld) {
        if (TMutexBlock* b = Block(FMemory)) pthread_mutex_unlock(&b->Mutex);
        FHeld = false;
    }
    FMemory.Close();
}

bool TNamedMutex::IsHeld(std::string_view name) {
    TNamedSharedMemory memory;
    if (!memory.Open(name)) return false;
    TMutexBlock* b = Block(memory);
    if (!b || b->Ready.load(std::memory_order_acquire) != kMutexReady) return false;
    int rc = pthread_mutex_trylock(&b->Mutex);
    if (rc == EBUSY || rc == EDEADLK) return true;
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&b->Mutex);
        rc = 0;
    }
    if (rc == 0) pthread_mutex_unlock(&b->Mutex);
    return false;
}

// ---- semaphore -------------------------------------------------------------------------------

TNamedSemaphore::~TNamedSemaphore() { Close(); }

bool TNamedSemaphore::Create(std::string_view name) {
    if (FSem) {
        errno = EBUSY;
        return false;
    }
    sem_t* s = sem_open(PosixObjectName(name).c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (s == SEM_FAILED) return false;
    FSem = s;
    return true;
}

bool TNamedSemaphore::Open(std::string_view name) {
    if (FSem) {
        errno = EBUSY;
        return false;
    }
    sem_t* s = sem_open(PosixObjectName(name).c_str(), 0);
    if (s == SEM_FAILED) return false;
    FSem = s;
    return true;
}

void TNamedSemaphore::Close() {
    if (FSem) sem_close(static_cast<sem_t*>(FSem));
    FSem = nullptr;
}

void TNamedSemaphore::Post() {
    if (FSem) sem_post(static_cast<sem_t*>(FSem));  // EOVERFLOW: the waiter is woken anyway
}

void TNamedSemaphore::PostIfIdle() {
    if (!FSem) return;
    // Orders the caller's stores before the look at the count (the waiter takes counts with a
    // locked exchange, which orders its later loads after it).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int value = 0;
    if (sem_getvalue(static_cast<sem_t*>(FSem), &value) == 0 && value > 0) return;
    sem_post(static_cast<sem_t*>(FSem));
}

TNamedSemaphore::TWaitResult TNamedSemaphore::Wait(int timeoutMs) {
    if (!FSem) return wrError;
    auto* s = static_cast<sem_t*>(FSem);
    for (;;) {
        int rc;
        if (timeoutMs < 0) {
            rc = sem_wait(s);
        } else {
            timespec ts{};
            clock_gettime(CLOCK_REALTIME, &ts);
            long long ns = ts.tv_nsec + static_cast<long long>(timeoutMs % 1000) * 1000000LL;
            ts.tv_sec += timeoutMs / 1000 + ns / 1000000000LL;
            ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
            rc = sem_timedwait(s, &ts);
        }
        if (rc == 0) return wrSignaled;
        if (errno == EINTR) continue;
        return errno == ETIMEDOUT ? wrTimeout : wrError;
    }
}

void TNamedSemaphore::Drain() {
    if (!FSem) return;
    while (sem_trywait(static_cast<sem_t*>(FSem)) == 0) {}
}

bool TNamedSemaphore::Unlink(std::string_view name) { return sem_unlink(PosixObjectName(name).c_str()) == 0; }

}  // namespace cvp
