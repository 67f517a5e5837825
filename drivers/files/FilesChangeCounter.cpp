// FilesChangeCounter.cpp: mapping the count file, and moving the count
// around a change (why each step is safe: FilesChangeCounter.h).
#include <drivers/files/FilesChangeCounter.h>

#include <cstring>

namespace Kov {

namespace {

constexpr char kMark[8] = {'K', 'O', 'V', 'C', 'O', 'U', 'N', 'T'};

}  // namespace

void FilesChangeCounter::map(bool aMend) {
    std::string ignored;
    if (!myFileSystem.mapShared(myPath, kBytes, aMend, myMapping, ignored) ||
        myMapping.address == nullptr) {
        unmap();
        return;
    }
    char* bytes = static_cast<char*>(myMapping.address);
    if (std::memcmp(bytes, kMark, sizeof kMark) != 0) {
        if (!aMend) {
            unmap();
            return;
        }
        // Under the exclusive lock no program of this build reads an
        // unmarked file; the count after the mark stays as it is.  No
        // program reserved ids in it.
        std::memcpy(bytes, kMark, sizeof kMark);
        std::memset(bytes + sizeof kMark + sizeof(uint64_t), 0, sizeof(uint64_t));
    }
    myCount = reinterpret_cast<uint64_t*>(bytes + sizeof kMark);
}

void FilesChangeCounter::unmap() {
    myFileSystem.unmapShared(myMapping);
    myCount = nullptr;
    myChanging = false;
}

bool FilesChangeCounter::named() {
    FileStamp now;
    return myFileSystem.stampHeld(myMapping.handle, now) && now.links > 0;
}

void FilesChangeCounter::store(uint64_t aCount) {
    std::atomic_ref<uint64_t>(*myCount).store(aCount, std::memory_order_seq_cst);
    // Before any file operation that follows: a reader that sees the
    // change in a file must see the count that announced it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void FilesChangeCounter::beginChange(bool aMayCreate) {
    myChanging = false;
    uint64_t carried = 0;
    if (myCount != nullptr && !named()) {
        // Odd for good: whoever still maps this file goes to the files.
        uint64_t count = 0;
        read(count);
        reservedEnd(carried);
        store((count + 1) | 1);
        unmap();
    }
    if (myCount == nullptr) map(aMayCreate);
    if (myCount == nullptr) return;
    uint64_t end = 0;
    if (carried != 0 && reservedEnd(end) && end < carried) setReservedEnd(carried);
    uint64_t count = 0;
    read(count);
    // Above any count seen, even when a killed writer left it odd.
    myOdd = (count + 1) | 1;
    store(myOdd);
    myChanging = true;
}

void FilesChangeCounter::endChange() {
    if (!myChanging || myCount == nullptr) return;
    myChanging = false;
    store(myOdd + 1);
}

void FilesChangeCounter::attach() {
    uint64_t count = 0;
    if (read(count)) {
        // Odd under a shared lock: a writer was killed, or the file was
        // left for good; only the second needs another file.
        if ((count & 1) == 0 || named()) return;
        unmap();
    }
    map(false);
}

}  // namespace Kov
