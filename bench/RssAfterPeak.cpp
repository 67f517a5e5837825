// RssAfterPeak.cpp: kov-rss-after-peak, whether the process's resident
// memory falls back after a peak of texts.
//
// An application that reads a large batch and keeps a little of it should
// not stay at the size of the batch.  The program makes 2,000,000 texts
// (the library's String, one heap block each), keeps one in a thousand,
// releases the rest and prints the resident size (VmRSS) at the start, at
// the peak, after the release and after glibc's malloc_trim(0), which hands
// free pages inside the heap back to the kernel.  Each text is followed by
// the look at the heap that the engine takes after each object it makes
// (HeapPages::afterAllocating), so the heap is advised as the engine's
// work would have it.  Given a number of seconds, it waits that long after
// the trim and prints the resident size again: the kernel's khugepaged,
// which fills huge pages in where the heap is advised, works on its own
// schedule.  Run it as built, with KOV_HUGE_PAGES=on, with GLIBC_TUNABLES
// or with another allocator preloaded, to compare heaps:
//   build-bench/bin/kov-rss-after-peak [seconds]
#include <db/HeapPages.h>
#include <db/String.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kTexts = 2000000;
constexpr int kKeptEvery = 1000;

// The resident size of this process, in MB (VmRSS of /proc/self/status).
double residentMegabytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    long kilobytes = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) break;
    }
    std::fclose(status);
    return static_cast<double>(kilobytes) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int wait = argc > 1 ? std::atoi(argv[1]) : 0;
    const double start = residentMegabytes();
    std::vector<Kov::String> kept;
    kept.reserve(kTexts / kKeptEvery);
    double peak = 0;
    {
        std::vector<Kov::String> texts;
        texts.reserve(kTexts);
        char text[64];
        for (int i = 0; i < kTexts; ++i) {
            std::snprintf(text, sizeof text, "customer %07d, Main Street %d", i, i % 977);
            texts.emplace_back(text);
            Kov::HeapPages::afterAllocating(static_cast<const char*>(texts.back()));
        }
        for (int i = 0; i < kTexts; i += kKeptEvery) kept.push_back(texts[i]);
        peak = residentMegabytes();
    }
    const double released = residentMegabytes();
    ::malloc_trim(0);
    const double trimmed = residentMegabytes();
    std::printf("texts made: %d, kept: %zu\n", kTexts, kept.size());
    std::printf("resident MB: start %.1f, peak %.1f, after release %.1f, after malloc_trim %.1f\n",
                start, peak, released, trimmed);
    if (wait > 0) {
        std::fflush(stdout);
        ::sleep(static_cast<unsigned>(wait));
        std::printf("resident MB %d s later: %.1f\n", wait, residentMegabytes());
    }
    std::printf("the library acted on the heap: %s\n", Kov::HeapPages::active() ? "yes" : "no");
    return 0;
}
