// Tests of the commit journal's format: an entry against bytes written out
// by hand, whole journals read back, appends cut short at every byte (which
// are ignored), and every other kind of damage, a changed byte anywhere in
// any entry among them (which is refused, naming where the entry begins).
#include <drivers/files/FilesJournalFormat.h>

#include "Bytes.h"
#include "StoreBytes.h"

#include <gtest/gtest.h>

namespace {

using kovtest::Bytes;
using kovtest::journalEntryAround;

// Builds an entry whose header text and first class name come from the arguments, so entries made
// with different numbers or names compare unequal in the read-back tests.
Kov::FilesJournalEntry entry(uint32_t aSequence, const std::string& aName) {
    Kov::FilesJournalEntry made;
    made.sequence = aSequence;
    made.header = "header " + std::to_string(aSequence);
    // The explicit length of 7 keeps the three zero bytes; built from the literal alone, the
    // string would stop at the first zero byte and hold only one byte.
    made.classes.push_back({aName, std::string("\x01\x00\x00\x00rec", 7), {7, 9}});
    // A class with empty records and an empty list, so every round trip also covers how empty
    // parts are written and read.
    made.classes.push_back({"Other", "", {}});
    return made;
}

// Records a non-fatal failure carrying the encoder's error text and still returns whatever was
// written, so a broken encoder shows as mismatches later rather than stopping the test.
std::string encoded(const Kov::FilesJournalEntry& anEntry) {
    std::string bytes;
    std::string error;
    EXPECT_TRUE(Kov::encodeJournalEntry(anEntry, bytes, error)) << error;
    return bytes;
}

// The outcome of reading a journal.
struct Read {
    bool ok;
    size_t entries;
    // The length of the prefix made of whole entries only; when an append is cut short, this
    // equals the bytes before the cut.
    size_t completeLength;
    std::string error;
};

// Decodes into a fresh journal and keeps only the outcome, the entry count, completeLength and the
// error, which is all the damage tests compare.
Read read(const std::string& aBytes) {
    Kov::FilesJournal journal;
    std::string error;
    const bool ok = Kov::decodeJournal(aBytes, journal, error);
    return {ok, journal.entries.size(), journal.completeLength, error};
}

TEST(FilesJournalFormat, AnEntryIsItsHeadAndBody) {
    Kov::FilesJournalEntry one;
    one.sequence = 3;
    one.base = 0xC0FFEE;
    one.header = "HDR";
    one.classes.push_back({"Book", "RS", {5}});
    // The expected body, written field by field in the order the encoder must produce them.
    const std::string body = Bytes()
                                 .i32(0xC0FFEE)
                                 .i32(3)
                                 .raw("HDR")
                                 .i32(1)
                                 .text("Book")
                                 .i32(2)
                                 .raw("RS")
                                 .i32(1)
                                 .i32(5)
                                 .str();
    // The head is "KOVJ", the sequence, the body length and the body checksum: 16 bytes. A
    // checksum of those 16 bytes follows, giving 20 bytes before the body.
    const std::string head =
        Bytes().raw("KOVJ").i32(3).i32(static_cast<uint32_t>(body.size())).i32(Kov::filesChecksum(body)).str();
    EXPECT_EQ(encoded(one), head + Bytes().i32(Kov::filesChecksum(head)).str() + body);
    EXPECT_EQ(encoded(one), journalEntryAround(3, body));
    // This ties kFilesJournalHead to that 20-byte head. Later tests use it to cut a head from its
    // body.
    EXPECT_EQ(encoded(one).size(), Kov::kFilesJournalHead + body.size());
}

TEST(FilesJournalFormat, WholeEntriesReadBackInOrder) {
    const std::string bytes = encoded(entry(1, "Book")) + encoded(entry(2, "Author"));
    Kov::FilesJournal journal;
    std::string error;
    ASSERT_TRUE(Kov::decodeJournal(bytes, journal, error)) << error;
    ASSERT_EQ(journal.entries.size(), 2u);
    EXPECT_EQ(journal.entries[0], entry(1, "Book"));
    EXPECT_EQ(journal.entries[1], entry(2, "Author"));
    EXPECT_EQ(journal.completeLength, bytes.size());

    // The same journal is reused, so this also shows that decoding replaces the entries and
    // completeLength left by the previous call. Empty input is a valid journal with no entries.
    ASSERT_TRUE(Kov::decodeJournal("", journal, error)) << error;
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(journal.completeLength, 0u);
}

TEST(FilesJournalFormat, AnAppendCutShortAnywhereIsIgnored) {
    const std::string first = encoded(entry(1, "Book"));
    const std::string second = encoded(entry(2, "Book"));
    // Every proper prefix of the second entry, from zero bytes up to one byte short. Each must
    // read as the first entry alone, with completeLength ending where the first entry ends.
    for (size_t kept = 0; kept < second.size(); ++kept) {
        SCOPED_TRACE("bytes of the second entry kept: " + std::to_string(kept));
        Kov::FilesJournal journal;
        std::string error;
        ASSERT_TRUE(Kov::decodeJournal(first + second.substr(0, kept), journal, error)) << error;
        ASSERT_EQ(journal.entries.size(), 1u);
        EXPECT_EQ(journal.entries[0], entry(1, "Book"));
        EXPECT_EQ(journal.completeLength, first.size());
    }
}

// Every single changed byte of every entry, the last one's included, is
// refused as damage of that entry: none reads as an append cut short, and
// none loses an entry without a word.
TEST(FilesJournalFormat, AChangedByteAnywhereInAnyEntryIsRefused) {
    const std::string entries[] = {encoded(entry(1, "Book")), encoded(entry(2, "Author")),
                                   encoded(entry(3, "Book"))};
    const std::string whole = entries[0] + entries[1] + entries[2];
    // The offset of the current entry in the whole journal (0, then the size of one entry, then
    // two). The error must name this offset, not the changed byte.
    size_t start = 0;
    for (const std::string& each : entries) {
        for (size_t at = start; at < start + each.size(); ++at) {
            // Flips the lowest bit, the highest bit, and all eight bits of each byte in turn.
            for (unsigned char mask : {0x01, 0x80, 0xFF}) {
                std::string damaged = whole;
                damaged[at] = static_cast<char>(damaged[at] ^ mask);
                const Read found = read(damaged);
                EXPECT_FALSE(found.ok) << "byte " << at << " ^ " << int(mask) << " read as "
                                       << found.entries << " entries";
                EXPECT_NE(found.error.find("the journal entry at byte " + std::to_string(start)),
                          std::string::npos)
                    << "byte " << at << ": " << found.error;
            }
        }
        start += each.size();
    }
}

TEST(FilesJournalFormat, OnlyAHeadOrBodyThatEndsTheFileShortOrZerosAreAnAppendCutShort) {
    const std::string first = encoded(entry(1, "Book"));
    const std::string second = encoded(entry(2, "Book"));
    const std::string longer = encoded(entry(2, "Authors and more"));
    // Each case appends a tail to a valid first entry and states whether the result is an append
    // cut short or damage. Only a short head, a short body, or zeros that run to the end of the
    // file count as cut short.
    const struct {
        const char* what;
        std::string tail;
        bool cutShort;
        // The offset within the tail that the error must name. The default of 0 is the start of
        // the next entry, at first.size(). The last case points just past the second entry.
        size_t damagedAt = 0;  // into the tail
    } cases[] = {
        {"the start of the next head", second.substr(0, 6), true},
        {"a whole head, its body cut off", second.substr(0, 25), true},
        // The head of a longer entry with the body of a shorter one.
        {"a whole head, a shorter body than it says",
         longer.substr(0, Kov::kFilesJournalHead) + second.substr(Kov::kFilesJournalHead), true},
        // The append's size reached the disk, its bytes did not.
        {"zeros, fewer than a head", std::string(12, '\0'), true},
        {"zeros, a whole entry's worth", std::string(second.size(), '\0'), true},
        {"zeros, then a byte", std::string(12, '\0') + "x", false},
        {"zeros, then a whole entry", std::string(30, '\0') + second, false},
        {"the start of a head of another entry", encoded(entry(3, "Book")).substr(0, 10), false},
        {"the start of a head that is no head", "KOVX", false},
        {"a whole head out of turn, its body cut off", encoded(entry(3, "Book")).substr(0, 25),
         false},
        {"a whole entry with bytes after it", second + "x", false, second.size()},
    };
    // The 25-byte cases hold the whole 20-byte head plus 5 body bytes. The 10-byte case of entry 3
    // already reaches its sequence field (bytes 4 to 7), so the out-of-turn number is refused even
    // though the entry is unfinished.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Read found = read(first + c.tail);
        EXPECT_EQ(found.ok, c.cutShort) << found.error;
        if (c.cutShort) {
            EXPECT_EQ(found.entries, 1u);
            EXPECT_EQ(found.completeLength, first.size());
        } else {
            // Refused tails must name the absolute offset where the damaged entry begins.
            EXPECT_NE(found.error.find("at byte " + std::to_string(first.size() + c.damagedAt)),
                      std::string::npos)
                << found.error;
        }
    }
    // Zeros alone: the first append of a journal, cut short so.
    const Read zeros = read(std::string(30, '\0'));
    // A file of nothing but zeros reads as a journal with no entries.
    EXPECT_TRUE(zeros.ok) << zeros.error;
    EXPECT_EQ(zeros.entries, 0u);
    EXPECT_EQ(zeros.completeLength, 0u);
}

// Bodies whose checksums match (written so) but that are not entries.
TEST(FilesJournalFormat, AWholeEntryThatIsNotWellFormedIsRefused) {
    const std::string first = encoded(entry(1, "Book"));
    // Each body is wrapped by journalEntryAround in a head whose checksums match. Only the body's
    // own structure can make it fail.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"an empty body", ""},
        {"a header change past the end", Bytes().i32(1000).i32(0).str()},
        {"a negative header change", Bytes().i32(0xFFFFFFFFu).i32(0).str()},
        {"more classes than the bytes hold", Bytes().i32(0).i32(5000).str()},
        {"a class with no name", Bytes().i32(0).i32(1).text("").i32(0).i32(0).str()},
        {"records past the end", Bytes().i32(0).i32(1).text("Book").i32(99).i32(0).str()},
        {"a removed count past the end", Bytes().i32(0).i32(1).text("Book").i32(0).i32(9).str()},
        {"bytes after the last class", Bytes().i32(0).i32(0).raw("x").str()},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        Kov::FilesJournal journal;
        // Set beforehand so the test can check that a refused read leaves completeLength as it
        // was.
        journal.completeLength = 99;
        std::string error;
        EXPECT_FALSE(
            Kov::decodeJournal(first + journalEntryAround(2, damaged.body), journal, error));
        // The error names the second entry's offset, first.size(), which shows the refused entry
        // is the wrapped one.
        EXPECT_NE(error.find("the journal entry at byte " + std::to_string(first.size()) +
                             " is not well formed"),
                  std::string::npos)
            << error;
        EXPECT_EQ(journal.completeLength, 99u);  // untouched
    }
}

// A journal read on from where the entries read before end names the bytes
// of the whole file.
TEST(FilesJournalFormat, ATailIsReadFromItsEntryOnAndNamesBytesOfTheWholeFile) {
    const std::string first = encoded(entry(1, "Book"));
    const std::string second = encoded(entry(2, "Book"));
    Kov::FilesJournal tail;
    std::string error;
    // Reads only the second entry's bytes. It expects sequence 2 and is told they start at
    // first.size() in the file.
    ASSERT_TRUE(Kov::decodeJournalTail(second, 2, first.size(), tail, error)) << error;
    ASSERT_EQ(tail.entries.size(), 1u);
    EXPECT_EQ(tail.entries[0], entry(2, "Book"));
    // completeLength counts only the tail's bytes, while error offsets count from the start of the
    // file.
    EXPECT_EQ(tail.completeLength, second.size());
    std::string damaged = second;
    // Byte 30 lies in the body, 10 bytes past the 20-byte head. The error still names the entry's
    // start in the whole file, first.size().
    damaged[30] = static_cast<char>(damaged[30] ^ 1);
    EXPECT_FALSE(Kov::decodeJournalTail(damaged, 2, first.size(), tail, error));
    EXPECT_NE(error.find("at byte " + std::to_string(first.size())), std::string::npos) << error;
    // The same valid bytes are refused when a different sequence number is due.
    EXPECT_FALSE(Kov::decodeJournalTail(second, 3, first.size(), tail, error));
    EXPECT_NE(error.find("is number 2 where 3 was due"), std::string::npos) << error;
}

}  // namespace
