// Tests of the commit journal's format: an entry against bytes written out
// by hand, whole journals read back, appends cut short at every byte (which
// are ignored), and whole entries that are damaged (which are refused).
#include <drivers/files/FilesJournalFormat.h>

#include "Bytes.h"

#include <gtest/gtest.h>

namespace {

using kovtest::Bytes;

Kov::FilesJournalEntry entry(uint32_t aSequence, const std::string& aName) {
    Kov::FilesJournalEntry made;
    made.sequence = aSequence;
    made.header = "header " + std::to_string(aSequence);
    made.classes.push_back({aName, std::string("\x01\x00\x00\x00rec", 7), {7, 9}});
    made.classes.push_back({"Other", "", {}});
    return made;
}

std::string encoded(const Kov::FilesJournalEntry& anEntry) {
    std::string bytes;
    std::string error;
    EXPECT_TRUE(Kov::encodeJournalEntry(anEntry, bytes, error)) << error;
    return bytes;
}

// A whole entry (length, checksum, body) around a body written by hand.
std::string framed(const std::string& aBody) {
    return Bytes()
        .i32(static_cast<uint32_t>(aBody.size()))
        .i32(Kov::filesChecksum(aBody))
        .raw(aBody)
        .str();
}

TEST(FilesJournalFormat, TheChecksumIsTheCommonCrc32) {
    EXPECT_EQ(Kov::filesChecksum("123456789"), 0xCBF43926u);
    EXPECT_EQ(Kov::filesChecksum(""), 0u);
}

TEST(FilesJournalFormat, AnEntryIsItsLengthChecksumAndBody) {
    Kov::FilesJournalEntry one;
    one.sequence = 3;
    one.header = "HDR";
    one.classes.push_back({"Book", "RS", {5}});
    const std::string body = Bytes()
                                 .text("KOVJOURNAL1")
                                 .i32(3)
                                 .i32(3)
                                 .raw("HDR")
                                 .i32(1)
                                 .text("Book")
                                 .i32(2)
                                 .raw("RS")
                                 .i32(1)
                                 .i32(5)
                                 .text("END")
                                 .str();
    EXPECT_EQ(encoded(one), framed(body));
}

// An entry that carries a change to the header rather than the whole
// header says so by its magic; entries of both kinds read back in one
// journal.
TEST(FilesJournalFormat, AnEntryWithAHeaderChangeHasItsOwnMagic) {
    Kov::FilesJournalEntry changed;
    changed.sequence = 2;
    changed.header = "CHG";
    changed.headerChange = true;
    changed.classes.push_back({"Book", "RS", {}});
    const std::string body = Bytes()
                                 .text("KOVJOURNAL2")
                                 .i32(2)
                                 .i32(3)
                                 .raw("CHG")
                                 .i32(1)
                                 .text("Book")
                                 .i32(2)
                                 .raw("RS")
                                 .i32(0)
                                 .text("END")
                                 .str();
    EXPECT_EQ(encoded(changed), framed(body));

    const std::string bytes = encoded(entry(1, "Book")) + encoded(changed);
    Kov::FilesJournal journal;
    std::string error;
    ASSERT_TRUE(Kov::decodeJournal(bytes, journal, error)) << error;
    ASSERT_EQ(journal.entries.size(), 2u);
    EXPECT_EQ(journal.entries[0], entry(1, "Book"));
    EXPECT_FALSE(journal.entries[0].headerChange);
    EXPECT_EQ(journal.entries[1], changed);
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

    ASSERT_TRUE(Kov::decodeJournal("", journal, error)) << error;
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_EQ(journal.completeLength, 0u);
}

TEST(FilesJournalFormat, AnAppendCutShortAnywhereIsIgnored) {
    const std::string first = encoded(entry(1, "Book"));
    const std::string second = encoded(entry(2, "Book"));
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

TEST(FilesJournalFormat, AnAppendThatLeftWrongBytesIsIgnored) {
    const std::string first = encoded(entry(1, "Book"));
    std::string second = encoded(entry(2, "Book"));
    std::string flipped = second;
    flipped[second.size() / 2] = static_cast<char>(flipped[second.size() / 2] ^ 0x10);
    const struct {
        const char* what;
        std::string tail;
    } cases[] = {
        {"the file grew by zeros only", std::string(second.size(), '\0')},
        {"a byte of the body is wrong", flipped},
        {"the length is too small for a body", Bytes().i32(4).i32(0).raw("abcd").str()},
    };
    for (const auto& tail : cases) {
        SCOPED_TRACE(tail.what);
        Kov::FilesJournal journal;
        std::string error;
        ASSERT_TRUE(Kov::decodeJournal(first + tail.tail, journal, error)) << error;
        EXPECT_EQ(journal.entries.size(), 1u);
        EXPECT_EQ(journal.completeLength, first.size());
    }
}

// Only the last entry can be an unfinished append: a damaged one with
// commits after it must not hide them.
TEST(FilesJournalFormat, AnEntryFailingItsChecksumWithEntriesAfterItIsRefused) {
    const std::string first = encoded(entry(1, "Book"));
    std::string second = encoded(entry(2, "Book"));
    second[second.size() / 2] = static_cast<char>(second[second.size() / 2] ^ 0x10);
    const std::string third = encoded(entry(3, "Author"));
    Kov::FilesJournal journal;
    journal.completeLength = 99;
    std::string error;
    EXPECT_FALSE(Kov::decodeJournal(first + second + third, journal, error));
    EXPECT_NE(error.find("at byte " + std::to_string(first.size())), std::string::npos) << error;
    EXPECT_EQ(journal.completeLength, 99u);  // untouched
}

TEST(FilesJournalFormat, AWholeEntryThatIsDamagedIsRefused) {
    const std::string first = encoded(entry(1, "Book"));
    const std::string goodEnd = Bytes().i32(0).text("END").str();
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"another magic", Bytes().text("KOVJOURNAL9").i32(2).i32(0).raw(goodEnd).str()},
        {"a sequence number out of turn",
         Bytes().text("KOVJOURNAL1").i32(3).i32(0).raw(goodEnd).str()},
        {"a header size past the end",
         Bytes().text("KOVJOURNAL1").i32(2).i32(1000).raw(goodEnd).str()},
        {"more classes than the bytes hold",
         Bytes().text("KOVJOURNAL1").i32(2).i32(0).i32(5000).text("END").str()},
        {"a class with no name",
         Bytes().text("KOVJOURNAL1").i32(2).i32(0).i32(1).text("").i32(0).i32(0).text("END").str()},
        {"a removed count past the end",
         Bytes().text("KOVJOURNAL1").i32(2).i32(0).i32(1).text("Book").i32(0).i32(9).text("END")
             .str()},
        {"bytes after the end", Bytes().text("KOVJOURNAL1").i32(2).i32(0).raw(goodEnd).raw("x").str()},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        Kov::FilesJournal journal;
        journal.completeLength = 99;
        std::string error;
        EXPECT_FALSE(Kov::decodeJournal(first + framed(damaged.body), journal, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(journal.completeLength, 99u);  // untouched
    }
}

}  // namespace
