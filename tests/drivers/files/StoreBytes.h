// StoreBytes.h: files of a store built by hand with their checksums right:
// journal entries around a body of any bytes (FilesJournalFormat.h),
// headers (FilesHeaderFormat.h) and files that end in their checksum
// (layouts, commit markers).
#ifndef KOV_TESTS_DRIVERS_FILES_STORE_BYTES_H
#define KOV_TESTS_DRIVERS_FILES_STORE_BYTES_H

#include "Bytes.h"

#include <drivers/files/FilesChecksum.h>

#include <cstdint>
#include <string>

namespace kovtest {

// The entry numbered aSequence whose body is aBody.
inline std::string journalEntryAround(uint32_t aSequence, const std::string& aBody) {
    const std::string head = Bytes()
                                 .raw("KOVJ")
                                 .i32(aSequence)
                                 .i32(static_cast<uint32_t>(aBody.size()))
                                 .i32(Kov::filesChecksum(aBody))
                                 .str();
    return Bytes().raw(head).i32(Kov::filesChecksum(head)).raw(aBody).str();
}

// aBytes followed by their checksum.
inline std::string withChecksum(const std::string& aBytes) {
    return Bytes().raw(aBytes).i32(Kov::filesChecksum(aBytes)).str();
}

// A header of the layout aLayout (user, password field, next id, entries)
// with the checksum this library writes after it.
inline std::string checksummedHeader(const std::string& aLayout) {
    return withChecksum(Bytes().raw(aLayout).text("KOVCHECKSUM").str());
}

}  // namespace kovtest

#endif
