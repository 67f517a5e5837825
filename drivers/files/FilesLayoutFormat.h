// FilesLayoutFormat.h: the layout file "<class name>.layout".
//
// Beside each class file the store keeps the layout its records were
// written in, since a class file holds values only: a record can be read
// only in the order of the items that wrote it.  With the layout kept, a
// class whose declaration changed is refused with what changed, and an
// upgrade can carry its records over into the new layout by field name.
//
// Format: the text "KOVLAYOUT", the int32 number of items, the items in
// report order, the text "END", then the uint32 CRC-32 of every byte before
// it (FilesChecksum.h).  An item is one byte saying its kind (0 to 9 the
// attribute kinds in the handler's order: unsigned long, long, String, int,
// unsigned int, bool, float, double, Timestamp, Blob; 10 a one-end, 11 a
// many-end) followed by, for an attribute, its name (text) and for a String
// its maximum length (int32, 0 for none); for an association end, the
// association's name and the role (two texts).
//
// Decoding accepts only a whole, well-formed file that matches its
// checksum: a changed byte in a field's name is damage, never a layout the
// class no longer matches.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_LAYOUT_FORMAT_H
#define KOV_DRIVERS_FILES_FILES_LAYOUT_FORMAT_H

#include <drivers/files/FilesRecord.h>

#include <string>
#include <string_view>

namespace Kov {

// The suffix of a class's layout file.
inline constexpr const char* kFilesLayoutSuffix = ".layout";

std::string encodeLayout(const FLayout& aLayout);
bool decodeLayout(std::string_view aBytes, FLayout& aLayout, std::string& anError);

}  // namespace Kov

#endif
