// FilesChecksum.cpp: the CRC-32 of the store's files, from ISA-L.
//
// The CRC-32 of zlib and gzip, computed by ISA-L's folding code (carry-less
// multiplication) rather than zlib's tables: five times as fast, so that
// summing a class file of a million objects on each load or write takes
// 6 ms instead of 30.
#include <drivers/files/FilesChecksum.h>

#include <drivers/files/FilesStream.h>

#include <isa-l/crc.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstdio>

namespace Kov {

namespace {

// ISA-L's AVX-512 code returns with the upper halves of the vector
// registers in use.  Until they are cleared, the processor runs the
// program's ordinary SSE code (memcpy, pairs of pointers moved at once)
// at a penalty: loading 100,000 objects after summing their class file
// took 55 ms instead of 42.  The clearing is the compiler's own intrinsic,
// in a function built for AVX, so that the compiler knows what it does to
// the registers; it is called only where the processor has AVX (one
// without has no such state, nor the instruction that clears it).
#if defined(__x86_64__)
__attribute__((target("avx"), noinline)) void clearUpperVectorStateWithAvx() {
    _mm256_zeroupper();
}
#endif

void clearUpperVectorState() {
#if defined(__x86_64__)
    static const bool hasAvx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    if (hasAvx) clearUpperVectorStateWithAvx();
#endif
}

}  // namespace

uint32_t filesChecksum(std::string_view aBytes) {
    return filesChecksum(0, aBytes);
}

uint32_t filesChecksum(uint32_t aSoFar, std::string_view aBytes) {
    // ISA-L takes its lengths as 64-bit: a whole class file in one call.
    const auto* bytes = reinterpret_cast<const unsigned char*>(aBytes.data());
    const uint32_t sum = ::crc32_gzip_refl(aSoFar, bytes, aBytes.size());
    clearUpperVectorState();
    return sum;
}

FilesFileSum filesFileSum(std::string_view aBytes) {
    FilesFileSum sum;
    sum.add(aBytes);
    return sum;
}

bool matchesFileSum(std::string_view aBytes, const FilesFileSum& aRecorded,
                    std::string& anError) {
    const FilesFileSum found = filesFileSum(aBytes);
    if (found == aRecorded) return true;
    char checksums[2][9];
    std::snprintf(checksums[0], sizeof checksums[0], "%08x", found.checksum);
    std::snprintf(checksums[1], sizeof checksums[1], "%08x", aRecorded.checksum);
    anError = "it is " + std::to_string(found.size) + " bytes with the checksum " +
              checksums[0] + ", where " + std::to_string(aRecorded.size) +
              " bytes with the checksum " + checksums[1] + " were written";
    return false;
}

bool bytesBeforeChecksum(std::string_view aBytes, std::string_view& aChecked,
                         std::string& anError) {
    if (aBytes.size() < 4) {
        anError = "it is cut off";
        return false;
    }
    const std::string_view checked = aBytes.substr(0, aBytes.size() - 4);
    FilesReader trailer(aBytes.substr(checked.size()));
    uint32_t checksum = 0;
    trailer.readUInt(checksum);
    if (filesChecksum(checked) != checksum) {
        anError = "it does not match its checksum";
        return false;
    }
    aChecked = checked;
    return true;
}

}  // namespace Kov
