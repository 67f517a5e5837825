// FilesLike.h: the pattern match of a flat-file selection's "like".
//
// In a pattern "%" stands for any run of characters (none included) and "_"
// for exactly one character; every other byte stands for itself, compared
// exactly (case-sensitive, as the store's = and sort orders are).  There is
// no escape character.  A character is a UTF-8 sequence: "_" takes a lead
// byte with the continuation bytes that follow it, so one accented letter
// counts once; bytes that are not UTF-8 count one by one.
//
// Thread-safety: a pure function.
#ifndef KOV_DRIVERS_FILES_FILES_LIKE_H
#define KOV_DRIVERS_FILES_FILES_LIKE_H

#include <string_view>

namespace Kov {

// Whether the whole of aText matches the whole of aPattern.  Allocates
// nothing; time at most proportional to the product of the two lengths.
bool likeMatches(std::string_view aText, std::string_view aPattern);

}  // namespace Kov

#endif
