// StoreBytes.h: files of a store built by hand with their checksums right:
// journal entries around a body of any bytes (FilesJournalFormat.h),
// headers (FilesHeaderFormat.h) and files that end in their checksum
// (layouts, commit markers), and a journal made to go with its header.
#ifndef KOV_TESTS_DRIVERS_FILES_STORE_BYTES_H
#define KOV_TESTS_DRIVERS_FILES_STORE_BYTES_H

#include "Bytes.h"
#include "TempDirectory.h"

#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesJournalFormat.h>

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

// What a reader of the layout alone reads of aHeader (user, password
// field, next id, entries): the header as another program of the format
// writes it, or one of this library's cut back to the end of its entries.
inline std::string headerLayout(Kov::FilesHeader aHeader) {
    aHeader.sums.clear();
    const std::string checksummed = Kov::encodeHeader(aHeader);
    // The count of no file sums, "KOVCHECKSUM" and its NUL, the checksum.
    return checksummed.substr(0, checksummed.size() - 4 - 12 - 4);
}

// Makes every entry of the journal beside the header at aDatabase go on
// top of that header file, as if both were written together; false when
// either does not read.
inline bool rebaseJournal(const std::string& aDatabase) {
    Kov::FilesHeader header;
    Kov::FilesJournal journal;
    std::string error;
    if (!Kov::decodeHeader(readFile(aDatabase), header, error) ||
        !Kov::decodeJournal(readFile(aDatabase + ".journal"), journal, error)) {
        return false;
    }
    std::string bytes;
    for (Kov::FilesJournalEntry& entry : journal.entries) {
        entry.base = header.fileChecksum;
        std::string one;
        if (!Kov::encodeJournalEntry(entry, one, error)) return false;
        bytes += one;
    }
    writeFile(aDatabase + ".journal", bytes);
    return true;
}

// aBytes followed by their checksum.
inline std::string withChecksum(const std::string& aBytes) {
    return Bytes().raw(aBytes).i32(Kov::filesChecksum(aBytes)).str();
}

// A header of the layout aLayout (user, password field, next id, entries)
// with what this library writes after it: the class files' sums (aSums,
// their count first; none by default) and the checksum.
inline std::string checksummedHeader(const std::string& aLayout,
                                     const std::string& aSums = Bytes().i32(0).str()) {
    return withChecksum(Bytes().raw(aLayout).raw(aSums).text("KOVCHECKSUM").str());
}

// A class file's sum in a header: the class name, the file's size and
// CRC-32.
inline Bytes& fileSum(Bytes& aBytes, const std::string& aName, const std::string& aFile) {
    return aBytes.text(aName).u64(aFile.size()).i32(Kov::filesChecksum(aFile));
}

}  // namespace kovtest

#endif
