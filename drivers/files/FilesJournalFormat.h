// FilesJournalFormat.h: the commit journal "<header name>.journal".
//
// A commit that only changes records appends one entry to the journal and
// flushes it, instead of rewriting every class file it touches; the entries
// are folded into the class files and the header later.  The journal is a
// run of entries, each
//   uint32 n         the length of the body
//   uint32 checksum  the CRC-32 of the body
//   body (n bytes):
//     text "KOVJOURNAL1" or "KOVJOURNAL2"
//     uint32         the entry's sequence number: 1 for the first entry of
//                    a journal, one more for each next one
//     int32 h, h bytes  after "KOVJOURNAL1" the whole header as the commit
//                       left it, after "KOVJOURNAL2" what the commit
//                       changed in the header before it (a header change,
//                       FilesHeaderFormat.h)
//     int32 c        the number of classes the commit changed, then for each
//       text         the class name
//       int32 r, r bytes  its new and changed records, encoded as a class
//                         file of the class's stored layout
//                         (FilesClassFormat.h)
//       int32 d, d × uint32  the ids of its removed records
//     text "END"
// The checksum is what tells a whole entry from one cut short: an entry
// whose length runs past the end of the file, whose length is too small
// for a body, or whose checksum does not match is the unfinished append of
// a commit that never returned, and it and everything after it are ignored
// (the next commit cuts them off before it appends).  An entry whose
// checksum matches but whose body is not well formed, or whose sequence
// number is not the next, is damage, and decoding fails with a message; so
// is a whole entry that fails its checksum with more bytes after it, since
// an unfinished append is always the last thing in the file.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_JOURNAL_FORMAT_H
#define KOV_DRIVERS_FILES_FILES_JOURNAL_FORMAT_H

#include <drivers/files/FilesChecksum.h>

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
    // The header-file encoding, or with headerChange a header change.
    std::string header;
    bool headerChange = false;
    std::vector<FilesJournalClass> classes;

    bool operator==(const FilesJournalEntry&) const = default;
};

struct FilesJournal {
    std::vector<FilesJournalEntry> entries;
    // The bytes taken by the whole entries; what follows is an unfinished
    // append.
    size_t completeLength = 0;
};

// One entry, length and checksum included, ready to append.  False, with a
// message, when a part is larger than an int32 can count.
bool encodeJournalEntry(const FilesJournalEntry& anEntry, std::string& aBytes,
                        std::string& anError);
// The whole entries of a journal.  False, with a message and aJournal
// untouched, when a whole entry is damaged.
bool decodeJournal(std::string_view aBytes, FilesJournal& aJournal, std::string& anError);
// The same for the bytes of a journal from anOffset on, where the entry
// numbered aFirstSequence is due: what was appended since the first
// anOffset bytes, aJournal.entries.size() + 1 entries, were read.
// aTail.completeLength counts from anOffset; messages name the byte in the
// whole file.
bool decodeJournalTail(std::string_view aBytes, uint32_t aFirstSequence, uint64_t anOffset,
                       FilesJournal& aTail, std::string& anError);

}  // namespace Kov

#endif
