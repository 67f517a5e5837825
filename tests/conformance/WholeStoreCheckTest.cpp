// The checks that the two-program cases and the links fuzzer go by
// (wholestore/StoreCheck.h, wholestore/Acknowledged.h), on accounts written
// by hand: each kind of fault a store could show is found, and named, and
// a consistent store shows none.  The accounts are in their text form.
#include "tests/conformance/wholestore/Acknowledged.h"
#include "tests/conformance/wholestore/StoreCheck.h"

#include <gtest/gtest.h>

namespace conformance {
namespace {

using wholestore::CommitReport;
using wholestore::StoreAccount;

// Parses a hand-written account; if parsing fails, the expectation fails and prints the text, but
// whatever parse left in parsed is still returned, so the case goes on and its comparison of
// faults reports too.
StoreAccount account(const std::string& aText) {
    StoreAccount parsed;
    EXPECT_TRUE(StoreAccount::parse(aText, parsed)) << aText;
    return parsed;
}

// Each fault ends with a newline, so every expected string below spells its faults with a trailing
// "\n", and an empty list joins to "", which is what the consistent cases expect.
std::string joined(const std::vector<std::string>& aFaults) {
    std::string text;
    for (const std::string& fault : aFaults) text += fault + "\n";
    return text;
}

// Person 1 at Desk 2; Shelf 3 holds Book 4, which Tag 5 tags.
const char* const kConsistent =
    "O 1 Person 0\np\nE 1 Seating.desk 2\n"
    "O 2 Desk 0\nd\nE 2 Seating.occupant 1\n"
    "O 3 Shelf 0\ns\nE 3 Holding.books 4\n"
    "O 4 Book 0\nb\nE 4 Holding.shelf 3\nE 4 Tagging.tags 5\n"
    "O 5 Tag 0\nt\nE 5 Tagging.books 4\n";

// Each case pairs an account with the exact faults inconsistencies must report, in order. In the
// account text, "O id Class score" starts an object, the next line is its note, and "E id end ids"
// lists the partners at one end. For example, two persons both naming Desk 3, whose occupant is 2,
// give two faults: Person 1's end disagrees with the desk's, and Desk 3 has two holders.
TEST(WholeStoreCheckTest, EachKindOfInconsistencyIsFoundAndNamed) {
    const struct {
        const char* what;
        std::string account;
        const char* faults;
    } cases[] = {
        {"a consistent store", kConsistent, ""},
        {"a link held at one end only",
         "O 1 Person 0\np\nE 1 Seating.desk 2\nO 2 Desk 0\nd\n",
         "the ends disagree: Person 1 desk names Desk 2, whose occupant names []\n"},
        {"a desk named by two persons",
         "O 1 Person 0\np\nE 1 Seating.desk 3\nO 2 Person 0\nq\nE 2 Seating.desk 3\n"
         "O 3 Desk 0\nd\nE 3 Seating.occupant 2\n",
         "the ends disagree: Person 1 desk names Desk 3, whose occupant names [2]\n"
         "Desk 3 is named by 2 holders of desk [1 2]\n"},
        {"a one-end naming an object the store does not hold",
         "O 4 Book 0\nb\nE 4 Holding.shelf 9\n",
         "Book 4 shelf names 9, which the store does not hold\n"},
        {"a many-end naming an object the store does not hold",
         "O 3 Shelf 0\ns\nE 3 Holding.books 9\n",
         "Shelf 3 books names 9, which the store does not hold\n"},
        {"a many-end naming a partner twice",
         "O 3 Shelf 0\ns\nE 3 Holding.books 4 4\nO 4 Book 0\nb\nE 4 Holding.shelf 3\n",
         "Shelf 3 books names 4 twice [4 4]\n"},
        {"a one-end naming several partners",
         "O 1 Person 0\np\nE 1 Seating.desk 2 3\nO 2 Desk 0\nd\nE 2 Seating.occupant 1\n"
         "O 3 Desk 0\ne\nE 3 Seating.occupant 1\n",
         "Person 1 desk names several partners [2 3]\n"
         "Person 1 is named by 2 holders of occupant [2 3]\n"},
        {"a partner of another class",
         "O 4 Book 0\nb\nE 4 Holding.shelf 5\nO 5 Tag 0\nt\n",
         "Book 4 shelf names Tag 5, not a Shelf\n"},
        {"links of an id the store does not hold",
         "O 7 - 0\n\nE 7 Lending.reader 1\nO 1 Person 0\np\n",
         "the store keeps links Lending.reader [1] of 7, which it does not hold\n"},
        {"a store that could not be read", "P the store could not be read: damaged\n",
         "the store could not be read: damaged\n"},
    };
    // SCOPED_TRACE tags any failure with the case's description, since all cases share one test.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(joined(wholestore::inconsistencies(account(each.account))), each.faults);
    }
}

// made reports the commit that creates the five objects of kConsistent with their notes, Person
// 1's score and its three links. Every case acknowledges it first, so the stored account is
// checked against it.
TEST(WholeStoreCheckTest, WhatAnAcknowledgedCommitReportedMustBeStored) {
    CommitReport made;
    ASSERT_TRUE(CommitReport::parse(
        "N 1 Person\nN 2 Desk\nN 3 Shelf\nN 4 Book\nN 5 Tag\nV 1 Note p\nV 1 Score 0\n"
        "V 2 Note d\nV 3 Note s\nV 4 Note b\nV 5 Note t\nL+ Seating 1 2\nL+ Holding 4 3\n"
        "L+ Tagging 4 5\n",
        made));
    // commit is a second report acknowledged after made. stored is the account the store is said
    // to hold, and faults is the exact text check must return.
    const struct {
        const char* what;
        // The commit after the one that made the objects (empty: none).
        const char* commit;
        std::string stored;
        const char* faults;
    } cases[] = {
        {"everything stored", "", kConsistent, ""},
        {"a link reported added, stored at neither end", "",
         "O 1 Person 0\np\nO 2 Desk 0\nd\nO 3 Shelf 0\ns\nE 3 Holding.books 4\n"
         "O 4 Book 0\nb\nE 4 Holding.shelf 3\nE 4 Tagging.tags 5\nO 5 Tag 0\nt\n"
         "E 5 Tagging.books 4\n",
         "the link Seating of Person 1 and Desk 2 was reported committed but is not stored\n"},
        {"an acknowledged object missing", "",
         "O 1 Person 0\np\nE 1 Seating.desk 2\nO 2 Desk 0\nd\nE 2 Seating.occupant 1\n"
         "O 3 Shelf 0\ns\nO 5 Tag 0\nt\n",
         "Book 4, added by an acknowledged commit, is not stored\n"
         "object 4 was reported changed by the last commit but is not stored\n"
         "the last commit reported the link Holding of Shelf 3 and object 4 added, though the "
         "store does not hold object 4\n"
         "the last commit reported the link Tagging of Tag 5 and object 4 added, though the "
         "store does not hold object 4\n"},
        {"a value other than acknowledged", "V 3 Note s2\n", kConsistent,
         "Shelf 3 Note reads \"s\" where the last acknowledged commit that set it set \"s2\"\n"},
        {"an object acknowledged removed, still stored", "R 5 Tag\n", kConsistent,
         "Tag 5, removed by an acknowledged commit, is still stored\n"},
        {"a link reported removed, still stored", "L- Holding 4 3\n", kConsistent,
         "the link Holding of Shelf 3 and Book 4 was reported removed but is still stored\n"},
        {"a change of an object the store lost", "V 9 Note x\n", kConsistent,
         "object 9 was reported changed by the last commit but is not stored\n"},
        {"a link to an object the store does not hold", "L- Holding 4 0\n", kConsistent,
         "the last commit reported the link Holding of Book 4 and object 0 removed, though the "
         "store does not hold object 0\n"},
        {"an object no acknowledged commit added", "",
         std::string(kConsistent) + "O 6 Tag 0\nu\n",
         "Tag 6 is stored, though no acknowledged commit added it\n"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        wholestore::Acknowledged acknowledged;
        acknowledged.commitAcknowledged(made);
        CommitReport last = made;
        // An empty commit string means no second commit; last then stays the copy of made, so
        // check treats the creating commit as the last one.
        if (*each.commit != '\0') {
            ASSERT_TRUE(CommitReport::parse(each.commit, last));
            acknowledged.commitAcknowledged(last);
        }
        // check compares the stored account with everything acknowledged and with the last report.
        // For example, after "V 3 Note s2", a store still holding "s" gives one fault naming both
        // values.
        EXPECT_EQ(joined(acknowledged.check(account(each.stored), last)), each.faults);
    }
}

// changesBetween lists, in id order, each object whose rendering differs between the two accounts.
// Here Desk 2's note changes. Shelf 3's emptied books end disappears from its rendering, and Tag 5
// is erased, so it "became nothing". Book 4 still names Shelf 3 but is unchanged, so it is not
// listed.
TEST(WholeStoreCheckTest, ARefusedCommitShowsEveryChangeItLeft) {
    const StoreAccount before = account(kConsistent);
    StoreAccount after = before;
    after.objects[3].ends["Holding.books"] = {};
    after.objects[2].note = "changed";
    after.objects.erase(5);
    EXPECT_EQ(joined(wholestore::changesBetween(before, after)),
              "Desk 2 \"d\" 0 Seating.occupant=[1] became Desk 2 \"changed\" 0 "
              "Seating.occupant=[1]\n"
              "Shelf 3 \"s\" 0 Holding.books=[4] became Shelf 3 \"s\" 0\n"
              "Tag 5 \"t\" 0 Tagging.books=[4] became nothing\n");
    // Identical accounts must yield no changes, which is what a refused commit must leave.
    EXPECT_TRUE(wholestore::changesBetween(before, before).empty());
}

// The first argument is what a fresh program read and the second is the store. A score of 5
// against the stored 0 is shown with class and note, and the emptied books end is shown against
// the stored [4].
TEST(WholeStoreCheckTest, AFreshReadingOtherThanTheStoreIsNamed) {
    StoreAccount read = account(kConsistent);
    read.objects[1].score = 5;
    read.objects[3].ends["Holding.books"] = {};
    EXPECT_EQ(joined(wholestore::differences(read, account(kConsistent))),
              "a fresh program reads Person 1 as Person \"p\" 5, the store holds Person \"p\" 0\n"
              "a fresh program reads Shelf 3 books as [], the store holds [4]\n");
}

// Round trip: text() of a parsed account parses back to the same text, and a note with blanks
// survives as one whole line.
TEST(WholeStoreCheckTest, AccountsAndReportsComeBackFromTheirTextForm) {
    const StoreAccount original = account(std::string(kConsistent) + "O 6 Tag 3\nwith blanks\n");
    StoreAccount again;
    ASSERT_TRUE(StoreAccount::parse(original.text(), again));
    EXPECT_EQ(again.text(), original.text());
    EXPECT_EQ(again.objects[6].note, "with blanks");
    CommitReport report;
    // The value of a "V" line is the rest of the line, blanks included, as the check on "a b"
    // below shows.
    ASSERT_TRUE(CommitReport::parse("N 1 Person\nV 1 Note a b\nL- Seating 1 2\nR 2 Desk\n", report));
    CommitReport reportAgain;
    ASSERT_TRUE(CommitReport::parse(report.text(), reportAgain));
    EXPECT_EQ(reportAgain.text(), report.text());
    EXPECT_EQ(report.values.front().value, "a b");
    // A line with an unknown leading tag makes parse return false.
    EXPECT_FALSE(StoreAccount::parse("X nothing\n", again));
}

}  // namespace
}  // namespace conformance
