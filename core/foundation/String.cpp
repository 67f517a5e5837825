// String.cpp: the shared-buffer text type.
//
// Every String points to a StringData that it shares with its copies.  The
// rule that keeps sharing safe is that a buffer is changed only before a
// second String sees it: operations that yield text build a fresh buffer,
// finish it, and only then wrap it in a String (or swap it into the
// receiver, releasing the old buffer last, since arguments may point into
// it).  Number conversions go through ClassicLocale so that they read and
// write the same text in every locale.
#include <db/String.h>

#include "ClassicLocale.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace Kov {

namespace {

const char* orEmpty(const char* aText) { return aText ? aText : ""; }

// A new[] buffer holding the n bytes at aText and a NUL.
char* copyText(const char* aText, std::size_t n) {
    char* text = new char[n + 1];
    std::memcpy(text, aText, n);
    text[n] = '\0';
    return text;
}

char* copyText(const char* aText) { return copyText(aText, std::strlen(aText)); }

// The text of a printf-style format, whole, in a new[] buffer.
char* formatText(const char* aFormat, ...) __attribute__((format(printf, 1, 2)));
char* formatText(const char* aFormat, ...) {
    va_list args;
    va_start(args, aFormat);
    va_list again;
    va_copy(again, args);
    int length = ClassicLocale::vformat(nullptr, 0, aFormat, args);
    va_end(args);
    if (length < 0) length = 0;
    char* text = new char[length + 1];
    text[0] = '\0';
    ClassicLocale::vformat(text, length + 1, aFormat, again);
    va_end(again);
    return text;
}

// Compares as strcmp does (bytes taken as unsigned), but answers exactly
// -1, 0 or +1; with `fold`, ASCII letters are compared as capitals.
int compareTexts(const char* a, const char* b, bool fold) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        unsigned char cx = *x;
        unsigned char cy = *y;
        if (fold) {
            if (cx >= 'a' && cx <= 'z') cx = cx - 'a' + 'A';
            if (cy >= 'a' && cy <= 'z') cy = cy - 'a' + 'A';
        }
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == '\0') return 0;
    }
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading blanks, an optional sign and decimal digits, wrapping at 32 bits.
std::int32_t parseDecimal(const char* aText) {
    const char* p = aText;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + std::uint32_t(*p - '0');
    if (negative) value = 0u - value;
    return std::int32_t(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// StringData

StringData::StringData(char* aText) : myText(aText), myCount(1) {}

StringData::~StringData() { delete[] myText; }

// ---------------------------------------------------------------------------
// Construction, assignment, release

String::String(StringData* aData, Adopt) : myData(aData) {}

StringData* String::shareData(StringData* aData) {
    // The count is 16 bits wide and must never wrap: past the limit the
    // copy gets a buffer of its own.
    if (aData->myCount == StringData::maximumSharers) {
        return new StringData(copyText(aData->myText));
    }
    ++aData->myCount;
    return aData;
}

String::String() : myData(new StringData(copyText(""))) {}

String::String(const char* aText) : myData(new StringData(copyText(orEmpty(aText)))) {}

String::String(const String& aString) : myData(shareData(aString.myData)) {}

String::String(int aVal) : String(new StringData(formatText("%d", aVal)), Adopt{}) {}

String::String(unsigned int aVal) : String(new StringData(formatText("%u", aVal)), Adopt{}) {}

String::String(long aVal) : String(new StringData(formatText("%ld", aVal)), Adopt{}) {}

String::String(unsigned long aVal)
    : String(new StringData(formatText("%lu", aVal)), Adopt{}) {}

String::String(double aVal) : String(new StringData(formatText("%f", aVal)), Adopt{}) {}

String::String(float aVal) : String(double(aVal)) {}

String::String(const char* a, const char* b) {
    a = orEmpty(a);
    b = orEmpty(b);
    std::size_t na = std::strlen(a);
    std::size_t nb = std::strlen(b);
    char* text = new char[na + nb + 1];
    std::memcpy(text, a, na);
    std::memcpy(text + na, b, nb + 1);
    myData = new StringData(text);
}

String::String(const char* aText, int n) {
    aText = orEmpty(aText);
    // Never more than the text holds: the buffer is at most strlen + 1.
    std::size_t length = n > 0 ? strnlen(aText, std::size_t(n)) : 0;
    myData = new StringData(copyText(aText, length));
}

String::~String() { removeData(); }

void String::removeData() {
    if (myData->myCount == 1) {
        delete myData;
    } else {
        --myData->myCount;
    }
}

String& String::operator=(const String& aString) {
    if (myData == aString.myData) return *this;
    StringData* shared = shareData(aString.myData);
    removeData();
    myData = shared;
    return *this;
}

String& String::operator=(const char* aText) {
    if (aText == myData->myText) return *this;
    StringData* fresh = new StringData(copyText(orEmpty(aText)));
    removeData();
    myData = fresh;
    return *this;
}

void String::assignFormat(const char* aFormat, ...) {
    // Format first: the arguments may point into the buffer being replaced.
    char text[1023];
    text[0] = '\0';
    if (aFormat) {
        va_list args;
        va_start(args, aFormat);
        if (ClassicLocale::vformat(text, sizeof text, aFormat, args) < 0) text[0] = '\0';
        va_end(args);
    }
    StringData* fresh = new StringData(copyText(text));
    removeData();
    myData = fresh;
}

// ---------------------------------------------------------------------------
// Concatenation

String String::operator+(const char* aText) const { return String(myData->myText, aText); }

String String::operator+(const String& aString) const {
    return String(myData->myText, aString.myData->myText);
}

String operator+(const char* aText, const String& aString) {
    return String(aText, static_cast<const char*>(aString));
}

String& String::operator+=(const char* aText) {
    String joined(myData->myText, aText);
    std::swap(myData, joined.myData);
    return *this;
}

String& String::operator+=(const String& aString) { return *this += aString.myData->myText; }

// ---------------------------------------------------------------------------
// Access and comparison

int String::size() const { return int(std::strlen(myData->myText)); }

String::operator const char*() const { return myData->myText; }

char String::operator[](int i) const { return myData->myText[i]; }

int String::compare(const char* aText) const {
    return compareTexts(myData->myText, orEmpty(aText), false);
}

int String::compare(const String& aString) const { return compare(aString.myData->myText); }

int String::compareCaseInsensitive(const char* aText) const {
    return compareTexts(myData->myText, orEmpty(aText), true);
}

int String::compareCaseInsensitive(const String& aString) const {
    return compareCaseInsensitive(aString.myData->myText);
}

bool String::operator==(const char* aText) const { return compare(aText) == 0; }
bool String::operator==(const String& aString) const { return compare(aString) == 0; }
bool String::operator!=(const char* aText) const { return compare(aText) != 0; }
bool String::operator!=(const String& aString) const { return compare(aString) != 0; }
bool String::operator<(const char* aText) const { return compare(aText) < 0; }
bool String::operator<(const String& aString) const { return compare(aString) < 0; }
bool String::operator<=(const char* aText) const { return compare(aText) < 1; }
bool String::operator<=(const String& aString) const { return compare(aString) < 1; }
bool String::operator>(const char* aText) const { return compare(aText) > 0; }
bool String::operator>(const String& aString) const { return compare(aString) > 0; }
bool String::operator>=(const char* aText) const { return compare(aText) >= 0; }
bool String::operator>=(const String& aString) const { return compare(aString) >= 0; }

// ---------------------------------------------------------------------------
// Search

int String::indexOf(const char* aText, int aStart) const {
    if (aStart < 0 || aStart >= size()) return -1;
    const char* hit = std::strstr(myData->myText + aStart, orEmpty(aText));
    return hit ? int(hit - myData->myText) : -1;
}

int String::indexOfLast(const char* aText) const {
    aText = orEmpty(aText);
    int length = size();
    int textLength = int(std::strlen(aText));
    // Scanned from the last character down, so "" is found at size() - 1.
    int p = length - 1;
    if (p > length - textLength) p = length - textLength;
    for (; p >= 0; --p) {
        if (std::memcmp(myData->myText + p, aText, std::size_t(textLength)) == 0) return p;
    }
    return -1;
}

bool String::contains(const char* aText) const {
    return std::strstr(myData->myText, orEmpty(aText)) != nullptr;
}

int String::occurrencesOf(const char* aText) const {
    aText = orEmpty(aText);
    if (*aText == '\0') return 0;
    int count = 0;
    for (const char* p = std::strstr(myData->myText, aText); p; p = std::strstr(p + 1, aText)) {
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Pieces and replacement

String String::substring(int aStart) const {
    if (aStart <= 0) return *this;
    if (aStart >= size()) return String();
    return String(myData->myText + aStart);
}

String String::substring(int aStart, int anEnd) const {
    int length = size();
    if (aStart < 0) aStart = 0;
    if (aStart > length) aStart = length;
    if (aStart == 0 && anEnd >= length) return *this;
    if (anEnd <= aStart) return String();
    return String(myData->myText + aStart, anEnd - aStart);
}

String String::before(const char* aText, int aStart) const {
    int p = indexOf(aText, aStart);
    return p == -1 ? *this : String(myData->myText, p);
}

String String::after(const char* aText, int aStart) const {
    int p = indexOf(aText, aStart);
    return p == -1 ? *this : substring(p + int(std::strlen(orEmpty(aText))));
}

String String::beforeLast(const char* aText) const {
    int p = indexOfLast(aText);
    return p == -1 ? *this : String(myData->myText, p);
}

String String::afterLast(const char* aText) const {
    int p = indexOfLast(aText);
    return p == -1 ? *this : substring(p + int(std::strlen(orEmpty(aText))));
}

namespace {

// aText with the n characters at p replaced by aTo, in a new[] buffer.
char* splice(const char* aText, int p, std::size_t n, const char* aTo) {
    std::size_t head = std::size_t(p);
    std::size_t toLength = std::strlen(aTo);
    const char* tail = aText + head + n;
    std::size_t tailLength = std::strlen(tail);
    char* text = new char[head + toLength + tailLength + 1];
    std::memcpy(text, aText, head);
    std::memcpy(text + head, aTo, toLength);
    std::memcpy(text + head + toLength, tail, tailLength + 1);
    return text;
}

}  // namespace

String String::replace(const char* aFrom, const char* aTo, int aStart) const {
    int p = indexOf(aFrom, aStart);
    if (p == -1) return *this;
    return String(new StringData(splice(myData->myText, p, std::strlen(orEmpty(aFrom)),
                                        orEmpty(aTo))),
                  Adopt{});
}

String String::replaceLast(const char* aFrom, const char* aTo) const {
    int p = indexOfLast(aFrom);
    if (p == -1) return *this;
    return String(new StringData(splice(myData->myText, p, std::strlen(orEmpty(aFrom)),
                                        orEmpty(aTo))),
                  Adopt{});
}

String String::replaceAll(const char* aFrom, const char* aTo) const {
    aFrom = orEmpty(aFrom);
    aTo = orEmpty(aTo);
    std::size_t fromLength = std::strlen(aFrom);
    if (fromLength == 0) return *this;
    const char* rest = myData->myText;
    const char* hit = std::strstr(rest, aFrom);
    if (!hit) return *this;
    // Each search resumes after the replaced occurrence in the original
    // text, so inserted text is never searched again.
    std::string result;
    for (; hit; hit = std::strstr(rest, aFrom)) {
        result.append(rest, hit);
        result.append(aTo);
        rest = hit + fromLength;
    }
    result.append(rest);
    return String(result.c_str());
}

ValVector<String> String::split(const char* aSeparator) const {
    ValVector<String> pieces(10, 10);
    aSeparator = orEmpty(aSeparator);
    std::size_t separatorLength = std::strlen(aSeparator);
    if (separatorLength == 0) {
        pieces.add(*this);
        return pieces;
    }
    const char* rest = myData->myText;
    for (const char* hit = std::strstr(rest, aSeparator); hit;
         hit = std::strstr(rest, aSeparator)) {
        pieces.add(String(rest, int(hit - rest)));
        rest = hit + separatorLength;
    }
    pieces.add(rest == myData->myText ? *this : String(rest));
    return pieces;
}

// ---------------------------------------------------------------------------
// Conversion

String String::toUpper() const {
    char* text = copyText(myData->myText);
    for (char* p = text; *p; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    }
    return String(new StringData(text), Adopt{});
}

String String::toLower() const {
    char* text = copyText(myData->myText);
    for (char* p = text; *p; ++p) {
        if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
    }
    return String(new StringData(text), Adopt{});
}

String String::reverse() const {
    std::size_t length = std::strlen(myData->myText);
    char* text = new char[length + 1];
    for (std::size_t i = 0; i < length; ++i) text[i] = myData->myText[length - 1 - i];
    text[length] = '\0';
    return String(new StringData(text), Adopt{});
}

int String::parseInt() const { return parseDecimal(myData->myText); }

long String::parseLong() const { return parseDecimal(myData->myText); }

unsigned int String::parseUnsigned() const {
    return std::uint32_t(ClassicLocale::parseUnsignedLong(myData->myText));
}

double String::parseDouble() const { return ClassicLocale::parseDouble(myData->myText); }

long String::hash(const String& aString) {
    std::uint32_t h = 0;
    const char* text = aString.myData->myText;
    for (std::uint32_t i = 0; text[i] != '\0'; ++i) {
        auto c = std::uint32_t(std::int32_t(static_cast<signed char>(text[i])));
        h = h ^ ((h << ((i + 8) % 32)) ^ c);
    }
    return std::int32_t(h);
}

}  // namespace Kov
