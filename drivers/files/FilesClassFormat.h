// FilesClassFormat.h: the class file "<class name>.cls".
//
// A class file is the int32 number of records followed by the records.  A
// record holds one value per item of the class's layout, in layout order,
// with nothing between them:
//   unsigned long, long, int, unsigned int   int32
//   float, double, bool                      their encodings (FilesStream.h)
//   String (maximum length m)                int32 n, n bytes, a NUL; n is
//                                            the length, cut to at most m
//                                            bytes at a character boundary
//                                            when m is not 0 (FilesTextCut.h)
//   Timestamp                                int32 days, int32 seconds
//   Blob                                     int32 size, that many bytes
//   one-end                                  int32 partner id, 0 for none
//   many-end                                 int32 per partner, then int32 0
//
// Decoding accepts only a whole, well-formed file: a count larger than the
// bytes left can hold, a value cut off by the end of the file, a negative
// length or size, a bool byte other than 0 or 1, a many-end with no closing
// 0, or bytes left over after the last record all make it fail with a
// message; nothing is taken from a file that fails.  The int32 n of a
// String only says how long the text is meant to be; the text itself runs
// to its NUL.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_CLASS_FORMAT_H
#define KOV_DRIVERS_FILES_FILES_CLASS_FORMAT_H

#include <drivers/files/FilesRecord.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Kov {

class FTable;

// The file for aRecords, in the order given.  False, with a message, when a
// value cannot be encoded (a text or blob longer than an int32 can count).
bool encodeClassFile(const FLayout& aLayout, const std::vector<const FObject*>& aRecords,
                     std::string& aBytes, std::string& anError);
// The same bytes handed to aWrite in pieces of about a quarter megabyte, in
// order; false also when aWrite answers false.
bool encodeClassFile(const FLayout& aLayout, const std::vector<const FObject*>& aRecords,
                     const std::function<bool(std::string_view)>& aWrite, std::string& anError);

// The records of a class file, in file order, each with the id of its
// KovObjectID field.  False, with a message and aRecords untouched, when
// the bytes are not a whole class file of this layout.
bool decodeClassFile(std::string_view aBytes, const FLayout& aLayout,
                     std::vector<FObject>& aRecords, std::string& anError);
// The same, straight into an empty table of that layout, record by record.
// On failure the table holds what was read before the fault, and is to be
// thrown away.
bool decodeClassFile(std::string_view aBytes, FTable& aTable, std::string& anError);

}  // namespace Kov

#endif
