// JournalBytes.h: journal entries built by hand, around a body of any
// bytes, with heads whose checksums are right (FilesJournalFormat.h).
#ifndef KOV_TESTS_DRIVERS_FILES_JOURNAL_BYTES_H
#define KOV_TESTS_DRIVERS_FILES_JOURNAL_BYTES_H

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

}  // namespace kovtest

#endif
