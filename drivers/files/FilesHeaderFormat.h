// FilesHeaderFormat.h: the header file "database.kov".
//
// In this order: the user (text), the password field (text), the next
// object id (int32), the number n of entries (int32) and n entries, each a
// key (text) and a number (int32), written in key order.  An entry is
//   name + "_MODEL" or name + "_CLASS"   the recorded version of a model or
//                                        class;
//   class name + "_FILE"                 the generation of a class file: the
//                                        class file exists, and each commit
//                                        that replaces it counts one up.
// Every other key is kept as a version entry.  A store that holds any
// "_FILE" entry holds one for each of its class files, so a class file that
// is missing although its entry is there has been lost.  The "_FILE"
// entries are this library's own: a header written by another program of
// the format, which knows only the versions, has none at all.
//
// This library writes more after the entries, which a reader of the layout
// above never gets to: the file sum of each class file it wrote, and a
// checksum:
//   int32 m, then m times: text the class name, uint64 the size of its
//                          class file, uint32 the CRC-32 of the class file
//   text "KOVCHECKSUM", then uint32 the CRC-32 of every byte before it
//   (FilesChecksum.h).
// A class's file sum stands beside its "_FILE" generation (a class without
// one has none): a class file is read only when it is the file the header
// was written with.  A class file that another program of the format wrote
// has a generation and no file sum, and is read as it stands.
// A header that ends so must match its checksum; one that does not end so
// is a header of the layout alone, as another program of the format writes
// it.  A changed byte anywhere, the checksum's own included, is therefore
// refused: either the checksum does not match, or bytes follow the last
// entry.  (Whether a header without its checksum may stand where it is, is
// for its reader to say: FilesHeaderView.h.)
//
// Decoding accepts only a whole, well-formed header: anything cut off, a
// count larger than the bytes left can hold, bytes after the last entry
// (other than the checksum), or a checksum that does not match make it
// fail with a message.  An entry whose key repeats an earlier one replaces
// it.
//
// A header change says what a commit changed in a header, for the commit
// journal, so that its entries do not each carry the whole header (user
// and password verifier included): the next object id (int32), then the
// number n of entries (int32) and the n entries (key and number, as above,
// in key order) that were added or got another number.  It cannot say that
// the user or the password field changed, that an entry went, or that a
// file sum changed (only a commit that rewrites class files changes them,
// and it rewrites the header file too): a commit that changes the header so
// rewrites the header file instead.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_HEADER_FORMAT_H
#define KOV_DRIVERS_FILES_FILES_HEADER_FORMAT_H

#include <drivers/files/FilesChecksum.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Kov {

struct FilesHeader {
    std::string user;
    std::string passwordField;
    uint32_t nextObjectID = 1;
    std::map<std::string, int32_t> versions;
    // The generation of each class file, by class name.
    std::map<std::string, int32_t> files;
    // The file sum of each class file this library wrote, by class name.
    std::map<std::string, FilesFileSum> sums;
    // Whether it was read with a checksum: this library wrote it, and with
    // it the store's journal (FilesJournalFormat.h).  encodeHeader() always
    // writes one.
    bool checksummed = false;
    // The checksum the header file read ends in (0 without one).  The
    // journal's entries name by it the header file, and so the class files,
    // they go on top of; a header change leaves it as it is.
    uint32_t fileChecksum = 0;
};

// The key suffix of a class file's generation.
inline constexpr const char* kFilesGenerationSuffix = "_FILE";

std::string encodeHeader(const FilesHeader& aHeader);
bool decodeHeader(std::string_view aBytes, FilesHeader& aHeader, std::string& anError);

// The change from aBefore to anAfter; false when only the whole header can
// say it.
bool encodeHeaderChange(const FilesHeader& aBefore, const FilesHeader& anAfter,
                        std::string& aBytes);
// Puts a change onto aHeader.  False, with a message and aHeader untouched,
// when the change is not well formed.
bool applyHeaderChange(std::string_view aBytes, FilesHeader& aHeader, std::string& anError);

}  // namespace Kov

#endif
