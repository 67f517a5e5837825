// Text.h: printf-style formatting into a std::string, for the account's
// lines.
#ifndef KOV_EXAMPLES_LIBRARY_TEXT_H
#define KOV_EXAMPLES_LIBRARY_TEXT_H

#include <db/Export.h>

#include <string>

std::string printed(const char* aFormat, ...) KOV_PRINTF(1, 2);

#endif
