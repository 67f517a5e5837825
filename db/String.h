// String.h: the library's text type.
//
// A String is a value whose copies share one NUL-terminated 8-bit text
// buffer, a StringData with a count of its sharers.  Copying costs no
// allocation; every operation that yields other text yields a new buffer, so
// a buffer that two Strings share is never changed.  A buffer has at most
// 65535 sharers: the next copy gets a buffer of its own.
//
// Text arguments are `const char*`; a null pointer counts as "".  Positions
// and sizes are ints.  Comparison is byte-wise with every byte unsigned;
// case conversion touches only the ASCII letters.  Numbers are formatted and
// parsed the same way whatever locale the process has set ("1.500000", never
// "1,500000").
//
// Empty search texts: indexOf finds "" at the start position and contains("")
// is true, but occurrencesOf("") is 0, replaceAll("", ...) gives an unchanged
// copy and split("") gives one piece, the whole string.
//
// Permanent buffers are never counted nor freed: the one every empty String
// shares (so making an empty String costs no allocation) and those that
// String::permanent makes for texts a process keeps to its end.
//
// Thread-safety: none for a counted buffer.  Its count is a plain number, so
// a String and every copy that shares its buffer must be used by one thread
// at a time.  A constant String may be read (not copied, assigned or
// destroyed) from several threads.  A permanent buffer is never written:
// Strings sharing one may be read, copied, assigned and destroyed on any
// threads at once.
#ifndef KOV_DB_STRING_H
#define KOV_DB_STRING_H

#include <db/Export.h>
#include <db/Vectors.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace Kov {

class String;

// The shared buffer of one or more Strings.  Only String makes, shares and
// releases it.  The count and the text live in one heap block, the count
// first and the text right after it: a new buffer costs one allocation and
// two bytes beside its text, so a short text fits the allocator's smallest
// blocks (a String per text attribute of every loaded object).
class KOV_API StringData {
public:
    StringData(const StringData&) = delete;
    StringData& operator=(const StringData&) = delete;

    // The most Strings that may share one buffer.
    static constexpr std::uint16_t maximumSharers = 65535;

private:
    friend class String;
    constexpr explicit StringData(std::uint16_t aCount) : myCount(aCount) {}
    // A block with room for aLength characters and a NUL, the NUL already
    // in place at aLength; the maker is the one sharer.
    static StringData* make(std::size_t aLength);
    // A block as make() lays it out holding the aLength bytes at aText,
    // never counted nor freed.
    static StringData* makePermanent(const char* aText, std::size_t aLength);
    // Frees the block of a buffer whose last sharer let go.
    static void free(StringData* aData);
    // The text, right after the count.
    char* text() { return reinterpret_cast<char*>(this) + sizeof(StringData); }
    const char* text() const { return reinterpret_cast<const char*>(this) + sizeof(StringData); }

    // The sharers; 0 for a permanent buffer (the empty text every empty
    // String shares, String::permanent's texts), which is shared without
    // being counted, so that threads may share it too.
    std::uint16_t myCount;
};

class KOV_API String {
public:
    String();
    String(const char* aText);
    String(const String& aString);
    // Decimal text of the number ("%d", "%u", "%ld", "%lu").
    String(int aVal);
    String(unsigned int aVal);
    String(long aVal);
    String(unsigned long aVal);
    // Six decimals, "%f": 1.5 gives "1.500000".  A float is widened first.
    String(double aVal);
    String(float aVal);
    virtual ~String();

    // Both take the new value before releasing the old buffer, so assigning
    // a string its own text leaves it unchanged.
    String& operator=(const String& aString);
    String& operator=(const char* aText);

    String operator+(const char* aText) const;
    String operator+(const String& aString) const;
    // aText followed by aString, so that texts can be built starting from
    // a literal: "Class " + name.
    friend KOV_API String operator+(const char* aText, const String& aString);
    // Builds the joined text in a new buffer before releasing the old one:
    // appending a string to itself doubles it.
    String& operator+=(const char* aText);
    String& operator+=(const String& aString);

    // The number of characters, counted at each call.
    int size() const;
    // The text; valid while a String sharing this buffer lives.  Inline:
    // handlers and drivers read names and values through it at every field.
    operator const char*() const { return myData->text(); }
    // The character at i, 0 <= i <= size() (size() gives the NUL).
    char operator[](int i) const;

    // -1, 0 or +1.
    int compare(const char* aText) const;
    int compare(const String& aString) const;
    // As compare, after both sides went through toUpper.
    int compareCaseInsensitive(const char* aText) const;
    int compareCaseInsensitive(const String& aString) const;

    bool operator==(const char* aText) const;
    bool operator==(const String& aString) const;
    bool operator!=(const char* aText) const;
    bool operator!=(const String& aString) const;
    bool operator<(const char* aText) const;
    bool operator<(const String& aString) const;
    bool operator<=(const char* aText) const;
    bool operator<=(const String& aString) const;
    bool operator>(const char* aText) const;
    bool operator>(const String& aString) const;
    bool operator>=(const char* aText) const;
    bool operator>=(const String& aString) const;

    // The position of the first occurrence of aText at or after aStart; -1
    // when there is none or aStart is outside 0 .. size()-1.
    int indexOf(const char* aText, int aStart = 0) const;
    // The position of the last occurrence; -1 when there is none.
    int indexOfLast(const char* aText) const;
    bool contains(const char* aText) const;
    // Counts overlapping occurrences too: "aa" occurs 3 times in "aaaa".
    int occurrencesOf(const char* aText) const;

    // Pieces.  A result that is the whole string shares its buffer.
    // Positions outside the text are clamped to it.
    String substring(int aStart) const;
    // From aStart up to, not including, anEnd (or the end of the text).
    String substring(int aStart, int anEnd) const;
    // The text before / after the occurrence indexOf(aText, aStart) finds;
    // the whole string when there is none.
    String before(const char* aText, int aStart = 0) const;
    String after(const char* aText, int aStart = 0) const;
    // The same around the last occurrence.
    String beforeLast(const char* aText) const;
    String afterLast(const char* aText) const;

    // A copy with the occurrence that indexOf(aFrom, aStart) finds replaced.
    String replace(const char* aFrom, const char* aTo, int aStart = 0) const;
    String replaceLast(const char* aFrom, const char* aTo) const;
    // Every occurrence, left to right; inserted text is not searched again.
    String replaceAll(const char* aFrom, const char* aTo) const;

    // The pieces between the separators, empty ones included; always at
    // least one piece (the empty string gives one empty piece).
    ValVector<String> split(const char* aSeparator) const;

    String toUpper() const;
    String toLower() const;
    String reverse() const;

    // Leading white space, an optional sign, decimal digits; no digits give
    // 0, trailing text is ignored and overflow wraps at 32 bits.
    int parseInt() const;
    long parseLong() const;
    // A "%lu" scan truncated to 32 bits: "-1" gives 4294967295.
    unsigned int parseUnsigned() const;
    // Decimal text with an optional point and exponent; 0.0 when none.
    double parseDouble() const;

    // Formats the arguments printf-style and makes the result (at most its
    // first 1022 characters) the new value.  The arguments may point into
    // this string's own text.
    void assignFormat(const char* aFormat, ...) KOV_PRINTF(2, 3);

    // The hash of every table keyed by String; it decides their bucket order
    // and so must never change: h = h ^ ((h << ((i + 8) % 32)) ^ c) over the
    // bytes c (sign-extended), in 32 bits, read as a signed number.
    static long hash(const String& aString);

    // A String on a new permanent buffer holding aText: it and all its
    // copies may be used on any threads at once, and the buffer stays until
    // the process ends.  For the bounded set of texts a process keeps for
    // good, such as the names of its models; each call costs one block that
    // is never given back.
    static String permanent(const char* aText);

protected:
    // a followed by b, in a new buffer.
    String(const char* a, const char* b);
    // The first n characters of aText, fewer when it ends sooner.
    String(const char* aText, int n);
    // Lets go of the buffer, deleting it when this was the last sharer.
    void removeData();

private:
    struct Adopt {};
    String(StringData* aData, Adopt);
    // A new buffer holding the aLength bytes at aText and a NUL.
    static StringData* copyOf(const char* aText, std::size_t aLength);
    // The same for a buffer that is only read: the permanent empty buffer
    // when aLength is 0 (no allocation), otherwise a new one.
    static StringData* textOf(const char* aText, std::size_t aLength);
    // The permanent buffer of "".
    static StringData* emptyData();
    // aData with one sharer more, or a copy when it has the most already.
    static StringData* shareData(StringData* aData);

    StringData* myData;  // never null
};

KOV_API String operator+(const char* aText, const String& aString);

// Ready-made in the core library.
extern template class ValVector<String>;

}  // namespace Kov

#endif
