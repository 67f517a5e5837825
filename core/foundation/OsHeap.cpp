// OsHeap.cpp: the heap and transparent huge pages on Linux with glibc.
//
// Whether malloc is glibc's: the malloc every library's calls reach (the
// first definition in the process's search order) is compared with the one
// glibc defines.  Another allocator linked into the program or preloaded
// comes first, and so does AddressSanitizer's, which the program carries
// itself.
#include "core/foundation/OsHeap.h"

#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace Kov {

namespace {

constexpr std::size_t kDefaultHugePage = std::size_t{2} << 20;

// The variables through which glibc's malloc takes its settings from the
// environment, beside GLIBC_TUNABLES.
constexpr const char* kMallocVariables[] = {
    "MALLOC_ARENA_MAX",       "MALLOC_ARENA_TEST",   "MALLOC_CHECK_",
    "MALLOC_MMAP_MAX_",       "MALLOC_MMAP_THRESHOLD_", "MALLOC_PERTURB_",
    "MALLOC_TOP_PAD_",        "MALLOC_TRIM_THRESHOLD_"};

bool anyMallocVariable() {
    for (const char* name : kMallocVariables) {
        if (std::getenv(name) != nullptr) return true;
    }
    return false;
}

// Built with AddressSanitizer: its malloc serves the program, whichever
// library asks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool mallocIsGlibcs() {
    if (kSanitized) return false;
    void* libc = ::dlopen(LIBC_SO, RTLD_LAZY | RTLD_NOLOAD);
    if (libc == nullptr) return false;
    void* glibcs = ::dlsym(libc, "malloc");
    void* used = ::dlsym(RTLD_DEFAULT, "malloc");
    ::dlclose(libc);
    return glibcs != nullptr && glibcs == used;
}

// The first line of a file under /sys, empty when it cannot be read.
std::string_view firstLine(const char* aPath, char* aBuffer, std::size_t aSize) {
    FILE* file = std::fopen(aPath, "re");
    if (file == nullptr) return {};
    const bool read = std::fgets(aBuffer, static_cast<int>(aSize), file) != nullptr;
    std::fclose(file);
    return read ? std::string_view(aBuffer) : std::string_view();
}

HugePageMode hugePageMode() {
    char buffer[128];
    const std::string_view setting =
        firstLine("/sys/kernel/mm/transparent_hugepage/enabled", buffer, sizeof buffer);
    // The setting in force is the one in brackets.
    if (setting.find("[madvise]") != std::string_view::npos) return HugePageMode::OnRequest;
    if (setting.find("[always]") != std::string_view::npos) return HugePageMode::Always;
    if (setting.find("[never]") != std::string_view::npos) return HugePageMode::Never;
    return HugePageMode::Unknown;
}

}  // namespace

void osGatherHeapFacts(HeapFacts& aFacts) {
    aFacts.glibcTunables = std::getenv("GLIBC_TUNABLES");
    aFacts.mallocVariables = anyMallocVariable();
    aFacts.glibcMalloc = mallocIsGlibcs();
    aFacts.mode = hugePageMode();
    aFacts.disabledForProcess = ::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1;
}

std::size_t osHugePageSize() {
    char buffer[64];
    const std::string_view size =
        firstLine("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", buffer, sizeof buffer);
    const unsigned long long bytes = size.empty() ? 0 : std::strtoull(buffer, nullptr, 10);
    // A power of two of at least a page, or the usual size.
    if (bytes < 4096 || (bytes & (bytes - 1)) != 0) return kDefaultHugePage;
    return static_cast<std::size_t>(bytes);
}

std::size_t osPageSize() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::uintptr_t osHeapEnd() {
    return reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

void osAdviseHugePages(std::uintptr_t aFrom, std::uintptr_t aTo) {
    const std::uintptr_t page = osPageSize();
    const std::uintptr_t from = aFrom & ~(page - 1);
    const std::uintptr_t to = (aTo + page - 1) & ~(page - 1);
    if (to <= from) return;
    // Only advice: a range the kernel refuses keeps its pages as they are.
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void osWithdrawHugePages(std::uintptr_t aFrom, std::uintptr_t aTo) {
    const std::uintptr_t page = osPageSize();
    const std::uintptr_t from = aFrom & ~(page - 1);
    const std::uintptr_t to = aTo & ~(page - 1);
    if (to <= from) return;
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_NOHUGEPAGE);
}

void osMapNow(std::uintptr_t aFrom, std::uintptr_t aTo) {
    if (aTo <= aFrom) return;
    (void)::madvise(reinterpret_cast<void*>(aFrom), aTo - aFrom, MADV_POPULATE_WRITE);
}

void osSetHeapTopPad(std::size_t aBytes) {
    (void)::mallopt(M_TOP_PAD, static_cast<int>(aBytes));
}

}  // namespace Kov
