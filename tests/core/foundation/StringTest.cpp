// Tests of the shared-buffer String: sharing and its limits, the text
// operations, number conversion in any locale, and the hash that orders
// every string-keyed table.
#include <db/String.h>

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

using Kov::String;

namespace {

// The bytes a String's buffer takes: one heap block, the count right
// before the text.
std::size_t bytesOfBuffer(const String& aString) {
    // The conversion yields the first text byte; the StringData count sits just before it, so
    // stepping back by its size reaches the start of the heap block, which is the only pointer
    // malloc_usable_size accepts. This holds only for a String with a heap buffer of its own.
    const char* text = aString;
    return malloc_usable_size(const_cast<char*>(text) - sizeof(Kov::StringData));
}

// Reaches the protected constructors.
struct TestString : String {
    // Forwards to the protected text-and-count constructor, which copies at most n bytes and stops
    // early at the text's terminator. For example, ("abcdef", 3) gives "abc", and any count of
    // zero or below gives "".
    TestString(const char* aText, int n) : String(aText, n) {}
    // Forwards to the protected two-text constructor, which joins both texts, so ("ab", "cd")
    // gives "abcd".
    TestString(const char* a, const char* b) : String(a, b) {}
};

// A named null of type const char*, so each call picks the text overload. A bare 0 would match the
// int constructor instead.
const char* const noText = nullptr;

// ---------------------------------------------------------------------------
// Sharing

TEST(StringSharing, ACopySharesUntilItIsChanged) {
    String first("abc");
    String copy(first);
    // Equal pointers show the copy took the same buffer rather than copying its bytes.
    EXPECT_EQ(static_cast<const char*>(first), static_cast<const char*>(copy));
    // The buffer still has two sharers, so the append must give the copy a buffer of its own and
    // leave first's text alone.
    copy += "d";
    EXPECT_NE(static_cast<const char*>(first), static_cast<const char*>(copy));
    EXPECT_STREQ(first, "abc");
    EXPECT_STREQ(copy, "abcd");

    String assigned;
    // Assignment shares the buffer just as copy construction does.
    assigned = first;
    EXPECT_EQ(static_cast<const char*>(first), static_cast<const char*>(assigned));
}

TEST(StringSharing, AssigningToItselfKeepsTheText) {
    String s("keep");
    String& alias = s;
    // Assigning a String to itself through a reference must not release the buffer before reading
    // from it.
    s = alias;
    EXPECT_STREQ(s, "keep");
    // The source bytes lie inside the very buffer being replaced, so they must be read before that
    // buffer is released.
    s = static_cast<const char*>(s);
    EXPECT_STREQ(s, "keep");
    // Text from the middle of its own buffer: copied before the buffer goes.
    s = static_cast<const char*>(s) + 2;
    EXPECT_STREQ(s, "ep");
}

TEST(StringSharing, AppendingToItselfDoublesIt) {
    String s("ab");
    String shared(s);
    // The right-hand side is the receiver itself, and its buffer is also held by shared. s
    // therefore gets a new buffer of "abab", while shared keeps "ab".
    s += s;
    EXPECT_STREQ(s, "abab");
    EXPECT_STREQ(shared, "ab");
    // Offset 3 of "abab" is "b", so the result is "ababb". The source lies in the buffer being
    // grown, so it must be copied out first.
    s += static_cast<const char*>(s) + 3;
    EXPECT_STREQ(s, "ababb");
}

TEST(StringSharing, TheBufferBeyondTheLastSharerIsANewOne) {
    String original("shared");
    // The original plus 65534 copies: 65535 sharers, the most the count holds.
    std::vector<String> copies(Kov::StringData::maximumSharers - 1, original);
    // The last of the 65534 copies still shares, which puts the count at exactly maximumSharers.
    EXPECT_EQ(static_cast<const char*>(copies.back()), static_cast<const char*>(original));
    // One more sharer would overflow the count, so copy construction falls back to a fresh buffer
    // holding the same text.
    String copied(original);
    EXPECT_NE(static_cast<const char*>(copied), static_cast<const char*>(original));
    EXPECT_STREQ(copied, "shared");
    String assigned;
    // Assignment obeys the same limit as copy construction.
    assigned = original;
    EXPECT_NE(static_cast<const char*>(assigned), static_cast<const char*>(original));
    EXPECT_STREQ(assigned, "shared");

    // Had the count wrapped, releasing the copies would free the buffer
    // under the original (the sanitizer reports it).
    copies.clear();
    EXPECT_STREQ(original, "shared");
    // With the copies released, the count is back to one, so sharing resumes.
    String again(original);
    EXPECT_EQ(static_cast<const char*>(again), static_cast<const char*>(original));
}

TEST(StringSharing, EveryEmptyStringSharesOnePermanentBufferOnEveryThread) {
    // However an empty String comes about, it takes no buffer of its own;
    // more of them than a counted buffer could have sharers, made, copied
    // and destroyed on two threads at once, never free it (the sanitizer
    // sees a freed or overrun buffer).
    auto empties = [](std::vector<const char*>& aTexts) {
        std::vector<String> made;
        // 70000 empties is more than the 65535 sharers a counted buffer allows, so the empty
        // buffer must not be counted at all.
        for (int i = 0; i < 70000; ++i) made.emplace_back();
        // A null text, an empty text, assigning "", formatting to "" and taking a substring at the
        // end are each another route to an empty String.
        String fromNull(static_cast<const char*>(nullptr));
        String fromText("");
        String assigned("x");
        assigned = "";
        String formatted("y");
        formatted.assignFormat("%s", "");
        std::vector<String> copies(made);
        // These eight pointers should all be the same shared empty buffer.
        aTexts = {made.front(), made.back(), fromNull, fromText, assigned, formatted,
                  copies.back(), String("abc").substring(3)};
        for (const String& each : copies) {
            // Any non-empty copy adds a ninth entry, which the size check below then catches.
            if (each.size() != 0) aTexts.push_back(nullptr);
        }
    };
    // Each thread writes only its own vector, and the main thread reads both only after join.
    std::vector<const char*> texts[2];
    std::thread other(empties, std::ref(texts[1]));
    empties(texts[0]);
    other.join();
    for (const auto& thread : texts) {
        // Eight entries per thread means no copy was found non-empty.
        ASSERT_EQ(thread.size(), 8u);
        for (const char* text : thread) {
            // Every pointer from both threads equals the first one, so the two threads share one
            // buffer.
            EXPECT_EQ(text, texts[0][0]);
            EXPECT_STREQ(text, "");
        }
    }
    // A non-empty String still gets a buffer of its own.
    String built("");
    // Appending to an empty String must allocate a buffer rather than write into the shared empty
    // one.
    built += "z";
    EXPECT_NE(static_cast<const char*>(built), texts[0][0]);
    EXPECT_STREQ(built, "z");
}

TEST(StringSharing, APermanentStringIsSharedByEveryThreadAndNeverFreed) {
    // Kept for the whole run, as permanent texts are.
    static const String name = String::permanent("Mentorship");
    // More copies than a counted buffer could have sharers, made, assigned
    // and destroyed on two threads at once: each reads the text and shares
    // the one buffer (the sanitizer sees a buffer freed while in use).
    auto share = [](std::string& aFault) {
        // 70000 copies exceed the count limit, so the copies can only all share if the permanent
        // buffer is not counted.
        std::vector<String> copies(70000, name);
        String assigned("other");
        // Overwriting a counted buffer with copies of the permanent one.
        for (int i = 0; i < 1000; ++i) assigned = copies[i];
        copies.push_back(assigned);
        for (const String& each : copies) {
            // Both the pointer and the text must match; a mismatch in either records a fault.
            if (static_cast<const char*>(each) != static_cast<const char*>(name) ||
                each != "Mentorship") {
                aFault = "a copy has another buffer or text";
            }
        }
    };
    // An empty string means that thread saw no fault.
    std::string faults[2];
    std::thread other(share, std::ref(faults[1]));
    share(faults[0]);
    other.join();
    EXPECT_EQ(faults[0], "");
    EXPECT_EQ(faults[1], "");
    EXPECT_STREQ(name, "Mentorship");
    // A copy changed gets a counted buffer of its own.
    String changed(name);
    changed += "s";
    EXPECT_STREQ(changed, "Mentorships");
    EXPECT_STREQ(name, "Mentorship");
    // Nothing to keep for "", a null text counts as "".
    EXPECT_STREQ(String::permanent(nullptr), "");
    // permanent("") gives the very buffer a default String uses, rather than keeping a new one.
    EXPECT_EQ(static_cast<const char*>(String::permanent("")), static_cast<const char*>(String()));
}

TEST(StringSharing, WholeResultsShareTheBuffer) {
    String s("a.b");
    const char* text = s;
    // Each of these calls leaves the text whole: substring from 0, an end past the size that is
    // clamped, absent separators, nothing to replace, and a split without a match. Each returns
    // the receiver's buffer instead of copying it.
    for (const String& whole : {s.substring(0), s.substring(0, 99), s.before("x"), s.after("x"),
                                s.beforeLast("x"), s.afterLast("x"), s.replace("x", "y"),
                                s.replaceAll("x", "y"), s.split("x")[0]}) {
        EXPECT_EQ(static_cast<const char*>(whole), text);
    }
    // Case and reverse operations give a fresh buffer even when nothing changes.
    EXPECT_NE(static_cast<const char*>(String("A.B").toUpper()), text);
}

// ---------------------------------------------------------------------------
// Construction

TEST(StringConstruction, ANullTextCountsAsEmpty) {
    EXPECT_STREQ(String(noText), "");
    String s("x");
    s = noText;
    EXPECT_STREQ(s, "");
    EXPECT_STREQ(String("ab") + noText, "ab");
    s += noText;
    EXPECT_STREQ(s, "");
    EXPECT_EQ(String("").compare(noText), 0);
    // compare yields only -1, 0 or 1, and any text ranks above the null text taken as "".
    EXPECT_EQ(String("a").compare(noText), 1);
    EXPECT_TRUE(String("") == noText);
    EXPECT_STREQ(TestString(noText, 5), "");
    EXPECT_STREQ(TestString(noText, noText), "");
    // A null needle counts as "", which is found at the start position itself.
    EXPECT_EQ(String("abc").indexOf(noText, 1), 1);
    // An empty from-text replaces nothing; with a null to-text, the match is simply removed.
    EXPECT_STREQ(String("abc").replaceAll(noText, "x"), "abc");
    EXPECT_STREQ(String("abc").replace("b", noText), "ac");
}

TEST(StringConstruction, TextAndCountTakesNoMoreThanTheText) {
    // The count far exceeds the text, yet copying stops at the terminator and the block stays
    // sized for two bytes.
    TestString shortOfCount("ab", 1000000);
    EXPECT_STREQ(shortOfCount, "ab");
    EXPECT_LT(bytesOfBuffer(shortOfCount), 64u);

    EXPECT_STREQ(TestString("abcdef", 3), "abc");
    EXPECT_STREQ(TestString("abc", 0), "");
    EXPECT_STREQ(TestString("abc", -4), "");
    EXPECT_STREQ(TestString("ab", "cd"), "abcd");
}

// Buffers of every length made, kept, released and made again, half of
// them released on another thread: a block handed out twice, or too small
// for its text, shows as texts that overwrite each other.
TEST(StringConstruction, TextsOfEveryLengthKeepTheirBytesAcrossReuse) {
    // Gives each length and round its own pattern, so a block overwritten by another text of the
    // same length is caught. For example, length 2 in round 0 gives "cd", and in round 1 gives
    // "de".
    auto textOf = [](std::size_t aLength, int aRound) {
        std::string text(aLength, 'a');
        for (std::size_t i = 0; i < aLength; ++i) text[i] = char('a' + (i + aLength + aRound) % 26);
        return text;
    };
    std::vector<String> kept;
    for (int round = 0; round < 3; ++round) {
        std::vector<String> made;
        // 301 lengths, three copies each, makes 903 Strings per round.
        for (std::size_t length = 0; length <= 300; ++length) {
            for (int copy = 0; copy < 3; ++copy) made.emplace_back(textOf(length, round).c_str());
        }
        for (std::size_t i = 0; i < made.size(); ++i) {
            // Three copies per length, so i / 3 is the length.
            ASSERT_EQ(std::string(made[i]), textOf(i / 3, round)) << "round " << round << ", length " << i / 3;
        }
        // One copy of each stays for the next rounds; another thread
        // releases every other one.
        std::vector<String> handedOver;
        for (std::size_t i = 0; i < made.size(); ++i) {
            // Index remainder 0 is kept, 1 goes to the other thread, and 2 is released by the
            // clear below.
            if (i % 3 == 0) kept.push_back(made[i]);
            else if (i % 3 == 1) handedOver.push_back(std::move(made[i]));
        }
        made.clear();
        // Buffers allocated on this thread are freed on another one.
        std::thread([&handedOver] { handedOver.clear(); }).join();
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // kept gains 301 Strings per round, in order. So i % 301 is the length and i / 301 the
        // round; for example, i = 305 is length 4 of round 1.
        ASSERT_EQ(std::string(kept[i]), textOf(i % 301, int(i / 301))) << "kept " << i;
    }
}

TEST(StringConstruction, NumbersInDecimal) {
    struct Case {
        String made;
        const char* text;
    } cases[] = {
        {String(7), "7"},
        {String(INT_MIN), "-2147483648"},
        {String(0u), "0"},
        {String(4294967295u), "4294967295"},
        {String(-7L), "-7"},
        {String(4294967295UL), "4294967295"},
        {String(1.5), "1.500000"},
        {String(-0.25), "-0.250000"},
        {String(0.1f), "0.100000"},
    };
    // Floating values print with six decimals, so 0.1f rounds to "0.100000".
    for (const Case& c : cases) EXPECT_STREQ(c.made, c.text);
}

// ---------------------------------------------------------------------------
// The text operations, as a table: subject, operation, expected text.

struct TextCase {
    const char* subject;
    const char* operation;
    // Takes the receiver by const reference, so the loop below can check that it was left
    // unchanged.
    std::function<String(const String&)> apply;
    const char* expected;
};

TEST(StringOperations, GiveTheExpectedText) {
    // Replacement matches never overlap: "aaaa" with "aa" replaced by "b" gives "bb". Case mapping
    // changes only ASCII letters and leaves bytes above 127 as they are.
    const TextCase cases[] = {
        {"ab", "+ text", [](const String& s) { return s + "cd"; }, "abcd"},
        {"ab", "+ string", [](const String& s) { return s + String("cd"); }, "abcd"},
        {"abcdef", "substring(2)", [](const String& s) { return s.substring(2); }, "cdef"},
        {"abcdef", "substring(6)", [](const String& s) { return s.substring(6); }, ""},
        {"abcdef", "substring(1, 3)", [](const String& s) { return s.substring(1, 3); }, "bc"},
        {"abcdef", "substring(4, 99)", [](const String& s) { return s.substring(4, 99); }, "ef"},
        {"abcdef", "substring(2, 2)", [](const String& s) { return s.substring(2, 2); }, ""},
        {"abc", "before absent", [](const String& s) { return s.before("x", 0); }, "abc"},
        {"abc", "after absent", [](const String& s) { return s.after("x", 0); }, "abc"},
        {"a=b=c", "before", [](const String& s) { return s.before("=", 0); }, "a"},
        {"a=b=c", "after", [](const String& s) { return s.after("=", 0); }, "b=c"},
        {"a=b=c", "after from 2", [](const String& s) { return s.after("=", 2); }, "c"},
        {"a=b=c", "before from 2", [](const String& s) { return s.before("=", 2); }, "a=b"},
        {"key::value", "after long", [](const String& s) { return s.after("::", 0); }, "value"},
        {"=x", "before at 0", [](const String& s) { return s.before("=", 0); }, ""},
        {"x=", "after at end", [](const String& s) { return s.after("=", 0); }, ""},
        {"a.b.c", "beforeLast", [](const String& s) { return s.beforeLast("."); }, "a.b"},
        {"a.b.c", "afterLast", [](const String& s) { return s.afterLast("."); }, "c"},
        {"a::b::c", "afterLast long", [](const String& s) { return s.afterLast("::"); }, "c"},
        {"abc", "beforeLast absent", [](const String& s) { return s.beforeLast("."); }, "abc"},
        {"abc", "afterLast absent", [](const String& s) { return s.afterLast("."); }, "abc"},
        {"a,b,c", "replace", [](const String& s) { return s.replace(",", ";", 0); }, "a;b,c"},
        {"a,b,c", "replace from 2", [](const String& s) { return s.replace(",", ";", 2); },
         "a,b;c"},
        {"a,b,c", "replaceLast", [](const String& s) { return s.replaceLast(",", ""); }, "a,bc"},
        {"a,b,c", "replaceAll", [](const String& s) { return s.replaceAll(",", ", "); },
         "a, b, c"},
        {"aXa", "replaceAll growing", [](const String& s) { return s.replaceAll("a", "aa"); },
         "aaXaa"},
        {"aaaa", "replaceAll overlapping", [](const String& s) { return s.replaceAll("aa", "b"); },
         "bb"},
        {"abc", "replaceAll empty from", [](const String& s) { return s.replaceAll("", "x"); },
         "abc"},
        {"abc", "replace absent", [](const String& s) { return s.replace("x", "y", 0); }, "abc"},
        {"aBc\xe9z", "toUpper", [](const String& s) { return s.toUpper(); }, "ABC\xe9Z"},
        {"AbC\xc9Z", "toLower", [](const String& s) { return s.toLower(); }, "abc\xc9z"},
        {"abc", "reverse", [](const String& s) { return s.reverse(); }, "cba"},
        {"", "reverse empty", [](const String& s) { return s.reverse(); }, ""},
    };
    for (const TextCase& c : cases) {
        String subject(c.subject);
        EXPECT_STREQ(c.apply(subject), c.expected) << c.operation << " on '" << c.subject << "'";
        // Every operation builds its result apart and leaves its receiver's text unchanged.
        EXPECT_STREQ(subject, c.subject) << c.operation << " changed its receiver";
    }
}

struct NumberCase {
    const char* subject;
    const char* operation;
    // Returns long, so char, bool and int results all widen to one type for comparison.
    std::function<long(const String&)> apply;
    long expected;
};

TEST(StringOperations, GiveTheExpectedNumbers) {
    // occurrencesOf counts overlapping matches ("aaaa" holds "aa" three times) but finds "" zero
    // times. indexOf("") finds the start position only while it is below the size. Parsing skips
    // leading whitespace and takes one sign. Values wrap at 32 bits, so "2147483648" gives
    // INT_MIN, "4294967297" gives 1 and "-1" parsed unsigned gives 4294967295.
    const NumberCase cases[] = {
        {"abc", "size", [](const String& s) { return s.size(); }, 3},
        {"", "size", [](const String& s) { return s.size(); }, 0},
        {"abc", "[1]", [](const String& s) { return s[1]; }, 'b'},
        {"abc", "[size]", [](const String& s) { return s[3]; }, 0},
        {"abcb", "indexOf", [](const String& s) { return s.indexOf("b", 0); }, 1},
        {"abcb", "indexOf from 2", [](const String& s) { return s.indexOf("b", 2); }, 3},
        {"abc", "indexOf past end", [](const String& s) { return s.indexOf("b", 5); }, -1},
        {"abc", "indexOf negative", [](const String& s) { return s.indexOf("a", -1); }, -1},
        {"abc", "indexOf absent", [](const String& s) { return s.indexOf("x", 0); }, -1},
        {"abc", "indexOf empty from 1", [](const String& s) { return s.indexOf("", 1); }, 1},
        {"abc", "indexOf empty from 3", [](const String& s) { return s.indexOf("", 3); }, -1},
        {"abcb", "indexOfLast", [](const String& s) { return s.indexOfLast("b"); }, 3},
        {"abab", "indexOfLast long", [](const String& s) { return s.indexOfLast("ab"); }, 2},
        {"abc", "indexOfLast too long", [](const String& s) { return s.indexOfLast("abcd"); }, -1},
        {"abc", "indexOfLast empty", [](const String& s) { return s.indexOfLast(""); }, 2},
        {"", "indexOfLast on empty", [](const String& s) { return s.indexOfLast(""); }, -1},
        {"abc", "contains", [](const String& s) { return s.contains("bc"); }, 1},
        {"abc", "contains absent", [](const String& s) { return s.contains("cb"); }, 0},
        {"", "contains empty", [](const String& s) { return s.contains(""); }, 1},
        {"aaaa", "occurrencesOf overlapping", [](const String& s) { return s.occurrencesOf("aa"); },
         3},
        {"a,b,c", "occurrencesOf", [](const String& s) { return s.occurrencesOf(","); }, 2},
        {"abc", "occurrencesOf empty", [](const String& s) { return s.occurrencesOf(""); }, 0},
        {"  42abc", "parseInt", [](const String& s) { return s.parseInt(); }, 42},
        {"abc", "parseInt no digits", [](const String& s) { return s.parseInt(); }, 0},
        {"\t-17", "parseInt negative", [](const String& s) { return s.parseInt(); }, -17},
        {"+8", "parseInt plus", [](const String& s) { return s.parseInt(); }, 8},
        {"- 8", "parseInt sign alone", [](const String& s) { return s.parseInt(); }, 0},
        {"2147483648", "parseInt wraps", [](const String& s) { return s.parseInt(); }, INT_MIN},
        {"4294967297", "parseLong wraps at 32 bits", [](const String& s) { return s.parseLong(); },
         1},
        {"-2147483648", "parseLong", [](const String& s) { return s.parseLong(); }, INT_MIN},
        {"-1", "parseUnsigned", [](const String& s) { return s.parseUnsigned(); }, 4294967295L},
        {" 4000000000x", "parseUnsigned", [](const String& s) { return s.parseUnsigned(); },
         4000000000L},
        {"x1", "parseUnsigned none", [](const String& s) { return s.parseUnsigned(); }, 0},
    };
    for (const NumberCase& c : cases) {
        // The subject is built fresh for each case, since apply takes it by const reference.
        EXPECT_EQ(c.apply(String(c.subject)), c.expected)
            << c.operation << " on '" << c.subject << "'";
    }
}

TEST(StringOperations, ParseDouble) {
    // Leading spaces, a sign and an exponent are read, and parsing stops at the first byte that
    // cannot continue the number.
    EXPECT_DOUBLE_EQ(String(" -2.5e2xyz").parseDouble(), -250.0);
    EXPECT_DOUBLE_EQ(String("+.5").parseDouble(), 0.5);
    // No digits yield 0.0 rather than an error.
    EXPECT_DOUBLE_EQ(String("x").parseDouble(), 0.0);
}

TEST(StringOperations, SplitKeepsEmptyPieces) {
    struct Case {
        const char* subject;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a", ""}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {"x::y", "::", {"x", "y"}},
        {"a:b", "", {"a:b"}},
        {"", "", {""}},
    };
    for (const Case& c : cases) {
        // Empty pieces stay, so n separators always give n + 1 pieces, while an empty separator
        // leaves the whole text as one piece.
        Kov::ValVector<String> pieces = String(c.subject).split(c.separator);
        std::vector<std::string> got;
        for (int i = 0; i < pieces.size(); ++i) got.emplace_back(pieces[i]);
        EXPECT_EQ(got, c.pieces) << "'" << c.subject << "' split by '" << c.separator << "'";
        // The vector grows in steps of 10, so its capacity is always a multiple of 10.
        EXPECT_EQ(pieces.getCapacity() % 10, 0);
        EXPECT_EQ(pieces.getIncrement(), 10);
    }
}

// ---------------------------------------------------------------------------
// Comparison

TEST(StringComparison, ByteOrderAndCaseFolding) {
    struct Case {
        const char* left;
        const char* right;
        int compare;
        int caseInsensitive;
    } cases[] = {
        {"a", "B", 1, -1},       {"abc", "abc", 0, 0},      {"abc", "ABC", 1, 0},
        {"ab", "abc", -1, -1},   {"", "", 0, 0},            {"\xe9", "a", 1, 1},
        {"\xe9", "\xc9", 1, 1},  {"zebra", "apple", 1, 1},  {"[", "a", -1, 1},
    };
    for (const Case& c : cases) {
        String left(c.left);
        String right(c.right);
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        // The text overload and the String overload must agree. Bytes compare unsigned, so a byte
        // above 127 ranks above "a".
        EXPECT_EQ(left.compare(c.right), c.compare);
        EXPECT_EQ(left.compare(right), c.compare);
        // Folding goes to upper case: "[" (91) is below "a" (97) by bytes, but above "A" (65) once
        // folded, giving 1. Bytes above 127 are not folded.
        EXPECT_EQ(left.compareCaseInsensitive(c.right), c.caseInsensitive);
        EXPECT_EQ(left.compareCaseInsensitive(right), c.caseInsensitive);
        // Each operator follows the sign of compare, for both argument types.
        EXPECT_EQ(left == c.right, c.compare == 0);
        EXPECT_EQ(left == right, c.compare == 0);
        EXPECT_EQ(left != c.right, c.compare != 0);
        EXPECT_EQ(left != right, c.compare != 0);
        EXPECT_EQ(left < c.right, c.compare < 0);
        EXPECT_EQ(left < right, c.compare < 0);
        EXPECT_EQ(left <= c.right, c.compare <= 0);
        EXPECT_EQ(left <= right, c.compare <= 0);
        EXPECT_EQ(left > c.right, c.compare > 0);
        EXPECT_EQ(left > right, c.compare > 0);
        EXPECT_EQ(left >= c.right, c.compare >= 0);
        EXPECT_EQ(left >= right, c.compare >= 0);
    }
}

// ---------------------------------------------------------------------------
// Formatting

TEST(StringFormat, FormatsIntoANewValue) {
    String s("old");
    // Any earlier text is replaced rather than appended to.
    s.assignFormat("%s=%d (%u)", "n", -3, 7u);
    EXPECT_STREQ(s, "n=-3 (7)");
    // An empty result leaves an empty String rather than the old text.
    s.assignFormat("%s", "");
    EXPECT_STREQ(s, "");
}

TEST(StringFormat, ArgumentsMayPointIntoTheOwnText) {
    String s("hello");
    // The arguments point into s's own buffer, so the output is built before that buffer is
    // released; "hello" + 3 is "lo".
    s.assignFormat("%s-%s", static_cast<const char*>(s), static_cast<const char*>(s) + 3);
    EXPECT_STREQ(s, "hello-lo");
}

TEST(StringFormat, KeepsTheFirst1022Characters) {
    std::string big(5000, 'x');
    big[1021] = 'y';
    String s;
    // Output is cut after 1022 characters, so index 1021, which holds 'y', is the last one kept.
    s.assignFormat("%s", big.c_str());
    EXPECT_EQ(s.size(), 1022);
    EXPECT_EQ(s[1021], 'y');
}

TEST_F(CommaLocale, NumbersKeepTheDecimalPoint) {
    // Under the fixture's locale, conversion, parsing and formatting all still use a point.
    EXPECT_STREQ(String(1.5), "1.500000");
    EXPECT_STREQ(String(0.25f), "0.250000");
    EXPECT_DOUBLE_EQ(String("2.5").parseDouble(), 2.5);
    String s;
    s.assignFormat("%.2f", 3.25);
    EXPECT_STREQ(s, "3.25");
}

// ---------------------------------------------------------------------------
// Hash

TEST(StringHash, MatchesTheStoredBucketOrder) {
    struct Case {
        const char* text;
        // Held as long, since the hash can be negative, as "abcde" shows.
        long hash;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 49667},
        {"abc", 50908768},
        {"abcd", 1165741572},
        {"abcde", -107245983},
        {"\xe9", -23},
        {"KovObjectID", 1797056106},
        {"caf\xe9 cr\xe8me", 382541404},
        // Longer than 24 bytes: the shift wraps past 32 bits.
        {"The quick brown fox jumps over the lazy dog", 1857047108},
    };
    // The expected values are pinned. Any change to String::hash fails here, because the stored
    // bucket order depends on these exact numbers.
    for (const Case& c : cases) EXPECT_EQ(String::hash(String(c.text)), c.hash) << c.text;
}

}  // namespace
