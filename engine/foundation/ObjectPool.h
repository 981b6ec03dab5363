#pragma once
// Bulk storage for the many small objects of a drawing (elements and their geometries).
// Each thread hands out objects one after the other from its current chunk of ChunkSize bytes:
// no per-object header and no lock, and the objects made together (a line, its geometry, the
// next line) lie together as they are read. A freed object only counts down its chunk; a chunk
// goes once the thread has moved on from it and all its objects are freed, into a cache of
// chunks that the next objects take again without new page faults. PoolTrim hands the cached
// chunks back to the C heap. Objects larger than a chunk's eighth get a chunk of their own.
// Objects may be freed on any thread.
//
// A class takes part by deriving from TPooledObject: new and delete of the class and of every
// kind derived from it go through the pool (the virtual destructor hands the dynamic size to
// the sized delete).
#include <cstddef>
#include <cstdint>

namespace cvp {

inline constexpr std::size_t ChunkSize = std::size_t{256} << 10;

// Size bytes, 16-aligned; raises std::bad_alloc when the system has no memory.
void* PoolAllocate(std::size_t size);
// Frees p of PoolAllocate; any thread.
void PoolFree(void* p) noexcept;

// What the pool holds now: chunks in use (the threads' current ones included) and chunks
// cached for reuse.
struct TPoolUsage {
    std::size_t Chunks = 0;
    std::size_t Cached = 0;
};
TPoolUsage PoolUsage();
// The cached chunks go back to the C heap.
void PoolTrim();

class TPooledObject {
public:
    static void* operator new(std::size_t size) { return PoolAllocate(size); }
    static void operator delete(void* p) noexcept { PoolFree(p); }
};

}  // namespace cvp
