// FilesChecksum.h: the checksum every file of a flat-file store carries.
//
// The header, the layout files, the commit marker and each entry of the
// commit journal end (or, for a journal entry, begin) with the CRC-32 of
// their bytes, the polynomial of zlib and PNG, so that a damaged byte is
// told from a value that was written.  A class file carries none in
// itself: it keeps the plain layout other programs of the format read.  Its
// size and CRC-32 (a file sum) are recorded in the header instead, whenever
// this library writes it, and checked whenever it is read
// (FilesHeaderFormat.h).
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_CHECKSUM_H
#define KOV_DRIVERS_FILES_FILES_CHECKSUM_H

#include <cstdint>
#include <string>
#include <string_view>

namespace Kov {

// The CRC-32 of aBytes: 0xCBF43926 for "123456789", 0 for nothing.
uint32_t filesChecksum(std::string_view aBytes);
// The CRC-32 of the bytes of aSoFar's followed by aBytes.
uint32_t filesChecksum(uint32_t aSoFar, std::string_view aBytes);

// A whole file's size and CRC-32.
struct FilesFileSum {
    uint64_t size = 0;
    uint32_t checksum = 0;

    bool operator==(const FilesFileSum&) const = default;
    // Takes in the next bytes of the file.
    void add(std::string_view aBytes) {
        size += aBytes.size();
        checksum = filesChecksum(checksum, aBytes);
    }
};

FilesFileSum filesFileSum(std::string_view aBytes);
// Whether aBytes are the file aRecorded describes; false, with a message
// saying how they differ, when not.
bool matchesFileSum(std::string_view aBytes, const FilesFileSum& aRecorded,
                    std::string& anError);

// The bytes of a file that ends in the CRC-32 of every byte before it (a
// uint32, FilesStream.h), without that checksum, in aChecked.  False, with
// a message, when aBytes is too short to end in one or does not match it.
bool bytesBeforeChecksum(std::string_view aBytes, std::string_view& aChecked,
                         std::string& anError);

}  // namespace Kov

#endif
