#include "engine/foundation/ObjectPool.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace cvp {

namespace {

// The head of every chunk; the objects follow it.
struct alignas(64) TChunk {
    // Before the chunk is retired: minus the objects freed; after: the objects still alive.
    std::atomic<std::int64_t> Balance{0};
    std::int64_t Allocated = 0;  // objects handed out (the owning thread only)
    std::size_t Used = 0;        // bytes handed out, the head included (the owning thread only)
    std::size_t Size = ChunkSize;
    TChunk* NextCached = nullptr;
};
constexpr std::size_t HeadSize = sizeof(TChunk);
constexpr std::size_t LargeSize = ChunkSize / 8;

std::mutex CacheLock;
TChunk* CacheHead = nullptr;
std::size_t CachedCount = 0;
std::atomic<std::size_t> ChunksInUse{0};

TChunk* NewChunk(std::size_t bytes) {
    if (bytes == ChunkSize) {
        std::lock_guard<std::mutex> g(CacheLock);
        if (TChunk* c = CacheHead) {
            CacheHead = c->NextCached;
            --CachedCount;
            c->~TChunk();
            ++ChunksInUse;
            c = new (c) TChunk;
            c->Used = HeadSize;
            return c;
        }
    }
    const std::size_t size = (bytes + ChunkSize - 1) / ChunkSize * ChunkSize;
    // Aligned to ChunkSize: an object finds its chunk by masking its address.
    void* m = std::aligned_alloc(ChunkSize, size);
    if (!m) throw std::bad_alloc();
    auto* c = new (m) TChunk;
    c->Size = size;
    c->Used = HeadSize;
    ++ChunksInUse;
    return c;
}

void Release(TChunk* c) {
    --ChunksInUse;
    if (c->Size == ChunkSize) {
        std::lock_guard<std::mutex> g(CacheLock);
        c->NextCached = CacheHead;
        CacheHead = c;
        ++CachedCount;
        return;
    }
    c->~TChunk();
    std::free(c);
}

// The owning thread is done with c: it goes as soon as its last object does.
void Retire(TChunk* c) {
    const std::int64_t n = c->Allocated;
    if (c->Balance.fetch_add(n, std::memory_order_acq_rel) + n == 0) Release(c);
}

thread_local TChunk* Current = nullptr;
thread_local bool ThreadGone = false;  // the thread is ending: each object gets a chunk of its own

struct TThreadChunk {
    ~TThreadChunk() {
        ThreadGone = true;
        if (Current) Retire(Current);
        Current = nullptr;
    }
    void Touch() {}
};
thread_local TThreadChunk ThreadChunk;

void* Own(std::size_t size) {
    TChunk* c = NewChunk(HeadSize + size);
    c->Used = HeadSize + size;
    c->Allocated = 1;
    void* p = reinterpret_cast<std::uint8_t*>(c) + HeadSize;
    Retire(c);
    return p;
}

}  // namespace

void* PoolAllocate(std::size_t size) {
    size = size == 0 ? 16 : (size + 15) & ~std::size_t{15};
    if (size > LargeSize || ThreadGone) return Own(size);
    TChunk* c = Current;
    if (!c || c->Used + size > ChunkSize) {
        if (c)
            Retire(c);
        else
            ThreadChunk.Touch();
        Current = nullptr;
        c = Current = NewChunk(ChunkSize);
        c->Used = HeadSize;
    }
    void* p = reinterpret_cast<std::uint8_t*>(c) + c->Used;
    c->Used += size;
    ++c->Allocated;
    return p;
}

void PoolFree(void* p) noexcept {
    if (!p) return;
    auto* c = reinterpret_cast<TChunk*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t{ChunkSize} - 1));
    if (c->Balance.fetch_sub(1, std::memory_order_acq_rel) == 1) Release(c);
}

TPoolUsage PoolUsage() {
    TPoolUsage u;
    u.Chunks = ChunksInUse.load();
    std::lock_guard<std::mutex> g(CacheLock);
    u.Cached = CachedCount;
    return u;
}

void PoolTrim() {
    TChunk* list = nullptr;
    {
        std::lock_guard<std::mutex> g(CacheLock);
        list = CacheHead;
        CacheHead = nullptr;
        CachedCount = 0;
    }
    while (list) {
        TChunk* next = list->NextCached;
        list->~TChunk();
        std::free(list);
        list = next;
    }
}

}  // namespace cvp
