// FilesText.h: the flat-file driver's own texts are std::string (records,
// layouts, messages); the engine hands it Kov::String names and values.
// text() makes the one from the other, in one place.
//
// Thread-safety: a plain function of its argument.
#ifndef KOV_DRIVERS_FILES_FILES_TEXT_H
#define KOV_DRIVERS_FILES_FILES_TEXT_H

#include <db/String.h>

#include <string>

namespace Kov {

inline std::string text(const String& aString) { return static_cast<const char*>(aString); }

}  // namespace Kov

#endif
