// FilesHeaderFormat.h: the header file "database.kov".
//
// In this order: the user (text), the password field (text), the next
// object id (int32), the number n of version entries (int32) and n entries,
// each a key (text: a model or class name, "_", and "MODEL" or "CLASS") and
// the recorded version (int32).  Entries are written in key order.
//
// Decoding accepts only a whole, well-formed header: anything cut off, a
// count larger than the bytes left can hold, or bytes after the last entry
// make it fail with a message.  An entry whose key repeats an earlier one
// replaces it.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_HEADER_FORMAT_H
#define KOV_DRIVERS_FILES_FILES_HEADER_FORMAT_H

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
};

std::string encodeHeader(const FilesHeader& aHeader);
bool decodeHeader(std::string_view aBytes, FilesHeader& aHeader, std::string& anError);

}  // namespace Kov

#endif
