// FilesChecksum.h: the checksum every file of a flat-file store carries.
//
// The header, the layout files, the commit marker and each entry of the
// commit journal end (or, for a journal entry, begin) with the CRC-32 of
// their bytes, the polynomial of zlib and PNG, so that a damaged byte is
// told from a value that was written.  A class file carries none: it keeps
// the plain layout other programs of the format read, and is read strictly
// (FilesClassFormat.h).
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

// The bytes of a file that ends in the CRC-32 of every byte before it (a
// uint32, FilesStream.h), without that checksum, in aChecked.  False, with
// a message, when aBytes is too short to end in one or does not match it.
bool bytesBeforeChecksum(std::string_view aBytes, std::string_view& aChecked,
                         std::string& anError);

}  // namespace Kov

#endif
