// Tests of the pools of small blocks: sizes, reuse, growth across chunks,
// what the sanitizer sees of released blocks, and blocks shared between
// threads.
#include "core/foundation/BlockPool.h"
#include "core/foundation/SmallBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using Kov::BlockPool;

bool aligned16(const void* aBlock) { return reinterpret_cast<std::uintptr_t>(aBlock) % 16 == 0; }

TEST(BlockPool, RoundsTheBlockSizeUpToSixteenBytes) {
    const struct {
        std::size_t asked;
        std::size_t got;
    } cases[] = {{1, 16}, {8, 16}, {16, 16}, {17, 32}, {40, 48}, {104, 112}, {300, 304}};
    for (const auto& c : cases) {
        BlockPool pool(c.asked);
        EXPECT_EQ(pool.blockSize(), c.got) << c.asked;
        void* block = pool.allocate();
        EXPECT_TRUE(aligned16(block)) << c.asked;
        pool.release(block);
    }
}

// With 8-byte classes a block is 16-byte aligned whenever its size is a
// multiple of 16: an object's size is a multiple of its alignment.
TEST(BlockPool, EightByteClassesAlignAsTheirSizeAllows) {
    const struct {
        std::size_t asked;
        std::size_t got;
    } cases[] = {{1, 8}, {8, 8}, {9, 16}, {17, 24}, {104, 104}, {105, 112}};
    for (const auto& c : cases) {
        BlockPool pool(c.asked, 8);
        EXPECT_EQ(pool.blockSize(), c.got) << c.asked;
        std::vector<void*> blocks;
        for (int i = 0; i < 5; ++i) blocks.push_back(pool.allocate());
        for (void* block : blocks) {
            const std::size_t alignment = c.got % 16 == 0 ? 16 : 8;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << c.asked;
            pool.release(block);
        }
    }
}

// A pool tells its own blocks from others, so that a caller that may be
// handed foreign blocks gives those to the global heap instead.
TEST(BlockPool, HoldsOnlyWhatItsChunksContain) {
    BlockPool pool(48);
    std::vector<void*> mine;
    // Blocks from several chunks, which need not lie in address order.
    while (pool.chunkCount() < 4) mine.push_back(pool.allocate());
    for (void* block : {mine.front(), mine[mine.size() / 2], mine.back()}) EXPECT_TRUE(pool.holds(block));
    auto* last = static_cast<char*>(mine.back());
    EXPECT_TRUE(pool.holds(last + pool.blockSize() - 1));
    void* foreign = ::operator new(48);
    EXPECT_FALSE(pool.holds(foreign));
    int onTheStack = 0;
    EXPECT_FALSE(pool.holds(&onTheStack));
    for (void* block : mine) pool.release(block);
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_FALSE(pool.holds(last)) << "its chunk went back";
    EXPECT_TRUE(pool.holds(mine.front()));

    Kov::SharedBlockPool shared(48);
    void* block = shared.allocate();
    EXPECT_FALSE(shared.releaseIfHeld(foreign));
    EXPECT_TRUE(shared.releaseIfHeld(block));
    EXPECT_EQ(shared.allocate(), block) << "the released block is handed out again";
    shared.release(block);
    ::operator delete(foreign);
}

TEST(BlockPool, AReleasedBlockIsHandedOutAgainBeforeANewOne) {
    BlockPool pool(48);
    void* first = pool.allocate();
    void* second = pool.allocate();
    pool.release(first);
    EXPECT_EQ(pool.allocate(), first);
    pool.release(second);
    pool.release(first);
    // Last released, first handed out; no new chunk for either.
    EXPECT_EQ(pool.allocate(), first);
    EXPECT_EQ(pool.allocate(), second);
    EXPECT_EQ(pool.chunkCount(), 1u);
}

std::uintptr_t regionOf(const void* aBlock) {
    return reinterpret_cast<std::uintptr_t>(aBlock) / Kov::PoolRegions::kRegion;
}

// Fills every block with its own number and reads all back: blocks from
// any chunk are distinct, aligned and do not overlap.
TEST(BlockPool, GrowsBySlicesOfASharedRegionAfterASmallFirstOne) {
    constexpr std::size_t kSize = 112;
    Kov::PoolRegions regions;
    BlockPool pool(kSize, BlockPool::kLargestGranule, regions);
    std::vector<unsigned char*> blocks;
    // Enough blocks for the first chunk and seven slices.
    const std::size_t expectedReserved = BlockPool::kFirstChunk + 7 * BlockPool::kLaterChunk;
    while (pool.reservedBytes() < expectedReserved || pool.chunkCount() < 8) {
        auto* block = static_cast<unsigned char*>(pool.allocate());
        ASSERT_TRUE(aligned16(block));
        std::memset(block, static_cast<int>(blocks.size() % 251), kSize);
        blocks.push_back(block);
    }
    EXPECT_EQ(pool.chunkCount(), 8u);
    EXPECT_EQ(pool.reservedBytes(), expectedReserved);
    EXPECT_EQ(regions.regionsInUse(), 1u) << "seven slices fit one region";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t b = 0; b < kSize; ++b) {
            ASSERT_EQ(blocks[i][b], i % 251) << "block " << i << " byte " << b;
        }
    }
    EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(pool.liveBlocks(), blocks.size());
    for (std::size_t i = 1; i < blocks.size(); ++i) pool.release(blocks[i]);
    EXPECT_EQ(pool.chunkCount(), 8u) << "one block is still out";
    // The last block back: every chunk but the first goes, and the first
    // is carved again from its start.
    pool.release(blocks[0]);
    EXPECT_EQ(pool.liveBlocks(), 0u);
    EXPECT_EQ(pool.chunkCount(), 1u);
    EXPECT_EQ(pool.reservedBytes(), BlockPool::kFirstChunk);
    EXPECT_EQ(regions.regionsInUse(), 0u);
    EXPECT_EQ(regions.spareRegions(), 1u) << "a small pool lets its emptied region stay";
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(blocks[2])) << "the first chunk is held again";
    EXPECT_TRUE(__asan_address_is_poisoned(blocks.back())) << "its slice went back";
#endif
    EXPECT_EQ(pool.allocate(), blocks[0]);
    EXPECT_EQ(pool.allocate(), blocks[1]);
}

// Pools of different sizes cut their slices from one region, which stays
// while any of them holds a slice of it.  Emptied, it serves the next pool
// that grows; a pool that held many regions' worth lets none stay.
TEST(BlockPool, PoolsShareRegionsAndAnEmptiedOneServesTheNextPool) {
    auto fillPastFirstChunk = [](BlockPool& aPool, std::size_t aChunks) {
        std::vector<void*> blocks;
        while (aPool.chunkCount() < aChunks) blocks.push_back(aPool.allocate());
        return blocks;
    };
    Kov::PoolRegions regions;
    BlockPool small(64, BlockPool::kLargestGranule, regions);
    BlockPool large(200, BlockPool::kLargestGranule, regions);
    std::vector<void*> smallBlocks = fillPastFirstChunk(small, 3);
    std::vector<void*> largeBlocks = fillPastFirstChunk(large, 3);
    EXPECT_EQ(regionOf(smallBlocks.back()), regionOf(largeBlocks.back()));
    EXPECT_EQ(regions.regionsInUse(), 1u);
    for (void* block : smallBlocks) small.release(block);
    EXPECT_EQ(regions.regionsInUse(), 1u) << "the other pool still holds slices of it";
    EXPECT_EQ(regions.spareRegions(), 0u);
    std::memset(largeBlocks.back(), 1, large.blockSize());
    for (void* block : largeBlocks) large.release(block);
    EXPECT_EQ(regions.regionsInUse(), 0u);
    EXPECT_EQ(regions.spareRegions(), 1u);

    BlockPool next(48, BlockPool::kLargestGranule, regions);
    std::vector<void*> nextBlocks = fillPastFirstChunk(next, 2);
    EXPECT_EQ(regionOf(nextBlocks.back()), regionOf(largeBlocks.back())) << "the spare region is taken again";
    EXPECT_EQ(regions.spareRegions(), 0u);
    for (void* block : nextBlocks) next.release(block);

    // More than a few regions' worth: all of it goes back to the heap.
    BlockPool big(256, BlockPool::kLargestGranule, regions);
    std::vector<void*> bigBlocks;
    while (big.reservedBytes() <= BlockPool::kMostKeepingSpares) bigBlocks.push_back(big.allocate());
    EXPECT_GT(regions.regionsInUse(), Kov::PoolRegions::kSpareRegions);
    for (void* block : bigBlocks) big.release(block);
    EXPECT_EQ(regions.regionsInUse(), 0u);
    EXPECT_EQ(regions.spareRegions(), 0u);
}

// A block larger than a slice gets chunks of its own, never slices.
TEST(BlockPool, ABlockLargerThanASliceGetsChunksItFits) {
    Kov::PoolRegions regions;
    BlockPool pool(BlockPool::kLaterChunk + 16, BlockPool::kLargestGranule, regions);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 3; ++i) {
        blocks.push_back(static_cast<unsigned char*>(pool.allocate()));
        std::memset(blocks.back(), i + 1, pool.blockSize());
    }
    EXPECT_EQ(pool.chunkCount(), 3u);
    EXPECT_GE(pool.reservedBytes(), 3 * pool.blockSize());
    EXPECT_EQ(regions.regionsInUse(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(blocks[i][pool.blockSize() - 1], i + 1);
    for (unsigned char* block : blocks) pool.release(block);
    EXPECT_EQ(pool.chunkCount(), 1u);
}

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizer a block the pool holds is poisoned: a use after
// release is reported until the block is handed out again.
TEST(BlockPool, HeldBlocksArePoisonedForTheSanitizer) {
    BlockPool pool(40);
    auto* block = static_cast<char*>(pool.allocate());
    EXPECT_FALSE(__asan_region_is_poisoned(block, pool.blockSize()));
    // The rest of the chunk is not handed out yet.
    EXPECT_TRUE(__asan_address_is_poisoned(block + pool.blockSize()));
    pool.release(block);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + pool.blockSize() - 1));
    EXPECT_EQ(pool.allocate(), block);
    EXPECT_FALSE(__asan_region_is_poisoned(block, pool.blockSize()));
}

TEST(BlockPoolDeathTest, AUseAfterReleaseIsReported) {
    EXPECT_DEATH(
        {
            BlockPool pool(40);
            auto* block = static_cast<volatile char*>(pool.allocate());
            pool.release(const_cast<char*>(block));
            block[8] = 1;
        },
        "use-after-poison");
}
#endif

// Threads allocate, fill and release blocks of one shared pool, and hand
// half of theirs to another thread to release: no block is ever handed
// to two threads at once.
TEST(SharedBlockPool, ThreadsNeverShareABlock) {
    Kov::SharedBlockPool pool(64);
    constexpr int kThreads = 4;
    constexpr int kBlocks = 20000;
    std::vector<std::vector<void*>> handedOver(kThreads);
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::deque<unsigned char*> mine;
            for (int i = 0; i < kBlocks; ++i) {
                auto* block = static_cast<unsigned char*>(pool.allocate());
                std::memset(block, t + 1, 64);
                mine.push_back(block);
                if (i % 3 == 2) {
                    pool.release(mine.front());
                    mine.pop_front();
                }
            }
            for (unsigned char* block : mine) {
                for (int b = 0; b < 64; ++b) damaged[t] += block[b] != t + 1;
            }
            for (std::size_t i = 0; i < mine.size(); ++i) {
                if (i % 2 == 0) handedOver[t].push_back(mine[i]);
                else pool.release(mine[i]);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(damaged[t], 0) << "thread " << t;
        threads.emplace_back([&, t] {
            for (void* block : handedOver[(t + 1) % kThreads]) pool.release(block);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

TEST(SmallBlocks, ServesEverySizeWithAWritableAlignedBlock) {
    for (std::size_t size : {std::size_t{1}, std::size_t{40}, std::size_t{104},
                             Kov::SmallBlocks::kLargestPooled, Kov::SmallBlocks::kLargestPooled + 1,
                             std::size_t{4096}}) {
        for (auto family : {Kov::SmallBlocks::Family::Actions, Kov::SmallBlocks::Family::UndoSteps}) {
            auto* block = static_cast<unsigned char*>(Kov::SmallBlocks::allocate(family, size));
            EXPECT_TRUE(aligned16(block)) << size;
            std::memset(block, 0x5a, size);
            Kov::SmallBlocks::release(family, block, size);
        }
    }
    EXPECT_FALSE(Kov::SmallBlocks::pools(Kov::SmallBlocks::kLargestPooled + 1));
}

// Threads make and drop text blocks of a few sizes, keep some, and hand
// others to the next thread to release after they ended: a block kept by
// one thread for reuse is never handed to two holders at once.
TEST(SmallBlocks, TextBlocksKeptByThreadsAreNeverSharedOut) {
    using Kov::SmallBlocks::Family;
    constexpr int kThreads = 4;
    constexpr int kBlocks = 20000;
    const std::size_t sizes[] = {5, 16, 40, 200};
    struct Held {
        unsigned char* block;
        std::size_t size;
        unsigned char mark;
        int damage() const {
            int damaged = 0;
            for (std::size_t b = 0; b < size; ++b) damaged += block[b] != mark;
            return damaged;
        }
    };
    std::vector<std::vector<Held>> handedOver(kThreads);
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::deque<Held> mine;
            for (int i = 0; i < kBlocks; ++i) {
                const std::size_t size = sizes[i % 4];
                auto* block = static_cast<unsigned char*>(Kov::SmallBlocks::allocate(Family::Texts, size));
                const auto mark = static_cast<unsigned char>((t * kBlocks + i) % 251 + 1);
                std::memset(block, mark, size);
                mine.push_back({block, size, mark});
                // Most go at once, as temporaries do; one in three stays a while.
                if (i % 3 != 2) {
                    Held dropped = mine.back();
                    mine.pop_back();
                    damaged[t] += dropped.damage();
                    Kov::SmallBlocks::release(Family::Texts, dropped.block, dropped.size);
                }
            }
            for (const Held& held : mine) damaged[t] += held.damage();
            for (std::size_t i = 0; i < mine.size(); ++i) {
                if (i % 2 == 0) handedOver[t].push_back(mine[i]);
                else Kov::SmallBlocks::release(Family::Texts, mine[i].block, mine[i].size);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(damaged[t], 0) << "thread " << t;
        threads.emplace_back([&, t] {
            for (const Held& held : handedOver[(t + 1) % kThreads]) {
                Kov::SmallBlocks::release(Family::Texts, held.block, held.size);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
}

// Threads allocate from shards of their own; blocks released by another
// thread go back to the shard that handed them out, so that every shard
// empties and gives its slices back (with pooling off, as under the
// sanitizer, the regions are never touched).
TEST(SmallBlocks, BlocksReleasedOnAnotherThreadEmptyTheirOwnShards) {
    using Kov::SmallBlocks::Family;
    constexpr int kThreads = 4;
    constexpr std::size_t kSize = 104;
    constexpr int kBlocks = 30000;  // about 3 MB a thread: slices past the first chunk
    Kov::PoolRegions& regions = Kov::PoolRegions::shared();
    const std::size_t before = regions.regionsInUse();
    std::vector<std::vector<unsigned char*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kBlocks; ++i) {
                auto* block = static_cast<unsigned char*>(Kov::SmallBlocks::allocate(Family::Objects, kSize));
                std::memset(block, t + 1, kSize);
                made[t].push_back(block);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    int damaged = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (unsigned char* block : made[t]) damaged += block[0] != t + 1 || block[kSize - 1] != t + 1;
    }
    EXPECT_EQ(damaged, 0);
    if (Kov::SmallBlocks::pools(kSize)) {
        EXPECT_GT(regions.regionsInUse(), before);
    }
    for (int t = 0; t < kThreads; ++t) {
        for (unsigned char* block : made[t]) Kov::SmallBlocks::release(Family::Objects, block, kSize);
    }
    EXPECT_EQ(regions.regionsInUse(), before) << "every shard gave its slices back";
}

// A transaction's actions all go at its end while the objects made beside
// them stay: the actions cut their slices from regions of their own, so
// that they leave no free slices in the regions the objects keep.
TEST(SmallBlocks, ActionsLeaveNoHolesInTheRegionsObjectsKeep) {
    using Kov::SmallBlocks::Family;
    constexpr std::size_t kSize = 64;
    constexpr int kBlocks = 50000;  // about 3 MB of each: slices past the first chunks
    Kov::PoolRegions& shared = Kov::PoolRegions::shared();
    const std::size_t before = shared.slicesOut();
    std::vector<void*> objects;
    std::vector<void*> actions;
    for (int i = 0; i < kBlocks; ++i) {
        objects.push_back(Kov::SmallBlocks::allocate(Family::Objects, kSize));
        actions.push_back(Kov::SmallBlocks::allocate(Family::Actions, kSize));
    }
    const std::size_t withBoth = shared.slicesOut();
    if (Kov::SmallBlocks::pools(kSize)) {
        EXPECT_GT(withBoth, before);
    }
    for (void* block : actions) Kov::SmallBlocks::release(Family::Actions, block, kSize);
    EXPECT_EQ(shared.slicesOut(), withBoth) << "the actions took no slice of the objects' regions";
    for (void* block : objects) Kov::SmallBlocks::release(Family::Objects, block, kSize);
    EXPECT_EQ(shared.slicesOut(), before);
}

// Objects and texts take 8-byte classes; every block keeps its bytes while
// its neighbours of the same class are written, and a block from the
// global heap given to releaseAny goes back there, never into a pool.
TEST(SmallBlocks, ObjectsAndTextsTakeBlocksOfTheirSizeToTheByte) {
    using Kov::SmallBlocks::Family;
    for (auto family : {Family::Objects, Family::Texts}) {
        for (std::size_t size : {std::size_t{3}, std::size_t{15}, std::size_t{24}, std::size_t{104},
                                 Kov::SmallBlocks::kLargestPooled, Kov::SmallBlocks::kLargestPooled + 8}) {
            std::vector<unsigned char*> blocks;
            for (int i = 0; i < 64; ++i) {
                auto* block = static_cast<unsigned char*>(Kov::SmallBlocks::allocate(family, size));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (size % 16 == 0 ? 16 : 8), 0u) << size;
                std::memset(block, i + 1, size);
                blocks.push_back(block);
            }
            for (int i = 0; i < 64; ++i) {
                for (std::size_t b = 0; b < size; ++b) ASSERT_EQ(blocks[i][b], i + 1) << size;
            }
            for (unsigned char* block : blocks) Kov::SmallBlocks::releaseAny(family, block, size);
        }
    }
    void* foreign = ::operator new(104);
    Kov::SmallBlocks::releaseAny(Family::Objects, foreign, 104);
    for (int i = 0; i < 64; ++i) {
        void* block = Kov::SmallBlocks::allocate(Family::Objects, 104);
        EXPECT_NE(block, foreign) << "a foreign block went into the pool";
        Kov::SmallBlocks::release(Family::Objects, block, 104);
    }
}

}  // namespace
