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

// Fills every block with its own number and reads all back: blocks from
// any chunk are distinct, aligned and do not overlap.
TEST(BlockPool, GrowsByHugePageChunksAfterASmallFirstOne) {
    constexpr std::size_t kSize = 112;
    BlockPool pool(kSize);
    std::vector<unsigned char*> blocks;
    std::size_t expectedReserved = 0;
    std::size_t chunk = BlockPool::kFirstChunk;
    // Enough blocks for the first chunk and seven of 2M.
    for (int chunks = 0; chunks < 8; ++chunks) {
        expectedReserved += chunk;
        chunk = BlockPool::kLargestChunk;
    }
    while (pool.reservedBytes() < expectedReserved || pool.chunkCount() < 8) {
        auto* block = static_cast<unsigned char*>(pool.allocate());
        ASSERT_TRUE(aligned16(block));
        std::memset(block, static_cast<int>(blocks.size() % 251), kSize);
        blocks.push_back(block);
    }
    EXPECT_EQ(pool.chunkCount(), 8u);
    EXPECT_EQ(pool.reservedBytes(), expectedReserved);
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
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(blocks[2])) << "the first chunk is held again";
#endif
    EXPECT_EQ(pool.allocate(), blocks[0]);
    EXPECT_EQ(pool.allocate(), blocks[1]);
}

// A pool that empties gives its 2 MiB chunks back to a few kept for the
// process: the next pool to grow takes one of those, already mapped,
// instead of a new one.  Beyond the few kept, and from a pool that held
// many, chunks go back to the heap.
TEST(BlockPool, HugeChunksGivenBackServeTheNextPoolThatGrows) {
    auto fillPastFirstChunk = [](BlockPool& aPool, std::size_t aChunks) {
        std::vector<void*> blocks;
        while (aPool.chunkCount() < aChunks) blocks.push_back(aPool.allocate());
        return blocks;
    };
    std::vector<void*> kept;
    {
        BlockPool first(64);
        std::vector<void*> blocks = fillPastFirstChunk(first, 2);
        // The first block of the second chunk starts that chunk.
        char* huge = static_cast<char*>(blocks.back());
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(huge) % BlockPool::kLargestChunk, 0u);
        for (void* block : blocks) first.release(block);
        EXPECT_EQ(first.chunkCount(), 1u);
        EXPECT_GE(BlockPool::spareChunkCount(), 1u);

        BlockPool second(200);
        std::vector<void*> others = fillPastFirstChunk(second, 2);
        EXPECT_EQ(others.back(), huge) << "the spare chunk is taken again";
        std::memset(others.back(), 1, second.blockSize());
        for (void* block : others) second.release(block);
    }
    // Pools of a few huge chunks each leave no more than the few kept.
    {
        std::deque<BlockPool> moderate;
        std::vector<std::vector<void*>> blocks;
        for (int pools = 0; pools < 3; ++pools) {
            moderate.emplace_back(64);
            blocks.push_back(fillPastFirstChunk(moderate.back(), 3));
        }
        for (int pools = 0; pools < 3; ++pools) {
            for (void* block : blocks[pools]) moderate[pools].release(block);
        }
        EXPECT_EQ(BlockPool::spareChunkCount(), BlockPool::kSpareChunks);
    }
    // A pool that held more gives all of its memory back.
    BlockPool takesSpares(64);
    std::vector<void*> taken = fillPastFirstChunk(takesSpares, BlockPool::kSpareChunks + 1);
    EXPECT_EQ(BlockPool::spareChunkCount(), 0u);
    std::vector<void*> more = fillPastFirstChunk(takesSpares, BlockPool::kSpareChunks + 3);
    for (void* block : taken) takesSpares.release(block);
    for (void* block : more) takesSpares.release(block);
    EXPECT_EQ(takesSpares.chunkCount(), 1u);
    EXPECT_EQ(BlockPool::spareChunkCount(), 0u);
}

TEST(BlockPool, ABlockLargerThanTheFirstChunkGetsAChunkItFits) {
    BlockPool pool(BlockPool::kFirstChunk + 16);
    auto* block = static_cast<unsigned char*>(pool.allocate());
    std::memset(block, 7, pool.blockSize());
    EXPECT_GE(pool.reservedBytes(), pool.blockSize());
    pool.release(block);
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
