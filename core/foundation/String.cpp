// String.cpp: the shared-buffer text type.
//
// Every String points to a StringData that it shares with its copies.  The
// rule that keeps sharing safe is that a buffer is changed only before a
// second String sees it: operations that yield text build a fresh buffer,
// finish it, and only then wrap it in a String (or swap it into the
// receiver, releasing the old buffer last, since arguments may point into
// it).  A buffer is one heap block, its count followed by the text, so that
// making one costs a single allocation and a short text a small block: a
// loaded object holds a buffer per text attribute.  Number conversions go through
// ClassicLocale so that they read and write the same text in every locale.
#include <db/String.h>

#include "ClassicLocale.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace Kov {

namespace {

const char* orEmpty(const char* aText) { return aText ? aText : ""; }

// The text of a number in a printf-style format, formatted on the stack.
// Numbers are short: the widest double in "%f" has 309 digits before the
// point.
struct NumberText {
    char text[400];
};

NumberText formatNumber(const char* aFormat, ...) __attribute__((format(printf, 1, 2)));
NumberText formatNumber(const char* aFormat, ...) {
    NumberText number;
    va_list args;
    va_start(args, aFormat);
    if (ClassicLocale::vformat(number.text, sizeof number.text, aFormat, args) < 0) {
        number.text[0] = '\0';
    }
    va_end(args);
    return number;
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

// The count and the text share one block; the text needs no alignment, so
// the block is exactly the count, the text and its NUL.
static_assert(sizeof(StringData) == sizeof(std::uint16_t));

namespace {

std::size_t blockSizeOf(std::size_t aLength) { return sizeof(StringData) + aLength + 1; }

}  // namespace

StringData* StringData::make(std::size_t aLength) {
    StringData* data = new (::operator new(blockSizeOf(aLength))) StringData(1);
    data->text()[aLength] = '\0';
    return data;
}

StringData* StringData::makePermanent(const char* aText, std::size_t aLength) {
    StringData* data = make(aLength);
    data->myCount = 0;
    std::memcpy(data->text(), aText, aLength);
    return data;
}

void StringData::free(StringData* aData) {
    aData->~StringData();
    ::operator delete(aData);
}

// ---------------------------------------------------------------------------
// Construction, assignment, release

String::String(StringData* aData, Adopt) : myData(aData) {}

StringData* String::copyOf(const char* aText, std::size_t aLength) {
    StringData* data = StringData::make(aLength);
    std::memcpy(data->text(), aText, aLength);
    return data;
}

StringData* String::textOf(const char* aText, std::size_t aLength) {
    return aLength == 0 ? emptyData() : copyOf(aText, aLength);
}

StringData* String::emptyData() {
    // Constant-initialised, so that Strings made during static
    // initialisation find it, and never destroyed, so that Strings
    // destroyed at exit still may release it.  The NUL sits where text() looks: right after the count.
    struct Empty {
        StringData data;
        char nul;
    };
    static_assert(offsetof(Empty, nul) == sizeof(StringData));
    static constinit Empty empty{StringData(0), '\0'};
    return &empty.data;
}

StringData* String::shareData(StringData* aData) {
    if (aData->myCount == 0) return aData;
    // The count is 16 bits wide and must never wrap: past the limit the
    // copy gets a buffer of its own.
    if (aData->myCount == StringData::maximumSharers) {
        return copyOf(aData->text(), std::strlen(aData->text()));
    }
    ++aData->myCount;
    return aData;
}

// An empty String shares the permanent empty buffer: generated classes
// hold their String attributes by value, so every new object makes some.
String::String() : myData(emptyData()) {}

String::String(const char* aText) {
    aText = orEmpty(aText);
    myData = textOf(aText, std::strlen(aText));
}

String::String(const String& aString) : myData(shareData(aString.myData)) {}

String String::permanent(const char* aText) {
    aText = orEmpty(aText);
    const std::size_t length = std::strlen(aText);
    if (length == 0) return String();
    return String(StringData::makePermanent(aText, length), Adopt{});
}

// The formatted text lives until the delegated constructor has copied it.
String::String(int aVal) : String(formatNumber("%d", aVal).text) {}

String::String(unsigned int aVal) : String(formatNumber("%u", aVal).text) {}

String::String(long aVal) : String(formatNumber("%ld", aVal).text) {}

String::String(unsigned long aVal) : String(formatNumber("%lu", aVal).text) {}

String::String(double aVal) : String(formatNumber("%f", aVal).text) {}

String::String(float aVal) : String(double(aVal)) {}

String::String(const char* a, const char* b) {
    a = orEmpty(a);
    b = orEmpty(b);
    std::size_t na = std::strlen(a);
    std::size_t nb = std::strlen(b);
    myData = StringData::make(na + nb);
    std::memcpy(myData->text(), a, na);
    std::memcpy(myData->text() + na, b, nb);
}

String::String(const char* aText, int n) {
    aText = orEmpty(aText);
    // Never more than the text holds: the buffer is at most strlen + 1.
    std::size_t length = n > 0 ? strnlen(aText, std::size_t(n)) : 0;
    myData = textOf(aText, length);
}

String::~String() { removeData(); }

void String::removeData() {
    if (myData->myCount == 0) return;
    if (myData->myCount == 1) {
        StringData::free(myData);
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
    if (aText == myData->text()) return *this;
    aText = orEmpty(aText);
    StringData* fresh = textOf(aText, std::strlen(aText));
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
    StringData* fresh = textOf(text, std::strlen(text));
    removeData();
    myData = fresh;
}

// ---------------------------------------------------------------------------
// Concatenation

String String::operator+(const char* aText) const { return String(myData->text(), aText); }

String String::operator+(const String& aString) const {
    return String(myData->text(), aString.myData->text());
}

String operator+(const char* aText, const String& aString) {
    return String(aText, static_cast<const char*>(aString));
}

String& String::operator+=(const char* aText) {
    String joined(myData->text(), aText);
    std::swap(myData, joined.myData);
    return *this;
}

String& String::operator+=(const String& aString) { return *this += aString.myData->text(); }

// ---------------------------------------------------------------------------
// Access and comparison

int String::size() const { return int(std::strlen(myData->text())); }


char String::operator[](int i) const { return myData->text()[i]; }

int String::compare(const char* aText) const {
    return compareTexts(myData->text(), orEmpty(aText), false);
}

int String::compare(const String& aString) const {
    // Strings that share a buffer (a copied name, say) are equal at once.
    if (myData == aString.myData) return 0;
    return compare(aString.myData->text());
}

int String::compareCaseInsensitive(const char* aText) const {
    return compareTexts(myData->text(), orEmpty(aText), true);
}

int String::compareCaseInsensitive(const String& aString) const {
    return compareCaseInsensitive(aString.myData->text());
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
    const char* hit = std::strstr(myData->text() + aStart, orEmpty(aText));
    return hit ? int(hit - myData->text()) : -1;
}

int String::indexOfLast(const char* aText) const {
    aText = orEmpty(aText);
    int length = size();
    int textLength = int(std::strlen(aText));
    // Scanned from the last character down, so "" is found at size() - 1.
    int p = length - 1;
    if (p > length - textLength) p = length - textLength;
    for (; p >= 0; --p) {
        if (std::memcmp(myData->text() + p, aText, std::size_t(textLength)) == 0) return p;
    }
    return -1;
}

bool String::contains(const char* aText) const {
    return std::strstr(myData->text(), orEmpty(aText)) != nullptr;
}

int String::occurrencesOf(const char* aText) const {
    aText = orEmpty(aText);
    if (*aText == '\0') return 0;
    int count = 0;
    for (const char* p = std::strstr(myData->text(), aText); p; p = std::strstr(p + 1, aText)) {
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Pieces and replacement

String String::substring(int aStart) const {
    if (aStart <= 0) return *this;
    if (aStart >= size()) return String();
    return String(myData->text() + aStart);
}

String String::substring(int aStart, int anEnd) const {
    int length = size();
    if (aStart < 0) aStart = 0;
    if (aStart > length) aStart = length;
    if (aStart == 0 && anEnd >= length) return *this;
    if (anEnd <= aStart) return String();
    return String(myData->text() + aStart, anEnd - aStart);
}

String String::before(const char* aText, int aStart) const {
    int p = indexOf(aText, aStart);
    return p == -1 ? *this : String(myData->text(), p);
}

String String::after(const char* aText, int aStart) const {
    int p = indexOf(aText, aStart);
    return p == -1 ? *this : substring(p + int(std::strlen(orEmpty(aText))));
}

String String::beforeLast(const char* aText) const {
    int p = indexOfLast(aText);
    return p == -1 ? *this : String(myData->text(), p);
}

String String::afterLast(const char* aText) const {
    int p = indexOfLast(aText);
    return p == -1 ? *this : substring(p + int(std::strlen(orEmpty(aText))));
}

namespace {

// A text with the n characters at position p replaced by another: its
// three parts, measured before the new buffer is made.
struct Splice {
    Splice(const char* aText, int p, std::size_t n, const char* aTo)
        : head(aText), headLength(std::size_t(p)), to(aTo), toLength(std::strlen(aTo)),
          tail(aText + headLength + n), tailLength(std::strlen(tail)) {}

    std::size_t length() const { return headLength + toLength + tailLength; }
    void copyTo(char* aText) const {
        std::memcpy(aText, head, headLength);
        std::memcpy(aText + headLength, to, toLength);
        std::memcpy(aText + headLength + toLength, tail, tailLength);
    }

    const char* head;
    std::size_t headLength;
    const char* to;
    std::size_t toLength;
    const char* tail;
    std::size_t tailLength;
};

}  // namespace

String String::replace(const char* aFrom, const char* aTo, int aStart) const {
    int p = indexOf(aFrom, aStart);
    if (p == -1) return *this;
    Splice splice(myData->text(), p, std::strlen(orEmpty(aFrom)), orEmpty(aTo));
    StringData* data = StringData::make(splice.length());
    splice.copyTo(data->text());
    return String(data, Adopt{});
}

String String::replaceLast(const char* aFrom, const char* aTo) const {
    // Searching from the last occurrence finds that occurrence itself.
    int p = indexOfLast(aFrom);
    return p == -1 ? *this : replace(aFrom, aTo, p);
}

String String::replaceAll(const char* aFrom, const char* aTo) const {
    aFrom = orEmpty(aFrom);
    aTo = orEmpty(aTo);
    std::size_t fromLength = std::strlen(aFrom);
    if (fromLength == 0) return *this;
    const char* rest = myData->text();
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
    const char* rest = myData->text();
    for (const char* hit = std::strstr(rest, aSeparator); hit;
         hit = std::strstr(rest, aSeparator)) {
        pieces.add(String(rest, int(hit - rest)));
        rest = hit + separatorLength;
    }
    pieces.add(rest == myData->text() ? *this : String(rest));
    return pieces;
}

// ---------------------------------------------------------------------------
// Conversion

String String::toUpper() const {
    StringData* data = copyOf(myData->text(), std::strlen(myData->text()));
    for (char* p = data->text(); *p; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    }
    return String(data, Adopt{});
}

String String::toLower() const {
    StringData* data = copyOf(myData->text(), std::strlen(myData->text()));
    for (char* p = data->text(); *p; ++p) {
        if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
    }
    return String(data, Adopt{});
}

String String::reverse() const {
    std::size_t length = std::strlen(myData->text());
    StringData* data = StringData::make(length);
    for (std::size_t i = 0; i < length; ++i) data->text()[i] = myData->text()[length - 1 - i];
    return String(data, Adopt{});
}

int String::parseInt() const { return parseDecimal(myData->text()); }

long String::parseLong() const { return parseDecimal(myData->text()); }

unsigned int String::parseUnsigned() const {
    return std::uint32_t(ClassicLocale::parseUnsignedLong(myData->text()));
}

double String::parseDouble() const { return ClassicLocale::parseDouble(myData->text()); }

long String::hash(const String& aString) {
    std::uint32_t h = 0;
    const char* text = aString.myData->text();
    for (std::uint32_t i = 0; text[i] != '\0'; ++i) {
        auto c = std::uint32_t(std::int32_t(static_cast<signed char>(text[i])));
        h = h ^ ((h << ((i + 8) % 32)) ^ c);
    }
    return std::int32_t(h);
}

}  // namespace Kov
