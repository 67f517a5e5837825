// ClassicLocale.h: number formatting and parsing that ignore the process
// locale.
//
// The library's texts are stored and exchanged (files, SQL, generated code),
// so a number must always read "1.500000", never "1,500000", even when the
// application (or a GUI toolkit) has set a locale with a decimal comma.
// These functions run the C library's conversions in the "C" locale for the
// calling thread only; the process locale is left as it is.  This is the one
// place where the library meets the platform's locale interface.
//
// Internal to the core library.
//
// Thread-safety: every function may be called from any thread.
#ifndef KOV_CORE_FOUNDATION_CLASSIC_LOCALE_H
#define KOV_CORE_FOUNDATION_CLASSIC_LOCALE_H

#include <cstdarg>
#include <cstddef>

namespace Kov::ClassicLocale {

// vsnprintf in the "C" locale: writes at most aSize bytes (NUL included) and
// returns the length the whole text would have.
int vformat(char* aBuffer, std::size_t aSize, const char* aFormat, va_list anArgs)
    __attribute__((format(printf, 3, 0)));

// strtod in the "C" locale; *anEnd (when given) points after the number, or
// to aText when there is none (the value is then 0.0).
double parseDouble(const char* aText, const char** anEnd = nullptr);

// strtoul with base 10 in the "C" locale: leading white space and a sign are
// accepted ("-1" gives the largest value); no number gives 0.
unsigned long parseUnsignedLong(const char* aText);

}  // namespace Kov::ClassicLocale

#endif
