// Persistent objects take their memory from the library's pools: every form
// of new an application may write still gives a usable object of the right
// alignment, a block goes back where it came from whichever class's delete
// runs, and objects made on one thread may be deleted on another.
#include <db/lib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

using Kov::Class;
using Kov::Instance;

// An object whose payload is filled with one byte, so that a block handed
// out twice, or too small, shows as a changed payload.
template <std::size_t kPayload>
class Probe : public Instance {
public:
    explicit Probe(unsigned char aMark = 0) : Instance(nullptr) { std::memset(myPayload, aMark, kPayload); }
    bool holds(unsigned char aMark) const {
        for (unsigned char byte : myPayload) {
            if (byte != aMark) return false;
        }
        return true;
    }

private:
    unsigned char myPayload[kPayload];
};

using Small = Probe<40>;
// Beyond the largest pooled block.
using Large = Probe<400>;

struct alignas(64) Aligned : Probe<8> {};

// A derived class with an operator new of its own and no operator delete:
// its objects are deleted through Instance's.
class OwnNew : public Small {
public:
    static void* operator new(std::size_t aBytes) { return ::operator new(aBytes); }
};

std::uintptr_t addressOf(const void* anObject) { return reinterpret_cast<std::uintptr_t>(anObject); }

TEST(InstanceMemory, EveryFormOfNewGivesAUsableObject) {
    std::unique_ptr<Instance> plain(new Small(1));
    std::unique_ptr<Instance> large(new Large(2));
    std::unique_ptr<Instance> noThrow(new (std::nothrow) Small(3));
    std::unique_ptr<Instance> aligned(new Aligned);
    std::unique_ptr<Instance> alignedNoThrow(new (std::nothrow) Aligned);
    ASSERT_NE(noThrow, nullptr);
    ASSERT_NE(alignedNoThrow, nullptr);
    EXPECT_EQ(addressOf(aligned.get()) % 64, 0u);
    EXPECT_EQ(addressOf(alignedNoThrow.get()) % 64, 0u);
    EXPECT_EQ(addressOf(plain.get()) % alignof(Small), 0u);

    alignas(Small) unsigned char place[sizeof(Small)];
    auto* placed = new (place) Small(4);
    EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(place));

    auto* array = new Small[3];
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(array[i].holds(0));
    delete[] array;

    EXPECT_TRUE(static_cast<Small*>(plain.get())->holds(1));
    EXPECT_TRUE(static_cast<Large*>(large.get())->holds(2));
    EXPECT_TRUE(static_cast<Small*>(noThrow.get())->holds(3));
    EXPECT_TRUE(placed->holds(4));
    placed->~Small();
}

// A block from the global heap deleted through Instance's operator delete
// goes back to the heap: were it taken into the pool, the next object of
// its size would be handed that block.
TEST(InstanceMemory, ABlockFromElsewhereGoesBackToTheHeap) {
    // A block of Small's size waits in its pool, so that the objects made
    // below come from there and never from a new chunk.
    delete new Small;
    std::vector<std::uintptr_t> foreign;
    for (int i = 0; i < 8; ++i) {
        Instance* own = new OwnNew;
        foreign.push_back(addressOf(own));
        delete own;
        Instance* noThrow = new (std::nothrow) Small;
        foreign.push_back(addressOf(noThrow));
        delete noThrow;
    }
    for (int i = 0; i < 16; ++i) {
        Instance* pooled = new Small;
        for (std::uintptr_t address : foreign) EXPECT_NE(addressOf(pooled), address);
        delete pooled;
    }
}

// Many objects of two sizes, across the pools' chunk growth; half deleted on
// another thread, then made again: no object shares memory with another.
TEST(InstanceMemory, ObjectsMayBeDeletedOnAnotherThread) {
    constexpr int kObjects = 20000;
    std::vector<Instance*> made;
    for (int i = 0; i < kObjects; ++i) {
        const auto mark = static_cast<unsigned char>(i % 251 + 1);
        made.push_back(i % 2 == 0 ? static_cast<Instance*>(new Small(mark)) : new Probe<72>(mark));
    }
    std::vector<Instance*> handedOver;
    for (int i = 0; i < kObjects; i += 4) {
        handedOver.push_back(made[i]);
        handedOver.push_back(made[i + 1]);
        made[i] = made[i + 1] = nullptr;
    }
    std::thread([&handedOver] {
        for (Instance* object : handedOver) delete object;
    }).join();
    for (int i = 0; i < kObjects; i += 4) {
        made[i] = new Small(static_cast<unsigned char>(i % 251 + 1));
        made[i + 1] = new Probe<72>(static_cast<unsigned char>((i + 1) % 251 + 1));
    }
    for (int i = 0; i < kObjects; ++i) {
        const auto mark = static_cast<unsigned char>(i % 251 + 1);
        const bool intact = i % 2 == 0 ? static_cast<Small*>(made[i])->holds(mark)
                                       : static_cast<Probe<72>*>(made[i])->holds(mark);
        ASSERT_TRUE(intact) << "object " << i;
    }
    for (Instance* object : made) delete object;
}

}  // namespace
