// ClassicLocale.cpp: the C library's number conversions in the "C" locale.
//
// POSIX lets a thread switch its own locale with uselocale(), which leaves
// other threads and the process locale untouched; a scope switches to one
// "C" locale object made once and switches back on the way out.
#include "ClassicLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace Kov::ClassicLocale {

namespace {

// The "C" locale object, made on first use and kept for the process's life.
// Null only when the platform cannot make one; the conversions then run in
// the thread's current locale.
locale_t cLocale() {
    static const locale_t theLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return theLocale;
}

class Scope {
public:
    Scope() : myPrevious(cLocale() ? uselocale(cLocale()) : locale_t(nullptr)) {}
    ~Scope() {
        if (myPrevious) uselocale(myPrevious);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    locale_t myPrevious;
};

}  // namespace

int vformat(char* aBuffer, std::size_t aSize, const char* aFormat, va_list anArgs) {
    Scope scope;
    return std::vsnprintf(aBuffer, aSize, aFormat, anArgs);
}

double parseDouble(const char* aText, const char** anEnd) {
    Scope scope;
    char* end = nullptr;
    double value = std::strtod(aText, &end);
    if (anEnd) *anEnd = end;
    return value;
}

unsigned long parseUnsignedLong(const char* aText) {
    Scope scope;
    return std::strtoul(aText, nullptr, 10);
}

}  // namespace Kov::ClassicLocale
