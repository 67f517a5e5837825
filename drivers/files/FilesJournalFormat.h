// FilesJournalFormat.h: the commit journal "<header name>.journal".
//
// A commit that only changes records appends one entry to the journal and
// flushes it, instead of rewriting every class file it touches; the entries
// are folded into the class files and the header later.  The journal is a
// run of entries, each a head of 20 bytes and a body:
//   head:
//     4 bytes "KOVJ"
//     uint32  the entry's sequence number: 1 for the first entry of a
//             journal, one more for each next one
//     uint32  n, the length of the body
//     uint32  the CRC-32 of the body (FilesChecksum.h)
//     uint32  the CRC-32 of the 16 bytes of the head before it
//   body (n bytes):
//     uint32             the base: the checksum the header file ends in
//                        (FilesHeaderFormat.h), which names the class
//                        files, by their generations and file sums, that
//                        the entry goes on top of
//     int32 h, h bytes   what the commit changed in the header before it
//                        (a header change, FilesHeaderFormat.h)
//     int32 c            the number of classes the commit changed, then for
//                        each
//       text               the class name
//       int32 r, r bytes   its new and changed records, encoded as a class
//                          file of the class's stored layout
//                          (FilesClassFormat.h)
//       int32 d, d × uint32  the ids of its removed records
//
// The head's own checksum is what tells a damaged length from an append a
// crash cut short.  Only an append that never finished can leave bytes
// that are not a whole entry, and it is always the last thing in the file,
// after the last whole entry.  So the reader takes as such a tail, and
// ignores (the next commit cuts it off before it appends), only
//   - fewer bytes than a head, that begin as the next entry's head would
//     ("KOVJ" and its sequence number, as far as they go), or
//   - a whole head, with its checksum and sequence number right, whose body
//     runs past the end of the file, or
//   - zeros to the end of the file: the append's size reached the disk and
//     its bytes did not (some file systems leave that after a power loss).
// Everything else is damage, and decoding fails with a message that names
// the byte where the entry begins: a head that fails its checksum, an
// entry out of turn, a body that fails its checksum or is not well formed
// (also when it is the last entry), zeros followed by anything else.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_JOURNAL_FORMAT_H
#define KOV_DRIVERS_FILES_FILES_JOURNAL_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kov {

struct FilesJournalClass {
    std::string name;
    std::string records;  // class-file encoding of the new and changed records
    std::vector<uint32_t> removed;

    bool operator==(const FilesJournalClass&) const = default;
};

struct FilesJournalEntry {
    uint32_t sequence = 1;
    // The checksum of the header file it goes on top of.
    uint32_t base = 0;
    // The header change (FilesHeaderFormat.h).
    std::string header;
    std::vector<FilesJournalClass> classes;

    bool operator==(const FilesJournalEntry&) const = default;
};

struct FilesJournal {
    std::vector<FilesJournalEntry> entries;
    // The bytes taken by the whole entries; what follows is an unfinished
    // append.
    size_t completeLength = 0;
};

// The bytes of an entry's head.
inline constexpr size_t kFilesJournalHead = 20;

// One entry, head included, ready to append.  False, with a message, when a
// part is larger than an int32 can count.
bool encodeJournalEntry(const FilesJournalEntry& anEntry, std::string& aBytes,
                        std::string& anError);
// The whole entries of a journal.  False, with a message and aJournal
// untouched, when the journal is damaged.
bool decodeJournal(std::string_view aBytes, FilesJournal& aJournal, std::string& anError);
// The same for the bytes of a journal from anOffset on, where the entry
// numbered aFirstSequence is due: what was appended since the first
// anOffset bytes, aFirstSequence - 1 entries, were read.
// aTail.completeLength counts from anOffset; messages name the byte in the
// whole file.
bool decodeJournalTail(std::string_view aBytes, uint32_t aFirstSequence, uint64_t anOffset,
                       FilesJournal& aTail, std::string& anError);

}  // namespace Kov

#endif
