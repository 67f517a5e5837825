// printf-style formatting into a std::string of whatever length it needs.
#include "Text.h"

#include <cstdarg>
#include <cstdio>

std::string printed(const char* aFormat, ...) {
    std::va_list arguments;
    va_start(arguments, aFormat);
    std::va_list again;
    // The second list is needed because the measuring call uses up the first.
    va_copy(again, arguments);
    // The measuring pass: with a null buffer vsnprintf only returns the length needed, and a
    // negative result yields an empty string.
    const int length = std::vsnprintf(nullptr, 0, aFormat, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, aFormat, again);
    va_end(again);
    return text;
}
