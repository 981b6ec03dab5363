/*
 * Tests the pool allocator through its free functions and through a pooled base class, by looking
 * at block contents and at the chunk counts that PoolUsage reports. MakeBlocks fills each block
 * with a single byte value, and ExpectIntact later finds a block whose bytes were changed by a
 * write to another. The tests that count chunks call PoolTrim first and compare with the usage
 * taken right after it, so chunks cached by earlier tests don't distort the result.
 */
#include "engine/foundation/ObjectPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace cvp {
namespace {

struct TBlock {
    void* P;
    std::size_t Size;
    std::uint8_t Fill;
};

// Every block keeps its own bytes: no two blocks overlap.
void ExpectIntact(const std::vector<TBlock>& blocks) {
    for (const TBlock& b : blocks) {
        const auto* p = static_cast<const std::uint8_t*>(b.P);
        for (std::size_t i = 0; i < b.Size; ++i)
            if (p[i] != b.Fill) {
                ADD_FAILURE() << "block of " << b.Size << " bytes changed at " << i;
                return;
            }
    }
}

// The list owns nothing: the caller has to pass each P to PoolFree.
std::vector<TBlock> MakeBlocks(int rounds, std::uint8_t salt) {
    std::vector<TBlock> blocks;
    // 16 and 17 lie on either side of the alignment step, ChunkSize / 8 is paired with the size
    // just above it, and the last block is larger than a whole chunk.
    const std::size_t sizes[] = {1, 8, 16, 17, 100, 146, 300, 540, ChunkSize / 8, ChunkSize / 8 + 1, ChunkSize * 2};
    for (int round = 0; round < rounds; ++round)
        for (std::size_t size : sizes) {
            void* p = PoolAllocate(size);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
            // 7 shares no factor with 256, so a fill comes back only after 256 blocks. With salt 1
            // the first fills are 1, 8 and 15.
            const auto fill = static_cast<std::uint8_t>(blocks.size() * 7 + salt);
            std::memset(p, fill, size);
            blocks.push_back({p, size, fill});
        }
    return blocks;
}

TEST(ObjectPool, BlocksAreAlignedApartAndKeepTheirBytes) {
    std::vector<TBlock> blocks = MakeBlocks(60, 1);
    ExpectIntact(blocks);
    // Every other block freed: the rest keep their bytes, also when new blocks come after them.
    std::vector<TBlock> kept;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (i % 2)
            PoolFree(blocks[i].P);
        else
            kept.push_back(blocks[i]);
    for (const TBlock& b : MakeBlocks(20, 5)) kept.push_back(b);
    ExpectIntact(kept);
    for (const TBlock& b : kept) PoolFree(b.P);
}

TEST(ObjectPool, ChunksGoWhenTheirObjectsDoAndAreTakenAgain) {
    PoolTrim();
    const TPoolUsage before = PoolUsage();
    constexpr std::size_t size = 144;
    std::vector<void*> blocks;
    // The division comes first, so this is twenty times the most blocks one chunk can hold.
    for (std::size_t i = 0; i < ChunkSize / size * 20; ++i) blocks.push_back(PoolAllocate(size));
    EXPECT_GE(PoolUsage().Chunks, before.Chunks + 19);
    // One object keeps its chunk; the others' chunks go to the cache, except the current one.
    void* survivor = blocks[blocks.size() / 2];
    for (void* p : blocks)
        if (p != survivor) PoolFree(p);
    TPoolUsage after = PoolUsage();
    EXPECT_LE(after.Chunks, before.Chunks + 3);
    EXPECT_GE(after.Cached, 17u);
    // New objects take the cached chunks before any new one.
    const std::size_t chunksNow = after.Chunks + after.Cached;
    // The survivor has index ChunkSize / size * 10, just past this loop, so its pointer isn't
    // overwritten; the slots reused here were all freed above.
    for (std::size_t i = 0; i < ChunkSize / size * 10; ++i) blocks[i] = PoolAllocate(size);
    EXPECT_EQ(PoolUsage().Chunks + PoolUsage().Cached, chunksNow);
    for (std::size_t i = 0; i < ChunkSize / size * 10; ++i) PoolFree(blocks[i]);
    PoolFree(survivor);
    PoolTrim();
    after = PoolUsage();
    EXPECT_EQ(after.Cached, 0u);
    EXPECT_LE(after.Chunks, before.Chunks + 1);
}

// The virtual destructor makes a delete through a TSmall pointer destroy and free the whole
// TLarger.
struct TSmall : TPooledObject {
    virtual ~TSmall() = default;
    std::uint64_t A = 1;
};
struct TLarger : TSmall {
    std::uint8_t More[400] = {};
};

TEST(ObjectPool, DeleteThroughTheBaseFreesTheDerivedObject) {
    PoolTrim();
    const TPoolUsage before = PoolUsage();
    std::vector<std::unique_ptr<TSmall>> objects;
    for (int i = 0; i < 5000; ++i) {
        objects.push_back(std::make_unique<TSmall>());
        objects.push_back(std::make_unique<TLarger>());
    }
    EXPECT_GE(PoolUsage().Chunks, before.Chunks + 5);
    objects.clear();
    EXPECT_LE(PoolUsage().Chunks, before.Chunks + 1);
}

TEST(ObjectPool, ObjectsMadeOnOneThreadAreFreedOnAnother) {
    PoolTrim();
    const TPoolUsage before = PoolUsage();
    constexpr int threads = 4, count = 20000;
    // One list per thread, all in place before the threads start: each worker appends only to its
    // own, so no lock is needed.
    std::vector<std::vector<TBlock>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &made] {
            for (int i = 0; i < count; ++i) {
                const std::size_t size = 16 + (i % 40) * 8;
                void* p = PoolAllocate(size);
                // Thread 0 uses fills 0 to 49 and thread 3 uses 150 to 199, so a write from
                // another thread can't leave a matching byte.
                const auto fill = static_cast<std::uint8_t>(t * 50 + i % 50);
                std::memset(p, fill, size);
                made[static_cast<std::size_t>(t)].push_back({p, size, fill});
            }
        });
    for (std::thread& w : workers) w.join();
    for (const auto& m : made) ExpectIntact(m);
    workers.clear();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &made] {
            // Index 3 takes the list of index 0: no worker frees the list made under its own
            // index.
            for (const TBlock& b : made[static_cast<std::size_t>((t + 1) % threads)]) PoolFree(b.P);
        });
    for (std::thread& w : workers) w.join();
    // The makers ended, so their chunks were retired; every chunk went with its last object.
    EXPECT_EQ(PoolUsage().Chunks, before.Chunks);
}

}  // namespace
}  // namespace cvp
